// The home screen's account menu with real pointer input: hover opening and the close
// grace, the profile switch (one at a time, a new home for the new session, a failure
// that changes nothing, a switch ending after a title page opened), the logout, the
// account pages as overlays, and the avatars' addresses.

#include <QFile>
#include <QTest>

#include "home_fixture.h"
#include "import_m3u/import_recovery_overlay_state.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "view/home/account_profile_menu_state.h"
#include "view/home/home_routes.h"
#include "view/home/title_page_opener.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The gateway's name for the profile switch. Overrides, counts and logged requests are all keyed
// by it, so a case holds back, refuses and counts one and the same call.
const QString kSelect = QStringLiteral("player_perfil_selecionar");

}  // namespace

// The helpers start from the home and look their items up again on each call. The panel exists
// just while the menu is open and a finished switch replaces the whole home, so a kept pointer to
// either may dangle; cases that need to see an item go keep a QPointer instead.
class TestAccountMenu : public HomeScreenTest {
    Q_OBJECT

    // The demo account's three profiles (Ana, Bruno, Kids), Ana selected.
    AuthSessionModel fullSession() {
        AuthSessionModel session = demoSession();
        // Read straight from the gateway's own state, so the ids are ones it knows and a later
        // switch to them can succeed.
        auto& store = m_gateway->gateway().state<devgw::AuthStore>();
        session.profiles.clear();
        for (const auto* profile : store.profiles(store.demoAccountId())) {
            ProfileModel p;
            p.id = profile->id;
            p.accountId = store.demoAccountId();
            p.name = profile->name;
            p.avatarUrl = profile->avatarPath;
            session.profiles.append(p);
        }
        // Set once the list is refilled, so the selected id is one of the listed ones. The store
        // must hold at least one profile, as first() needs a non-empty list. Cases also count on
        // the order: index 0 is Ana, index 1 is Bruno.
        session.selectedProfile = session.profiles.first();
        return session;
    }

    // The session the app would hold: stored, as sign-in leaves it.
    QQuickItem* openWith(const AuthSessionModel& session) {
        // The save has to finish before the home opens, so that the service and the home start
        // from the same session. The failed switch and the logout later read the service's side of
        // it.
        runTask(SessaoService::instance().save(session));
        return openHome(QSize(1280, 800), session);
    }

    static QQuickItem* menuOf(QQuickItem* home) {
        return item(home, QStringLiteral("profileMenuSlot"));
    }
    // The state hangs on the menu slot, not on the panel, so it can still be asked after the panel
    // has closed.
    static AccountProfileMenuState* menuStateOf(QQuickItem* home) {
        return menuOf(home)->property("menuState").value<AccountProfileMenuState*>();
    }
    static QQuickItem* triggerOf(QQuickItem* home) {
        return item(menuOf(home), QStringLiteral("accountMenuTrigger"));
    }
    // Null while the menu is closed; cases use that to tell whether the panel is there at all.
    static QQuickItem* panelOf(QQuickItem* home) {
        return menuOf(home)->property("panel").value<QQuickItem*>();
    }
    // Needs an open menu, since the tiles are looked up inside the panel.
    QList<QQuickItem*> tiles(QQuickItem* home) {
        return all(panelOf(home), QStringLiteral("profileSwitchTile"));
    }
    // Gives the first tile whose profile map carries the name, or null when there is none.
    QQuickItem* tileNamed(QQuickItem* home, const QString& name) {
        for (auto* tile : tiles(home)) {
            if (tile->property("profile").toMap().value(QStringLiteral("name")) == name) {
                return tile;
            }
        }
        return nullptr;
    }

    // Opens the panel by hovering over the trigger.
    bool openMenu(QQuickItem* home) {
        // Failure is reported by the result, because QVERIFY returns from the function it stands
        // in: inside a helper it would not end the test case. Callers wrap the call in QVERIFY.
        if (!hoverUntilHovered(triggerOf(home))) {
            return false;
        }
        return QTest::qWaitFor([&] { return panelOf(home) != nullptr; }, kWaitMs);
    }

