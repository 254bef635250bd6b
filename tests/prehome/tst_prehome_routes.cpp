// Where the sign-in, registration and profile screens go, on a real navigator offscreen:
// standing bare on it they route themselves; with an owner's callback they report to it.
#include <QTest>

#include "../gate/gate_fixture.h"
#include "fake_gateway.h"
#include "prehome_screen.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"
#include "view/prehome/login_view_state.h"
#include "view/prehome/profile_selection_view_state.h"
#include "view/prehome/register_view_state.h"
#include "view/shell/navigator.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// A navigator with a base page, and owner callbacks that the screens can be given: one that
// records, one that also routes on the navigator itself.
const QByteArray kHost = R"(
NavigatorHost {
    id: host
    objectName: "host"
    focus: true
    initialComponent: "InterimPage"
    initialProperties: ({ screenName: "Base" })

    property int acceptedCount: 0
    property var lastSession
    property int registerCount: 0
    property var records: (s) => { host.lastSession = s; host.acceptedCount++ }
    property var routes: (s) => {
        host.lastSession = s
        host.acceptedCount++
        host.navigator.replace("InterimPage", { screenName: "Rota do dono" })
    }
    property var showRegister: () => host.registerCount++
}
)";

// A sign-in answer without a refresh token: a guest session.
devgw::Json guestSignIn() {
    devgw::Json d = devgw::Json::object();
    d["access_token"] = "at-guest";
    d["expires_in"] = 3600;
    d["account"] = {{"id", 77},       {"login", "visita"},      {"owner_name", "Visita"},
                    {"email", "v@x"}, {"email_verified", true}, {"catalog_setup_status", "ready"}};
    d["profiles"] = devgw::Json::array();
    return d;
}

// The clock separates runs and the counter separates calls within one run. At 1700000123456 ms the
// first call gives "rota123456x1", and a second call in the same millisecond still differs by its
// "x2".
QString uniqueLogin() {
    static int n = 0;
    return QStringLiteral("rota%1x%2").arg(QDateTime::currentMSecsSinceEpoch() % 1000000).arg(++n);
}

}  // namespace

// Each case pushes a screen over the page "Base" and then looks at the stack. A depth of 2 means
// that the screen stayed or was replaced in place, and 3 means that another page lies on top of
// it. Apart from one click, the view states are driven directly, as only the routing is of
// interest here.
class TestPreHomeRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gw;
    // Destroyed before the gateway, since members go in reverse order of declaration.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TempUserDirs> m_dirs;

    static Navigator* navigatorOf(const Screen& s) {
        return s.root->property("navigator").value<Navigator*>();
    }

    // Pushes component over the base page; owner names the host's callbacks to give it.
    static QQuickItem* pushScreen(const Screen& s, const char* component, const QVariantMap& owner,
                                  QVariantMap properties = {}) {
        // The key is the screen's property and the value is the name of a host property to read it
        // from. For example {"onSessionAccepted": "records"} hands over the function stored in
        // host.records. An empty map adds nothing, which leaves the screen bare.
        for (auto it = owner.begin(); it != owner.end(); ++it) {
            properties.insert(it.key(), s.root->property(it.value().toByteArray().constData()));
        }
        return navigatorOf(s)->pushPage(QString::fromLatin1(component), properties);
    }

    // InterimPage is recognised by its screenName, not by an object name. A null item gives an
    // empty string, so a comparison fails instead of crashing.
    static QString screenNameOf(QQuickItem* item) {
        return item ? item->property("screenName").toString() : QString();
    }

    static int accepted(const Screen& s) { return s.root->property("acceptedCount").toInt(); }

    static AuthSessionModel lastSession(const Screen& s) {
        return s.root->property("lastSession").value<AuthSessionModel>();
    }

    // Submits valid data with a login not used before, so the gateway has no reason to refuse it
    // as taken.
    static void fillRegistration(RegisterViewState* state) {
        state->submit(QStringLiteral("Nova Rota"), QStringLiteral("rota@x.y"), uniqueLogin(),
                      QStringLiteral("senha123"), QStringLiteral("senha123"));
    }

