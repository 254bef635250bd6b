// The sign-in and registration forms, loaded offscreen and driven by keys and clicks
// against the development gateway.
#include <QSignalSpy>
#include <QTest>

#include "fake_gateway.h"
#include "prehome_screen.h"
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

// A login form under an owner that records what it is told.
const QByteArray kGatedLogin = R"(
FocusScope {
    property int acceptedCount: 0
    property var lastSession
    property int registerCount: 0
    LoginView {
        objectName: "form"
        anchors.fill: parent
        focus: true
        onSessionAccepted: (s) => { parent.lastSession = s; parent.acceptedCount++ }
        onShowRegister: () => parent.registerCount++
    }
}
)";

// Inside the handlers, parent is the FocusScope around the form, so the tests read the counters
// and the session straight from the Screen's root.
const QByteArray kGatedRegister = R"(
FocusScope {
    property int acceptedCount: 0
    property var lastSession
    property int loginCount: 0
    RegisterView {
        objectName: "form"
        anchors.fill: parent
        focus: true
        onSessionAccepted: (s) => { parent.lastSession = s; parent.acceptedCount++ }
        onShowLogin: () => parent.loginCount++
    }
}
)";

// Bare: a navigation stack with a login form that has no callbacks.
const QByteArray kBareLogin = R"(
NavigatorHost {
    objectName: "host"
    focus: true
    initialComponent: "LoginView"
}
)";

}  // namespace

// One gateway and one engine serve all the cases, while each case loads its own Screen. The gated
// cases give the form callbacks and watch the owner's counters; the bare ones use a NavigatorHost
// and watch its current page and depth.
class TestPreHomeForms : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gw;
    // Declared after the gateway, so the engine and what it still holds are destroyed before the
    // gateway goes away.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TempUserDirs> m_dirs;

    // Gives null when no object has that name or the object is not an item.
    // bareLoginOpensProfileSelection polls for exactly this until the form exists.
    static QQuickItem* field(const Screen& s, const char* name) {
        return s.item(QString::fromLatin1(name));
    }

    // The focus has to move first: typeText sends its keys to the window, and they land in
    // whichever item is focused.
    void typeInto(const Screen& s, QQuickItem* input, const QString& text) {
        input->forceActiveFocus();
        typeText(s.window.get(), text);
    }

