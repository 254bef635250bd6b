// The player's overlay offscreen: the controls' show and hide, the title bar's buttons while
// hidden, the seek bar in milliseconds (a held thumb ignores position updates; letting go
// seeks), the volume pill and the speed label.

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "qml_env.h"
#include "test_env.h"
#include "view/player/player_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

// Loads the player's QML components into a real window and checks them through object names,
// properties and signals. One QML engine serves the whole run, while init() and cleanup() give
// each test and data row its own window and make() puts one component into it. Small parts get
// plain property values; the overlay is driven by a PlayerViewState whose controller is changed
// through update(). Two tests load the whole PlayerView and must wait for its controller to be
// ready before they go on. Input is sent to the window in scene coordinates, so it passes through
// Qt Quick's own delivery to the item under the pointer or with focus.
class TestPlayerOverlay : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by the test and deleted in cleanup(). Setting a parent item places it in the scene but
    // does not hand over QObject ownership.
    QQuickItem* m_item = nullptr;

    // Gives null when the component does not yield an item, so callers wrap it in QVERIFY. find()
    // searches below the item made last.
    QQuickItem* make(const QString& type, const QVariantMap& props) {
        m_item = qobject_cast<QQuickItem*>(createComponent(*m_engine, type, props));
        if (m_item) {
            // Without a parent item in the window the component would be neither drawn nor reached
            // by the mouse.
            m_item->setParentItem(m_window->contentItem());
        }
        return m_item;
    }
    QQuickItem* find(const QString& name) const {
        return qobject_cast<QQuickItem*>(findByName(m_item, name));
    }
    // The scene's coordinates are the window's, which is what the QTest mouse functions take.
    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

