// The onboarding profile client against the development gateway: the exact request bodies,
// the selection and kind rules of the new session, the limit table, and answers of the
// wrong shape or after a logout that leave the stored session file as it was.

#include <QTest>

#include "onboarding/onboarding_profile_service.h"
#include "onboarding_test_util.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/auth_service.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs the profile client's create, rename and delete calls against one in-process gateway that
// lives for the whole run. A test signs in through m_accounts, starts a call, then checks up to
// three places: the session in the result, the session held by SessaoService and the file on disk.
// Where the gateway's own answer is not enough, an override for that endpoint replaces it. The
// session and the gateway's overrides and log outlive a test, so init() has to reset them before
// the next one.
const QString kCreate = QStringLiteral("player_perfil_criar");
const QString kUpdate = QStringLiteral("player_perfil_atualizar");
const QString kDelete = QStringLiteral("player_perfil_excluir");

Json profileJson(qint64 id, qint64 accountId, const char* name) {
    Json p = Json::object();
    p["id"] = id;
    p["account_id"] = accountId;
    p["name"] = name;
    p["avatar_url"] = nullptr;
    return p;
}

// Keeps the list order, so comparisons against the result also check where a profile stands, not
// just that it is there.
QStringList names(const QList<ProfileModel>& profiles) {
    QStringList out;
    for (const ProfileModel& p : profiles) {
        out.append(p.name);
    }
    return out;
}

}  // namespace

class TestOnboardingProfileService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // Built from a reference to the gateway and declared after it: members are destroyed in
    // reverse order, so this goes first.
    std::unique_ptr<OnboardingAccounts> m_accounts;
    std::unique_ptr<TempUserDirs> m_dirs;