private Q_SLOTS:
    // Runs once before the first case, and m_gw and m_engine are in use from then on.
    void initTestCase() { startScreenTests(m_gw, m_engine, "corvane-forms-test-bus"); }

    void init() { startScreenCase(*m_gw, m_dirs); }

    // Runs after each case, also after a failed one, so the directories of one case do not reach
    // the next.
    void cleanup() { m_dirs.reset(); }

    void loginStartsInTheFirstFieldAndTabsOn() {
        Screen s = loadScreen(*m_engine, kGatedLogin);
        QVERIFY(s.root);
        // The initial focus is polled for, while the moves by key further down are checked at once
        // because keyClick delivers its event before it returns.
        QVERIFY(waitUntil([&] { return field(s, "loginField")->hasActiveFocus(); }));
        QTest::keyClick(s.window.get(), Qt::Key_Tab);
        QVERIFY(field(s, "passwordField")->hasActiveFocus());
        // Enter in the login field moves on too.
        field(s, "loginField")->forceActiveFocus();
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        QVERIFY(field(s, "passwordField")->hasActiveFocus());
        // Return in the login field has only moved the focus; no sign-in request was counted.
        QCOMPARE(m_gw->count(QStringLiteral("player_auth_login")), 0);
        // The password is hidden.
        QCOMPARE(field(s, "passwordField")->property("echoMode").toInt(), 2 /* Password */);
    }

    void failedSignInShowsTheMessageAndKeepsTheFields() {
        Screen s = loadScreen(*m_engine, kGatedLogin);
        QVERIFY(s.root);
        // The 300 ms delay keeps the request pending long enough to look at the loading state.
        // With an immediate answer the checks below could come too late.
        m_gw->setOverride(QStringLiteral("player_auth_login"), Override::delayed(300));
        // Both values carry outer spaces on purpose. The login must arrive trimmed as "demo",
        // while the password must arrive unchanged as " errada ", since spaces can be part of a
        // password.
        typeInto(s, field(s, "loginField"), QStringLiteral("  demo "));
        typeInto(s, field(s, "passwordField"), QStringLiteral(" errada "));
        QVERIFY(!s.item(QStringLiteral("loginError"))->isVisible());

        QTest::keyClick(s.window.get(), Qt::Key_Return);  // Enter submits
        // Waiting for the gateway to count the request, not for a change on screen, proves that it
        // was sent before the loading state is checked.
        QVERIFY(waitUntil([&] { return m_gw->count(QStringLiteral("player_auth_login")) == 1; }));
        QQuickItem* submit = s.item(QStringLiteral("loginSubmit"));
        QVERIFY(!submit->isEnabled());
        QVERIFY(s.item(QStringLiteral("submitSpinner"))->isVisible());
        QVERIFY(!s.item(QStringLiteral("loginCreateAccount"))->isEnabled());
        QVERIFY(!s.item(QStringLiteral("loginQuit"))->isEnabled());
        // The fields stay editable, but a second Enter sends nothing.
        QVERIFY(field(s, "passwordField")->isEnabled());
        // The focus is still in the password field, so this Return would submit again if the form
        // did not ignore it while loading.
        QTest::keyClick(s.window.get(), Qt::Key_Return);

        // The button becoming enabled again marks the end of the attempt. Counting only after that
        // gives a wrongly sent second request time to show up.
        QVERIFY(waitUntil([&] { return submit->isEnabled(); }));
        QCOMPARE(m_gw->count(QStringLiteral("player_auth_login")), 1);
        const auto sent = m_gw->requests(QStringLiteral("player_auth_login")).first().json;
        QCOMPARE(sent["login"], "demo");
        QCOMPARE(sent["password"], " errada ");

        QQuickItem* error = s.item(QStringLiteral("loginError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), QStringLiteral("Login ou senha invalidos."));
        // The message comes from the server, so it must be shown as plain text and not be read as
        // markup.
        QCOMPARE(error->property("textFormat").toInt(), int(Qt::PlainText));
        // Trimming applies to the request only: the field still shows the spaces that were typed.
        QCOMPARE(field(s, "loginField")->property("text").toString(), QStringLiteral("  demo "));
        QCOMPARE(field(s, "passwordField")->property("text").toString(),
                 QStringLiteral(" errada "));
        QCOMPARE(s.root->property("acceptedCount").toInt(), 0);

        // The next attempt clears the error when it starts, and succeeds.
        m_gw->clearOverrides();
        // Only the password is replaced. The login field still holds "  demo ", so this sign-in
        // succeeds only because the form trims it to "demo" again.
        field(s, "passwordField")->setProperty("text", QStringLiteral("demo1234"));
        clickItem(s.window.get(), submit);
        // There is no wait here, so the old error has to disappear within the click itself and not
        // when the answer arrives.
        QVERIFY(!error->isVisible());
        QVERIFY(waitUntil([&] { return s.root->property("acceptedCount").toInt() == 1; }));
        const QVariant session = s.root->property("lastSession");
        QVERIFY(session.isValid());
    }

    void signInSessionGoesToTheOwner() {
        Screen s = loadScreen(*m_engine, kGatedLogin);
        QVERIFY(s.root);
        typeInto(s, field(s, "loginField"), QStringLiteral("demo"));
        typeInto(s, field(s, "passwordField"), QStringLiteral("demo1234"));
        // Key_Enter is the keypad key, unlike the Key_Return used in the failing case. Both have
        // to submit the form.
        QTest::keyClick(s.window.get(), Qt::Key_Enter);
        QVERIFY(waitUntil([&] { return s.root->property("acceptedCount").toInt() == 1; }));
        // The Screen's unique_ptr deletes the root, so the QML engine must not take ownership of
        // it.
        QQmlEngine::setObjectOwnership(s.root.get(), QQmlEngine::CppOwnership);
        const QVariant session = s.root->property("lastSession");
        // The session passed through a QML callback and a var property. It must come back as the
        // C++ type and not as a plain script object.
        QVERIFY(session.canConvert<AuthSessionModel>());
        QCOMPARE(session.value<AuthSessionModel>().account.login, QStringLiteral("demo"));
        QCOMPARE(session.value<AuthSessionModel>().sessionKind, QStringLiteral("assinante"));

        // The link works again once the attempt is over. The owner has no navigator here, so its
        // counter is the only trace of the request to register.
        clickItem(s.window.get(), s.item(QStringLiteral("loginCreateAccount")));
        QCOMPARE(s.root->property("registerCount").toInt(), 1);
    }

    // The owner's notice is shown in the same loginError item as the gateway's message, so a
    // single text is visible at a time.
    void noticeShowsUntilTheFirstAttempt() {
        Screen s = loadScreen(*m_engine, R"(
FocusScope {
    LoginView { objectName: "form"; anchors.fill: parent; notice: "Aviso do dono."
                onSessionAccepted: (s) => {} }
}
)");
        QVERIFY(s.root);
        QQuickItem* error = s.item(QStringLiteral("loginError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), QStringLiteral("Aviso do dono."));
        // Both fields are empty, and the form still asks the gateway instead of refusing on its
        // own; the message checked below is the gateway's answer.
        clickItem(s.window.get(), s.item(QStringLiteral("loginSubmit")));
        QVERIFY(waitUntil([&] { return s.item(QStringLiteral("loginSubmit"))->isEnabled(); }));
        // The gateway's answer to the empty form replaces it.
        QCOMPARE(error->property("text").toString(), QStringLiteral("Login ou senha invalidos."));
    }

    // Walks through the whole form by keyboard, mixing Tab and Return to show that both lead to
    // the next field. Return in the last field submits.
    void registrationSendsTrimmedFieldsAndDisablesThemWhileLoading() {
        Screen s = loadScreen(*m_engine, kGatedRegister);
        QVERIFY(s.root);
        QVERIFY(waitUntil([&] { return field(s, "registerNameField")->hasActiveFocus(); }));
        typeText(s.window.get(), QStringLiteral(" Nova Pessoa "));
        QTest::keyClick(s.window.get(), Qt::Key_Tab);
        QVERIFY(field(s, "registerEmailField")->hasActiveFocus());
        typeText(s.window.get(), QStringLiteral(" nova@exemplo.com "));
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        QVERIFY(field(s, "registerLoginField")->hasActiveFocus());
        typeText(s.window.get(), QStringLiteral(" novapessoa "));
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        // The focus is not checked before typing here, but a missed step would show up in the next
        // focus check or in the password compared below.
        typeText(s.window.get(), QStringLiteral("senha 123"));
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        QVERIFY(field(s, "registerConfirmField")->hasActiveFocus());
        typeText(s.window.get(), QStringLiteral("senha 123"));

        // Set just before submitting, so that the disabled state can be checked while the answer
        // is held back.
        m_gw->setOverride(QStringLiteral("player_auth_register"), Override::delayed(300));
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        QVERIFY(
            waitUntil([&] { return m_gw->count(QStringLiteral("player_auth_register")) == 1; }));
        QVERIFY(!s.item(QStringLiteral("registerSubmit"))->isEnabled());
        QVERIFY(!s.item(QStringLiteral("registerBackToLogin"))->isEnabled());
        // Unlike the sign-in form, whose fields stay editable while it loads, this one disables
        // all five. QVERIFY2 prints the name of the field that fails.
        for (const char* name : {"registerNameField", "registerEmailField", "registerLoginField",
                                 "registerPasswordField", "registerConfirmField"}) {
            QVERIFY2(!field(s, name)->isEnabled(), name);
        }
        QVERIFY(waitUntil([&] { return s.root->property("acceptedCount").toInt() == 1; }));
        QCOMPARE(m_gw->count(QStringLiteral("player_auth_register")), 1);
        const auto sent = m_gw->requests(QStringLiteral("player_auth_register")).first().json;
        // Name, email and login lose their outer spaces: " novapessoa " is sent as "novapessoa".
        // The inner spaces of "Nova Pessoa" and "senha 123" stay.
        QCOMPARE(sent["email"], "nova@exemplo.com");
        QCOMPARE(sent["login"], "novapessoa");
        QCOMPARE(sent["owner_name"], "Nova Pessoa");
        QCOMPARE(sent["password"], "senha 123");
        QCOMPARE(sent["password_confirm"], "senha 123");
        // A fresh registration yields a guest session ("convidado"), whereas signing in as demo
        // yields "assinante".
        const auto session = s.root->property("lastSession").value<AuthSessionModel>();
        QCOMPARE(session.sessionKind, QStringLiteral("convidado"));
    }

    void failedRegistrationShowsTheMessage() {
        Screen s = loadScreen(*m_engine, kGatedRegister);
        QVERIFY(s.root);
        // The texts are set as properties because this case is about the answer, not about typing.
        // The gateway already knows the login "demo", which is what makes it refuse.
        field(s, "registerLoginField")->setProperty("text", QStringLiteral("demo"));
        field(s, "registerEmailField")->setProperty("text", QStringLiteral("x@y.z"));
        field(s, "registerPasswordField")->setProperty("text", QStringLiteral("123456"));
        field(s, "registerConfirmField")->setProperty("text", QStringLiteral("123456"));
        clickItem(s.window.get(), s.item(QStringLiteral("registerSubmit")));
        QVERIFY(waitUntil([&] { return s.item(QStringLiteral("registerError"))->isVisible(); }));
        QCOMPARE(s.item(QStringLiteral("registerError"))->property("text").toString(),
                 QStringLiteral("Este login ja esta em uso."));
        QCOMPARE(field(s, "registerLoginField")->property("text").toString(),
                 QStringLiteral("demo"));
        // A refused registration must not reach the owner. The form also stays usable: what was
        // entered is kept and the link back still reports to the owner.
        QCOMPARE(s.root->property("acceptedCount").toInt(), 0);
        clickItem(s.window.get(), s.item(QStringLiteral("registerBackToLogin")));
        QCOMPARE(s.root->property("loginCount").toInt(), 1);
    }

    void bareLoginOpensProfileSelection() {
        Screen s = loadScreen(*m_engine, kBareLogin);
        QVERIFY(s.root);
        auto* nav = qvariant_cast<QObject*>(s.root->property("navigator"));
        // The host creates its first page itself, so the form may not exist yet when loadScreen
        // returns.
        QVERIFY(waitUntil([&] { return field(s, "loginField") != nullptr; }));
        field(s, "loginField")->setProperty("text", QStringLiteral("demo"));
        field(s, "passwordField")->setProperty("text", QStringLiteral("demo1234"));
        clickItem(s.window.get(), s.item(QStringLiteral("loginSubmit")));
        QVERIFY(waitUntil([&] {
            // currentItem is read again on each poll and may be null while pages change, hence the
            // check before its name is read.
            auto* top = qvariant_cast<QQuickItem*>(nav->property("currentItem"));
            return top && top->objectName() == QLatin1String("profileSelectionView");
        }));
        // A depth of 1 shows that the picker took the place of the sign-in form. Had it been
        // pushed, the depth would be 2 and Back would lead to the form.
        QCOMPARE(nav->property("depth").toInt(), 1);
    }

    void bareRegistrationIsPushedAndReturns() {
        Screen s = loadScreen(*m_engine, kBareLogin);
        QVERIFY(s.root);
        auto* nav = qvariant_cast<QObject*>(s.root->property("navigator"));
        // This is a function and not a stored pointer because the current page changes several
        // times in this case.
        auto top = [&] { return qvariant_cast<QQuickItem*>(nav->property("currentItem")); };
        QVERIFY(waitUntil([&] { return top() != nullptr; }));
        clickItem(s.window.get(), s.item(QStringLiteral("loginCreateAccount")));
        QVERIFY(waitUntil([&] { return top()->objectName() == QLatin1String("registerView"); }));
        QCOMPARE(nav->property("depth").toInt(), 2);
        // "Ja tenho conta" goes back to the form underneath.
        clickItem(s.window.get(), qobject_cast<QQuickItem*>(
                                      findByName(top(), QStringLiteral("registerBackToLogin"))));
        // Depth 1 proves that the registration was popped; opening a second sign-in form on top
        // would have made it 3.
        QVERIFY(waitUntil([&] { return nav->property("depth").toInt() == 1; }));
        QCOMPARE(top()->objectName(), QStringLiteral("loginView"));

        // Pushed again, a registration without owner opens the onboarding flow itself.
        clickItem(s.window.get(), qobject_cast<QQuickItem*>(
                                      findByName(top(), QStringLiteral("loginCreateAccount"))));
        QVERIFY(waitUntil([&] { return top()->objectName() == QLatin1String("registerView"); }));
        // Fields are looked up inside this page, not from the root. The pointer is used up to the
        // submit click and no later, because a successful registration replaces the page.
        QQuickItem* form = top();
        // A login in use is refused, so each run needs a new one. The last five digits of the
        // clock serve for that: at 1700000012345 ms the login is "nova12345".
        const QString login =
            QStringLiteral("nova%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        findByName(form, QStringLiteral("registerNameField"))
            ->setProperty("text", QStringLiteral("Nova"));
        findByName(form, QStringLiteral("registerEmailField"))
            ->setProperty("text", QStringLiteral("n@x.y"));
        findByName(form, QStringLiteral("registerLoginField"))->setProperty("text", login);
        findByName(form, QStringLiteral("registerPasswordField"))
            ->setProperty("text", QStringLiteral("senha123"));
        findByName(form, QStringLiteral("registerConfirmField"))
            ->setProperty("text", QStringLiteral("senha123"));
        clickItem(s.window.get(),
                  qobject_cast<QQuickItem*>(findByName(form, QStringLiteral("registerSubmit"))));
        QVERIFY(waitUntil([&] {
            QQuickItem* t = top();
            return t && t->objectName() == QLatin1String("onboardingFlowView");
        }));
        // The onboarding replaced the registration, so the stack holds the sign-in form and the
        // onboarding: 2 pages, not 3.
        QCOMPARE(nav->property("depth").toInt(), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end.
QTEST_MAIN(TestPreHomeForms)
#include "tst_prehome_forms.moc"