    // Index 0 is the bottom of the page stack, so this finds the home even with a page above it,
    // and finds the new one after a switch. Null when the stack is empty.
    HomeViewState* homeStateAtRoot() {
        auto* root = navigator()->itemAt(0);
        return root ? stateOf(root) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { startHomeTests("tst_account_menu"); }
    // Qt Test runs init() and cleanup() around every row of a table too, so rows share no home.
    void init() { startHomeCase(); }
    void cleanup() { endHomeCase(); }

    void hoverOpensAndTheGraceCloses() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        auto* menu = menuStateOf(home);
        QVERIFY(!menu->isOpen());
        QVERIFY(panelOf(home) == nullptr);

        QVERIFY(openMenu(home));
        QVERIFY(menu->isOpen());
        // The panel sits 412 px left of and 42 px below the trigger's corner, above the page.
        const QPointF corner = triggerOf(home)->mapToItem(home, QPointF(0, 0));
        const QPointF panelCorner = panelOf(home)->mapToItem(home, QPointF(0, 0));
        QCOMPARE(panelCorner, corner + QPointF(-412, 42));
        // With its left edge 412 px left of the trigger's, a panel 470 px wide ends 58 px right of
        // the trigger's left edge (470 - 412).
        QCOMPARE(panelOf(home)->width(), 470.0);

        // From the trigger to the panel: the pending close is cancelled.
        QVERIFY(hoverUntilHovered(panelOf(home)));
        QTRY_VERIFY(!menu->closePending());
        QVERIFY(menu->isOpen());

        // Leaving both closes it once the grace has run out.
        moveAway();
        // Either state will do: on a slow machine the grace may run out between two polls, and
        // waiting for the pending close alone would then miss it.
        QTRY_VERIFY(menu->closePending() || !menu->isOpen());
        QTRY_VERIFY(!menu->isOpen());
        // Waited for separately, since the panel item may go a little later than the state turns
        // closed.
        QTRY_VERIFY(panelOf(home) == nullptr);
    }

