// The session gate's screen offscreen: the status card, the forms it switches between,
// and the road from sign-in to the home screen's place.
#include <QPointer>
#include <QTest>

#include "../prehome/prehome_screen.h"
#include "fake_gateway.h"
#include "gate_fixture.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Loads the gate's QML and drives it as a user would, through clicks and property writes, then
// reads back the shown screen, its route key and what the fake gateway was asked. The cases share
// one gateway and one QML engine, while init and cleanup renew the user directories around them. A
// session to be restored has to be stored before loadScreen, because the gate starts on its own
// once loaded. It moves on asynchronously from there, so a case waits for a route key or an item
// before it touches the next screen.
const QByteArray kGate = R"(
SessionGateView { objectName: "gate"; focus: true }
)";

}  // namespace

class TestGateView : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gw;
    // Declared after the gateway and so destroyed before it, as members go in reverse order: the
    // engine's objects are gone while the gateway still exists.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TempUserDirs> m_dirs;

    // Null when the property holds no item. The callers dereference the result at once, so they
    // rely on the gate having a current screen, the restoring card included.
    static QQuickItem* screenOf(const Screen& s) {
        return qvariant_cast<QQuickItem*>(s.root->property("currentScreen"));
    }
    // Empty while the restoring card is shown, so a non-empty key means that a route has been
    // taken.
    static QString keyOf(const Screen& s) { return s.root->property("routeKey").toString(); }
    // Null when nothing under the root has that name or the match is not an item; several checks
    // use this to show that something is absent.
    static QQuickItem* in(QQuickItem* root, const char* name) {
        return qobject_cast<QQuickItem*>(findByName(root, QString::fromLatin1(name)));
    }

