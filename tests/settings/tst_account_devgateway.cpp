// The development gateway's account operations and avatars: identity rules, codes mailed
// to the outbox (owner-only files, six digits, used once, void after five wrong tries,
// expired after their time), the password change, pictures kept on profiles, and the
// drawn avatars (one picture per style and seed).

#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

#include "../onboarding/onboarding_test_util.h"
#include "service/gateway/account_settings_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/auth_service.h"
#include "store/account_store.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The status stays 0 when no answer came in time, which is not a valid HTTP status and so cannot
// pass for an answer.
struct Fetched {
    int status = 0;
    QByteArray type;
    QByteArray body;
};

Fetched fetch(const QString& url) {
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    // Declared after the client and so destroyed before it. The manager is the parent of its
    // replies and would otherwise delete this one as well.
    std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(QUrl(url))));
    Fetched out;
    if (!waitUntil([&] { return reply->isFinished(); })) {
        return out;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.body = reply->readAll();
    return out;
}

// Returns the gateway's message when the call is refused and an empty string when it is accepted,
// so one comparison covers both kinds of row. Exceptions of other types pass through and fail the
// test.
QString refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const ApiException& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

// One gateway serves all tests, while init() gives each test, and each data row, an account of its
// own. The tests act through AccountSettingsService as the app would, then look straight into the
// gateway's stores to see what was really kept.
class TestAccountDevGateway : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // Built on *m_gateway and declared after it, so that it is destroyed first.
    std::unique_ptr<OnboardingAccounts> m_accounts;
    std::unique_ptr<TempUserDirs> m_dirs;
    AuthSessionModel m_session;

    // Looks up the gateway's own record on each call, so a test sees what the last request changed
    // and can set a starting state without a request. It needs the session made in init(), since
    // the result is not checked for null.
    devgw::DevAccount& account() {
        return *m_gateway->gateway().state<devgw::AuthStore>().account(m_session.account.id);
    }
    devgw::AccountStore& codes() { return m_gateway->gateway().state<devgw::AccountStore>(); }

