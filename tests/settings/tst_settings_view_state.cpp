// The settings page's logic against the development gateway, stepped: the load with its
// error and retry, "Atualizar" over a shown result, the identity save, the e-mail code
// with its countdown, the password, and the logs that never carry a code or a password.

#include <QTest>

#include "log_capture.h"
#include "service/gateway/auth_service.h"
#include "settings_test_util.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The fake gateway looks up its one-shot overrides, request counts and recorded requests by names
// like these, so a test and the code under it must spell a call the same way.
const QString kLoad = QStringLiteral("player_conta_configuracoes");
const QString kIdentity = QStringLiteral("player_conta_atualizar_identidade");
const QString kSend = QStringLiteral("player_conta_email_validacao_enviar");
const QString kConfirm = QStringLiteral("player_conta_email_validacao_confirmar");
const QString kPassword = QStringLiteral("player_conta_alterar_senha");

// Only the step of the countdown is changed, and the other timings keep their defaults. The number
// of steps stays at 900, so a smaller value makes the same countdown run faster, not shorter.
SettingsTimings fastTicks(int ms) {
    SettingsTimings t;
    t.codeTick = std::chrono::milliseconds(ms);
    return t;
}

}  // namespace

// One gateway and one set of accounts serve the whole run. Before each test init() renews the
// session storage and empties the gateway of leftovers, and most tests then take a loaded page
// from loaded(). The state is driven in two ways: a plain call such as saveIdentity() only starts
// the work, so the test polls for its end, while the Async form goes through runTask() and is
// finished when that returns. An answer held back at the gateway freezes a request halfway, so
// what shows in between can be checked without a race.
class TestSettingsViewState : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // It is built on a reference to the gateway, so it is declared after it: members are destroyed
    // in reverse order, and the accounts go first.
    std::unique_ptr<OnboardingAccounts> m_accounts;
    // It is a member, not a local of init(), so that what useSessionFile() puts in it lasts
    // through the test body.
    std::unique_ptr<TempUserDirs> m_dirs;

    // Returns null when the load does not finish or ends in another phase. QVERIFY cannot stand
    // here, because it leaves the function with a plain return and this one returns a value.
    // Callers therefore check the pointer themselves before they use it.
    std::unique_ptr<SettingsCase> loaded(SettingsTimings timings = SettingsTimings{}) {
        auto c = settingsCase(*m_accounts, *m_gateway, {"Ana", "Bia"}, 0, timings);
        // startAndLoad() is also true for a load that ended in an error, as loadFailureThenRetry()
        // shows, so the phase has to be checked as well.
        if (!startAndLoad(*c->state) || c->state->phase() != QLatin1String("loaded")) {
            return nullptr;
        }
        return c;
    }

