// The account settings client: every request body byte for byte (key order, the avatar
// rule, nothing trimmed), the answer readers' rules, answers of the wrong shape, an empty
// data object per operation, and gateway failures passed on as they are.

#include <QTest>
#include <functional>

#include "fake_gateway.h"
#include "run_task.h"
#include "service/gateway/account_settings_service.h"
#include "service/gateway/api_exception.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Sent by the service calls below and compared in requestBodies as the Authorization header,
// "Bearer tok-settings". The expected bodies do not contain it, so moving the token into the JSON
// would fail the byte comparison.
const QString kToken = QStringLiteral("tok-settings");

// loadReader checks the login, the email and the false email_verified against these values, so a
// change here must be made there too.
Json accountJson(qint64 id = 4) {
    Json a = Json::object();
    a["id"] = id;
    a["login"] = "ana";
    a["owner_name"] = "Ana Souza";
    a["email"] = "ana@example.com";
    a["email_verified"] = false;
    a["catalog_setup_status"] = "ready";
    return a;
}

// Without an avatar argument the avatar_url key is still present, holding a JSON null.
Json profileJson(qint64 id, const char* name, const Json& avatar = nullptr) {
    Json p = Json::object();
    p["id"] = id;
    p["account_id"] = 4;
    p["name"] = name;
    p["avatar_url"] = avatar;
    return p;
}

// The limit here equals the fallback that mutationReader expects for an empty object, so this
// answer cannot show whether max_profiles was read or defaulted. The limits of 3 and 4 in the
// reader tests do that.
Json profilesAnswer() {
    Json d = Json::object();
    d["profiles"] = Json::array({profileJson(1, "Ana"), profileJson(2, "Bia")});
    d["max_profiles"] = 5;
    return d;
}

// An account alone is enough for the operations that read one: load, identity and code
// confirmation. The reader tests add their other keys on top of it.
Json withAccount() {
    Json d = Json::object();
    d["account"] = accountJson();
    return d;
}

using Call = std::function<void(const AccountSettingsService&)>;

}  // namespace

// QTest keeps column values in QVariant, so a type must be declared as a metatype before addColumn
// and QFETCH can use it. The macro has to stand at global scope, which is why it comes after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(corvane::Json)

class TestAccountSettingsService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;