private Q_SLOTS:
    void initTestCase() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/account-devgateway");
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_accounts = std::make_unique<OnboardingAccounts>(*m_gateway);
    }
    // The e-mail and owner are set on the gateway's record after the session was made. m_session
    // is a copy from before that, so tests compare with account() and take only ids and the token
    // from m_session.
    void init() {
        useSessionFile(m_dirs);
        m_session = m_accounts->freshSession({QStringLiteral("Ana")}, true);
        account().email = QStringLiteral("ana@example.com");
        account().ownerName = QStringLiteral("Ana Souza");
    }

    void identityRules_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("short login") << "ab"
                                     << "Ana"
                                     << "a@b.c"
                                     << "Informe um login com pelo menos 3 caracteres.";
        QTest::newRow("login in use") << "DEMO"
                                      << "Ana"
                                      << "a@b.c"
                                      << "Este login ja esta em uso.";
        QTest::newRow("bad e-mail") << "ana2"
                                    << "Ana"
                                    << "ana.example.com"
                                    << "Informe um e-mail valido.";
        // The spaces around the login are dropped before it is stored, as the test checks. The
        // e-mail is the one set in init(), so this row also covers an unchanged address.
        QTest::newRow("accepted") << " anabela "
                                  << "Ana B"
                                  << "ana@example.com"
                                  << "";
    }
    void identityRules() {
        QFETCH(QString, login);
        QFETCH(QString, owner);
        QFETCH(QString, email);
        QFETCH(QString, refusal);
        // Proven beforehand, so that the accepted row can show the proof surviving a change of
        // login and owner.
        account().emailVerified = true;
        const AccountSettingsService service;
        // The leading :: is needed: QFETCH has declared a local refusal, which hides the helper of
        // the same name.
        QCOMPARE(::refusal([&] {
                     runTask(service.updateIdentity(m_session.accessToken, login, owner, email));
                 }),
                 refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(account().login, QStringLiteral("anabela"));
            // The same address keeps its proof.
            QVERIFY(account().emailVerified);
        }
    }

    // A new address loses the proof; then a code can be asked for, which a proven one
    // cannot.
    void aNewAddressIsUnproven() {
        account().emailVerified = true;
        const AccountSettingsService service;
        const QString token = m_session.accessToken;
        QCOMPARE(::refusal([&] { runTask(service.sendEmailValidationCode(token)); }),
                 QStringLiteral("Este email ja foi validado."));
        // The address differs from the one set in init(), which withdraws the proof. It is
        // answered with its capitals as typed, so nothing lowers them on the way.
        const AccountModel answered =
            runTask(service.updateIdentity(token, account().login, "Ana", "Nova@Example.com"));
        QVERIFY(!answered.emailVerified);
        QCOMPARE(answered.email, std::optional<QString>("Nova@Example.com"));
        // The same request that was refused above is now accepted, and the store holds a code
        // waiting to be confirmed.
        runTask(service.sendEmailValidationCode(token));
        QVERIFY(codes().pendingCode(m_session.account.id));
    }

    // A mailed code: one owner-only file in an owner-only folder, six digits.
    void codesGoToTheOutbox() {
        const AccountSettingsService service;
        runTask(service.sendEmailValidationCode(m_session.accessToken));
        const QString file = codes().lastOutboxFile();
        QVERIFY(QFileInfo::exists(file));
        // Any one of these bits on the file or on its folder fails the test. The folder is checked
        // as well, since its permissions decide who can list or replace the files in it.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFileInfo(file).permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(QFileInfo(file).permissions() & others));
        QVERIFY(!(QFileInfo(QFileInfo(file).path()).permissions() & others));
        // The code is handled as text, so one that begins with zeros keeps all six digits. It must
        // also be the very code the store is waiting for.
        const QString code = m_gateway->lastEmailCode();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch());
        QCOMPARE(codes().pendingCode(m_session.account.id)->code, code);
        // Each send mails a new one.
        runTask(service.sendEmailValidationCode(m_session.accessToken));
        QVERIFY(codes().lastOutboxFile() != file);
    }

    // Four and five wrong tries sit on either side of the limit: after four the right code still
    // works, after five it is refused. A used-up code gives the same message as a wrong one, while
    // an expired code has its own.
    void codeRules_data() {
        QTest::addColumn<int>("wrongTries");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("right away") << 0 << false << "";
        QTest::newRow("after four wrong") << 4 << false << "";
        QTest::newRow("after five wrong") << 5 << false << "Codigo invalido.";
        QTest::newRow("expired") << 0 << true << "Codigo expirado.";
    }
    void codeRules() {
        QFETCH(int, wrongTries);
        QFETCH(bool, expired);
        QFETCH(QString, refusal);
        const AccountSettingsService service;
        const QString token = m_session.accessToken;
        runTask(service.sendEmailValidationCode(token));
        const QString code = m_gateway->lastEmailCode();
        // The wrong code must differ from the real one, which may be any six digits. If the real
        // one is 000000, 111111 is sent instead.
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        // The fifth wrong try gets the same answer as the first four; the limit shows only when
        // the right code is sent afterwards.
        for (int i = 0; i < wrongTries; ++i) {
            QCOMPARE(::refusal([&] { runTask(service.confirmEmailValidationCode(token, wrong)); }),
                     QStringLiteral("Codigo invalido."));
        }
        if (expired) {
            // Moves the end of the code's life to 0, far in the past, so the test need not wait
            // for it to run out.
            codes().setCodeExpiry(m_session.account.id, 0);
        }
        AccountModel answered;
        // answered is assigned only if the call returns. After a refusal it is still the default
        // model, which is why it is read in the accepted case alone.
        QCOMPARE(
            ::refusal([&] { answered = runTask(service.confirmEmailValidationCode(token, code)); }),
            refusal);
        // Checked on the gateway's record for every row: a refused code must leave the address
        // unproven.
        QCOMPARE(account().emailVerified, refusal.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(answered.emailVerified);
            // Used once.
            QCOMPARE(::refusal([&] { runTask(service.confirmEmailValidationCode(token, code)); }),
                     QStringLiteral("Codigo invalido."));
        }
    }

    void changingTheAddressVoidsTheCode() {
        const AccountSettingsService service;
        const QString token = m_session.accessToken;
        runTask(service.sendEmailValidationCode(token));
        const QString code = m_gateway->lastEmailCode();
        // The code was mailed to the old address, so it proves nothing about the new one. It is
        // refused as invalid, not as expired, and the account stays unproven.
        runTask(service.updateIdentity(token, account().login, "Ana", "outra@example.com"));
        QCOMPARE(::refusal([&] { runTask(service.confirmEmailValidationCode(token, code)); }),
                 QStringLiteral("Codigo invalido."));
        QVERIFY(!account().emailVerified);
    }

    // Each refused row breaks a single rule and meets the others, so the message can only come
    // from that rule. For example, "abc" is confirmed correctly and sent with the right current
    // password, leaving its three characters as the only fault.
    void password_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("wrong current") << "errada1"
                                       << "novasenha"
                                       << "novasenha"
                                       << "Senha atual incorreta.";
        QTest::newRow("short") << "senha123"
                               << "abc"
                               << "abc"
                               << "A senha precisa ter pelo menos 6 caracteres.";
        QTest::newRow("mismatch") << "senha123"
                                  << "novasenha"
                                  << "novasenhx"
                                  << "A confirmacao nao confere.";
        QTest::newRow("accepted") << "senha123"
                                  << "novasenha"
                                  << "novasenha"
                                  << "";
    }
    void password() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        const AccountSettingsService service;
        QCOMPARE(::refusal([&] {
                     runTask(service.changePassword(m_session.accessToken, current, next, confirm));
                 }),
                 refusal);
        // The two checks mirror each other, so exactly one of the passwords works after each row:
        // the new one if the change was accepted, the old one if it was refused.
        const auto& auth = m_gateway->gateway().state<devgw::AuthStore>();
        QCOMPARE(auth.checkPassword(account(), QStringLiteral("novasenha")), refusal.isEmpty());
        QCOMPARE(auth.checkPassword(account(), QStringLiteral("senha123")), !refusal.isEmpty());
    }

    // A chosen picture is kept; one that is not an http(s) address is refused.
    void avatarsAreKept() {
        const AccountSettingsService service;
        const QString token = m_session.accessToken;
        const QString url =
            m_gateway->baseUrl() + QStringLiteral("/9.x/thumbs/png?seed=x-1&size=96");
        // The account starts with the profile "Ana" at position 0, so the one created here is at
        // position 1.
        const ProfileMutationResult created = runTask(service.createProfile(token, "Bia", url));
        QCOMPARE(created.profiles.at(1).avatarUrl, std::optional(url));
        // An address on another host than the gateway is accepted and kept as given.
        const QString other = QStringLiteral("https://avatars.example/9.x/bottts/png?seed=y");
        const ProfileMutationResult updated =
            runTask(service.updateProfile(token, created.profiles.at(1).id, "Bia", other));
        QCOMPARE(updated.profiles.at(1).avatarUrl, std::optional(other));
        // No picture named: the one there stays.
        const ProfileMutationResult renamed =
            runTask(service.updateProfile(token, created.profiles.at(1).id, "Bea", std::nullopt));
        QCOMPARE(renamed.profiles.at(1).avatarUrl, std::optional(other));
        QCOMPARE(::refusal([&] {
                     runTask(service.updateProfile(token, created.profiles.at(1).id, "Bea",
                                                   QStringLiteral("file:///etc/passwd")));
                 }),
                 QStringLiteral("Avatar invalido."));
    }

    void loadAnswer() {
        const AccountSettingsService service;
        const AccountSettingsModel model = runTask(service.load(m_session.accessToken));
        QCOMPARE(model.account.id, m_session.account.id);
        QCOMPARE(model.profiles.size(), 1);
        QCOMPARE(model.maxProfiles, 5);
        // The session's token names no profile, so none is reported as selected. The token issued
        // below names one and the answer changes with nothing else touched: the selection is read
        // from the token.
        QCOMPARE(model.selectedProfileId, std::nullopt);
        const QString withProfile = m_gateway->gateway().state<devgw::AuthStore>().issueAccessToken(
            m_session.account.id, m_session.profiles.at(0).id);
        QCOMPARE(runTask(service.load(withProfile)).selectedProfileId,
                 std::optional(m_session.profiles.at(0).id));
    }

    // Every style and seed its own picture, at the size asked for.
    void drawnAvatars() {
        // Holds whole image bodies. Two equal pictures would count once and bring the total below
        // 24, which is 8 styles times 3 seeds.
        QSet<QByteArray> seen;
        for (const char* style : {"shapes", "personas", "adventurer", "bottts", "pixel-art",
                                  "thumbs", "notionists", "fun-emoji"}) {
            // The first two seeds differ only in their last digit, so near neighbours must give
            // different pictures too. The third is percent-encoded and holds a letter outside
            // ASCII, a space and brackets.
            for (const QString& seed :
                 {QStringLiteral("ana-novo-1-0"), QStringLiteral("ana-novo-1-1"),
                  QStringLiteral("L%C3%A9a%20(2)")}) {
                const Fetched f =
                    fetch(m_gateway->baseUrl() + QStringLiteral("/9.x/") + QLatin1String(style) +
                          QStringLiteral("/png?seed=") + seed + QStringLiteral("&size=96"));
                QCOMPARE(f.status, 200);
                QCOMPARE(f.type, QByteArray("image/png"));
                // Decoding the body shows that it really is a PNG and not merely labelled as one;
                // the size of 96 comes from the query.
                const QImage image = QImage::fromData(f.body, "PNG");
                QCOMPARE(image.size(), QSize(96, 96));
                seen.insert(f.body);
            }
        }
        QCOMPARE(seen.size(), 24);
        // An unknown style is refused, and so is a known style asked for in a format other than
        // PNG, instead of falling back to some default picture.
        QCOMPARE(fetch(m_gateway->baseUrl() + QStringLiteral("/9.x/nope/png?seed=a")).status, 404);
        QCOMPARE(fetch(m_gateway->baseUrl() + QStringLiteral("/9.x/shapes/svg?seed=a")).status,
                 404);
    }
};

// Starts a GUI application, unlike the guiless session tests, so it needs a Qt platform plugin; on
// a machine without a display that is usually "offscreen".
QTEST_MAIN(TestAccountDevGateway)
#include "tst_account_devgateway.moc"