private Q_SLOTS:
    void initTestCase() {
        m_dirs = std::make_unique<TempUserDirs>();
        m_engine = makeQmlEngine();
    }
    void init() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(960, 540);
        m_window->show();
        // Animations and mouse delivery depend on a window that is really showing, so each test
        // starts only after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // The item goes while its window still exists, and the pointer is cleared so that a test
        // failing before make() does not delete it twice.
        delete m_item;
        m_item = nullptr;
        m_window.reset();
    }

    void controlsShowAndHide() {
        PlayerViewState state;
        QVERIFY(
            make(QStringLiteral("PlayerOverlay"),
                 {{"width", 960}, {"height", 540}, {"playerState", QVariant::fromValue(&state)}}));
        QQuickItem* title = find(QStringLiteral("playerTitleBar"));
        QQuickItem* bottom = find(QStringLiteral("playerBottomControls"));
        QQuickItem* scrim = find(QStringLiteral("playerTopScrim"));
        QVERIFY(title && bottom && scrim);
        QCOMPARE(title->opacity(), 1.0);
        // Bottom edge of the controls on the bottom edge of the 540 px window: the resting place
        // that the slide below is measured from.
        QCOMPARE(bottom->y() + bottom->height(), 540.0);

        QElapsedTimer fading;
        fading.start();
        state.controller()->update([](auto& c) { c.setControlsVisible(false); });
        // Still visible right after the change, which shows that the opacity is animated and not
        // set at once.
        QVERIFY(title->opacity() > 0.0);
        QTRY_COMPARE(title->opacity(), 0.0);
        // The limit is 10 ms below the fade's length, as leeway for timer ticks.
        QVERIFY(fading.elapsed() >= 140);  // a fade over 150 ms, not a jump
        // The bottom controls also slide, 126 px down and so past the window's edge, while the
        // title bar only fades.
        QTRY_COMPARE(bottom->y() + bottom->height(), 540.0 + 126.0);
        QCOMPARE(bottom->opacity(), 0.0);
        QCOMPARE(scrim->opacity(), 0.0);
        QVERIFY(title->isVisible());  // hidden by opacity only: its buttons keep their place

        // The invisible "Fechar" still takes its click.
        QQuickItem* close = find(QStringLiteral("playerCloseButton"));
        QVERIFY(close);
        // The signal is named as a string because it belongs to a QML type; the QQuickItem pointer
        // has no clicked() to take the address of.
        QSignalSpy clicked(close, SIGNAL(clicked()));
        // Qt Quick still delivers clicks to an item with opacity 0, but not to one with visible
        // set to false. Hiding the bar through visible would make this click miss.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(close));
        QCOMPARE(clicked.size(), 1);

        state.controller()->update([](auto& c) { c.setControlsVisible(true); });
        QTRY_COMPARE(title->opacity(), 1.0);
        QTRY_COMPARE(bottom->y() + bottom->height(), 540.0);
    }

    void controlLabels() {
        PlayerViewState state;
        QVERIFY(
            make(QStringLiteral("PlayerOverlay"),
                 {{"width", 960}, {"height", 540}, {"playerState", QVariant::fromValue(&state)}}));
        QQuickItem* speed = find(QStringLiteral("playerSpeedLabel"));
        // Same format as the speed message: whole numbers bare, others with two decimals.
        QCOMPARE(speed->property("text").toString(), QStringLiteral("1x"));
        state.controller()->update([](auto& c) { c.setSpeed(1.5); });
        QCOMPARE(speed->property("text").toString(), QStringLiteral("1.50x"));
        QQuickItem* maximize = find(QStringLiteral("playerMaximizeButton"));
        QCOMPARE(maximize->property("tooltip").toString(), QStringLiteral("Maximizar"));
        // The one button serves both states, so its tooltip and icon have to follow the flag
        // together.
        state.controller()->update([](auto& c) { c.setMaximized(true); });
        QCOMPARE(maximize->property("tooltip").toString(), QStringLiteral("Restaurar"));
        QCOMPARE(maximize->property("iconName").toString(), QStringLiteral("filter_none"));
        // Before any duration the stream counts as live.
        QQuickItem* seekBar = find(QStringLiteral("playerSeekBar"));
        QCOMPARE(seekBar->property("live").toBool(), true);
        QCOMPARE(findByName(seekBar, QStringLiteral("seekBarElapsed"))->property("text").toString(),
                 QStringLiteral("AO VIVO"));
        QCOMPARE(findByName(seekBar, QStringLiteral("seekBarTotal"))->property("text").toString(),
                 QStringLiteral("LIVE"));
        auto* slider = findByName(seekBar, QStringLiteral("seekBarSlider"));
        QCOMPARE(slider->property("enabled").toBool(), false);
        // A live stream has no position to show, so the thumb rests at the end of the track.
        QCOMPARE(slider->property("value").toDouble(), slider->property("to").toDouble());
        QVERIFY(!find(QStringLiteral("playerNextEpisodePrompt"))->isVisible());
        QVERIFY(!find(QStringLiteral("playerEndingPrompt"))->isVisible());
    }

    // The numbers hang on the layout: a width of 744 must leave 586 px of track. If the labels or
    // margins change size, the width here has to change too.
    void seekBarHoldsWhileDragged() {
        // 586 px of track for 58.6 s: one pixel is 100 ms.
        QVERIFY(make(QStringLiteral("PlayerSeekBar"),
                     {{"width", 744}, {"durationMs", 58'600}, {"positionMs", 10'000}}));
        QSignalSpy seeks(m_item, SIGNAL(seekRequested(double)));
        auto* slider =
            qobject_cast<QQuickItem*>(findByName(m_item, QStringLiteral("seekBarSlider")));
        auto* elapsed = findByName(m_item, QStringLiteral("seekBarElapsed"));
        QVERIFY(slider);
        QCOMPARE(slider->property("value").toDouble(), 10'000.0);
        QCOMPARE(elapsed->property("text").toString(), QStringLiteral("0:10"));

        const int y = int(slider->mapToScene(QPointF(0, slider->height() / 2)).y());
        const int x0 = int(slider->mapToScene(QPointF(7, 0)).x());  // the track's zero
        // 100 px is 10,000 ms, the current position, so the press lands on the thumb and does not
        // move it first.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(x0 + 100, y));
        QTest::mouseMove(m_window.get(), QPoint(x0 + 200, y));
        QTest::mouseMove(m_window.get(), QPoint(x0 + 307, y));
        // 307 px × 100 ms = 30,700 ms. The label drops the fraction and reads "0:30".
        QCOMPARE(slider->property("value").toDouble(), 30'700.0);
        QCOMPARE(elapsed->property("text").toString(), QStringLiteral("0:30"));
        // The engine reports positions meanwhile: the thumb stays where the user holds it.
        m_item->setProperty("positionMs", 11'000.0);
        m_item->setProperty("positionMs", 12'000.0);
        // If the position were still bound to the thumb during the drag, it would have jumped back
        // to 12,000 here.
        QCOMPARE(slider->property("value").toDouble(), 30'700.0);
        // Dragging only previews; the one request comes with the release.
        QCOMPARE(seeks.size(), 0);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(x0 + 307, y));
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toDouble(), 30'700.0);  // whole milliseconds
        // After the release the bar follows the engine again. A drag must not leave the value cut
        // off from the position for good.
        m_item->setProperty("positionMs", 30'750.0);
        QCOMPARE(slider->property("value").toDouble(), 30'750.0);
    }

    // The click is on the last pixel step of the track: 586 × 100 ms = 58,600 ms, exactly the
    // duration. No drag is needed for a seek.
    void seekBarClickSeeks() {
        QVERIFY(make(QStringLiteral("PlayerSeekBar"),
                     {{"width", 744}, {"durationMs", 58'600}, {"positionMs", 0}}));
        QSignalSpy seeks(m_item, SIGNAL(seekRequested(double)));
        auto* slider =
            qobject_cast<QQuickItem*>(findByName(m_item, QStringLiteral("seekBarSlider")));
        const int y = int(slider->mapToScene(QPointF(0, slider->height() / 2)).y());
        const int x0 = int(slider->mapToScene(QPointF(7, 0)).x());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(x0 + 586, y));
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toDouble(), 58'600.0);
    }

    // The centre of the slider is a place where a movie's bar would seek, so the missing signal
    // comes from the live state and not from a click beside the track.
    void liveSeekBarIgnoresClicks() {
        QVERIFY(make(QStringLiteral("PlayerSeekBar"),
                     {{"width", 744}, {"durationMs", 0}, {"live", true}}));
        QSignalSpy seeks(m_item, SIGNAL(seekRequested(double)));
        auto* slider =
            qobject_cast<QQuickItem*>(findByName(m_item, QStringLiteral("seekBarSlider")));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(slider));
        QCOMPARE(seeks.size(), 0);
    }

    // The screen's own wiring: its focus node takes the shortcuts and its wheel reaches the
    // input actions with Qt's sign (towards the user lowers the volume).
    void screenTakesKeysAndWheel() {
        CatalogItemModel item;
        item.id = 7;
        item.contentType = QStringLiteral("movie");
        item.title = QStringLiteral("Filme");
        CatalogSourceModel source;
        source.id = 70;
        // Nothing has to play from this address: the test needs only a ready engine, and the
        // screen runs without video output.
        source.streamUrl = QStringLiteral("http://127.0.0.1:9/nothing.mp4");
        QVERIFY(make(QStringLiteral("PlayerView"), {{"width", 960},
                                                    {"height", 540},
                                                    {"videoOutput", false},
                                                    {"item", QVariant::fromValue(item)},
                                                    {"source", QVariant::fromValue(source)}}));
        // The view hands out its state as a QObject, so it is cast back before the controller can
        // be reached.
        auto* state =
            qobject_cast<PlayerViewState*>(m_item->property("playerState").value<QObject*>());
        QVERIFY(state);
        // Keys and wheel are ignored until the player is ready, so input sent earlier would be
        // lost and the waits below would time out.
        QTRY_VERIFY(state->controller()->ready());
        // Key events go to the item with active focus; without this line the shortcut might reach
        // no handler.
        find(QStringLiteral("player-focus"))->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_M);
        // From here on the real engine answers, so results are waited for and not read straight
        // after the event.
        QTRY_VERIFY(state->controller()->muted());
        QTRY_COMPARE(state->controller()->osdTextOrEmpty(), QStringLiteral("Mudo"));
        QTest::keyClick(m_window.get(), Qt::Key_M);
        QTRY_VERIFY(!state->controller()->muted());
        // Unmuting brings back the starting volume of 100, which the wheel steps below count from.
        QTRY_COMPARE(state->controller()->volume(), 100.0);

        const QPointF at(480, 270);
        // Built by hand to fix the sign: -120 in the angle is one notch towards the user and takes
        // the volume from 100 to 95. The notch away brings it back to 100.
        QWheelEvent towards(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &towards);
        QTRY_COMPARE(state->controller()->volume(), 95.0);
        QWheelEvent away(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &away);
        QTRY_COMPARE(state->controller()->volume(), 100.0);
        QTRY_COMPARE(state->controller()->osdTextOrEmpty(), QStringLiteral("Volume 100%"));

        // A click on the video shows the hidden controls; a double click toggles full screen.
        state->controller()->update([](auto& c) { c.setControlsVisible(false); });
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY(state->controller()->controlsVisible());
        // A single click must only bring the controls back, leaving full screen to the double
        // click.
        QCOMPARE(state->controller()->fullscreen(), false);
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY(state->controller()->fullscreen());
        QTRY_COMPARE(state->controller()->osdTextOrEmpty(), QStringLiteral("Fullscreen"));
    }

    // The control row's groups never meet: in the narrowest window the centred group moves
    // left of the speed label; in a wide one it stays centred.
    void controlGroupsKeepApart_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("minimum 800") << 800;
        QTest::newRow("1440") << 1440;
    }
    void controlGroupsKeepApart() {
        QFETCH(int, width);
        // The window from init() is 960 × 540, so it is resized before the view of the same size
        // is made.
        m_window->resize(width, 450);
        CatalogItemModel item;
        item.id = 7;
        item.contentType = QStringLiteral("movie");
        item.title = QStringLiteral("Filme");
        CatalogSourceModel source;
        source.id = 70;
        source.streamUrl = QStringLiteral("http://127.0.0.1:9/nothing.mp4");
        QVERIFY(make(QStringLiteral("PlayerView"), {{"width", width},
                                                    {"height", 450},
                                                    {"videoOutput", false},
                                                    {"item", QVariant::fromValue(item)},
                                                    {"source", QVariant::fromValue(source)}}));
        auto* state =
            qobject_cast<PlayerViewState*>(m_item->property("playerState").value<QObject*>());
        QTRY_VERIFY(state->controller()->ready());
        // The groups may have different parents, so their own x values cannot be compared; scene
        // rectangles can.
        const auto box = [](QQuickItem* i) {
            return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        };
        QQuickItem* centre = find(QStringLiteral("playerCentreGroup"));
        QQuickItem* right = find(QStringLiteral("playerRightGroup"));
        QQuickItem* volume = find(QStringLiteral("playerVolume"));
        QVERIFY(centre && right && volume);
        const QRectF c = box(centre);
        // At least 4 px must stay free on both sides of the centred group. The message prints both
        // edges, to show by how much a layout misses.
        QVERIFY2(c.right() + 4 <= box(right).left(),
                 qPrintable(QStringLiteral("%1 / %2").arg(c.right()).arg(box(right).left())));
        QVERIFY(box(volume).right() + 4 <= c.left());
        QVERIFY(box(right).right() <= width);
        // Centring is checked only in the wide window, as at 800 px the group has to give way to
        // the speed label.
        if (width >= 1440) {
            QCOMPARE(c.center().x(), box(centre->parentItem()).center().x());
        }
    }

    void volumePill_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("before");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<double>("shown");
        QTest::newRow("playing") << 65.0 << 65.0 << false << "volume_up"
                                 << "Mudo" << 65.0;
        // Volume 0 looks like a mute in icon and tooltip, but the slider shows the true 0 and not
        // the 20 kept from before.
        QTest::newRow("volume 0, not muted") << 0.0 << 20.0 << false << "volume_off"
                                             << "Ativar audio" << 0.0;
        // Only the mute flag makes the slider show the level from before the mute, here 40 with an
        // actual volume of 0.
        QTest::newRow("muted shows the stored volume") << 0.0 << 40.0 << true << "volume_off"
                                                       << "Ativar audio" << 40.0;
    }
    void volumePill() {
        QFETCH(double, volume);
        QFETCH(double, before);
        QFETCH(bool, muted);
        QFETCH(QString, icon);
        QFETCH(QString, tooltip);
        QFETCH(double, shown);
        QVERIFY(make(QStringLiteral("PlayerVolumeControl"),
                     {{"volume", volume}, {"volumeBeforeMute", before}, {"mutedFlag", muted}}));
        m_item->setPosition(QPointF(40, 40));
        QQuickItem* mute = find(QStringLiteral("volumeMuteButton"));
        QCOMPARE(mute->property("iconName").toString(), icon);
        QCOMPARE(mute->property("tooltip").toString(), tooltip);
        QCOMPARE(m_item->width(), 44.0);
        // The pill opens on hover, from 44 to 184 px. The slider is looked at only after it is
        // fully open, since its place and size are used for the click below.
        QTest::mouseMove(m_window.get(), centreOf(m_item));
        QTRY_COMPARE(m_item->width(), 184.0);
        QQuickItem* slider = find(QStringLiteral("volumeSlider"));
        QVERIFY(slider->isVisible());
        QCOMPARE(slider->property("value").toDouble(), shown);

        QSignalSpy toggles(m_item, SIGNAL(toggleMute()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(mute));
        // A click on the icon asks for one toggle. The component only sends the request; its muted
        // flag is a property given from outside.
        QCOMPARE(toggles.size(), 1);
        QSignalSpy volumes(m_item, SIGNAL(volumeRequested(double)));
        // One pixel inside the right edge, because a point at the full width would already lie
        // outside the slider.
        const QPoint end =
            slider->mapToScene(QPointF(slider->width() - 1, slider->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, end);
        // One click may report more than one value, so the last counts. The bound of 90 leaves
        // room for the track's margins, where the edge need not be exactly 100.
        QVERIFY(volumes.size() >= 1);
        QVERIFY(volumes.last().first().toDouble() > 90.0);
    }
};

// These tests open windows, so they need a GUI application and a platform plugin, unlike tests of
// the input actions alone.
QTEST_MAIN(TestPlayerOverlay)
#include "tst_player_overlay.moc"