private Q_SLOTS:
    // Runs once, before the first test. The fake gateway is then shared by the whole class, so
    // anything a test sets on it lasts until init clears it.
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
    }
    // QtTest calls this before each test function and again before each data row. Without clearLog
    // the second row of requestBodies would find two logged requests and fail its count of one.
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    // Each operation's body on the wire, in the gateway's key order, texts as given.
    void requestBodies_data() {
        // The answer column is there so that the call can finish: load, for example, throws when
        // the account is missing. The answer itself is not checked in this test, just the request.
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("load") << "player_conta_configuracoes" << withAccount()
                              << Call([](const AccountSettingsService& s) {
                                     runTask(s.load(kToken));
                                 })
                              << QByteArray("{\"endpoint\":\"player_conta_configuracoes\"}");
        // Spaces stand in three places: around the login, doubled inside the owner name and after
        // the email. Trimming or collapsing any of them would change the bytes.
        QTest::newRow("identity, nothing trimmed")
            << "player_conta_atualizar_identidade" << withAccount()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.updateIdentity(kToken, QStringLiteral(" ana "),
                                            QStringLiteral("Ana  S"), QStringLiteral("a@b.c ")));
               })
            << QByteArray(
                   "{\"endpoint\":\"player_conta_atualizar_identidade\",\"login\":\" ana \","
                   "\"owner_name\":\"Ana  S\",\"email\":\"a@b.c \"}");
        QTest::newRow("send code")
            << "player_conta_email_validacao_enviar" << Json::object()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.sendEmailValidationCode(kToken));
               })
            << QByteArray("{\"endpoint\":\"player_conta_email_validacao_enviar\"}");
        // The code travels as a JSON string, so "0123" keeps its leading zero; as a number it
        // would become 123. Four digits still go out, which shows that the client does not check
        // the length.
        QTest::newRow("confirm code, short")
            << "player_conta_email_validacao_confirmar" << withAccount()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.confirmEmailValidationCode(kToken, QStringLiteral("0123")));
               })
            << QByteArray(
                   "{\"endpoint\":\"player_conta_email_validacao_confirmar\",\"code\":\"0123\"}");
        // The new password and its confirmation differ on purpose. The client sends both without
        // comparing them and leaves the refusal to the gateway, as gatewayFailurePassesOn shows.
        QTest::newRow("password")
            << "player_conta_alterar_senha" << Json::object()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.changePassword(kToken, QStringLiteral("velha 1"),
                                            QStringLiteral("nova"), QStringLiteral("outra")));
               })
            << QByteArray(
                   "{\"endpoint\":\"player_conta_alterar_senha\",\"current_password\":"
                   "\"velha 1\",\"new_password\":\"nova\",\"confirm_password\":\"outra\"}");
        // The slashes of the address must appear unescaped in the body; a writer that emits "\/"
        // would be equally valid JSON but would fail here.
        QTest::newRow("create with avatar")
            << "player_perfil_criar" << profilesAnswer()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.createProfile(kToken, QStringLiteral(" Bia "),
                                           QStringLiteral("https://av/9.x/shapes/png?seed=a")));
               })
            << QByteArray(
                   "{\"endpoint\":\"player_perfil_criar\",\"name\":\" Bia \","
                   "\"avatar_url\":\"https://av/9.x/shapes/png?seed=a\"}");
        // An empty avatar text counts as no avatar: the key is left out instead of being sent as
        // "". The next row expects the same body for nullopt.
        QTest::newRow("create, empty avatar")
            << "player_perfil_criar" << profilesAnswer()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.createProfile(kToken, QStringLiteral("Bia"), QString()));
               })
            << QByteArray("{\"endpoint\":\"player_perfil_criar\",\"name\":\"Bia\"}");
        QTest::newRow("create, no avatar")
            << "player_perfil_criar" << profilesAnswer()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.createProfile(kToken, QStringLiteral("Bia"), std::nullopt));
               })
            << QByteArray("{\"endpoint\":\"player_perfil_criar\",\"name\":\"Bia\"}");
        // The profile id is written as a bare number and stands between the endpoint and the name.
        QTest::newRow("update with avatar")
            << "player_perfil_atualizar" << profilesAnswer()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.updateProfile(kToken, 12, QStringLiteral("Bia"),
                                           QStringLiteral("http://127.0.0.1/a.png")));
               })
            << QByteArray(
                   "{\"endpoint\":\"player_perfil_atualizar\",\"profile_id\":12,"
                   "\"name\":\"Bia\",\"avatar_url\":\"http://127.0.0.1/a.png\"}");
        // Without an avatar the update body has no avatar_url key at all, neither null nor empty.
        QTest::newRow("update, no avatar")
            << "player_perfil_atualizar" << profilesAnswer()
            << Call([](const AccountSettingsService& s) {
                   runTask(s.updateProfile(kToken, 12, QStringLiteral("Bia"), std::nullopt));
               })
            << QByteArray(
                   "{\"endpoint\":\"player_perfil_atualizar\",\"profile_id\":12,\"name\":\"Bia\"}");
        QTest::newRow("delete")
            << "player_perfil_excluir" << profilesAnswer()
            << Call([](const AccountSettingsService& s) { runTask(s.deleteProfile(kToken, 12)); })
            << QByteArray("{\"endpoint\":\"player_perfil_excluir\",\"profile_id\":12}");
    }
    // The override makes the fake answer this endpoint with success, the call runs to its end
    // through runTask, and the checks then read the fake's log. The answer has to be set before
    // the call.
    void requestBodies() {
        QFETCH(QString, endpoint);
        QFETCH(Json, answer);
        QFETCH(Call, call);
        QFETCH(QByteArray, body);
        m_gateway->setOverride(endpoint, Override::success(answer));
        const AccountSettingsService service;
        call(service);
        // This count also guards the next line: a failed QCOMPARE returns from the test, so
        // constFirst is not called on an empty list.
        QCOMPARE(m_gateway->requests().size(), 1);
        const LoggedRequest& request = m_gateway->requests().constFirst();
        QCOMPARE(request.endpoint, endpoint);
        QCOMPARE(request.path, QStringLiteral("/corvane/api/auth_service_v1.php"));
        // A comparison of raw bytes, not of parsed JSON, so key order, spacing and escaping all
        // count.
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
    }

    // The load reader: defaults, reals truncated, answer order kept, other keys ignored.
    void loadReader_data() {
        // The extra object holds just the keys that a row adds to the account; the remaining
        // columns are the values expected from the reader.
        QTest::addColumn<Json>("extra");
        QTest::addColumn<int>("profiles");
        QTest::addColumn<int>("maxProfiles");
        QTest::addColumn<qint64>("selected");  // -1: none
        Json none = Json::object();
        QTest::newRow("absent keys") << none << 0 << 5 << qint64(-1);
        // An explicit null reads the same as an absent key: no profiles, the limit 5 and no
        // selection.
        Json nulls = Json::object();
        nulls["profiles"] = nullptr;
        nulls["max_profiles"] = nullptr;
        nulls["selected_profile_id"] = nullptr;
        QTest::newRow("nulls") << nulls << 0 << 5 << qint64(-1);
        // A whole real such as 4.0 is accepted as 4, and 2.7 becomes 2, where rounding would give
        // 3.
        Json reals = Json::object();
        reals["profiles"] = Json::array({profileJson(1, "Ana"), profileJson(2, "Bia")});
        reals["max_profiles"] = 4.0;
        reals["selected_profile_id"] = 2.7;
        reals["other"] = "ignored";
        QTest::newRow("reals") << reals << 2 << 4 << qint64(2);
        // The selected id 7 is kept although this answer lists no profiles, so the reader does not
        // check the selection against the list.
        Json truncated = Json::object();
        truncated["max_profiles"] = 3.9;
        truncated["selected_profile_id"] = 7;
        QTest::newRow("3.9 gives 3") << truncated << 0 << 3 << qint64(7);
    }
    void loadReader() {
        QFETCH(Json, extra);
        Json dados = withAccount();
        // Copies the row's keys over the account object, so a row can add or replace top-level
        // keys without repeating the account.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            dados[it.key()] = it.value();
        }
        const AccountSettingsModel model = AccountSettingsModel::fromJson(dados);
        QCOMPARE(model.account.login, QStringLiteral("ana"));
        QCOMPARE(model.account.email, std::optional<QString>(QStringLiteral("ana@example.com")));
        QVERIFY(!model.account.emailVerified);
        // QTEST compares with the column's stored type, so the size is cast to the int that the
        // profiles column declares.
        QTEST(int(model.profiles.size()), "profiles");
        QTEST(model.maxProfiles, "maxProfiles");
        QFETCH(qint64, selected);
        // The column carries a plain number, and a negative one is turned into nullopt here. A
        // real id of -1 could therefore not be tested this way.
        QCOMPARE(model.selectedProfileId,
                 selected < 0 ? std::nullopt : std::optional<qint64>(selected));
        // Just the "reals" row has two profiles. It checks that Ana stays before Bia, as in the
        // answer.
        if (model.profiles.size() == 2) {
            QCOMPARE(model.profiles.at(0).name, QStringLiteral("Ana"));
            QCOMPARE(model.profiles.at(1).name, QStringLiteral("Bia"));
        }
    }

    // Calls the reader directly, without the gateway. Profiles and limit fall back separately:
    // null profiles with a limit of 3 give an empty list and 3, while an empty object gives an
    // empty list and 5.
    void mutationReader() {
        Json dados = Json::object();
        dados["profiles"] = nullptr;
        dados["max_profiles"] = 3;
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(ProfileMutationResult::fromJson(dados), (ProfileMutationResult{{}, 3}));
        const ProfileMutationResult full = ProfileMutationResult::fromJson(profilesAnswer());
        QCOMPARE(full.profiles.size(), 2);
        QCOMPARE(full.profiles.at(1).id, 2);
        QCOMPARE(full.maxProfiles, 5);
        QCOMPARE(ProfileMutationResult::fromJson(Json::object()), (ProfileMutationResult{{}, 5}));
    }

    // Data the readers cannot read fails the call with the readers' text, which is not a
    // gateway failure.
    void unreadableAnswers_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<Json>("dados");
        // One bad entry fails the whole answer; the valid profile before it is not returned on its
        // own.
        Json stringEntry = withAccount();
        stringEntry["profiles"] = Json::array({profileJson(1, "Ana"), "Bia"});
        QTest::newRow("a string in profiles") << "player_conta_configuracoes" << stringEntry;
        Json stringProfiles = withAccount();
        stringProfiles["profiles"] = "Ana";
        QTest::newRow("profiles a string") << "player_conta_configuracoes" << stringProfiles;
        // The empty profile list is readable, so the failure can come just from the missing
        // account. Unlike the profiles and the limit, the account has no default.
        Json noAccount = Json::object();
        noAccount["profiles"] = Json::array();
        QTest::newRow("no account") << "player_conta_configuracoes" << noAccount;
        // A null account fails too, although a null is accepted for profiles, max_profiles and
        // selected_profile_id.
        Json nullAccount = Json::object();
        nullAccount["account"] = nullptr;
        QTest::newRow("identity, account null")
            << "player_conta_atualizar_identidade" << nullAccount;
        Json textAccount = Json::object();
        textAccount["account"] = "ana";
        QTest::newRow("confirm, account a text")
            << "player_conta_email_validacao_confirmar" << textAccount;
        // Numbers are not parsed out of text: "5" fails, while the real 3.9 in loadReader is
        // accepted and cut to 3.
        Json badLimit = withAccount();
        badLimit["max_profiles"] = "5";
        QTest::newRow("max_profiles a text") << "player_conta_configuracoes" << badLimit;
        // A flag is not taken as a number, so true does not become the id 1.
        Json badSelected = withAccount();
        badSelected["selected_profile_id"] = true;
        QTest::newRow("selected a flag") << "player_conta_configuracoes" << badSelected;
        // This row is the one that reaches createProfile, and so tests the mutation reader through
        // the service.
        Json badId = profilesAnswer();
        badId["profiles"][0]["id"] = "1";
        QTest::newRow("profile id a text") << "player_perfil_criar" << badId;
        // An empty data object: the account is missing.
        QTest::newRow("load, empty") << "player_conta_configuracoes" << Json::object();
        QTest::newRow("identity, empty") << "player_conta_atualizar_identidade" << Json::object();
        QTest::newRow("confirm, empty")
            << "player_conta_email_validacao_confirmar" << Json::object();
    }
    // The endpoint text picks the call to make. The final branch serves player_perfil_criar, so a
    // row for another endpoint needs a branch of its own; otherwise the override and the call
    // would not match.
    void unreadableAnswers() {
        QFETCH(QString, endpoint);
        QFETCH(Json, dados);
        m_gateway->setOverride(endpoint, Override::success(dados));
        const AccountSettingsService service;
        bool failed = false;
        try {
            if (endpoint == QLatin1String("player_conta_configuracoes")) {
                runTask(service.load(kToken));
            } else if (endpoint == QLatin1String("player_conta_atualizar_identidade")) {
                runTask(service.updateIdentity(kToken, "ana", "Ana", "a@b.c"));
            } else if (endpoint == QLatin1String("player_conta_email_validacao_confirmar")) {
                runTask(service.confirmEmailValidationCode(kToken, "123456"));
            } else {
                runTask(service.createProfile(kToken, "Bia", std::nullopt));
            }
        } catch (const ApiException&) {
            // Reached if the service wraps the reader's error in an ApiException. Callers could
            // then no longer tell bad data from a refusal by the gateway.
            QFAIL("an unreadable answer came as a gateway failure");
        } catch (const JsonTypeError& e) {
            failed = true;
            QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(JsonTypeError::kMessage));
        }
        // Catches the case where the call returns normally, since neither handler runs then.
        QVERIFY(failed);
    }

    // With an empty data object the profile operations give no profiles and the limit 5,
    // and the two operations that read nothing succeed.
    void emptyDataElsewhere() {
        const AccountSettingsService service;
        // The five operations that do not need an account. Their overrides are set together,
        // before the first call.
        for (const char* op :
             {"player_perfil_criar", "player_perfil_atualizar", "player_perfil_excluir",
              "player_conta_email_validacao_enviar", "player_conta_alterar_senha"}) {
            m_gateway->setOverride(QString::fromLatin1(op), Override::success(Json::object()));
        }
        QCOMPARE(runTask(service.createProfile(kToken, "Bia", std::nullopt)),
                 (ProfileMutationResult{{}, 5}));
        QCOMPARE(runTask(service.updateProfile(kToken, 3, "Bia", std::nullopt)),
                 (ProfileMutationResult{{}, 5}));
        QCOMPARE(runTask(service.deleteProfile(kToken, 3)), (ProfileMutationResult{{}, 5}));
        runTask(service.sendEmailValidationCode(kToken));
        runTask(service.changePassword(kToken, "a", "b", "b"));
        // Five calls, five requests: none of them sends a second request after an empty answer.
        QCOMPARE(m_gateway->requests().size(), 5);
    }

    // An error answer must surface as ApiBusinessException with the gateway's own text, neither
    // translated nor replaced.
    void gatewayFailurePassesOn() {
        m_gateway->setOverride(QStringLiteral("player_conta_alterar_senha"),
                               Override::error(QStringLiteral("A confirmacao nao confere.")));
        const AccountSettingsService service;
        try {
            runTask(service.changePassword(kToken, "a", "b", "c"));
            // Without this line a call that returned normally would skip the handler and the test
            // could still pass.
            QFAIL("a refused change went through");
        } catch (const ApiBusinessException& e) {
            QCOMPARE(e.message(), QStringLiteral("A confirmacao nao confere."));
        }
        // No retry: one request per call.
        QCOMPARE(m_gateway->count(QStringLiteral("player_conta_alterar_senha")), 1);
    }
};

// Supplies main for this test program. The moc file is included afterwards because the Q_OBJECT
// class is defined in a .cpp file, and its generated code needs to see the full class.
QTEST_MAIN(TestAccountSettingsService)
#include "tst_account_settings_service.moc"