private Q_SLOTS:
    void initTestCase() { startScreenTests(m_gw, m_engine, "corvane-gateview-test-bus"); }

    void init() { startScreenCase(*m_gw, m_dirs); }

    // Qt Test runs this after a failed case too, so one case's directories do not stay for the
    // next.
    void cleanup() { m_dirs.reset(); }

    // No session is stored, so the pause ends at the sign-in form. The rest runs in that same
    // window with the gateway's demo account.
    void fromRestoringCardToSignInToHome() {
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        // The first frame shows the restoring card.
        QCOMPARE(screenOf(s)->objectName(), QStringLiteral("sessionValidationView"));
        QCOMPARE(in(screenOf(s), "statusTitle")->property("text").toString(),
                 QStringLiteral("Restaurando sessao"));
        // The button comes with the error card; its absence shows the card in its loading state.
        QVERIFY(!in(screenOf(s), "statusRetry"));

        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-login"); }));
        QQuickItem* login = screenOf(s);
        QCOMPARE(login->objectName(), QStringLiteral("loginView"));
        QVERIFY(waitUntil([&] { return in(login, "loginField")->hasActiveFocus(); }));

        // To the registration form and back: each time a fresh form.
        in(login, "loginField")->setProperty("text", QStringLiteral("typed"));
        clickItem(s.window.get(), in(login, "loginCreateAccount"));
        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-register"); }));
        QCOMPARE(screenOf(s)->objectName(), QStringLiteral("registerView"));
        clickItem(s.window.get(), in(screenOf(s), "registerBackToLogin"));
        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-login"); }));
        // Read again, as the earlier pointer belongs to the form that was left. The empty field
        // below shows that the text typed there did not come along.
        login = screenOf(s);
        QCOMPARE(in(login, "loginField")->property("text").toString(), QString());

        in(login, "loginField")->setProperty("text", QStringLiteral("demo"));
        in(login, "passwordField")->setProperty("text", QStringLiteral("demo1234"));
        clickItem(s.window.get(), in(login, "loginSubmit"));
        const qint64 account = m_gw->gateway().state<devgw::AuthStore>().demoAccountId();
        // The key ends with the account's id: account 7 would give profiles-7.
        QVERIFY(waitUntil([&] { return keyOf(s) == QStringLiteral("profiles-%1").arg(account); }));
        QQuickItem* picker = screenOf(s);
        QCOMPARE(picker->objectName(), QStringLiteral("profileSelectionView"));
        // A session just obtained is not validated again.
        QCOMPARE(m_gw->count(QStringLiteral("player_auth_refresh")), 0);

        // Card 2 and demoProfileId(2) have to mean the same profile, since its id closes the next
        // key: account 7 and profile 9 would give home-7-9.
        clickItem(s.window.get(), in(picker, "profileCard2"));
        const qint64 kids = m_gw->demoProfileId(2);
        QVERIFY(waitUntil(
            [&] { return keyOf(s) == QStringLiteral("home-%1-%2").arg(account).arg(kids); }));
        QCOMPARE(screenOf(s)->objectName(), QStringLiteral("homeView"));
    }

    // The form that follows the restoring card is built during the pause, beneath the card,
    // and is the very screen shown when the pause ends; until then it takes no input.
    void signInFormBuiltAheadIsTheOneShown() {
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        auto* rootItem = qobject_cast<QQuickItem*>(s.root.get());
        QVERIFY(rootItem);
        // The slot that builds the form while the card is shown.
        QPointer<QQuickItem> slot;
        // A route key ends this wait as well: if the pause passed without a form being built, the
        // checks below fail at once instead of after a full time-out.
        QVERIFY(waitUntil([&] {
            auto* ahead = in(rootItem, "sessionGateAhead");
            if (ahead && ahead->property("sourceComponent").value<QObject*>()) {
                // Kept by pointer because the slot is named sessionGateBody once its form takes
                // over, so the old name would not find it. QPointer turns null should the slot be
                // deleted.
                slot = ahead;
            }
            return slot || !keyOf(s).isEmpty();
        }));
        QVERIFY(slot);
        QVERIFY(keyOf(s).isEmpty());
        // Beneath the card, taking no input; drawn there once built.
        QCOMPARE(screenOf(s)->objectName(), QStringLiteral("sessionValidationView"));
        QVERIFY(slot->property("builtAhead").toBool());
        QVERIFY(!slot->isEnabled());
        QVERIFY(slot->z() < in(rootItem, "sessionGateBody")->z());
        QVERIFY(waitUntil([&] {
            return (slot->property("item").value<QObject*>() && slot->isVisible()) ||
                   !keyOf(s).isEmpty();
        }));
        if (auto* field = in(slot, "loginField")) {
            QVERIFY(!field->hasActiveFocus());
        }

        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-login"); }));
        // That slot now shows its form, and the card is gone with its state.
        QCOMPARE(slot->objectName(), QStringLiteral("sessionGateBody"));
        QVERIFY(!slot->property("builtAhead").toBool());
        QVERIFY(slot->isEnabled());
        QVERIFY(slot->isVisible());
        // The same object, not just the same kind of screen: a form built anew at the switch would
        // fail here.
        QCOMPARE(qvariant_cast<QQuickItem*>(slot->property("item")), screenOf(s));
        QCOMPARE(screenOf(s)->objectName(), QStringLiteral("loginView"));
        // The card's loader lets it go as a deferred delete.
        QTRY_VERIFY(!in(rootItem, "sessionValidationView"));
        QVERIFY(waitUntil([&] { return in(screenOf(s), "loginField")->hasActiveFocus(); }));
    }

    void storedSessionsReachTheirScreens_data() {
        QTest::addColumn<StoredSession>("stored");
        QTest::addColumn<QString>("screen");
        // Both onboarding rows open the same view, so the expected text carries the step: a guest
        // starts at profiles, a subscriber with a new account at list.
        QTest::newRow("convidado")
            << StoredSession{.kind = "convidado", .withRefresh = false} << "onboarding:profiles";
        QTest::newRow("pending_m3u")
            << StoredSession{.kind = "assinante", .pendingAccount = true} << "onboarding:list";
        QTest::newRow("complete") << StoredSession{.kind = "assinante", .selectedProfile = 0}
                                  << "homeView";
    }

    void storedSessionsReachTheirScreens() {
        QFETCH(StoredSession, stored);
        QFETCH(QString, screen);
        storeSession(makeSession(*m_gw, stored));
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        // The onboarding flow by the step it opens at, another screen by its object name.
        QVERIFY(waitUntil([&] {
            QQuickItem* shown = screenOf(s);
            if (shown->objectName() == QLatin1String("onboardingFlowView")) {
                // A flow that is not there yet counts as not reached, and the wait tries again.
                auto* flow = shown->property("flowState").value<QObject*>();
                return flow &&
                       QStringLiteral("onboarding:") + flow->property("stepKey").toString() ==
                           screen;
            }
            return shown->objectName() == screen;
        }));
    }

    // A new account returns to the onboarding at every start: "Sair" leads out of it to the
    // sign-in form and forgets the session.
    void onboardingOffersSair_data() {
        QTest::addColumn<StoredSession>("stored");
        QTest::newRow("convidado") << StoredSession{.kind = "convidado", .withRefresh = false};
        QTest::newRow("pending_m3u") << StoredSession{.kind = "assinante", .pendingAccount = true};
    }

    void onboardingOffersSair() {
        QFETCH(StoredSession, stored);
        storeSession(makeSession(*m_gw, stored));
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        // Waits for the button rather than for a route key, since the two rows open the onboarding
        // at different steps.
        QVERIFY(waitUntil([&] { return in(screenOf(s), "onboardingLogout") != nullptr; }));
        QQuickItem* exit = in(screenOf(s), "onboardingLogout");
        QCOMPARE(exit->property("text").toString(), QStringLiteral("Sair"));
        QVERIFY(exit->isVisible());
        clickItem(s.window.get(), exit);
        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-login"); }));
        QVERIFY(!SessaoService::instance().session());
    }

    void errorCardRetryAndLogout() {
        storeSession(makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0}));
        // Set to stay, not for one request, so that the retry below is refused as well. The card
        // does not show the answer's own text, which is x.
        m_gw->setOverride(QStringLiteral("player_auth_refresh"),
                          Override::json(401, Json{{"status", "error"}, {"mensagem", "x"}}));
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QVERIFY(waitUntil([&] { return in(screenOf(s), "statusRetry") != nullptr; }));
        QQuickItem* card = screenOf(s);
        QCOMPARE(in(card, "statusTitle")->property("text").toString(),
                 QStringLiteral("Sessao nao validada"));
        QCOMPARE(in(card, "statusMessage")->property("text").toString(),
                 QStringLiteral("Sessao expirada."));
        QVERIFY(in(card, "statusWarning")->isVisible());

        clickItem(s.window.get(), in(card, "statusRetry"));
        // The first validation made one request and the retry makes the second.
        QVERIFY(waitUntil([&] { return m_gw->count(QStringLiteral("player_auth_refresh")) == 2; }));
        // Looked up from the current screen, not through the earlier card pointer, as the card may
        // have changed during the retry.
        QVERIFY(waitUntil([&] { return in(screenOf(s), "statusLogout") != nullptr; }));

        clickItem(s.window.get(), in(screenOf(s), "statusLogout"));
        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-login"); }));
        QVERIFY(!SessaoService::instance().session());
        // Leaving on purpose is no failure, so the form opens without a message.
        QVERIFY(!in(screenOf(s), "loginError")->isVisible());
    }

    // The tokens are valid, but visitante is not a kind the gate routes. That ends at the sign-in
    // form with a message, not at the error card with its retry.
    void unknownKindShowsTheFormWithTheGatesMessage() {
        storeSession(makeSession(*m_gw, {.kind = "visitante", .selectedProfile = 0}));
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QVERIFY(waitUntil([&] { return keyOf(s) == QLatin1String("prehome-login"); }));
        QQuickItem* error = in(screenOf(s), "loginError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(),
                 QStringLiteral("Nao foi possivel validar sua sessao agora."));
    }
};

// A window needs a GUI application, which QTEST_MAIN creates when Qt Gui is linked. The include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGateView)
#include "tst_gate_view.moc"
