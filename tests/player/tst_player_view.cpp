// The player screen's QML offscreen, as a route of the app's navigator (without its video
// surface): the spinners held back while the wait is short, the error card and its way back,
// one close per screen, and the window operations around a player screen.

#include <QQmlComponent>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

#include "fake_gateway.h"
#include "platform/window_shell.h"
#include "qml_env.h"
#include "service/desktop/windows_player_shell_service.h"
#include "test_env.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"
#include "view/shell/navigator.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Gives a loopback port nobody listens on, so that a connection is refused at once and the error
// card appears without waiting for a timeout. Port 0 lets the system pick a free one.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read while the server still listens; after close it would be 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Runs as far as the push before it returns, so callers find the player as the current page
// straight away. The result is written only when the page is popped, so the variable behind the
// pointer must still exist then. The properties are taken by value because the coroutine outlives
// the call.
QCoro::Task<> pushPlayer(Navigator* nav, QVariantMap properties,
                         std::optional<PlayerResult>* into) {
    Navigator::Route route{QString::fromLatin1(kPlayerViewComponent), properties,
                           Navigator::RouteKind::Page};
    const QVariant value = co_await nav->push(route);
    *into = playerResultFrom(value);
}

}  // namespace

// Every case gets its own engine, window and navigator, with a Home page at depth 1. A player is
// pushed on top, its state is read from the page's playerState property, and the navigator's depth
// shows how many pages a close has taken away. The window shell is one shared instance, so init
// points it at the case's window and cleanup takes it away again.
class TestPlayerView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by hand and deleted in cleanup. The navigator below is read from it and must not be
    // used after that.
    QQuickItem* m_host = nullptr;
    Navigator* m_nav = nullptr;

    // Builds the same route properties the launcher does, then turns the video surface off, which
    // offscreen could not draw.
    QVariantMap playerProperties(const QString& url) {
        CatalogItemModel item;
        item.id = 3;
        item.contentType = QStringLiteral("movie");
        item.title = QStringLiteral("Filme Demo");
        CatalogSourceModel source;
        source.id = 30;
        source.itemId = 3;
        source.streamUrl = url;
        // The last argument asks for full screen at the start.
        QVariantMap props = playerRouteProperties(item, source, false);
        props.insert(QStringLiteral("videoOutput"), false);
        return props;
    }

    // Looks only inside the current page, so the same name on a page beneath is not found. The
    // result is null when nothing matches.
    QQuickItem* find(const QString& name) const {
        return qobject_cast<QQuickItem*>(findByName(m_nav->currentItem(), name));
    }

    // A missing item gives an empty text, so the comparison fails with a message instead of the
    // test crashing.
    static QString textOf(QQuickItem* item) {
        return item ? item->property("text").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
        m_dirs = std::make_unique<TempUserDirs>();
    }

    // The order matters: the host is placed in the window before the window is shown, and the
    // shell gets the window once it is on screen.
    void init() {
        m_engine = makeQmlEngine();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(960, 540);
        m_host = qobject_cast<QQuickItem*>(
            createComponent(*m_engine, QStringLiteral("NavigatorHost"),
                            {{"initialComponent", "InterimPage"},
                             {"initialProperties", QVariantMap{{"screenName", "Home"}}}}));
        QVERIFY(m_host);
        // Being created by the engine does not put the item on screen. It needs a visual parent,
        // and a size of its own since no layout gives it one.
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(960, 540));
        // Without focus in the host, key presses sent to the window would not reach the pages.
        m_host->setFocus(true);
        m_nav = m_host->property("navigator").value<Navigator*>();
        QVERIFY(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        WindowShell::instance()->setWindow(m_window.get());
    }

    // The shell outlives the window, so it lets go first. The host then goes before the window
    // that shows it and the engine that created it.
    void cleanup() {
        WindowShell::instance()->setWindow(nullptr);
        delete m_host;
        m_host = nullptr;
        m_window.reset();
        m_engine.reset();
    }

    // A refused connection brings up the error card, and its button leads back to Home with an
    // empty result. The page and its engine must both be gone afterwards.
    void errorCardAndBack() {
        std::optional<PlayerResult> result;
        auto task = pushPlayer(
            m_nav, playerProperties(QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(closedPort())),
            &result);
        QCOMPARE(m_nav->depth(), 2);
        auto* view = m_nav->currentItem();
        QCOMPARE(view->objectName(), QStringLiteral("playerView"));
        auto* state = view->property("playerState").value<PlayerViewState*>();
        QVERIFY(state);
        QVERIFY(state->started());
        QQuickItem* spinner = find("playerStartSpinner");
        QVERIFY(spinner);
        // A wait that has only begun shows no spinner yet.
        QVERIFY(!state->startSpinnerShown());
        QVERIFY(!spinner->isVisible());
        // With the video output off the surface's loader stays empty.
        QVERIFY(!find("playerVideoSurface")->property("item").value<QObject*>());

        QQuickItem* card = find("playerErrorCard");
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        // The card replaces both waiting indicators; neither may remain visible with it.
        QVERIFY(!spinner->isVisible());
        QVERIFY(!find("playerBuffering")->isVisible());
        QCOMPARE(textOf(find("playerErrorTitle")), QStringLiteral("Nao foi possivel reproduzir"));
        QCOMPARE(
            textOf(find("playerErrorMessage")),
            QStringLiteral("Nao foi possivel carregar a midia. Verifique a conexao e o link."));
        QQuickItem* back = find("playerErrorBack");
        QCOMPARE(textOf(back), QStringLiteral("Voltar"));

        // Guarded pointers, taken before the click, because page and engine are deleted as a
        // result of it.
        QPointer<QQuickItem> gone(view);
        QPointer<MpvEngine> engine(state->engine());
        QVERIFY(engine);
        // A click needs window coordinates, and the button's own are relative to itself, so its
        // centre is mapped to the scene.
        const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        // Nothing was played, so there is no position to hand back.
        QVERIFY(!result->progress);
        QCOMPARE(m_nav->depth(), 1);
        QCOMPARE(m_nav->currentItem()->property("screenName").toString(), QStringLiteral("Home"));
        QTRY_VERIFY(gone.isNull());
        QTRY_VERIFY(engine.isNull());  // disposed with it
    }

    // Two close requests in a row (Escape and a button) pop the player only, never the
    // screen beneath it.
    void closesOnce() {
        m_nav->pushPage(QStringLiteral("InterimPage"), {{"screenName", "Titulo"}});
        // It listens but never answers, so the stream neither fails nor starts and the wait goes
        // on as long as the case needs.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        std::optional<PlayerResult> result;
        auto task = pushPlayer(
            m_nav,
            playerProperties(
                QStringLiteral("http://127.0.0.1:%1/slow.m3u8").arg(silent.serverPort())),
            &result);
        // Home, the title page and the player. A second pop by mistake would show up as depth 1 at
        // the end.
        QCOMPARE(m_nav->depth(), 3);
        QQuickItem* view = m_nav->currentItem();
        QPointer<QQuickItem> gone(view);
        auto* state = view->property("playerState").value<PlayerViewState*>();
        QTRY_VERIFY(state->controller()->ready());
        // The stream never answers: the buffering indicator shows once the wait has lasted.
        QQuickItem* buffering = find("playerBuffering");
        QVERIFY(buffering);
        QTRY_VERIFY(buffering->isVisible());
        QVERIFY(state->bufferingShown());
        QVariant taken;
        // A function written in QML is called by name and hands its result back as a QVariant.
        // This is the first of the two close requests; the direct call below is the second.
        QMetaObject::invokeMethod(view, "handleEscape", Q_RETURN_ARG(QVariant, taken));
        QVERIFY(taken.toBool());
        state->closePlayer();
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        // Once the player screen is gone (a deferred delete, which QTRY lets through) no close
        // of its own can pop anything more.
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(m_nav->depth(), 2);
        QCOMPARE(m_nav->currentItem()->property("screenName").toString(), QStringLiteral("Titulo"));
    }

    // With its video surface the screen holds the load until the surface can draw; offscreen
    // it never can, and the screen still becomes ready once its first frame is drawn.
    void readyWithHeldLoad() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        std::optional<PlayerResult> result;
        QVariantMap props = playerProperties(
            QStringLiteral("http://127.0.0.1:%1/held.mp4").arg(silent.serverPort()));
        // Replaces the false that playerProperties put in.
        props.insert(QStringLiteral("videoOutput"), true);
        auto task = pushPlayer(m_nav, props, &result);
        auto* state = m_nav->currentItem()->property("playerState").value<PlayerViewState*>();
        QVERIFY(state);
        QVERIFY(state->engine());
        QTRY_VERIFY(state->controller()->ready());
        // Ready here means that the screen has been drawn, not that media has been loaded, since
        // the server stays silent.
        QVERIFY(find("playerReadyLayer")->isVisible());
        state->closePlayer();
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(m_nav->depth(), 1);
    }

    // The QML form of opening the player: the callback gets the result as plain values.
    void launcherFromQml() {
        QQmlComponent caller(m_engine.get());
        // hasProgress starts as true and answered as false, the opposite of what is expected, so
        // the checks at the end pass only if the callback really set both.
        caller.setData(R"(
import QtQuick
import Corvane
QtObject {
    property var nav
    property var media
    property bool answered: false
    property bool hasProgress: true
    property var opened: null
    function play() {
        opened = PlayerLauncher.open(nav, media.item, media.source, false, function(result) {
            answered = true
            hasProgress = result.hasProgress
        })
    }
}
)",
                       QUrl(QStringLiteral("qrc:/test/Caller.qml")));
        QVERIFY2(caller.isReady(), qPrintable(caller.errorString()));
        // The launcher's screen has its video surface, which offscreen never gets ready: a
        // refused link fails before any load.
        QVariantMap media = playerProperties(QStringLiteral("file:///tmp/x.mp4"));
        // nav and media are set while the object is created, so both are in place before play
        // runs.
        std::unique_ptr<QObject> object(caller.createWithInitialProperties(
            {{"nav", QVariant::fromValue(m_nav)}, {"media", media}}));
        QVERIFY(object);
        QMetaObject::invokeMethod(object.get(), "play");
        // The call returns an object at once; the result itself arrives later, through the
        // callback.
        QVERIFY(object->property("opened").value<QObject*>());
        QCOMPARE(m_nav->depth(), 2);
        auto* state = m_nav->currentItem()->property("playerState").value<PlayerViewState*>();
        QCOMPARE(state->title(), QStringLiteral("Filme Demo"));
        // The file link is refused without loading anything, so the case needs no server.
        QTRY_VERIFY(state->hasPlaybackError());
        state->closePlayer();
        QTRY_VERIFY(object->property("answered").toBool());
        QVERIFY(!object->property("hasProgress").toBool());
        QCOMPARE(m_nav->depth(), 1);
    }

    // Both operations undo the same three window settings and differ only in full screen, so one
    // flag is enough to choose between them.
    void shellPutsWindowBack_data() {
        QTest::addColumn<bool>("reset");  // resetPlaybackWindow, else clearTransientWindowState
        QTest::newRow("before the media") << true;
        QTest::newRow("at dispose") << false;
    }
    void shellPutsWindowBack() {
        QFETCH(bool, reset);
        WindowShell* shell = WindowShell::instance();
        // Puts the window into every state a player may leave behind, so that each reset has
        // something to undo.
        shell->setAlwaysOnTop(true);
        shell->setSkipTaskbar(true);
        shell->enterFullScreen();
        m_window->setMaximumSize(QSize(1000, 600));
        QVERIFY(shell->alwaysOnTop() && shell->skipTaskbar() && shell->isFullScreen());
        WindowsPlayerShellService service;
        reset ? service.resetPlaybackWindow() : service.clearTransientWindowState();
        QVERIFY(!shell->alwaysOnTop());
        QVERIFY(!shell->skipTaskbar());
        // A new QWindow supplies the value that stands for no limit, so it is not written out
        // here.
        QCOMPARE(m_window->maximumSize(), QWindow().maximumSize());
        // Full screen is left as it is at dispose: the next episode may just have entered it.
        QCOMPARE(shell->isFullScreen(), !reset);
        // The dispose row is still in full screen at this point.
        shell->exitFullScreen();
        QVERIFY(!shell->isFullScreen());
    }

    void startFullscreenEntersFullScreen() {
        CatalogItemModel item;
        item.id = 4;
        item.contentType = QStringLiteral("series");
        item.title = QStringLiteral("Serie Demo");
        CatalogSourceModel source;
        source.id = 40;
        source.streamUrl = QStringLiteral("http://127.0.0.1:%1/e2.mp4").arg(closedPort());
        source.seasonNumber = 1;
        source.episodeNumber = 2;
        // Built directly rather than through playerProperties, because this case asks for full
        // screen and needs season and episode numbers.
        QVariantMap props = playerRouteProperties(item, source, true);
        props.insert(QStringLiteral("videoOutput"), false);
        // The result does not matter here, so the page is pushed without waiting for one.
        m_nav->pushPage(QStringLiteral("PlayerView"), props);
        auto* state = m_nav->currentItem()->property("playerState").value<PlayerViewState*>();
        // With both numbers present the display title is made of them, padded to two digits:
        // season 1 and episode 2 give S01E02.
        QCOMPARE(state->displayTitle(), QStringLiteral("S01E02"));
        QTRY_VERIFY(state->controller()->fullscreen());
        QVERIFY(WindowShell::instance()->isFullScreen());
        QCOMPARE(state->controller()->osdText(), std::optional<QString>("Fullscreen"));
        QVERIFY(find("playerOsd")->property("shown").toBool());
        // Escape leaves full screen, then closes.
        QVariant taken;
        // A single call does both: full screen is left at once, and the pop follows when the close
        // is through.
        QMetaObject::invokeMethod(m_nav->currentItem(), "handleEscape",
                                  Q_RETURN_ARG(QVariant, taken));
        QVERIFY(!WindowShell::instance()->isFullScreen());
        QTRY_COMPARE(m_nav->depth(), 1);
    }

    // The 20 s test movie shows the ending prompt at once, its button holding the focus:
    // Space still pauses and plays (the player's key map), Return presses the button.
    void endingPromptLeavesSpaceToThePlayer() {
        QVERIFY2(!qEnvironmentVariable("CORVANE_TEST_MEDIA").isEmpty(),
                 "CORVANE_TEST_MEDIA not set");
        // Only serves the film; it is not installed as the services' gateway in this case.
        FakeGateway gateway;
        gateway.gateway().setMediaRoot(qEnvironmentVariable("CORVANE_TEST_MEDIA"));
        std::optional<PlayerResult> result;
        auto task = pushPlayer(
            m_nav, playerProperties(gateway.baseUrl() + QStringLiteral("/media/movie.mp4")),
            &result);
        auto* state = m_nav->currentItem()->property("playerState").value<PlayerViewState*>();
        QVERIFY(state);
        QTRY_VERIFY(state->controller()->playing());
        QQuickItem* prompt = find("playerEndingPrompt");
        QQuickItem* close = find("endingClose");
        QVERIFY(prompt && close);
        // The film lasts 20 s, the length of the ending prompt's stretch, so the prompt is due
        // from the start.
        QTRY_VERIFY(prompt->isVisible());
        // The case depends on this: a focused button would normally take Space as a press.
        QTRY_VERIFY(close->hasActiveFocus());

        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTRY_VERIFY(!state->controller()->playing());
        QCOMPARE(state->controller()->osdTextOrEmpty(), QStringLiteral("Pausado"));
        // A pressed button would have closed the player, so an unchanged depth and no result show
        // that Space went to the player alone.
        QCOMPARE(m_nav->depth(), 2);
        QVERIFY(!result.has_value());
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTRY_VERIFY(state->controller()->playing());
        QCOMPARE(m_nav->depth(), 2);

        // The button still has the focus, and Return is left to it, so this press closes the
        // screen.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(m_nav->depth(), 1);
    }
};

// The pages need a window and real input events, and therefore a full GUI application.
QTEST_MAIN(TestPlayerView)
#include "tst_player_view.moc"