private Q_SLOTS:
    void initTestCase() {
        // Points D-Bus at a socket path that does not exist, so code in this process that asks for
        // the session bus cannot reach the one of the desktop running the tests. It has to be set
        // before anything connects.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/onboarding-profiles");
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_accounts = std::make_unique<OnboardingAccounts>(*m_gateway);
    }
    // QtTest calls this before each test function and again before each data row, so rows do not
    // inherit one another's session or override.
    void init() {
        useSessionFile(m_dirs);
        runTask(SessaoService::instance().clear());
        m_gateway->clearOverrides();
        // The tests read the log with count() and constFirst(); a request left over from an
        // earlier test would be the one compared.
        m_gateway->clearLog();
    }

    void noSessionSendsNothing() {
        OnboardingProfileService service;
        try {
            runTask(service.createProfile(QStringLiteral("Ana")));
            // QFAIL returns from the test function, so the checks after the try block run only
            // when the call threw.
            QFAIL("a create without a session went through");
        } catch (const ApiException& e) {
            QCOMPARE(e.message(), QStringLiteral("Sessao expirada."));
        }
        // The refusal is local: the create fails before a request leaves, so the gateway has
        // nothing logged for it.
        QCOMPARE(m_gateway->count(kCreate), 0);
        QVERIFY(!SessaoService::instance().session());
    }

    // The bodies on the wire, byte for byte: the onboarding never sends an avatar.
    void requestBodies() {
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        OnboardingProfileService service;
        auto created = runTask(service.createProfile(QStringLiteral("Bruno")));
        QCOMPARE(m_gateway->requests(kCreate).constFirst().body,
                 QByteArray("{\"endpoint\":\"player_perfil_criar\",\"name\":\"Bruno\"}"));
        QCOMPARE(m_gateway->requests(kCreate).constFirst().header("authorization"),
                 "Bearer " + s.accessToken.toUtf8());
        QCOMPARE(names(created.session.profiles), (QStringList{"Ana", "Bruno"}));
        QCOMPARE(created.maxProfiles, 5);

        // The gateway assigns the id, so the expected bodies below are built from this record
        // instead of from a fixed number.
        const ProfileModel bruno = created.session.profiles.at(1);
        runTask(service.updateProfile(bruno, QStringLiteral("Beto")));
        QCOMPARE(m_gateway->requests(kUpdate).constFirst().body,
                 QByteArray("{\"endpoint\":\"player_perfil_atualizar\",\"profile_id\":") +
                     QByteArray::number(bruno.id) + ",\"name\":\"Beto\"}");

        // bruno still carries the name from before the rename. That does no harm, because a delete
        // sends just the id.
        auto deleted = runTask(service.deleteProfile(bruno));
        QCOMPARE(m_gateway->requests(kDelete).constFirst().body,
                 QByteArray("{\"endpoint\":\"player_perfil_excluir\",\"profile_id\":") +
                     QByteArray::number(bruno.id) + "}");
        QCOMPARE(names(deleted.session.profiles), QStringList{"Ana"});
        // Each answer's session is the stored one.
        QCOMPARE(m_accounts->storedFile(), std::optional(deleted.session));
    }

    // The builders the account settings share: an avatar only when there is one.
    void payloadBuilders() {
        // The builders leave out the endpoint key, which the request bodies above carry in front
        // of these fields. The comparison is on text, so key order counts: name is expected before
        // avatar_url, and a Json type that sorted its keys would fail.
        QCOMPARE(OnboardingProfileService::createPayload("Ana").dump(),
                 std::string("{\"name\":\"Ana\"}"));
        // A null QString must act like the omitted argument: the key is left out, not sent as null
        // or as an empty text.
        QCOMPARE(OnboardingProfileService::createPayload("Ana", QString()).dump(),
                 std::string("{\"name\":\"Ana\"}"));
        QCOMPARE(OnboardingProfileService::createPayload("Ana", QStringLiteral("https://a/p.png"))
                     .dump(),
                 std::string("{\"name\":\"Ana\",\"avatar_url\":\"https://a/p.png\"}"));
        QCOMPARE(
            OnboardingProfileService::updatePayload(7, "Bia", QStringLiteral("https://a/b")).dump(),
            std::string("{\"profile_id\":7,\"name\":\"Bia\",\"avatar_url\":\"https://a/b\"}"));
        QCOMPARE(OnboardingProfileService::updatePayload(7, "Bia").dump(),
                 std::string("{\"profile_id\":7,\"name\":\"Bia\"}"));
        QCOMPARE(OnboardingProfileService::deletePayload(7).dump(),
                 std::string("{\"profile_id\":7}"));
    }

    // selected and target are indexes into the two profiles Ana (0) and Bruno (1). Deleting 0
    // while 0 is selected drops the selection; deleting 1 while 0 is selected keeps it.
    void selection_data() {
        QTest::addColumn<int>("selected");  // -1: none
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("keptSelection");
        QTest::newRow("delete the selected") << 0 << kDelete << 0 << false;
        QTest::newRow("delete another") << 0 << kDelete << 1 << true;
        QTest::newRow("rename the selected keeps its old record") << 1 << kUpdate << 1 << true;
        // A create has no target, but selection() still looks the index up, so it must be a valid
        // one.
        QTest::newRow("none stays none") << -1 << kCreate << 0 << false;
    }
    void selection() {
        QFETCH(int, selected);
        QFETCH(QString, operation);
        QFETCH(int, target);
        QFETCH(bool, keptSelection);
        const AuthSessionModel s = m_accounts->freshSession(
            {QStringLiteral("Ana"), QStringLiteral("Bruno")}, true, selected);
        OnboardingProfileService service;
        const ProfileModel p = s.profiles.at(target);
        OnboardingProfileMutationResult r;
        if (operation == kDelete) {
            r = runTask(service.deleteProfile(p));
        } else if (operation == kUpdate) {
            r = runTask(service.updateProfile(p, QStringLiteral("Renomeado")));
            // The list in the result has the new name, while the selection checked further down
            // keeps the old one. In the rename row, profiles.at(1) is "Renomeado" and
            // selectedProfile is still "Bruno".
            QCOMPARE(r.session.profiles.at(target).name, QStringLiteral("Renomeado"));
        } else {
            r = runTask(service.createProfile(QStringLiteral("Caio")));
        }
        QCOMPARE(r.session.selectedProfile.has_value(), keptSelection);
        // Also guards the lookup below, since selected is -1 in the row without a selection.
        if (keptSelection) {
            // The record the session held, old name included.
            QCOMPARE(*r.session.selectedProfile, s.profiles.at(selected));
        }
        // A profile change replaces the profile list but must carry the tokens and the account
        // over untouched.
        QCOMPARE(r.session.accessToken, s.accessToken);
        QCOMPARE(r.session.refreshToken, s.refreshToken);
        QCOMPARE(r.session.account, s.account);
    }

    // Both rows store the opposite of the expected kind, so code that merely kept the old value
    // would fail in either.
    void kindFromRefreshToken_data() {
        QTest::addColumn<bool>("withRefresh");
        QTest::addColumn<QString>("storedKind");
        QTest::addColumn<QString>("kind");
        QTest::newRow("no refresh token") << false << "assinante"
                                          << "convidado";
        QTest::newRow("a refresh token") << true << "convidado"
                                         << "assinante";
    }
    void kindFromRefreshToken() {
        QFETCH(bool, withRefresh);
        QFETCH(QString, storedKind);
        QFETCH(QString, kind);
        AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")}, withRefresh);
        // The kind held before does not matter, only the token does.
        s.sessionKind = storedKind;
        // s is a local copy; the changed kind reaches the service only once it is saved as the
        // current session.
        runTask(SessaoService::instance().save(s));
        auto r = runTask(OnboardingProfileService().createProfile(QStringLiteral("Bia")));
        QCOMPARE(r.session.sessionKind, kind);
    }

    // -1 can mark the error rows because no row expects a negative limit. An absent or null limit
    // gives 5, but 0 is a real answer and stays 0. 4.9 must be cut to 4; rounding would give 5,
    // the same as the default. A flag is a type error and is not read as 1.
    void limit_data() {
        QTest::addColumn<QByteArray>("maxProfiles");  // JSON, empty: absent
        QTest::addColumn<int>("expected");            // -1: a type error
        QTest::newRow("3") << QByteArray("3") << 3;
        QTest::newRow("4.9 cut") << QByteArray("4.9") << 4;
        QTest::newRow("absent") << QByteArray() << 5;
        QTest::newRow("null") << QByteArray("null") << 5;
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("text") << QByteArray("\"x\"") << -1;
        QTest::newRow("flag") << QByteArray("true") << -1;
    }
    void limit() {
        QFETCH(QByteArray, maxProfiles);
        QFETCH(int, expected);
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        Json dados = Json::object();
        dados["profiles"] = Json::array({profileJson(s.profiles.at(0).id, s.account.id, "Ana"),
                                         profileJson(991, s.account.id, "Nova")});
        // Empty bytes leave the key out altogether, which is a different case from the row whose
        // JSON text is null.
        if (!maxProfiles.isEmpty()) {
            dados["max_profiles"] = Json::parse(maxProfiles.toStdString());
        }
        m_gateway->setOverride(kCreate, Override::success(dados));
        OnboardingProfileService service;
        if (expected >= 0) {
            auto r = runTask(service.createProfile(QStringLiteral("Nova")));
            QCOMPARE(r.maxProfiles, expected);
        } else {
            // The caller gets an exception although the new profile list is already saved, so a
            // failed call here does not mean an unchanged session.
            QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                     runTask(service.createProfile(QStringLiteral("Nova"))));
        }
        // Stored before the limit is read, also when the limit is of the wrong type.
        const auto stored = m_accounts->storedFile();
        // Stops the test before the dereference below if no session file was written.
        QVERIFY(stored);
        QCOMPARE(names(stored->profiles), (QStringList{"Ana", "Nova"}));
    }

    // Nothing of a malformed answer reaches the session or its file.
    void badProfiles_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("absent") << QByteArray("{\"max_profiles\":5}");
        QTest::newRow("null") << QByteArray("{\"profiles\":null}");
        QTest::newRow("object") << QByteArray("{\"profiles\":{}}");
        QTest::newRow("not an object") << QByteArray("{\"profiles\":[1]}");
        QTest::newRow("no id") << QByteArray("{\"profiles\":[{\"account_id\":1,\"name\":\"A\"}]}");
        QTest::newRow("text id") << QByteArray("{\"profiles\":[{\"id\":\"1\",\"account_id\":1}]}");
    }
    void badProfiles() {
        QFETCH(QByteArray, dados);
        // Profile 0 is selected so that the comparisons at the end would also notice a lost
        // selection.
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")}, true, 0);
        m_gateway->setOverride(kCreate, Override::success(Json::parse(dados.toStdString())));
        QVERIFY_THROWS_EXCEPTION(
            JsonTypeError, runTask(OnboardingProfileService().createProfile(QStringLiteral("Bo"))));
        // The session in memory and the one on disk are checked separately, as either could change
        // without the other.
        QCOMPARE(SessaoService::instance().session(), std::optional(s));
        QCOMPARE(m_accounts->storedFile(), std::optional(s));
    }

    // An empty list is an answer like any other: stored, nothing to select.
    void emptyProfiles() {
        m_accounts->freshSession({QStringLiteral("Ana")}, false, 0);
        m_gateway->setOverride(
            kDelete, Override::success(Json::parse("{\"profiles\":[],\"max_profiles\":5}")));
        // An id is enough for a delete, and it need not belong to Ana, because the override
        // answers whatever id is sent.
        ProfileModel p;
        p.id = 1;
        auto r = runTask(OnboardingProfileService().deleteProfile(p));
        QVERIFY(r.session.profiles.isEmpty());
        // The session started with profile 0 selected; with the list empty, that selection has to
        // go.
        QVERIFY(!r.session.selectedProfile);
        QCOMPARE(m_accounts->storedFile(), std::optional(r.session));
    }

    void gatewayFailurePassesOn() {
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        m_gateway->setOverride(kCreate, Override::error(QStringLiteral("Limite de perfis.")));
        try {
            runTask(OnboardingProfileService().createProfile(QStringLiteral("Bia")));
            QFAIL("a refused create went through");
        } catch (const ApiBusinessException& e) {
            // The gateway's own text must arrive unchanged in the exception.
            QCOMPARE(e.message(), QStringLiteral("Limite de perfis."));
        }
        QCOMPARE(m_accounts->storedFile(), std::optional(s));
    }

    // A logout while the answer is on its way: the answer must not sign the user back in.
    void answerAfterLogoutIsDropped() {
        m_accounts->freshSession({QStringLiteral("Ana")});
        m_gateway->setOverride(kCreate, Override::heldBack());
        // start() hands back a handle while the call is still open; runTask() would wait for an
        // answer that is being held back.
        const auto create = start(OnboardingProfileService().createProfile(QStringLiteral("Bia")));
        // The request must have reached the gateway before the logout. Otherwise the create could
        // find no session and fail as in noSessionSendsNothing, without testing the late answer.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        runTask(AuthService().logout());
        m_gateway->releaseHeld();
        QTRY_VERIFY(create.done());
        // The late answer ends in an error of its own type, so a caller can tell it from a refusal
        // by the gateway.
        QVERIFY(create.failedWith<StaleSessionError>());
        QVERIFY(!SessaoService::instance().session());
        QVERIFY(!m_accounts->storedFile());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOnboardingProfileService)
#include "tst_onboarding_profile_service.moc"