private Q_SLOTS:
    void initTestCase() {
        // The address names a socket path that does not exist, which keeps the test off the
        // desktop's real session bus. It is set before the gateway and the accounts are built.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/settings-state");
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_accounts = std::make_unique<OnboardingAccounts>(*m_gateway);
    }
    // The gateway outlives the single test. An override not used up, an answer still held back or
    // an old log entry would reach into the next test, where count() and requests().at(0) are read
    // as if the log had started empty.
    void init() {
        useSessionFile(m_dirs);
        runTask(SessaoService::instance().clear());
        m_gateway->clearOverrides();
        m_gateway->clearLog();
        m_gateway->releaseHeld();
    }

    // The expected values come from the account that settingsCase() made: the address is the login
    // plus a fixed domain, and the two profile names passed in loaded() give the two profiles.
    void loadFillsTheFields() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        QCOMPARE(s.ownerName(), QStringLiteral("Titular Teste"));
        QCOMPARE(s.login(), c->session.account.login);
        QCOMPARE(s.email(), c->session.account.login + QStringLiteral("@example.com"));
        QVERIFY(!s.emailVerified());
        QCOMPARE(s.result()->profiles.size(), 2);
        // The selected id is an optional, so the expected id is wrapped to give QCOMPARE the same
        // type on both sides.
        QCOMPARE(s.result()->selectedProfileId, std::optional(c->session.profiles.at(0).id));
        QCOMPARE(s.maxProfiles(), 5);
        QCOMPARE(s.versionText(), QStringLiteral("Corvane - versao 1.0.3"));
    }

    // A failed first load shows the error; its retry shows loading until the answer.
    void loadFailureThenRetry() {
        // Built directly and not through loaded(), which would return null for the error phase
        // this test wants to see.
        auto c = settingsCase(*m_accounts, *m_gateway, {"Ana"});
        SettingsViewState& s = *c->state;
        // The override serves one request only, so the retry below is not answered with the same
        // error.
        m_gateway->setOverrideOnce(kLoad, Override::error(QStringLiteral("Falha no servidor.")));
        QVERIFY(startAndLoad(s));
        QCOMPARE(s.phase(), QStringLiteral("error"));
        QCOMPARE(s.loadError(), QStringLiteral("Falha no servidor."));
        // With the answer held back the retry stays open, and the loading phase can be read at
        // leisure instead of being caught in passing.
        m_gateway->setOverrideOnce(kLoad, Override::heldBack());
        s.reload();
        // reload() only starts the request. A held count of 1 shows that it has reached the
        // gateway.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QCOMPARE(s.phase(), QStringLiteral("loading"));
        m_gateway->releaseHeld();
        QTRY_COMPARE(s.phase(), QStringLiteral("loaded"));
        // A successful load also clears the message of the failed one.
        QCOMPARE(s.loadError(), QString());
    }

    // "Atualizar" keeps the panels, clears the feedback, and when the answer comes writes
    // the stored identity over what was typed; code and passwords stay.
    void reloadKeepsPanels() {
        // Each field gets a value that differs from the stored one, so afterwards it is plain
        // which fields the answer wrote over and which it left alone.
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        // The send is here for its feedback text, which gives the reload something to clear.
        runTask(s.sendEmailValidationCodeAsync());
        QVERIFY(s.hasFeedback());
        s.setOwnerName(QStringLiteral("Outro"));
        s.setLogin(QStringLiteral("outro"));
        s.setEmail(QStringLiteral("x@y.z"));
        s.setEmailCode(QStringLiteral("123"));
        s.setCurrentPassword(QStringLiteral("segredo1"));
        m_gateway->setOverrideOnce(kLoad, Override::heldBack());
        s.reload();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // A result is already on show, so the phase stays "loaded" during the reload. After a
        // failed first load the same call goes to "loading".
        QCOMPARE(s.phase(), QStringLiteral("loaded"));
        QVERIFY(!s.hasFeedback());
        // The feedback is cleared at the start, but the typed text stays until the answer is
        // there.
        QCOMPARE(s.login(), QStringLiteral("outro"));
        m_gateway->releaseHeld();
        // The login was "outro" up to now, so its change back marks the arrival of the answer. The
        // other fields can then be compared without waiting.
        QTRY_COMPARE(s.login(), c->session.account.login);
        QCOMPARE(s.ownerName(), QStringLiteral("Titular Teste"));
        QCOMPARE(s.email(), c->session.account.login + QStringLiteral("@example.com"));
        QCOMPARE(s.emailCode(), QStringLiteral("123"));
        QCOMPARE(s.currentPassword(), QStringLiteral("segredo1"));
    }

    // A saved identity: as typed on the wire, stored in the file, the code state reset,
    // and nothing handed to the home screen; a double press sends one request.
    void identitySave() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        // A running countdown and a partly typed code are set up first, so that the reset after
        // the save has something to undo.
        runTask(s.sendEmailValidationCodeAsync());
        QVERIFY(s.emailCodeSent());
        QVERIFY(s.emailCodeTimerRunning());
        s.setEmailCode(QStringLiteral("12"));
        s.setOwnerName(QStringLiteral(" Nova Titular "));
        // Holding the answer keeps the first save busy while the second call comes in. Without it
        // the first could be over already, and a second request would be correct.
        m_gateway->setOverrideOnce(kIdentity, Override::heldBack());
        s.saveIdentity();
        s.saveIdentity();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(s.savingIdentity());
        m_gateway->releaseHeld();
        QTRY_VERIFY(!s.savingIdentity());
        // Counted after the save has ended, not while it is held, so a second request sent in the
        // meantime would show up here.
        QCOMPARE(m_gateway->count(kIdentity), 1);
        // The name goes out with its outer spaces, while the session and the file below hold it
        // without them. The page sends what was typed and does not tidy it first.
        QCOMPARE(m_gateway->requests(kIdentity).at(0).json["owner_name"], Json(" Nova Titular "));
        QCOMPARE(s.feedback(), QStringLiteral("Dados da conta atualizados."));
        QCOMPARE(s.session().account.ownerName, std::optional<QString>("Nova Titular"));
        const auto stored = m_accounts->storedFile();
        QVERIFY(stored);
        QCOMPARE(stored->account.ownerName, std::optional<QString>("Nova Titular"));
        // Compares the whole session, so a field that was changed in memory but not in the file,
        // or the other way round, fails here.
        QCOMPARE(*stored, s.session());
        // The save resets the code state although the address was not touched: only the name was
        // changed in this test.
        QVERIFY(!s.emailCodeSent());
        QVERIFY(!s.emailCodeTimerRunning());
        QCOMPARE(s.emailCodeSecondsLeft(), 0);
        QCOMPARE(s.emailCode(), QString());
        QCOMPARE(s.result()->account.ownerName, std::optional<QString>("Nova Titular"));
        QVERIFY(c->handed.isEmpty());
    }

    // No override is set: the development gateway itself refuses the login "demo" as taken. After
    // the refusal the typed text remains for correction, while the session in memory and in the
    // file still equals the one the case began with.
    void identityFailureKeepsFields() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.setLogin(QStringLiteral("demo"));
        s.setOwnerName(QStringLiteral("Alguem"));
        runTask(s.saveIdentityAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Este login ja esta em uso."));
        QCOMPARE(s.login(), QStringLiteral("demo"));
        QCOMPARE(s.ownerName(), QStringLiteral("Alguem"));
        QCOMPARE(s.session(), c->session);
        QCOMPARE(m_accounts->storedFile(), std::optional(c->session));
        QVERIFY(!s.savingIdentity());
    }

    // A new address is not verified: the row comes back, and the answer is the account's.
    void newEmailIsUnverified() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        // The flag is switched on in the gateway's own account, behind the page's back, and load()
        // brings it in. The check that follows matters, because ending unverified proves nothing
        // unless the address was verified before.
        devAccount(*m_gateway, c->session).emailVerified = true;
        runTask(s.load());
        QVERIFY(s.emailVerified());
        s.setEmail(QStringLiteral("nova@example.com"));
        runTask(s.saveIdentityAsync());
        QVERIFY(!s.emailVerified());
        QCOMPARE(s.session().account.email, std::optional<QString>("nova@example.com"));
    }

    // 15:00 after a send, one step a second, 04:05 at 245, and "Codigo expirado" at 0.
    void countdown() {
        // At 2 ms a step the 900 steps take about 1.8 seconds, which fits in the five seconds
        // QTRY_VERIFY waits by default. A tick of 6 ms or more would no longer fit.
        auto c = loaded(fastTicks(2));
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        QList<QPair<int, QString>> seen;
        QList<double> progress;
        // Connected before the send, so the first record is the full 900 seconds. Signals that
        // come while no code is out are left aside, as they are not steps of this countdown.
        connect(&s, &SettingsViewState::countdownChanged, &s, [&] {
            if (s.emailCodeSent()) {
                seen.append({s.emailCodeSecondsLeft(), s.emailCodeCountdownText()});
                progress.append(s.emailCodeProgress());
            }
        });
        runTask(s.sendEmailValidationCodeAsync());
        // The ticks are fast: what was shown is read from the record, not the clock.
        QTRY_VERIFY(s.emailCodeExpired());
        QVERIFY(!s.emailCodeTimerRunning());
        QCOMPARE(s.emailCodeCountdownText(), QStringLiteral("Codigo expirado"));
        QCOMPARE(s.emailCodeProgress(), 0.0);
        // An expired code still counts as sent: the timer has stopped, but the state is not reset
        // as it is after a save or a validation.
        QVERIFY(s.emailCodeSent());
        QCOMPARE(seen.constFirst().first, 900);
        QCOMPARE(seen.constFirst().second, QStringLiteral("Expira em 15:00"));
        QCOMPARE(progress.constFirst(), 1.0);
        // Record i is taken with 900 - i seconds left, so record 450 has 450 of 900 left, which is
        // 0.5.
        QCOMPARE(progress.at(450), 0.5);
        QCOMPARE(seen.constLast().first, 0);
        // From 900 down to 0 with both ends counted makes 901 records. A signal fired twice for
        // one step, or a step left out, changes this number or breaks the sequence checked below.
        QCOMPARE(seen.size(), 901);
        for (int i = 0; i < seen.size(); ++i) {
            QCOMPARE(seen.at(i).first, 900 - i);
        }
        // 245 seconds are 4 minutes and 5 seconds, and they sit at record 655. The value shows
        // that both parts are padded to two digits.
        QCOMPARE(seen.at(900 - 245).second, QStringLiteral("Expira em 04:05"));
        QCOMPARE(seen.at(900 - 1).second, QStringLiteral("Expira em 00:01"));
        // At 0 the text changes at once, so "Expira em 00:00" is not shown.
        QCOMPARE(seen.at(900).second, QStringLiteral("Codigo expirado"));
    }

    // A second send restarts at 15:00 on the one timer and keeps the typed code; a failed
    // send changes nothing.
    void resendKeepsTheCode() {
        // Slower than in countdown(): at 20 ms a step there is time to read the value just after a
        // send, yet five steps pass in about a tenth of a second.
        auto c = loaded(fastTicks(20));
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        runTask(s.sendEmailValidationCodeAsync());
        s.setEmailCode(QStringLiteral("4821"));
        // Lets the countdown fall by at least five, so that a restart can be told from a countdown
        // that merely went on.
        QTRY_VERIFY(s.emailCodeSecondsLeft() <= 895);
        runTask(s.sendEmailValidationCodeAsync());
        // 899 is accepted beside 900, because one step may pass before the value is read.
        QVERIFY(s.emailCodeSecondsLeft() >= 899);
        QCOMPARE(s.emailCode(), QStringLiteral("4821"));
        // With a second timer the countdown would step twice as fast, so the resend has to reuse
        // the first.
        QCOMPARE(s.findChildren<QTimer*>().size(), 1);
        QVERIFY(s.emailCodeTimerRunning());
        QCOMPARE(m_gateway->count(kSend), 2);
        m_gateway->setOverrideOnce(kSend, Override::error(QStringLiteral("Tente mais tarde.")));
        // Waits again, since right after the restart the value is near 900 and another restart
        // would not be noticed.
        QTRY_VERIFY(s.emailCodeSecondsLeft() <= 895);
        const int before = s.emailCodeSecondsLeft();
        runTask(s.sendEmailValidationCodeAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Tente mais tarde."));
        // Not an exact match: the timer runs on while the failed request is under way. A restart
        // would have lifted the value back above 895.
        QVERIFY(s.emailCodeSecondsLeft() <= before);
        QVERIFY(s.emailCodeSent());
    }

    // The setter filters the text itself, so what is kept can differ from what was typed. In the
    // third row 12a3-4 loses the letter and the dash and leaves four digits.
    void codeFieldTakesSixDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("digits") << "123456"
                                << "123456";
        QTest::newRow("too long") << "1234567"
                                  << "123456";
        QTest::newRow("letters dropped") << "12a3-4"
                                         << "1234";
        // Only 0 to 9 count. A filter built on QChar::isDigit() would take digits of other scripts
        // too and fail this row.
        QTest::newRow("other digits") << QString::fromUtf8("\xd9\xa1\xd9\xa2") << "";
    }
    void codeFieldTakesSixDigits() {
        // The filter needs neither a session nor a gateway, so a bare state is enough.
        SettingsViewState s;
        QFETCH(QString, typed);
        s.setEmailCode(typed);
        QTEST(s.emailCode(), "kept");
    }

    // A short code is sent as typed; a wrong one keeps the field; the mailed one validates.
    void confirmCode() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        runTask(s.sendEmailValidationCodeAsync());
        // The test reads the code at the gateway, in place of the mailbox the user would open.
        const QString mailed = m_gateway->lastEmailCode();
        QCOMPARE(mailed.size(), 6);
        s.setEmailCode(QStringLiteral("12"));
        runTask(s.confirmEmailValidationCodeAsync());
        // Two digits are fewer than a code has, yet the request is on record: the page does not
        // hold back a short code, and the refusal is the gateway's.
        QCOMPARE(m_gateway->requests(kConfirm).at(0).json["code"], Json("12"));
        QCOMPARE(s.feedback(), QStringLiteral("Codigo invalido."));
        QCOMPARE(s.emailCode(), QStringLiteral("12"));
        // After a wrong code the sent state remains, so the user can try again without a new mail.
        QVERIFY(s.emailCodeSent());
        s.setEmailCode(mailed);
        runTask(s.confirmEmailValidationCodeAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Email validado com sucesso."));
        QVERIFY(s.emailVerified());
        QVERIFY(!s.emailCodeSent());
        QCOMPARE(s.emailCode(), QString());
        QVERIFY(m_accounts->storedFile()->account.emailVerified);
        QVERIFY(c->handed.isEmpty());
        // Used once.
        s.setEmailCode(mailed);
        // The validation has already reset the code state, but confirming still reaches an answer,
        // and the code that worked a moment ago is refused.
        runTask(s.confirmEmailValidationCodeAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Codigo invalido."));
    }

    void expiredCodeIsRefused() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        runTask(s.sendEmailValidationCodeAsync());
        // The expiry is changed in the gateway's store while the page's own countdown, at its
        // normal pace, has most of its 15 minutes left. The refusal thus comes from the gateway
        // and not from the local timer.
        m_gateway->gateway().state<devgw::AccountStore>().setCodeExpiry(c->session.account.id, 0);
        s.setEmailCode(m_gateway->lastEmailCode());
        runTask(s.confirmEmailValidationCodeAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Codigo expirado."));
    }

    // No local check: the gateway decides, and a refusal keeps the three fields.
    void password_data() {
        // The feedback column does double duty: it is the text to expect, and password() derives
        // from it whether the change was accepted.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("wrong current") << "errada"
                                       << "novasenha"
                                       << "novasenha"
                                       << "Senha atual incorreta.";
        QTest::newRow("mismatch") << "senha123"
                                  << "novasenha"
                                  << "outrasenha"
                                  << "A confirmacao nao confere.";
        QTest::newRow("accepted") << "senha123"
                                  << "novasenha"
                                  << "novasenha"
                                  << "Senha alterada com sucesso.";
    }
    void password() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QString, feedback);
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.setCurrentPassword(current);
        s.setNewPassword(next);
        s.setConfirmPassword(confirm);
        runTask(s.changePasswordAsync());
        QCOMPARE(s.feedback(), feedback);
        const bool accepted = feedback == QLatin1String("Senha alterada com sucesso.");
        // The three fields are emptied together on success and kept together on a refusal.
        QCOMPARE(s.currentPassword(), accepted ? QString() : current);
        QCOMPARE(s.newPassword(), accepted ? QString() : next);
        QCOMPARE(s.confirmPassword(), accepted ? QString() : confirm);
        const auto& auth = m_gateway->gateway().state<devgw::AuthStore>();
        // Asks the gateway's store whether the new password now works. In the refused rows the
        // expected answer is false, which shows that the refusal really left the old one in place.
        QCOMPARE(auth.checkPassword(devAccount(*m_gateway, c->session), next), accepted);
    }

    // Busy flags are per action: a code can go out while the identity is being saved.
    void actionsOverlap() {
        // The save is held open at the gateway while the send runs from start to end. With one
        // busy flag for both, the send would be dropped or would end the save's busy state.
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        m_gateway->setOverrideOnce(kIdentity, Override::heldBack());
        s.saveIdentity();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        runTask(s.sendEmailValidationCodeAsync());
        QVERIFY(s.emailCodeSent());
        QVERIFY(s.savingIdentity());
        m_gateway->releaseHeld();
        QTRY_VERIFY(!s.savingIdentity());
        // There is one feedback text for the page, and the action that ends last writes it: the
        // save replaces the message of the send.
        QCOMPARE(s.feedback(), QStringLiteral("Dados da conta atualizados."));
    }

    // An identity save that ends after the page closed is stored all the same, over the
    // current stored session; after a logout nothing is stored.
    void identityAfterClose_data() {
        QTest::addColumn<bool>("logout");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and logged out") << true;
    }
    void identityAfterClose() {
        QFETCH(bool, logout);
        auto c = loaded();
        QVERIFY(c);
        c->state->setOwnerName(QStringLiteral("Depois"));
        m_gateway->setOverrideOnce(kIdentity, Override::heldBack());
        c->state->saveIdentity();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // Only the state is destroyed, as when the page closes with a request under way. The case
        // itself stays, because its session is needed for the checks below.
        c->state.reset();
        if (logout) {
            // The logout comes before the release, so the late answer finds no session to write
            // to.
            runTask(AuthService().logout());
        }
        // Set up before the answer is released, so the line the test waits for cannot slip past
        // it.
        LogCapture log;
        m_gateway->releaseHeld();
        // The state is gone and has no property left to poll. The log line is the sign that the
        // late answer has been dealt with.
        QTRY_VERIFY(log.joined().contains(QStringLiteral("[Settings] account change after close")));
        // The gateway has made the change in both rows. Logging out decides only what is kept on
        // this side.
        QCOMPARE(devAccount(*m_gateway, c->session).ownerName, QStringLiteral("Depois"));
        if (logout) {
            QVERIFY(log.joined().contains(QStringLiteral("after close: dropped")));
            QVERIFY(!SessaoService::instance().session());
            QVERIFY(!m_accounts->storedFile());
        } else {
            QVERIFY(log.joined().contains(QStringLiteral("after close: stored")));
            QCOMPARE(SessaoService::instance().session()->account.ownerName,
                     std::optional<QString>("Depois"));
            QCOMPARE(m_accounts->storedFile()->account.ownerName, std::optional<QString>("Depois"));
            // Just the account part is renewed: the token of the stored session is still the one
            // from before.
            QCOMPARE(m_accounts->storedFile()->accessToken, c->session.accessToken);
        }
    }

    // Codes and passwords never reach a log line, in success or failure.
    void noSecretsInLogs() {
        // Captures from before the load, so the lines written on the way to the loaded page are
        // searched as well.
        LogCapture log;
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        runTask(s.sendEmailValidationCodeAsync());
        const QString mailed = m_gateway->lastEmailCode();
        // A wrong code goes first and the mailed one second, so both the refusal and the success
        // are logged.
        s.setEmailCode(QStringLiteral("987654"));
        runTask(s.confirmEmailValidationCodeAsync());
        s.setEmailCode(mailed);
        runTask(s.confirmEmailValidationCodeAsync());
        s.setCurrentPassword(QStringLiteral("senha123"));
        s.setNewPassword(QStringLiteral("Zq9-secreta"));
        // The differing confirmation forces a refusal first. The second call, with matching
        // fields, takes the success path.
        s.setConfirmPassword(QStringLiteral("Zq9-outra"));
        runTask(s.changePasswordAsync());
        s.setConfirmPassword(QStringLiteral("Zq9-secreta"));
        runTask(s.changePasswordAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Senha alterada com sucesso."));
        const QString lines = log.joined();
        // Shows that requests are logged at all. If the capture were empty, the search below would
        // pass without proving anything.
        QVERIFY(lines.contains(QStringLiteral("player_conta_alterar_senha")));
        for (const QString& secret : {mailed, QStringLiteral("987654"), QStringLiteral("senha123"),
                                      QStringLiteral("Zq9-secreta"), QStringLiteral("Zq9-outra")}) {
            // The value is also the failure message, so a failing run tells which of the five was
            // found.
            QVERIFY2(!lines.contains(secret), qPrintable(secret));
        }
    }
};

QTEST_MAIN(TestSettingsViewState)
#include "tst_settings_view_state.moc"
