// The player's side panels: the container, the quality, cast and diagnostics panels, the cast
// tiles and their naming rules, the diagnostic lines and their formats, the panel close and
// the aspect-ratio choice. The QML is loaded offscreen; the screens have no video surface.

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "controller/player_session_controller.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "platform/mpv/mpv_video_item.h"
#include "qml_env.h"
#include "service/cast/cast_device_model.h"
#include "test_env.h"
#include "view/player/cast/cast_device_presentation.h"
#include "view/player/panels/player_panel_content.h"
#include "view/player/player_input_actions.h"
#include "view/player/player_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

using Setup = std::function<void(PlayerSessionController&)>;
// QTest data tables keep their values as meta-types, so the function alias is declared here, at
// global scope, before addColumn<Setup> and QFETCH(Setup, setup) use it.
Q_DECLARE_METATYPE(Setup)

namespace {

// Builds a receiver with only the fields the tile and diagnostic rules are tested on. The address
// comes from the length of the id, so two ids of equal length share an address; tests tell tiles
// apart by id instead.
CastDeviceModel receiver(const QString& id, const QString& name, CastCapability capability,
                         const QString& userAgent = QString()) {
    CastDeviceModel device;
    device.id = id;
    device.name = name;
    device.capability = capability;
    device.address = QStringLiteral("192.168.0.%1").arg(id.size() + 10);
    // An empty argument leaves the metadata key out altogether, which is how the rows without a
    // version describe a receiver that reported no user agent.
    if (!userAgent.isEmpty()) {
        device.device.metadata.set(QStringLiteral("user_agent"), userAgent);
    }
    return device;
}

// Flattens the lines to "label=value" strings in their given order, so a whole list can be
// compared at once and a failed comparison prints readable text.
QStringList linesText(const QList<PlayerPanelContent::DiagnosticLine>& lines) {
    QStringList out;
    for (const auto& line : lines) {
        out << line.label + QLatin1Char('=') + line.value;
    }
    return out;
}

// Listening on port 0 makes the system pick a free port, and closing the server leaves nobody
// listening there. A connection to it is then refused locally, with no need for a network or a
// server that fails.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // The port has to be read while the server still listens, since serverPort() returns 0 once it
    // is closed.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The id 7 has to stay equal to the itemId that unreachable() sets, as the two are passed together
// as the item and its source.
CatalogItemModel movie() {
    CatalogItemModel item;
    item.id = 7;
    item.contentType = QStringLiteral("movie");
    item.title = QStringLiteral("Filme");
    return item;
}

// A well-formed URL on the loopback address whose connection is refused, so a screen can start on
// it while no media ever plays and changes position, duration or state on its own.
CatalogSourceModel unreachable() {
    CatalogSourceModel source;
    source.id = 70;
    source.itemId = 7;
    source.streamUrl = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(closedPort());
    return source;
}

// Every visible descendant with this objectName, top to bottom on screen.
QList<QQuickItem*> allNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    // The lambda calls itself by name, which needs a std::function declared with its type. It
    // walks childItems(), the visual tree, so items made by repeaters and loaders are reached
    // whatever their QObject parent is.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // isVisible() gives the effective visibility, so a matching item inside a hidden parent is
        // left out even if its own visible flag is set.
        if (item->objectName() == name && item->isVisible()) {
            found << item;
        }
        for (QQuickItem* child : item->childItems()) {
            walk(child);
        }
    };
    if (root) {
        walk(root);
    }
    // The order of siblings in the tree need not be their order on screen, so the sort uses the
    // scene position. Only y is compared: items side by side on one row come out in no defined
    // order.
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF(0, 0)).y() < b->mapToScene(QPointF(0, 0)).y();
    });
    return found;
}

// A missing item yields a text that matches no expected label, so the comparison fails with a
// readable message and no null pointer is dereferenced.
QString textOf(QObject* item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

}  // namespace

// The engine and the user directories are made once and shared by the tests, while each test or
// data row gets a new window and at most one root item in it. Tests of pure text rules call static
// functions on a controller of their own; the rest build a tile, the side panel on a started
// state, or the whole screen, and act on it with window events. Items are looked up by objectName
// from the root item, so the names in the QML are part of what these tests rely on.
class TestPlayerPanels : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    // Members are destroyed in reverse order of declaration, so the window goes before the engine
    // and the engine before the directories. Keep that order when adding members.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // The root item of the running test, owned by this raw pointer and deleted in cleanup(). A
    // test that deletes it earlier must also set it to null, or cleanup() deletes it a second
    // time.
    QQuickItem* m_item = nullptr;

    // Creates the component with its initial properties and shows it in the window.
    // setParentItem() sets only the visual parent, not the owner, so the item stays for cleanup()
    // to delete. A second call in one test would overwrite the pointer and lose the first item. On
    // failure the result is null, which the callers check with QVERIFY.
    QQuickItem* make(const QString& type, const QVariantMap& props) {
        m_item = qobject_cast<QQuickItem*>(createComponent(*m_engine, type, props));
        if (m_item) {
            m_item->setParentItem(m_window->contentItem());
        }
        return m_item;
    }
    // Searches below the current root item. The result is null both when nothing has that name and
    // when the object found is not a visual item; for plain QObjects the tests call findByName
    // directly.
    QQuickItem* find(const QString& name) const {
        return qobject_cast<QQuickItem*>(findByName(m_item, name));
    }
    // The centre in scene coordinates, which are the window coordinates that QTest's mouse
    // functions expect. The item must not be null and must already be laid out, or the point lies
    // somewhere else.
    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The platform may apply a new size later than the call, so this waits for the width before
    // the test builds items whose geometry it goes on to check.
    void resizeWindow(int w, int h) {
        m_window->resize(w, h);
        QTRY_COMPARE(m_window->width(), w);
    }

    // A started screen state (the media never opens, so nothing plays by itself), for the
    // real side panel.
    std::unique_ptr<PlayerViewState> startedState(PlayerViewTiming timing = {}) {
        auto state = std::make_unique<PlayerViewState>(PlayerViewServices{}, timing);
        state->setVideoOutput(false);
        state->setMedia(movie(), unreachable());
        state->start();
        return state;
    }
    // The pointer from make() is turned into a bool for QVERIFY. The panel only borrows the state:
    // the tests hold it in a local pointer that is destroyed at the end of the test function,
    // before cleanup() deletes the panel, so the panel has to survive its state going away.
    bool makeSidePanel(PlayerViewState* state, int height = 540) {
        return make(
            QStringLiteral("PlayerSidePanel"),
            {{"width", 960}, {"height", height}, {"playerState", QVariant::fromValue(state)}});
    }
    // Builds the whole player screen, for tests that need its keys, gestures and wheel. No state
    // is passed in; the screen makes its own and the test borrows it through the playerState
    // property. Null means that the component failed to load or that the property holds some other
    // type.
    PlayerViewState* makeScreen(int w, int h) {
        if (!make(QStringLiteral("PlayerView"), {{"width", w},
                                                 {"height", h},
                                                 {"videoOutput", false},
                                                 {"item", QVariant::fromValue(movie())},
                                                 {"source", QVariant::fromValue(unreachable())}})) {
            return nullptr;
        }
        return qobject_cast<PlayerViewState*>(m_item->property("playerState").value<QObject*>());
    }
    // Changes the panel through updatePlayerUi, like the other edits that tests expect to see on
    // screen, rather than by calling the setter on controller() directly.
    static void openPanel(PlayerViewState& state, PlayerPanel panel) {
        state.updatePlayerUi([panel](auto& c) { c.setPanel(panel); });
    }