    void theSelectedTileTakesNoTaps() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        QVERIFY(openMenu(home));
        QCOMPARE(tiles(home).size(), 3);
        auto* ana = tileNamed(home, QStringLiteral("Ana"));
        QVERIFY(ana);
        QVERIFY(ana->property("selected").toBool());
        QVERIFY(!ana->property("tappable").toBool());
        // The refusal is checked at three levels: the tile's own flag, its disabled mouse area,
        // and below, the state's answer to a direct call.
        QVERIFY(!item(ana, QStringLiteral("profileTileMouse"))->property("enabled").toBool());
        click(ana);
        auto* menu = menuStateOf(home);
        // An accepted pick sets switching() at once, as the switch cases check right after their
        // click. Reading false here without a wait therefore means that the pick was refused.
        QVERIFY(!menu->switching());
        // Also when asked directly.
        menu->selectProfile(fullSession().selectedProfile->id);
        QVERIFY(!menu->switching());
        QVERIFY(menu->isOpen());
        QCOMPARE(m_gateway->count(kSelect), 0);
    }

    void aSwitchBuildsANewHomeForTheNewSession() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        // Turns null when the old home is destroyed, which is how the end of the switch is seen
        // below.
        QPointer<QQuickItem> oldHome = home;
        // Set before the click: the held answer keeps the switch running for as long as the
        // spinner and the second tap are being checked.
        m_gateway->setOverride(kSelect, Override::heldBack());
        QVERIFY(openMenu(home));
        auto* bruno = tileNamed(home, QStringLiteral("Bruno"));
        click(bruno);
        auto* menu = menuStateOf(home);
        QVERIFY(menu->switching());
        QTRY_VERIFY(item(bruno, QStringLiteral("profileTileSpinner"))->isVisible());
        // A second tap while it runs does nothing.
        click(tileNamed(home, QStringLiteral("Kids")));
        // A freshly built session serves for the comparison because its ids come from the same
        // store as those of the open home.
        const qint64 brunoId = fullSession().profiles.at(1).id;
        QCOMPARE(menu->switchingProfileId(), std::optional<qint64>(brunoId));
        // The mark is set before the request has reached the gateway. Releasing too early would
        // find nothing to release and leave the switch hanging.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();

        // From here on home, menu and bruno point to destroyed items, so the checks below go
        // through the navigator.
        QTRY_VERIFY(oldHome.isNull());
        QCOMPARE(navigator()->depth(), 1);
        auto* state = homeStateAtRoot();
        QVERIFY(state);
        QCOMPARE(state->session().selectedProfile->id, brunoId);
        QCOMPARE(state->profileLabel(), QStringLiteral("Bruno"));
        QCOMPARE(m_gateway->count(kSelect), 1);
        // Checks what was asked for as well as what is shown: one request, carrying Bruno's id and
        // not that of the second tap.
        QCOMPARE(m_gateway->requests(kSelect).first().json["profile_id"].get<qint64>(), brunoId);
    }

    void aFailedSwitchOnlyClearsTheMark() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        m_gateway->setOverride(kSelect, Override::error(QStringLiteral("Perfil indisponivel.")));
        QVERIFY(openMenu(home));
        auto* menu = menuStateOf(home);
        click(tileNamed(home, QStringLiteral("Bruno")));
        QVERIFY(menu->switching());
        QTRY_VERIFY(!menu->switching());
        QTRY_COMPARE(m_gateway->count(kSelect), 1);
        // The same item, not merely another home for Ana: a failure must not rebuild the page.
        QCOMPARE(navigator()->currentItem(), home);
        QCOMPARE(stateOf(home)->profileLabel(), QStringLiteral("Ana"));
        // Looking the tile up again needs the panel to be still open, which it is because the
        // pointer rests on it since the click.
        QVERIFY(
            !item(tileNamed(home, QStringLiteral("Bruno")), QStringLiteral("profileTileSpinner"))
                 ->isVisible());
        // The service's session must keep Ana too, or the next start would come up with a profile
        // the gateway refused.
        QCOMPARE(SessaoService::instance().session()->selectedProfile->name, QStringLiteral("Ana"));
    }

    // The switch goes on when the panel has closed; a title page opened meanwhile closes
    // and one home is left.
    void aSwitchEndingAfterATitlePageOpenedLeavesOneHome() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        QPointer<QQuickItem> oldHome = home;
        m_gateway->setOverride(kSelect, Override::heldBack());
        QVERIFY(openMenu(home));
        click(tileNamed(home, QStringLiteral("Kids")));
        moveAway();
        QTRY_VERIFY(!menuStateOf(home)->isOpen());
        // Closing the panel must not cancel the switch, whose answer is still held at this point.
        QVERIFY(menuStateOf(home)->switching());
        const Navigator::Route page = interimPageRoute(QStringLiteral("CatalogDetailView"));
        navigator()->pushPage(page.component, page.properties);
        QCOMPARE(navigator()->depth(), 2);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();

        QTRY_VERIFY(oldHome.isNull());
        // Waited for apart from the old home's end, as the title page above it may leave the stack
        // later.
        QTRY_COMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentItem()->objectName(), QStringLiteral("homeView"));
        QCOMPARE(homeStateAtRoot()->profileLabel(), QStringLiteral("Kids"));
    }

    void logoutLeavesOneSessionGate() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        // Makes sure there is a session to lose; otherwise the checks for its absence below would
        // prove nothing.
        QVERIFY(SessaoService::instance().session().has_value());
        QVERIFY(openMenu(home));
        click(item(panelOf(home), QStringLiteral("accountActionLogout")));
        QTRY_COMPARE(navigator()->currentItem()->objectName(), QStringLiteral("sessionGateView"));
        // The gate replaces the stack, so no page of the old session is left to go back to.
        QCOMPARE(navigator()->depth(), 1);
        // The session has to be gone from memory, from disk and from what restore() can bring
        // back; any one of them left would sign the user in again.
        QVERIFY(!SessaoService::instance().session().has_value());
        QVERIFY(!QFile::exists(SessionStorageService::filePath()));
        QVERIFY(!runTask(SessaoService::instance().restore()).has_value());
        // The gate starts as with no stored session: the sign-in form.
        QTRY_VERIFY(findByName(navigator()->currentItem(), QStringLiteral("loginView")));
    }

    void oneOrNoProfile_data() {
        QTest::addColumn<bool>("withProfile");
        QTest::newRow("one profile") << true;
        QTest::newRow("no profile selected") << false;
    }
    void oneOrNoProfile() {
        QFETCH(bool, withProfile);
        AuthSessionModel session = demoSession();
        session.profiles.first().avatarUrl = QString();
        if (!withProfile) {
            // The profile list stays as it is, so the menu still offers one tile, but none is
            // selected and the label falls back to "demo".
            session.selectedProfile.reset();
        }
        auto* home = openWith(session);
        QVERIFY(home);
        auto* label = item(menuOf(home), QStringLiteral("accountMenuLabel"));
        QCOMPARE(label->property("text").toString(),
                 withProfile ? QStringLiteral("Ana") : QStringLiteral("demo"));
        auto* top = item(menuOf(home), QStringLiteral("topProfileAvatar"));
        auto* topIcon = item(top, QStringLiteral("profileAvatarIcon"));
        // Holds for both rows: with an empty address, or with no profile at all, the icon takes
        // the picture's place.
        QVERIFY(topIcon->isVisible());
        QCOMPARE(topIcon->property("name").toString(), QStringLiteral("account_circle"));

        QVERIFY(openMenu(home));
        const auto shown = tiles(home);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->property("selected").toBool(), withProfile);
        QVERIFY(item(panelOf(home), QStringLiteral("accountActionLogout"))->isVisible());
    }

    void avatarSources_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_gateway->port());
        QTest::newRow("relative") << "/avatars/2.png" << origin + "/avatars/2.png";
        QTest::newRow("relative without slash") << "avatars/2.png" << origin + "/avatars/2.png";
        QTest::newRow("https") << "https://cdn.example/a.png"
                               << "https://cdn.example/a.png";
        QTest::newRow("empty") << ""
                               << "";
        // This row and the next two have a scheme that is not a web address. They come out empty
        // instead of being passed on or joined to the gateway's origin.
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("qrc") << "qrc:/qt/qml/Corvane/assets/tray/tray_icon_32.png"
                             << "";
        QTest::newRow("data") << "data:image/png;base64,AAAA"
                              << "";
    }
    void avatarSources() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QCOMPARE(AccountProfileMenuState::avatarSource(given), expected);
    }

    // The relative picture is fetched from the gateway; the empty one is never asked for.
    void avatarsLoadStraightFromTheGateway() {
        AuthSessionModel session = fullSession();
        // Bruno's own picture would be /avatars/2.png, the path that must be missing from the log
        // below.
        session.profiles[1].avatarUrl = QString();
        runTask(SessaoService::instance().save(session));
        auto* home = openWith(session);
        QVERIFY(home);
        QVERIFY(openMenu(home));
        auto* ana = tileNamed(home, QStringLiteral("Ana"));
        auto* bruno = tileNamed(home, QStringLiteral("Bruno"));
        // The wait also orders the check on the log: once Ana's picture is loaded, its request has
        // been recorded.
        QTRY_VERIFY(item(ana, QStringLiteral("profileTileAvatar"))->property("loaded").toBool());
        QVERIFY(!item(ana, QStringLiteral("profileAvatarIcon"))->isVisible());
        QVERIFY(item(bruno, QStringLiteral("profileAvatarIcon"))->isVisible());
        QStringList paths;
        for (const auto& request : m_gateway->requests()) {
            paths.append(request.path);
        }
        QVERIFY(paths.contains(QStringLiteral("/avatars/1.png")));
        QVERIFY(!paths.contains(QStringLiteral("/avatars/2.png")));
    }

    void accountPagesOpenAsOverlays_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("screen");
        QTest::newRow("settings") << "accountActionSettings"
                                  << "settingsView";
        QTest::newRow("trakt") << "accountActionTrakt"
                               << "traktView";
        QTest::newRow("history") << "accountActionHistory"
                                 << "historyView";
        QTest::newRow("favourites") << "accountActionFavorites"
                                    << "favoritesView";
    }
    void accountPagesOpenAsOverlays() {
        QFETCH(QString, action);
        QFETCH(QString, screen);
        auto* home = openWith(fullSession());
        QVERIFY(home);
        QPointer<QQuickItem> oldHome = home;
        QVERIFY(openMenu(home));
        // The click may destroy the panel, so a plain pointer could not be asked afterwards.
        QPointer<QQuickItem> panel = panelOf(home);
        click(item(panel, action));
        // The panel goes first; the page is an overlay with the home alive beneath it.
        QTRY_VERIFY(panel.isNull() || !panel->isVisible());
        QVERIFY(!menuStateOf(home)->isOpen());
        QTRY_COMPARE(navigator()->depth(), 2);
        QVERIFY(navigator()->isOverlayAt(1));
        auto* page = navigator()->currentItem();
        QCOMPARE(page->objectName(), screen);
        // The page draws its backdrop from the home item, one reason why the home must outlive the
        // overlay.
        QCOMPARE(page->property("backdropSource").value<QQuickItem*>(), home);
        // Once faded in, its backdrop covers the home: the home is no longer drawn (the blur
        // shows it) but stays alive beneath.
        QTRY_VERIFY(!home->isVisible());
        QCOMPARE(page->opacity(), 1.0);
        QVERIFY(!oldHome.isNull());

        // Escape pops it.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(navigator()->depth(), 1);
        if (screen == QLatin1String("settingsView")) {
            // Settings hands back its session: the home is built again for it.
            QTRY_VERIFY(oldHome.isNull());
            QCOMPARE(homeStateAtRoot()->profileLabel(), QStringLiteral("Ana"));
        } else {
            // For the other pages it is the very same item, visible again now that no backdrop
            // covers it.
            QCOMPARE(navigator()->currentItem(), home);
            QVERIFY(home->isVisible());
        }
    }

    void theCloseControlPopsThePage() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        QVERIFY(openMenu(home));
        click(item(panelOf(home), QStringLiteral("accountActionHistory")));
        QTRY_COMPARE(navigator()->depth(), 2);
        auto* close = item(navigator()->currentItem(), QStringLiteral("historyBackButton"));
        // The page may still be on its way in when the depth changes, and a click needs a button
        // that is shown.
        QTRY_VERIFY(close->isVisible());
        click(close);
        QTRY_COMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentItem(), home);
    }

    void importShowsTheManualOverlay() {
        auto* home = openWith(fullSession());
        QVERIFY(home);
        QVERIFY(openMenu(home));
        QPointer<QQuickItem> panel = panelOf(home);
        click(item(panel, QStringLiteral("accountActionImport")));
        QTRY_VERIFY(panel.isNull());
        // Import is no page on the navigator: a value in the home's state selects the overlay and
        // a slot in the home loads it.
        QCOMPARE(stateOf(home)->importOverlay(), int(HomeViewState::ManualImportOverlay));
        auto* slot = item(home, QStringLiteral("importOverlaySlot"));
        QTRY_VERIFY(slot->property("item").value<QQuickItem*>());
        auto* overlay = slot->property("item").value<QQuickItem*>();
        QCOMPARE(overlay->objectName(), QStringLiteral("importRecoveryOverlay"));
        QCOMPARE(overlay->property("mode").toInt(), int(ImportOverlayMode::Manual));
        // The last import's answer lays the card out again (and moves its buttons): the
        // click comes once it is in, as a user clicks what stands still.
        auto* state = overlay->property("overlayState").value<ImportRecoveryOverlayState*>();
        QVERIFY(state);
        QTRY_VERIFY(!state->busy());
        click(item(overlay, QStringLiteral("importBackButton")));
        QTRY_VERIFY(!slot->property("item").value<QQuickItem*>());
        // Going back has to reset the state's value as well as empty the slot, or the two would
        // disagree about what is open.
        QCOMPARE(stateOf(home)->importOverlay(), int(HomeViewState::NoImportOverlay));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that its meta-object is missing at link time.
QTEST_MAIN(TestAccountMenu)
#include "tst_account_menu.moc"