private Q_SLOTS:
    void initTestCase() { startScreenTests(m_gw, m_engine, "corvane-routes-test-bus"); }

    void init() { startScreenCase(*m_gw, m_dirs); }

    void cleanup() { m_dirs.reset(); }

    // Crosses two session kinds with two kinds of owner. Without a callback the session decides
    // the route; with one, the form stays where it is whatever the session.
    void signInRoutesTheSession_data() {
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("owner");  // the host's callback given, "" for none
        // What stands on top of the base page afterwards: the sign-in form itself, or a
        // route in its place.
        QTest::addColumn<QString>("top");
        QTest::newRow("full session, bare") << false << ""
                                            << "profileSelectionView";
        QTest::newRow("guest session, bare") << true << ""
                                             << "onboardingFlowView";
        QTest::newRow("full session, owner") << false << "records"
                                             << "loginView";
        QTest::newRow("guest session, owner") << true << "records"
                                              << "loginView";
    }

    void signInRoutesTheSession() {
        QFETCH(bool, guest);
        QFETCH(QString, owner);
        QFETCH(QString, top);
        if (guest) {
            // Only the guest rows replace the gateway's answer. The other rows use its normal
            // reply for the demo account.
            m_gw->setOverride(QStringLiteral("player_auth_login"),
                              Override::success(guestSignIn()));
        }
        Screen s = loadScreen(*m_engine, kHost);
        QVERIFY(s.root);
        Navigator* nav = navigatorOf(s);
        QVariantMap callbacks;
        // An empty name must add no entry at all, since a form counts as bare when it was given no
        // callback.
        if (!owner.isEmpty()) {
            callbacks.insert(QStringLiteral("onSessionAccepted"), owner);
        }
        QQuickItem* form = pushScreen(s, "LoginView", callbacks);
        QVERIFY(form);
        auto* state = form->property("viewState").value<LoginViewState*>();
        QVERIFY(state);

        state->submit(QStringLiteral("demo"), QStringLiteral("demo1234"));
        // The attempt ends in one of two ways: the owner is told or the page changes. Accepting
        // either lets a wrong outcome fail in the precise checks below instead of in a timeout.
        QVERIFY(waitUntil([&] { return accepted(s) == 1 || nav->currentItem() != form; }));
        // This holds for all four rows: a route replaces the form and an owner leaves it in place,
        // so "Base" plus one page remain.
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(screenNameOf(nav->itemAt(0)), QStringLiteral("Base"));
        QQuickItem* shown = nav->currentItem();
        // Screens are named by objectName. When that is empty, as for an InterimPage, the
        // screenName is compared instead.
        QCOMPARE(shown->objectName().isEmpty() ? screenNameOf(shown) : shown->objectName(), top);
        QCOMPARE(accepted(s), owner.isEmpty() ? 0 : 1);
        // The session held by the service is the reference, so the owner has to receive the same
        // session that was stored.
        const AuthSessionModel expected = *SessaoService::instance().session();
        QCOMPARE(expected.isGuest(), guest);
        if (!owner.isEmpty()) {
            // The owner's copy must equal the stored one as a whole, not just in its login.
            QVERIFY(lastSession(s) == expected);
        } else if (!guest) {
            // The picker shows the session just obtained.
            auto* picker = shown->property("viewState").value<ProfileSelectionViewState*>();
            QCOMPARE(picker->accountLogin(), QStringLiteral("demo"));
            QCOMPARE(picker->profiles().size(), expected.profiles.size());
        }
    }

    // The same click has two outcomes: a bare form pushes the registration itself, while a form
    // with an owner only reports the wish.
    void createAccountOpensTheRegistration_data() {
        QTest::addColumn<bool>("ownerShowsIt");
        QTest::newRow("bare: pushed on the navigator") << false;
        QTest::newRow("owner: its own form") << true;
    }

    void createAccountOpensTheRegistration() {
        QFETCH(bool, ownerShowsIt);
        Screen s = loadScreen(*m_engine, kHost);
        QVERIFY(s.root);
        Navigator* nav = navigatorOf(s);
        QVariantMap callbacks;
        if (ownerShowsIt) {
            callbacks.insert(QStringLiteral("onShowRegister"), QStringLiteral("showRegister"));
        }
        QQuickItem* form = pushScreen(s, "LoginView", callbacks);
        QVERIFY(form);
        clickItem(s.window.get(), qobject_cast<QQuickItem*>(
                                      findByName(form, QStringLiteral("loginCreateAccount"))));
        if (ownerShowsIt) {
            QCOMPARE(s.root->property("registerCount").toInt(), 1);
            // With an owner the navigator is left alone: the same form is on top and nothing was
            // pushed.
            QCOMPARE(nav->currentItem(), form);
            QCOMPARE(nav->depth(), 2);
        } else {
            QCOMPARE(s.root->property("registerCount").toInt(), 0);
            // Pushed, not replaced: Base, sign-in form and registration make 3, so the way back to
            // the sign-in form is kept.
            QCOMPARE(nav->depth(), 3);
            QCOMPARE(nav->currentItem()->objectName(), QStringLiteral("registerView"));
            // The pushed page must take the keyboard focus as well, or typing would go to the
            // covered form.
            QVERIFY(nav->currentItem()->hasActiveFocus());
        }
    }

    // A bare sign-in form pushes the registration; the sign-in form's owner, when it has one,
    // gets the new session.
    void pushedRegistrationGoesOn_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("top");
        // The onboarding replaces the registration, leaving Base, the sign-in form and the
        // onboarding.
        QTest::newRow("no owner: onboarding in its place") << "" << 3 << "onboardingFlowView";
        // The registration is popped, so Base and the sign-in form are left for the owner to act
        // on.
        QTest::newRow("owner: back to the sign-in form") << "records" << 2 << "loginView";
        // The owner's callback replaces the page on top, the registration, with its own route:
        // Base, sign-in form and "Rota do dono" make 3. If the registration were popped regardless
        // after the callback, that route would be lost and the depth would be 2.
        QTest::newRow("owner that routes: its route stays") << "routes" << 3 << "Rota do dono";
    }

    void pushedRegistrationGoesOn() {
        QFETCH(QString, owner);
        QFETCH(int, depth);
        QFETCH(QString, top);
        Screen s = loadScreen(*m_engine, kHost);
        QVERIFY(s.root);
        Navigator* nav = navigatorOf(s);
        QVariantMap callbacks;
        if (!owner.isEmpty()) {
            callbacks.insert(QStringLiteral("onSessionAccepted"), owner);
        }
        QQuickItem* login = pushScreen(s, "LoginView", callbacks);
        QVERIFY(login);
        // Going through the sign-in form matters: the registration it pushes gets the new session
        // back to that form's owner. The push has happened when the call returns, as currentItem
        // is read right after it.
        login->property("viewState").value<LoginViewState*>()->createAccount();
        QQuickItem* form = nav->currentItem();
        QCOMPARE(form->objectName(), QStringLiteral("registerView"));
        auto* state = form->property("viewState").value<RegisterViewState*>();

        fillRegistration(state);
        QVERIFY(waitUntil([&] { return accepted(s) == 1 || nav->currentItem() != form; }));
        // The wait above may end as soon as the owner has been told, before the page has changed.
        // This second wait covers the pop that follows in the "records" row.
        QVERIFY(waitUntil([&] { return nav->currentItem() != form; }));
        QCOMPARE(nav->depth(), depth);
        QQuickItem* shown = nav->currentItem();
        QCOMPARE(shown->objectName().isEmpty() ? screenNameOf(shown) : shown->objectName(), top);
        if (top == QLatin1String("loginView")) {
            // The pointer is compared, because it must be the original form that reappears and not
            // a new one with the same name.
            QCOMPARE(shown, login);
        }
        QCOMPARE(accepted(s), owner.isEmpty() ? 0 : 1);
        if (!owner.isEmpty()) {
            QVERIFY(lastSession(s) == *SessaoService::instance().session());
            // A registration gives a guest session, and the owner gets it exactly once.
            QVERIFY(lastSession(s).isGuest());
        }
    }

    void chosenProfileGoesOn_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("top");
        QTest::newRow("bare: the home screen") << ""
                                               << "homeView";
        QTest::newRow("owner: the picker stays for it") << "records"
                                                        << "profileSelectionView";
    }

    // The session is both stored in the service and passed to the picker as a property: the picker
    // shows the one it was given, and the choice is checked in the stored one.
    void chosenProfileGoesOn() {
        QFETCH(QString, owner);
        QFETCH(QString, top);
        const AuthSessionModel session = makeSession(*m_gw, {.kind = "assinante"});
        storeSession(session);
        Screen s = loadScreen(*m_engine, kHost);
        QVERIFY(s.root);
        Navigator* nav = navigatorOf(s);
        QVariantMap callbacks;
        if (!owner.isEmpty()) {
            callbacks.insert(QStringLiteral("onSessionAccepted"), owner);
        }
        QQuickItem* picker =
            pushScreen(s, "ProfileSelectionView", callbacks,
                       {{QStringLiteral("session"), QVariant::fromValue(session)}});
        QVERIFY(picker);
        auto* state = picker->property("viewState").value<ProfileSelectionViewState*>();
        QCOMPARE(state->profiles().size(), session.profiles.size());

        // Index 1 is the second profile, so a result that merely fell back to the first one would
        // be noticed.
        state->select(1);
        QVERIFY(waitUntil([&] { return accepted(s) == 1 || nav->currentItem() != picker; }));
        // Base plus one page in both rows: the home screen replaces the picker, or the picker
        // stays for its owner.
        QCOMPARE(nav->depth(), 2);
        QQuickItem* shown = nav->currentItem();
        QCOMPARE(shown->objectName().isEmpty() ? screenNameOf(shown) : shown->objectName(), top);
        QCOMPARE(accepted(s), owner.isEmpty() ? 0 : 1);
        const auto stored = SessaoService::instance().session();
        // Both the session and its selected profile have to exist before the ids below are read.
        QVERIFY(stored && stored->selectedProfile);
        QCOMPARE(stored->selectedProfile->id, session.profiles[1].id);
        if (!owner.isEmpty()) {
            QCOMPARE(lastSession(s).selectedProfile->id, session.profiles[1].id);
        } else {
            // The home screen got the session with the chosen profile.
            const auto homeSession = shown->property("session").value<AuthSessionModel>();
            // It is not enough that the home screen opens; the session it was given has to carry
            // the choice too.
            QVERIFY(homeSession.selectedProfile);
            QCOMPARE(homeSession.selectedProfile->id, session.profiles[1].id);
        }
    }
};

// Provides main() and runs the private slots; a slot with a matching _data function runs once per
// row.
QTEST_MAIN(TestPreHomeRoutes)
#include "tst_prehome_routes.moc"