private Q_SLOTS:
    // Runs once, before the first test. The environment variable and the directories are in place
    // before the engine exists, and so before any QML object that could read them.
    void initTestCase() {
        // The tray and keep-awake of the screens must never reach the user's session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
        m_dirs = std::make_unique<TempUserDirs>();
        m_engine = makeQmlEngine();
    }
    // Runs before every test and every data row. The geometry checks count on 960x540, so a test
    // that needs another size calls resizeWindow() before it builds its items.
    void init() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(960, 540);
        m_window->show();
        // Clicks and layout need a window that is really shown, so no test starts before the
        // platform has exposed it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Runs after every data row, also after a failed one. The item is deleted before the window
    // that shows it, and the pointer is cleared so the next row starts without a root; deleting
    // null is harmless for tests that made no item.
    void cleanup() {
        delete m_item;
        m_item = nullptr;
        m_window.reset();
    }

    // ---- naming of receivers ----

    void brandAndIcon_data() {
        // The rows fix an order of rules. A Chromecast ignores the name and takes its brand from
        // the protocol and version. For the others "samsung" in the name wins over "lg", in any
        // mix of case, and the protocol's own name is used when neither occurs. The icon depends
        // on the brand only for DLNA receivers.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("capability");
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("icon");
        // The capability travels as an int in the table and is cast back in the test, so the enum
        // needs no meta-type of its own.
        const int cc = int(CastCapability::chromecast);
        const int dlna = int(CastCapability::dlna);
        const int air = int(CastCapability::airplay);
        QTest::newRow("lg lower") << "Sala lg webOS" << dlna << ""
                                  << "LG TV"
                                  << "connected_tv";
        QTest::newRow("LG upper") << "[LG] OLED55" << dlna << ""
                                  << "LG TV"
                                  << "connected_tv";
        QTest::newRow("lG mixed") << "TV do quarto lG" << dlna << ""
                                  << "LG TV"
                                  << "connected_tv";
        QTest::newRow("samsung") << "Samsung Q60 Series" << dlna << ""
                                 << "Samsung TV"
                                 << "tv";
        // The name contains both brands, so this row fails if the LG rule is tried first.
        QTest::newRow("samsung beats lg") << "SAMSUNG lg bridge" << dlna << ""
                                          << "Samsung TV"
                                          << "tv";
        QTest::newRow("plain dlna") << "Kodi Sala" << dlna << ""
                                    << "DLNA/UPnP"
                                    << "live_tv";
        QTest::newRow("airplay") << "Apple TV" << air << ""
                                 << "AirPlay"
                                 << "airplay";
        // Brand and icon are decided apart: the name makes this an LG TV, yet the icon still shows
        // the protocol.
        QTest::newRow("airplay named lg") << "LG airplay" << air << ""
                                          << "LG TV"
                                          << "airplay";
        // The version is the part after "CrKey/", so 1.56.500000 and not the 5.0 that comes
        // earlier in the same user agent.
        QTest::newRow("chromecast with version")
            << "Quarto" << cc << "Mozilla/5.0 CrKey/1.56.500000"
            << "Chromecast 1.56.500000"
            << "cast_connected";
        QTest::newRow("chromecast without version") << "Quarto" << cc << ""
                                                    << "Chromecast"
                                                    << "cast_connected";
        QTest::newRow("chromecast named samsung") << "Samsung Chromecast" << cc << ""
                                                  << "Chromecast"
                                                  << "cast_connected";
    }
    void brandAndIcon() {
        QFETCH(QString, name);
        QFETCH(int, capability);
        QFETCH(QString, userAgent);
        QFETCH(QString, brand);
        QFETCH(QString, icon);
        const CastDeviceModel device =
            receiver(QStringLiteral("d1"), name, CastCapability(capability), userAgent);
        QCOMPARE(casttile::brand(device), brand);
        QCOMPARE(casttile::icon(device), icon);
    }

    // ---- the device tile ----

    void deviceTileStates_data() {
        // Four inputs decide the rest. The tile is highlighted when active, connecting or
        // disconnecting; the spinner shows for the last two. The disconnect badge shows on an
        // active tile without a spinner, and acts only when busy is false. A tap counts only on a
        // tile that is neither highlighted nor busy. The status shows the brand when none of the
        // three states applies.
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<bool>("disconnecting");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<bool>("canDisconnect");
        QTest::newRow("idle") << false << false << false << false << "LG TV" << false << false
                              << false << true << false;
        QTest::newRow("another receiver busy") << false << false << false << true << "LG TV"
                                               << false << false << false << false << false;
        QTest::newRow("connecting") << false << true << false << true << "Conectando..." << true
                                    << false << true << false << false;
        // Connecting wins over active: the status and spinner are those of a connection, and the
        // badge is hidden although the receiver is still active.
        QTest::newRow("connecting over an active cast")
            << true << true << false << true << "Conectando..." << true << false << true << false
            << false;
        QTest::newRow("active") << true << false << false << false << "Transmitindo agora" << true
                                << true << false << false << true;
        // The badge stays visible here but its click must do nothing, because busy is set by the
        // connection of another receiver.
        QTest::newRow("active while another connects")
            << true << false << false << true << "Transmitindo agora" << true << true << false
            << false << false;
        QTest::newRow("disconnecting") << true << false << true << true << "Desconectando..."
                                       << true << false << true << false << false;
    }
    void deviceTileStates() {
        QFETCH(bool, active);
        QFETCH(bool, connecting);
        QFETCH(bool, disconnecting);
        QFETCH(bool, busy);
        QFETCH(QString, status);
        QFETCH(bool, highlighted);
        QFETCH(bool, badge);
        QFETCH(bool, spinner);
        QFETCH(bool, tappable);
        QFETCH(bool, canDisconnect);
        // The name carries markup on purpose, because a receiver chooses its own name and the tile
        // has to show the tags as typed.
        QVERIFY(make(QStringLiteral("CastDeviceTile"), {{"width", 320},
                                                        {"x", 20},
                                                        {"y", 20},
                                                        {"name", "<b>Sala</b> lg"},
                                                        {"brand", "LG TV"},
                                                        {"iconName", "connected_tv"},
                                                        {"address", "192.168.0.20"},
                                                        {"active", active},
                                                        {"connecting", connecting},
                                                        {"disconnecting", disconnecting},
                                                        {"busy", busy}}));
        QQuickItem* name = find(QStringLiteral("castDeviceName"));
        QCOMPARE(textOf(name), QStringLiteral("<b>Sala</b> lg"));
        // The text property returns the raw string whatever the format, so the check above would
        // pass with rich text too; the format has to be checked on its own.
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(textOf(find(QStringLiteral("castDeviceStatus"))), status);
        QCOMPARE(find(QStringLiteral("castDeviceStatus"))->property("color").value<QColor>(),
                 highlighted ? QColor(0xFFFF475B) : QColor(0xFFB3B6C2));
        // The check mark follows active alone and so stays while the tile connects or disconnects,
        // unlike the badge. The chevron is left for tiles with no highlight.
        QCOMPARE(find(QStringLiteral("castDeviceCheck"))->isVisible(), active);
        QCOMPARE(find(QStringLiteral("castDeviceChevron"))->isVisible(), !highlighted);
        QCOMPARE(find(QStringLiteral("castDeviceSpinner"))->isVisible(), spinner);
        // Spinner and icon exclude each other: exactly one of them is visible in every row.
        QCOMPARE(find(QStringLiteral("castDeviceIcon"))->isVisible(), !spinner);
        QQuickItem* disconnect = find(QStringLiteral("castDisconnectButton"));
        QCOMPARE(disconnect->isVisible(), badge);

        // The tile is a QML type without a C++ class, so its signals can only be named by string.
        // The signatures must match the QML declarations, or the spy stays invalid and counts
        // nothing.
        QSignalSpy taps(m_item, SIGNAL(tapped()));
        QSignalSpy disconnects(m_item, SIGNAL(disconnectRequested()));
        // The click lands on the status line, inside the tile but clear of the badge, so that only
        // the tile itself can answer it.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          centreOf(find(QStringLiteral("castDeviceStatus"))));
        QCOMPARE(taps.size(), tappable ? 1 : 0);
        // In the rows with a badge the tile is not tappable, so the tap count is still 0 from the
        // first click and stays 0 after this one. With busy set, neither signal may come.
        if (badge) {
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(disconnect));
            QCOMPARE(disconnects.size(), canDisconnect ? 1 : 0);
            QCOMPARE(taps.size(), 0);  // the badge's click is not the tile's
        }
    }

    // The last line of the tile shows the address, or a bold warning in its place when limited is
    // set. The tooltip then holds the long explanation; otherwise it repeats the address.
    void deviceTileDetailLine_data() {
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("bold");
        QTest::newRow("address") << false << "192.168.0.20"
                                 << "192.168.0.20" << false;
        QTest::newRow("limited Chromecast")
            << true << "Compatibilidade limitada"
            << "Chromecast com versao inferior a 2.0 pode nao reproduzir algumas midias. Se "
               "houver falha, use DLNA/TV ou outro dispositivo Cast."
            << true;
    }
    void deviceTileDetailLine() {
        QFETCH(bool, limited);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        QFETCH(bool, bold);
        QVERIFY(make(QStringLiteral("CastDeviceTile"), {{"width", 320},
                                                        {"x", 20},
                                                        {"y", 20},
                                                        {"name", "Quarto"},
                                                        {"brand", "Chromecast 1.36"},
                                                        {"address", "192.168.0.20"},
                                                        {"limited", limited}}));
        QQuickItem* detail = find(QStringLiteral("castDeviceDetail"));
        QCOMPARE(textOf(detail), text);
        QCOMPARE(detail->property("font").value<QFont>().bold(), bold);
        // Only the plain address has its colour pinned. For the limited line it is enough that the
        // colour differs, so the warning colour can change without touching this test.
        QCOMPARE(detail->property("color").value<QColor>() == QColor(0xFFB3B6C2), !limited);
        QObject* tip = findByName(detail, QStringLiteral("appToolTip"));
        QVERIFY(tip);
        QCOMPARE(textOf(tip), tooltip);
        // From outside the tile, so the move is one the window reacts to.
        QTest::mouseMove(m_window.get(), QPoint(400, 300));
        QTest::mouseMove(m_window.get(), centreOf(detail));
        // The tooltip may open after a delay, so its visibility is polled and not checked at once.
        QTRY_VERIFY(tip->property("visible").toBool());
    }

    // The limit is version 2.0, as the tile's tooltip says: 1.36 is below it and 2.0.1 is not. A
    // Chromecast that reports no version is not marked, since nothing shows it to be old.
    void limitedFollowsTheFirmware_data() {
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<bool>("limited");
        QTest::newRow("first generation") << "CrKey/1.36.159268" << true;
        QTest::newRow("version 2") << "CrKey/2.0.1" << false;
        QTest::newRow("unknown version") << "" << false;
    }
    void limitedFollowsTheFirmware() {
        QFETCH(QString, userAgent);
        QFETCH(bool, limited);
        PlayerSessionController ui;
        ui.setCastDevices(
            {receiver(QStringLiteral("cc"), "Quarto", CastCapability::chromecast, userAgent)});
        // castTiles works on a bare controller, so this rule is tested without QML or a window.
        const auto tiles = PlayerPanelContent::castTiles(ui);
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first().limited, limited);
        QCOMPARE(tiles.first().address, QStringLiteral("192.168.0.12"));
    }

    void scanTile_data() {
        QTest::addColumn<bool>("scanning");
        QTest::newRow("idle") << false;
        QTest::newRow("scanning") << true;
    }
    // While a scan runs, the spinner takes the place of both the icon and the refresh mark, and
    // the tile swallows taps so that a second scan cannot be asked for.
    void scanTile() {
        QFETCH(bool, scanning);
        QVERIFY(make(QStringLiteral("CastScanTile"),
                     {{"width", 320}, {"x", 20}, {"y", 20}, {"scanning", scanning}}));
        QCOMPARE(
            textOf(find(QStringLiteral("castScanTitle"))),
            scanning ? QStringLiteral("Procurando...") : QStringLiteral("Procurar dispositivos"));
        QCOMPARE(find(QStringLiteral("castScanSpinner"))->isVisible(), scanning);
        QCOMPARE(find(QStringLiteral("castScanIcon"))->isVisible(), !scanning);
        QCOMPARE(find(QStringLiteral("castScanRefresh"))->isVisible(), !scanning);
        QSignalSpy taps(m_item, SIGNAL(tapped()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(m_item));
        QCOMPARE(taps.size(), scanning ? 0 : 1);
    }

    // ---- the container ----

    void nothingWithoutPanel() {
        auto state = startedState();
        QVERIFY(makeSidePanel(state.get()));
        QQuickItem* box = find(QStringLiteral("playerPanelBox"));
        QVERIFY(box);
        QVERIFY(!box->isVisible());
        // The panels must be absent and not merely hidden, which is why the check is on the lookup
        // and not on visibility. The box differs: it exists from the start and is hidden.
        for (const char* name : {"playerQualityPanel", "playerCastPanel", "playerDiagnosticsPanel",
                                 "panelSectionTitle"}) {
            QVERIFY2(!find(QString::fromLatin1(name)), name);
        }
        openPanel(*state, PlayerPanel::Diagnostic);
        QVERIFY(box->isVisible());
        // The box keeps 28 from the right edge and is 360 wide, so its left edge is at 960 - 28 -
        // 360 = 572. With 76 above and 112 below, its height is 540 - 188 = 352.
        QCOMPARE(box->mapToScene(QPointF(0, 0)), QPointF(960 - 28 - 360, 76));
        QCOMPARE(box->height(), 540.0 - 76 - 112);
        QCOMPARE(box->width(), 360.0);
        QCOMPARE(box->property("radius").toDouble(), 8.0);
        // rgb() drops the alpha, so the colour and the opacity are compared apart. The opacity is
        // 0.88 * 255 = 224.4, rounded to 224.
        QCOMPARE(box->property("color").value<QColor>().rgb(), QColor(0xFF171A22).rgb());
        QCOMPARE(box->property("color").value<QColor>().alpha(), qRound(0.88 * 255));
        QVERIFY(find(QStringLiteral("playerDiagnosticsPanel")));
        openPanel(*state, PlayerPanel::None);
        QVERIFY(!box->isVisible());
        // The box hides at once, but the panel inside may be destroyed a little later, so its
        // absence is polled.
        QTRY_VERIFY(!find(QStringLiteral("playerDiagnosticsPanel")));
    }

    // The panel keys act once the panels exist, and stop when they are gone.
    void panelHookFollowsThePanels() {
        auto state = startedState();
        // Waiting until the controller is ready rules out a state that is still starting as the
        // reason why the first toggle below does nothing.
        QVERIFY(waitUntil([&] { return state->controller()->ready(); }));
        // No side panel exists yet, so the request is dropped. It is not remembered either: the
        // panel stays None until a toggle is made after the side panel has been built.
        state->input()->togglePanelNow(int(PlayerPanel::Diagnostic));
        QCOMPARE(state->controller()->panel(), PlayerPanel::None);
        QVERIFY(makeSidePanel(state.get()));
        state->input()->togglePanelNow(int(PlayerPanel::Diagnostic));
        QCOMPARE(state->controller()->panel(), PlayerPanel::Diagnostic);
        QVERIFY(find(QStringLiteral("playerPanelBox"))->isVisible());
        // A toggle for the panel that is already open closes it.
        state->input()->togglePanelNow(int(PlayerPanel::Diagnostic));
        QCOMPARE(state->controller()->panel(), PlayerPanel::None);
        // Deleting the side panel in mid-test stands for leaving the screen while the state lives
        // on. The pointer is cleared for cleanup(), and the toggle after it must again have no
        // effect.
        delete m_item;
        m_item = nullptr;
        state->input()->togglePanelNow(int(PlayerPanel::Quality));
        QCOMPARE(state->controller()->panel(), PlayerPanel::None);
    }

    // ---- quality ----

    void qualityTaps_data() {
        // Auto has a message and icon of its own. The fixed qualities share one pattern, the label
        // followed by "pendente", because the choice is acknowledged but not applied.
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("osd");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Auto") << "Auto"
                              << "Qualidade automatica"
                              << "hd";
        QTest::newRow("360p") << "360p"
                              << "360p pendente"
                              << "high_quality";
        QTest::newRow("720p") << "720p"
                              << "720p pendente"
                              << "high_quality";
        QTest::newRow("1080p") << "1080p"
                               << "1080p pendente"
                               << "high_quality";
        QTest::newRow("4K") << "4K"
                            << "4K pendente"
                            << "high_quality";
    }
    void qualityTaps() {
        QFETCH(QString, tile);
        QFETCH(QString, osd);
        QFETCH(QString, icon);
        PlayerViewState* state = makeScreen(960, 540);
        QVERIFY(state);
        QTRY_VERIFY(state->controller()->ready());
        // Key events go to the item with active focus, so the screen's focus item must have it
        // before Q can open the panel.
        find(QStringLiteral("player-focus"))->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Q);
        QCOMPARE(state->controller()->panel(), PlayerPanel::Quality);
        QQuickItem* panel = find(QStringLiteral("playerQualityPanel"));
        QVERIFY(panel);
        // The quality panel contains the close button but keeps it hidden, unlike the cast and
        // diagnostics panels.
        QVERIFY(
            !findByName(panel, QStringLiteral("panelCloseButton"))->property("visible").toBool());
        QCOMPARE(textOf(findByName(panel, QStringLiteral("panelSectionTitle"))),
                 QStringLiteral("Qualidade"));
        QStringList labels;
        // allNamed sorts by position, so the comparison below checks the order on screen as well
        // as the labels.
        for (QQuickItem* label : allNamed(panel, QStringLiteral("panelTileLabel"))) {
            labels << textOf(label);
        }
        QCOMPARE(labels, (QStringList{"Auto", "360p", "720p", "1080p", "4K"}));

        // Taken before the click, to show afterwards that choosing a quality leaves the aspect
        // ratio alone.
        const PlayerAspectRatioMode mode = state->controller()->aspectRatioMode();
        auto* target = qobject_cast<QQuickItem*>(findByName(panel, "qualityTile_" + tile));
        QVERIFY(target);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(target));
        QCOMPARE(state->controller()->osdTextOrEmpty(), osd);
        QCOMPARE(state->controller()->osdIcon(), icon);
        // Nothing else changes: the marks, the panel, the picture.
        for (const QString& name : labels) {
            // Auto keeps the filled mark even after a click on another tile, so the marks do not
            // follow the choice.
            auto* mark = findByName(findByName(panel, "qualityTile_" + name),
                                    QStringLiteral("panelTileMark"));
            QCOMPARE(textOf(mark), name == QLatin1String("Auto")
                                       ? QStringLiteral("check_circle")
                                       : QStringLiteral("radio_button_unchecked"));
        }
        QCOMPARE(state->controller()->panel(), PlayerPanel::Quality);
        QCOMPARE(state->controller()->aspectRatioMode(), mode);

        // The key that opened it closes it (the click left the keys with the screen).
        QTest::keyClick(m_window.get(), Qt::Key_Q);
        QCOMPARE(state->controller()->panel(), PlayerPanel::None);
        QVERIFY(!find(QStringLiteral("playerPanelBox"))->isVisible());
    }

    // ---- cast panel ----

    void castPanelList_data() {
        // The empty text needs both an empty list and no running scan. During a scan it would be
        // too early to say so, and a list from the last scan stays on show while a new one runs.
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<int>("devices");
        QTest::addColumn<bool>("emptyText");
        QTest::newRow("nothing found") << false << 0 << true;
        QTest::newRow("scanning, empty") << true << 0 << false;
        QTest::newRow("two receivers") << false << 2 << false;
        QTest::newRow("scanning with the last list") << true << 2 << false;
    }
    void castPanelList() {
        QFETCH(bool, scanning);
        QFETCH(int, devices);
        QFETCH(bool, emptyText);
        auto state = startedState();
        QVERIFY(makeSidePanel(state.get()));
        QList<CastDeviceModel> list;
        for (int i = 0; i < devices; ++i) {
            list << receiver(QStringLiteral("d%1").arg(i), QStringLiteral("TV %1").arg(i),
                             CastCapability::dlna);
        }
        // The three values are set in one update, so the panel is checked in its final combination
        // and not in a state between them.
        state->updatePlayerUi([&](auto& c) {
            c.setPanel(PlayerPanel::Cast);
            c.setCastScanning(scanning);
            c.setCastDevices(list);
        });
        QQuickItem* panel = find(QStringLiteral("playerCastPanel"));
        QVERIFY(panel);
        QCOMPARE(
            textOf(findByName(panel, QStringLiteral("castScanTitle"))),
            scanning ? QStringLiteral("Procurando...") : QStringLiteral("Procurar dispositivos"));
        // The text item exists in every row and only its visibility changes, which is why it is
        // looked up without a null check for the rows with devices.
        auto* empty = qobject_cast<QQuickItem*>(findByName(panel, QStringLiteral("castEmptyText")));
        QCOMPARE(empty->isVisible(), emptyText);
        QCOMPARE(textOf(empty), QStringLiteral("Nenhum dispositivo encontrado ainda."));
        for (int i = 0; i < devices; ++i) {
            auto* tile = findByName(panel, QStringLiteral("castDeviceTile_d%1").arg(i));
            QVERIFY(tile);
            QCOMPARE(tile->property("name").toString(), QStringLiteral("TV %1").arg(i));
        }
        // The ids run from d0, so "d" plus the count is the first one that must not exist: d2 for
        // two devices, d0 for an empty list.
        QVERIFY(!findByName(panel, QStringLiteral("castDeviceTile_d%1").arg(devices)));
        QCOMPARE(
            findByName(panel, QStringLiteral("panelCloseButton"))->property("visible").toBool(),
            true);
    }

    void castPanelBusyWhileConnecting() {
        resizeWindow(960, 720);  // the three tiles fit without scrolling
        auto state = startedState();
        QVERIFY(makeSidePanel(state.get(), 720));
        const QList<CastDeviceModel> list{
            receiver(QStringLiteral("a"), "Sala LG", CastCapability::dlna),
            receiver(QStringLiteral("b"), "Quarto", CastCapability::chromecast),
            receiver(QStringLiteral("c"), "Samsung", CastCapability::dlna)};
        state->updatePlayerUi([&](auto& c) {
            c.setPanel(PlayerPanel::Cast);
            c.setCastDevices(list);
            // "a" is casting while "b" connects, so one list covers an active, a connecting and an
            // idle receiver at the same time.
            c.setActiveCastDevice(list[0]);
            c.setConnectingCastDeviceId(QStringLiteral("b"));
        });
        QQuickItem* panel = find(QStringLiteral("playerCastPanel"));
        QVERIFY(panel);
        QSignalSpy starts(panel, SIGNAL(startRequested(QString)));
        QSignalSpy disconnects(panel, SIGNAL(disconnectRequested()));
        // The tile is looked up again on each call, so the lambda stays valid when an update of
        // the state replaces the tiles.
        auto tile = [&](const char* id) {
            return qobject_cast<QQuickItem*>(
                findByName(panel, QStringLiteral("castDeviceTile_") + QLatin1String(id)));
        };
        // One pending connection makes the whole list busy, the connecting tile and the active one
        // included.
        for (const char* id : {"a", "b", "c"}) {
            QVERIFY2(tile(id)->property("busy").toBool(), id);
        }
        QCOMPARE(textOf(findByName(tile("a"), "castDeviceStatus")),
                 QStringLiteral("Transmitindo agora"));
        QCOMPARE(textOf(findByName(tile("b"), "castDeviceStatus")),
                 QStringLiteral("Conectando..."));
        QCOMPARE(textOf(findByName(tile("c"), "castDeviceStatus")), QStringLiteral("Samsung TV"));
        // Under busy, neither the idle receiver nor the visible badge of the active one may send
        // anything. Both clicks are made before the two counts are checked.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(tile("c")));
        auto* badge = qobject_cast<QQuickItem*>(findByName(tile("a"), "castDisconnectButton"));
        QVERIFY(badge->isVisible());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(badge));
        QCOMPARE(starts.size(), 0);
        QCOMPARE(disconnects.size(), 0);

        // Once the connection is over every tile acts again.
        state->updatePlayerUi([&](auto& c) { c.setConnectingCastDeviceId(std::nullopt); });
        QVERIFY(!tile("c")->property("busy").toBool());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(tile("c")));
        QCOMPARE(starts.size(), 1);
        // The signal carries the id of the receiver, so the listener can find the right device
        // without knowing its row.
        QCOMPARE(starts.first().first().toString(), QStringLiteral("c"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(tile("a")));
        QCOMPARE(starts.size(), 1);  // the active receiver's own tile does nothing
        // The badge is fetched again because the update that ended the connection may have
        // replaced the tile it belonged to.
        badge = qobject_cast<QQuickItem*>(findByName(tile("a"), "castDisconnectButton"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(badge));
        QCOMPARE(disconnects.size(), 1);

        QSignalSpy scans(panel, SIGNAL(scanRequested()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          centreOf(qobject_cast<QQuickItem*>(findByName(panel, "castScanTile"))));
        QCOMPARE(scans.size(), 1);
    }

    // ---- the diagnostic lines ----

    void diagnosticLines_data() {
        // The setup column holds a function that brings a new controller into the wanted state. A
        // row that lists 17 lines is compared in full; a shorter one names just the lines it cares
        // about. The absent column takes labels, not whole lines.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");

        // The values of an untouched controller. Only the live flag is given, and it turns the
        // duration into "Live". The 17 lines are all there, with "-" where nothing was read, so
        // the layout does not depend on a cast.
        QTest::newRow("no cast, no reading") << Setup([](auto&) {}) << true
                                             << QStringList{"Posicao=0:00",
                                                            "Duracao=Live",
                                                            "Volume=100%",
                                                            "Velocidade=1.0x",
                                                            "Estado=pausado",
                                                            "Buffering atual=sim",
                                                            "Cache configurado=30s",
                                                            "Cast=desconectado",
                                                            "Codec/render=Qt Quick + libmpv/opengl",
                                                            "Dispositivo=desconectado",
                                                            "Protocolo=-",
                                                            "Estado remoto=sem leitura",
                                                            "Posicao remota=-",
                                                            "Duracao remota=-",
                                                            "Leitura de progresso=aguardando",
                                                            "Origem=-",
                                                            "Ultima leitura=-"}
                                             << QStringList{"Falha"};
        QTest::newRow("playing a movie") << Setup([](PlayerSessionController& c) {
            c.setReady(true);
            c.setBuffering(false);
            c.setPlaying(true);
            // Parts of a second are cut off and not rounded: 754.9 s is 12 * 60 + 34 and a
            // remainder, shown as 12:34.
            c.setPosition(754'900ms);
            c.setDuration(2h + 5min + 3s);
            c.setSpeed(1.25);
            // The volume is rounded to a whole percent with halves going up, so 64.5 shows as 65%.
            c.setVolume(64.5);
        }) << false << QStringList{"Posicao=12:34",    "Duracao=2:05:03",     "Volume=65%",
                                   "Velocidade=1.25x", "Estado=reproduzindo", "Buffering atual=nao"}
                                         << QStringList{"Falha"};
        QTest::newRow("buffering while ready") << Setup([](PlayerSessionController& c) {
            c.setReady(true);
            c.setBuffering(true);
            c.setSpeed(2.0);
            c.setVolume(0.4);
        }) << false << QStringList{"Buffering atual=sim", "Velocidade=2.0x", "Volume=0%"}
                                               << QStringList{};
        // Muting sets the volume to 0, so the line shows the stored value instead, 42.5 rounded to
        // 43%. The next row has a stored value but no mute, and there the real 0% must show.
        QTest::newRow("muted keeps the stored volume") << Setup([](PlayerSessionController& c) {
            c.setMuted(true);
            c.setVolume(0);
            c.setVolumeBeforeMute(42.5);
        }) << false << QStringList{"Volume=43%"} << QStringList{};
        QTest::newRow("volume 0 without mute") << Setup([](PlayerSessionController& c) {
            c.setVolume(0);
            c.setVolumeBeforeMute(80);
        }) << false << QStringList{"Volume=0%"} << QStringList{};
        // The name contains LG, which would make the brand "LG TV", yet the protocol line must say
        // DLNA/UPnP. The markup in the name passes through unchanged, to be shown as plain text by
        // the panel.
        QTest::newRow("casting, no reading yet")
            << Setup([](PlayerSessionController& c) {
                   c.setActiveCastDevice(receiver("tv", "Sala <i>LG</i>", CastCapability::dlna));
               })
            << false
            << QStringList{"Cast=Sala <i>LG</i>", "Dispositivo=Sala <i>LG</i>",
                           "Protocolo=DLNA/UPnP", "Estado remoto=sem leitura",
                           "Leitura de progresso=aguardando"}
            << QStringList{"Falha"};
        QTest::newRow("a reading") << Setup([](PlayerSessionController& c) {
            c.setActiveCastDevice(receiver("cc", "Quarto", CastCapability::chromecast));
            CastPlaybackDiagnostic d;
            // A label that comes with the reading replaces the name derived from the capability,
            // which would be plain "Chromecast".
            d.protocolLabel = QStringLiteral("Chromecast v2");
            d.state = QStringLiteral("PLAYING");
            // Milliseconds are cut here too: 61.4 s shows as 1:01. The duration of one hour and
            // two minutes gains an hour part, 1:02:00.
            d.position = 61'400ms;
            d.duration = 1h + 2min;
            d.hasTimeline = true;
            d.source = QStringLiteral("media_status");
            d.checkedAt = QDateTime(QDate(2024, 5, 6), QTime(9, 5, 3), Qt::LocalTime);
            c.setCastDiagnostic(d);
        }) << false << QStringList{"Protocolo=Chromecast v2",  "Estado remoto=PLAYING",
                                   "Posicao remota=1:01",      "Duracao remota=1:02:00",
                                   "Leitura de progresso=sim", "Origem=media_status",
                                   "Ultima leitura=09:05:03"}
                                   << QStringList{"Falha"};
        // With nothing but a state set, the protocol falls back to the receiver's capability, a
        // missing timeline reads "nao", and the missing position and time show "-".
        QTest::newRow("a reading without timeline or label")
            << Setup([](PlayerSessionController& c) {
                   c.setActiveCastDevice(receiver("ap", "Apple TV", CastCapability::airplay));
                   CastPlaybackDiagnostic d;
                   d.state = QStringLiteral("idle");
                   c.setCastDiagnostic(d);
               })
            << false
            << QStringList{"Protocolo=AirPlay", "Leitura de progresso=nao", "Posicao remota=-",
                           "Ultima leitura=-"}
            << QStringList{"Falha"};
        // The error line needs no active cast. The first 28 characters are kept and three dots are
        // added after them, which gives "Falha ao consultar GetPositi...", 31 characters in all.
        const QString forty = QStringLiteral("Falha ao consultar GetPositionInfo: 500!");
        QTest::newRow("an error of 40 characters") << Setup([forty](PlayerSessionController& c) {
            CastPlaybackDiagnostic d;
            d.error = forty;
            c.setCastDiagnostic(d);
        }) << false << QStringList{"Falha=" + forty.left(28) + "..."}
                                                   << QStringList{};
        // The limit is inclusive: a text of exactly 28 characters is shown whole and without dots.
        const QString exact = QStringLiteral("Tempo esgotado no receptor!!");
        QTest::newRow("an error of exactly 28 characters")
            << Setup([exact](PlayerSessionController& c) {
                   CastPlaybackDiagnostic d;
                   d.error = exact;
                   c.setCastDiagnostic(d);
               })
            << false << QStringList{"Falha=" + exact} << QStringList{};
    }
    void diagnosticLines() {
        QFETCH(Setup, setup);
        QFETCH(bool, live);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        // These two checks guard the table itself. If someone edits the sample errors, the rows
        // about 40 and 28 characters would otherwise go on passing or failing for the wrong
        // reason.
        QCOMPARE(QStringLiteral("Falha ao consultar GetPositionInfo: 500!").size(), 40);
        QCOMPARE(QStringLiteral("Tempo esgotado no receptor!!").size(), 28);
        PlayerSessionController ui;
        setup(ui);
        const auto lines = PlayerPanelContent::diagnosticLines(ui, live, "libmpv/opengl");
        const QStringList text = linesText(lines);
        QStringList labels;
        for (const auto& line : lines) {
            labels << line.label;
        }
        const QStringList order{"Posicao",
                                "Duracao",
                                "Volume",
                                "Velocidade",
                                "Estado",
                                "Buffering atual",
                                "Cache configurado",
                                "Cast",
                                "Codec/render",
                                "Dispositivo",
                                "Protocolo",
                                "Estado remoto",
                                "Posicao remota",
                                "Duracao remota",
                                "Leitura de progresso",
                                "Origem",
                                "Ultima leitura",
                                "Falha"};
        // Comparing with the beginning of the full order means that a line may be missing only at
        // the end. In practice that is "Falha", which is added as the 18th line when there is an
        // error.
        QCOMPARE(labels, order.mid(0, labels.size()));
        QVERIFY(labels.size() == 17 || labels.size() == 18);
        // A row with 17 entries describes the whole list, so its order and completeness count as
        // well. The loop after it looks up single lines and ignores their position.
        if (expected.size() == 17) {
            QCOMPARE(text, expected);
        }
        for (const QString& line : expected) {
            QVERIFY2(text.contains(line), qPrintable(line + " not in " + text.join(" | ")));
        }
        for (const QString& label : absent) {
            QVERIFY2(!labels.contains(label), qPrintable(label));
        }
    }

    void errorSummary_data() {
        // White space is trimmed and each run folded to one space before the length is measured,
        // so padding never causes a cut.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("summary");
        QTest::newRow("short") << "Sem resposta"
                               << "Sem resposta";
        QTest::newRow("white space folded") << "  Sem \n\t resposta  do\r\nreceptor "
                                            << "Sem resposta do receptor";
        // Folding leaves 10 + 1 + 10 + 1 + 7 = 29 characters, one too many, so the last letter
        // gives way to the dots. The next row folds to 28 and stays whole.
        QTest::newRow("29 after folding") << "abcdefghij   abcdefghij  abcdefg"
                                          << "abcdefghij abcdefghij abcdef...";
        QTest::newRow("28 after folding") << "abcdefghij\nabcdefghij\nabcdef"
                                          << "abcdefghij abcdefghij abcdef";
        // Each emoji takes two UTF-16 units, so 30 of them are 60 units. A cut at 28 units would
        // keep just 14, and a cut at an odd unit would split one in half; the summary has to keep
        // 28 whole characters.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xBA");  // two UTF-16 units
        QTest::newRow("characters, not code units")
            << emoji.repeated(30) << emoji.repeated(28) + "...";
    }
    void errorSummary() {
        QFETCH(QString, error);
        QFETCH(QString, summary);
        QCOMPARE(PlayerPanelContent::diagnosticErrorSummary(error), summary);
    }

    void formats() {
        // An invalid date stands for "no reading yet" and shows as a dash.
        QCOMPARE(PlayerPanelContent::formatDiagnosticTime(QDateTime()), QStringLiteral("-"));
        const QDateTime local(QDate(2024, 1, 2), QTime(23, 59, 58), Qt::LocalTime);
        QCOMPARE(PlayerPanelContent::formatDiagnosticTime(local), QStringLiteral("23:59:58"));
        // A reading stamped in UTC shows in local time.
        QCOMPARE(PlayerPanelContent::formatDiagnosticTime(local.toUTC()),
                 QStringLiteral("23:59:58"));
        QCOMPARE(PlayerPanelContent::formatNullableDuration(std::nullopt), QStringLiteral("-"));
        // One millisecond short of a minute still reads 0:59, which shows the cut. Minutes have no
        // leading zero until there is an hour part before them, as in 1:00:00.
        QCOMPARE(PlayerPanelContent::formatNullableDuration(59'999ms), QStringLiteral("0:59"));
        QCOMPARE(PlayerPanelContent::formatNullableDuration(1h), QStringLiteral("1:00:00"));
        // The speed has at least one decimal and takes a second one only when needed: 1.0x, 0.5x,
        // 1.75x.
        QCOMPARE(PlayerPanelContent::speedText(1.0), QStringLiteral("1.0x"));
        QCOMPARE(PlayerPanelContent::speedText(0.5), QStringLiteral("0.5x"));
        QCOMPARE(PlayerPanelContent::speedText(1.75), QStringLiteral("1.75x"));
    }

    // The panel's lines follow the state on every rebuild, with the screen's renderer.
    void diagnosticsPanelFollowsState() {
        auto state = startedState();
        QVERIFY(makeSidePanel(state.get()));
        openPanel(*state, PlayerPanel::Diagnostic);
        QQuickItem* panel = find(QStringLiteral("playerDiagnosticsPanel"));
        // The content object computes the lines that the panel shows. Reading them from it lets
        // the test compare the text on screen with its source.
        auto* content = qobject_cast<PlayerPanelContent*>(findByName(m_item, "playerPanelContent"));
        QVERIFY(panel && content);
        // What the panel shows, top to bottom, once laid out.
        auto shown = [&] {
            QStringList out;
            for (QQuickItem* line : allNamed(panel, QStringLiteral("playerDiagnosticLine"))) {
                out << line->property("label").toString() + "=" +
                           line->property("value").toString();
            }
            return out;
        };
        QTRY_COMPARE(shown(), linesText(content->currentDiagnosticLines()));
        // Only the prefix is fixed, since the rest of the name depends on the rendering in use.
        // The next check takes the full name from the state.
        QVERIFY(state->rendererName().startsWith(QLatin1String("libmpv/")));
        QVERIFY(shown().contains("Codec/render=Qt Quick + " + state->rendererName()));
        state->updatePlayerUi([](auto& c) { c.setPosition(83s); });
        QTRY_VERIFY(shown().contains("Posicao=1:23"));
        state->updatePlayerUi([](auto& c) {
            CastPlaybackDiagnostic d;
            d.error = QStringLiteral("Falha <b>remota</b>");
            c.setCastDiagnostic(d);
        });
        // The error adds an 18th line at the end. The items are fetched only after this wait, so
        // the pointers used below belong to the final list.
        QTRY_COMPARE(shown().size(), 18);
        QTRY_COMPARE(shown().last(), QStringLiteral("Falha=Falha <b>remota</b>"));
        const QList<QQuickItem*> lines = allNamed(panel, QStringLiteral("playerDiagnosticLine"));
        for (QQuickItem* line : lines) {
            QCOMPARE(findByName(line, "diagnosticValue")->property("textFormat").toInt(),
                     int(Qt::PlainText));
        }
        // The receiver's group, under its title, after a divider, from the tenth line on.
        auto* group = find(QStringLiteral("playerDiagnosticGroupTitle"));
        QCOMPARE(textOf(group), QStringLiteral("Diagnostico Cast"));
        const double groupY = group->mapToScene(QPointF(0, 0)).y();
        // Index 8 is the ninth and last line about the player, index 9 the first about the
        // receiver. At least 24 must lie between the bottom of the former and the group's title,
        // the room for the divider.
        QVERIFY(lines[8]->mapToScene(QPointF(0, lines[8]->height())).y() + 24 <= groupY);
        QVERIFY(lines[9]->mapToScene(QPointF(0, 0)).y() > groupY);
        QCOMPARE(lines[8]->property("label").toString(), QStringLiteral("Codec/render"));
        QCOMPARE(lines[9]->property("label").toString(), QStringLiteral("Dispositivo"));
    }

    // ---- aspect ratio ----

    void aspectRatioSelection_data() {
        // The fit column shows that modes and video fits are not one to one: Original is drawn
        // with the Contain fit, so the two can be told apart only by the mode.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("osd");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("fit");
        QTest::newRow("cover") << int(PlayerAspectRatioMode::Cover) << "Preencher tela"
                               << "fullscreen" << int(MpvVideoItem::Cover);
        QTest::newRow("contain") << int(PlayerAspectRatioMode::Contain) << "Ajustar sem cortar"
                                 << "fit_screen" << int(MpvVideoItem::Contain);
        QTest::newRow("original") << int(PlayerAspectRatioMode::Original) << "Original"
                                  << "aspect_ratio" << int(MpvVideoItem::Contain);
    }
    void aspectRatioSelection() {
        QFETCH(int, mode);
        QFETCH(QString, osd);
        QFETCH(QString, icon);
        QFETCH(int, fit);
        auto state = startedState();
        QVERIFY(makeSidePanel(state.get()));
        // Starting from Original makes the cover and contain rows real changes. The original row
        // clicks the mode already in force, which must still rebuild the screen and show its
        // message.
        state->updatePlayerUi([](auto& c) {
            c.setPanel(PlayerPanel::AspectRatio);
            c.setAspectRatioMode(PlayerAspectRatioMode::Original);
        });
        QQuickItem* host = find(QStringLiteral("playerAspectRatioHost"));
        QVERIFY(host);
        QVERIFY(host->property("active").toBool());
        // The hosted panel's card of that mode (cards in the modes' order).
        QQuickItem* card = nullptr;
        // The assignment inside the macro is intended: the lookup is repeated until the hosted
        // panel has loaded its cards, and the pointer found is kept. Card names end in the number
        // of the mode.
        QTRY_VERIFY((card = find(QStringLiteral("aspectRatioCard%1").arg(mode))) != nullptr);
        // A card can exist before it has a size, and the centre of an empty card is not a point to
        // click.
        QTRY_VERIFY(card->isVisible() && card->width() > 0);
        // Created after the setup above, so the count covers the rebuilds caused by the click and
        // not those of the preparation.
        QSignalSpy rebuilds(state.get(), &PlayerViewState::uiChanged);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(card));
        QTRY_COMPARE(int(state->controller()->aspectRatioMode()), mode);
        auto* content = qobject_cast<PlayerPanelContent*>(
            findByName(m_item, QStringLiteral("playerPanelContent")));
        QVERIFY(content);
        QCOMPARE(state->videoFit(), fit);
        QVERIFY(rebuilds.size() >= 1);
        QCOMPARE(state->controller()->osdTextOrEmpty(), osd);
        QCOMPARE(state->controller()->osdIcon(), icon);
        QCOMPARE(state->controller()->panel(), PlayerPanel::AspectRatio);

        // A value that is no mode changes nothing.
        content->selectAspectRatioMode(7);
        QCOMPARE(int(state->controller()->aspectRatioMode()), mode);
    }

    // ---- closing ----

    void closeButtonRestartsControlsTimer_data() {
        QTest::addColumn<int>("panel");
        QTest::newRow("cast") << int(PlayerPanel::Cast);
        QTest::newRow("diagnostics") << int(PlayerPanel::Diagnostic);
    }
    void closeButtonRestartsControlsTimer() {
        QFETCH(int, panel);
        PlayerViewTiming timing;
        // A short hide delay makes the 400 ms wait below five times as long as the timer, so
        // controls that are still visible afterwards prove that the open panel holds them.
        timing.controlsHide = 80ms;
        auto state = startedState(timing);
        PlayerSessionController* ui = state->controller();
        // The refused stream has to report its error first. Arriving later, it could change the
        // state in the middle of the timing checks.
        QVERIFY(waitUntil([&] { return ui->ready() && state->hasPlaybackError(); }));
        QVERIFY(makeSidePanel(state.get()));
        // The media never opens, so playing is set by hand to put the controls in the state where
        // they hide by themselves.
        state->updatePlayerUi([](auto& c) { c.setPlaying(true); });
        state->input()->togglePanelNow(panel);
        QCOMPARE(int(ui->panel()), panel);
        QVERIFY(ui->controlsVisible());
        // An open panel keeps the controls up: a hide would have come long before this.
        QVERIFY(!waitUntil([&] { return !ui->controlsVisible(); }, 400ms));

        auto* close = qobject_cast<QQuickItem*>(
            findByName(find(QStringLiteral("playerPanelBox")), QStringLiteral("panelCloseButton")));
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->property("tooltip").toString(), QStringLiteral("Fechar"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(close));
        QCOMPARE(ui->panel(), PlayerPanel::None);
        QVERIFY(!find(QStringLiteral("playerPanelBox"))->isVisible());
        // Closing the panel has to start the hide timer again. Without that the controls would
        // stay up, as nothing else in this test touches them after the click.
        QTRY_VERIFY(!ui->controlsVisible());
    }

    // ---- a panel taller than its box ----

    // Each panel opens at the top of the box, whichever panel was open before it.
    void aPanelOpensAtTheTopAfterAnother() {
        auto state = startedState();
        QVERIFY(makeSidePanel(state.get()));
        QList<CastDeviceModel> list;
        for (int i = 0; i < 3; ++i) {
            list << receiver(QStringLiteral("d%1").arg(i), QStringLiteral("TV %1").arg(i),
                             CastCapability::dlna);
        }
        state->updatePlayerUi([&](auto& c) {
            c.setPanel(PlayerPanel::Cast);
            c.setCastDevices(list);
        });
        QQuickItem* scroller = find(QStringLiteral("playerPanelScroller"));
        QVERIFY(scroller);
        // The cast panel must have its full height before the switch. A panel that is still empty
        // could not push the next one down, and the test would pass without proving anything.
        QTRY_VERIFY(find(QStringLiteral("playerCastPanel")) &&
                    find(QStringLiteral("playerCastPanel"))->height() > 200);
        for (PlayerPanel next : {PlayerPanel::Diagnostic, PlayerPanel::Quality}) {
            state->updatePlayerUi([next](auto& c) { c.setPanel(next); });
            const QString name = next == PlayerPanel::Diagnostic
                                     ? QStringLiteral("playerDiagnosticsPanel")
                                     : QStringLiteral("playerQualityPanel");
            QTRY_VERIFY(find(name) != nullptr);
            // The position is measured in the scroller's own coordinates, so both a leftover
            // scroll offset and an old panel still above would show as a y other than 0. It is
            // polled because the old panel may be removed later.
            QTRY_COMPARE(find(name)->mapToItem(scroller, QPointF()).y(), 0.0);
        }
    }

    void diagnosticsScrollAt800x450() {
        resizeWindow(800, 450);
        PlayerViewState* state = makeScreen(800, 450);
        QVERIFY(state);
        PlayerSessionController* ui = state->controller();
        QTRY_VERIFY(ui->ready());
        find(QStringLiteral("player-focus"))->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_D);
        QCOMPARE(ui->panel(), PlayerPanel::Diagnostic);
        // The error adds the 18th line, which makes the list as long as it gets.
        state->updatePlayerUi([](auto& c) {
            CastPlaybackDiagnostic d;
            d.error = QStringLiteral("sem resposta");
            c.setCastDiagnostic(d);
        });
        QQuickItem* box = find(QStringLiteral("playerPanelBox"));
        auto* scroller = find(QStringLiteral("playerPanelScroller"));
        QVERIFY(box && scroller);
        QCOMPARE(box->height(), 450.0 - 76 - 112);
        // At 450 high the box is 450 - 76 - 112 = 262. The content has to be taller than that
        // view, or the scroll checks below would hold without any scrolling.
        QVERIFY(scroller->property("contentHeight").toDouble() > scroller->height());
        // Returns an empty text until all 18 lines are on screen, so the wait cannot end on the
        // last line of a shorter list.
        auto lastLabel = [&] {
            const QList<QQuickItem*> lines = allNamed(box, QStringLiteral("playerDiagnosticLine"));
            return lines.size() == 18 ? lines.last()->property("label").toString() : QString();
        };
        QTRY_COMPARE(lastLabel(), QStringLiteral("Falha"));
        QQuickItem* last = allNamed(box, QStringLiteral("playerDiagnosticLine")).last();
        QCOMPARE(last->property("label").toString(), QStringLiteral("Falha"));
        // The lower edge of the last line seen from the scroller's view: larger than its height
        // means below the visible part.
        auto bottomInView = [&] {
            return last->mapToItem(scroller, QPointF(0, last->height())).y();
        };
        QVERIFY(bottomInView() > scroller->height());

        // The wheel over the panel scrolls it and never reaches the player's wheel actions.
        const double volume = ui->volume();
        const QPointF over = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        for (int i = 0; i < 12; ++i) {
            // One notch down, -120 in the angle delta and no pixel delta. Twelve of them are more
            // than the list needs, so the rest arrive when it is already at its end, where a wheel
            // could most easily pass through to the video.
            QWheelEvent wheel(over, m_window->mapToGlobal(over), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        QTRY_VERIFY(scroller->property("atYEnd").toBool());
        // Half a pixel is allowed for fractional positions.
        QTRY_VERIFY(bottomInView() <= scroller->height() + 0.5);
        QVERIFY(last->mapToItem(scroller, QPointF(0, 0)).y() >= 0);
        // A wheel beside the panel does reach them: one step down, not thirteen.
        const QPointF beside(120, 225);
        QWheelEvent outside(beside, m_window->mapToGlobal(beside), QPoint(), QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &outside);
        // A single notch lowers the volume by 5. Had the twelve over the panel leaked through, it
        // would be lower still than the value saved before them.
        QTRY_COMPARE(ui->osdTextOrEmpty(), QStringLiteral("Volume %1%").arg(qRound(volume - 5)));
        QCOMPARE(ui->volume(), volume - 5);

        // A double click on the panel stays there: the video's toggles full screen.
        QSignalSpy panelDoubleClicks(find(QStringLiteral("playerPanelInputStop")),
                                     SIGNAL(doubleClicked(QQuickMouseEvent*)));
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, centreOf(box));
        QTRY_COMPARE(panelDoubleClicks.size(), 1);
        QCOMPARE(ui->fullscreen(), false);
        QCOMPARE(ui->panel(), PlayerPanel::Diagnostic);

        // A horizontal drag that starts on the panel is no seek drag; beside it, it is.
        auto drag = [&](QPoint from, int direction) {
            QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
            for (int dx = 20; dx <= 120; dx += 20) {
                QTest::mouseMove(m_window.get(), from + QPoint(direction * dx, 0));
            }
            const bool seeking = ui->dragStart().has_value();
            QTest::mouseRelease(m_window.get(), Qt::LeftButton, {},
                                from + QPoint(direction * 120, 0));
            return seeking;
        };
        // Starting 60 left of the centre and moving 120 right ends 60 right of it, so the whole
        // movement stays on the 360 wide panel.
        QVERIFY(!drag(centreOf(box) - QPoint(60, 0), 1));
        // Back at the top, a drag that starts on the close button is not the video's either,
        // nor a click of the button.
        for (int i = 0; i < 12; ++i) {
            QWheelEvent wheel(over, m_window->mapToGlobal(over), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        QTRY_VERIFY(scroller->property("atYBeginning").toBool());
        auto* close = qobject_cast<QQuickItem*>(findByName(box, "panelCloseButton"));
        // The drag moves left and is released 120 away from where it was pressed, off the button.
        // The panel being still open afterwards shows that no click came of it.
        QVERIFY(!drag(centreOf(close), -1));
        QCOMPARE(ui->panel(), PlayerPanel::Diagnostic);
        // The same movement from x = 120 to 240 stays left of the panel and must start a seek,
        // which shows that the refusals above come from the panel and not from the way the drag is
        // simulated.
        QVERIFY(drag(beside.toPoint(), 1));

        // Under the gesture layer the video's own pointer area still takes a double click.
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, beside.toPoint());
        QTRY_COMPARE(ui->fullscreen(), true);
        QCOMPARE(ui->osdTextOrEmpty(), QStringLiteral("Fullscreen"));
    }
};

// The test class is declared in this source file and not in a header, so the moc output for its
// Q_OBJECT has to be included at the end, after the class is complete.
QTEST_MAIN(TestPlayerPanels)
#include "tst_player_panels.moc"
