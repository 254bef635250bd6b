// Sign-in, registration, token refresh, profile selection, restore and logout against
// the fake gateway, through the service and the controller.

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "controller/auth_controller.h"
#include "fake_gateway.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "service/gateway/auth_service.h"
#include "test_env.h"
#include "test_protection.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The keys come out in the body's own iteration order, and requestBodies compares them as a list,
// so a request with the right members in a different order fails too.
QStringList keysOf(const devgw::Json& body) {
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it) {
        keys << QString::fromStdString(it.key());
    }
    return keys;
}

// Gateway answers and storedSession() share this one account, so a test can compare whole sessions
// for equality instead of member by member.
devgw::Json account(qint64 id = 7) {
    return {{"id", id},       {"login", "ana"},         {"owner_name", "Ana"},
            {"email", "a@x"}, {"email_verified", true}, {"catalog_setup_status", "ready"}};
}

// The default account id matches the one account() gives, so the profiles belong to the account
// they are sent with. The name is a parameter so that a test can tell the gateway's copy of a
// profile from the stored one.
devgw::Json profile(qint64 id, qint64 accountId = 7, const char* name = "P") {
    return {{"id", id}, {"account_id", accountId}, {"name", name}, {"avatar_url", nullptr}};
}

// Builds a full sign-in answer. The caller decides what happens to the refresh token: a discarded
// Json value leaves the member out, while a null value is sent as an explicit null, so both cases
// can be tested.
devgw::Json signInDados(devgw::Json refreshToken) {
    devgw::Json d = devgw::Json::object();
    d["access_token"] = "at-1";
    if (!refreshToken.is_discarded()) {
        d["refresh_token"] = refreshToken;
    }
    // A fraction on purpose: signInKinds expects 3600, which shows the value is truncated, since
    // rounding would give 3601.
    d["expires_in"] = 3600.7;
    d["account"] = account();
    d["profiles"] = devgw::Json::array({profile(1), profile(2)});
    return d;
}

// Goes through fromJson, so the stored session is built the same way as one that is read. Its
// tokens end in "-old" while signInDados() uses "at-1", so a test can see which session a token
// came from. Profile 1 is selected by default, which makes profiles[1], with id 2, the one to
// switch to.
AuthSessionModel storedSession(const QString& refreshToken = QStringLiteral("rt-old"),
                               bool withSelection = true) {
    Json s = {{"access_token", "at-old"},
              {"refresh_token", refreshToken.toStdString()},
              {"expires_in", 100},
              {"account", account()},
              {"profiles", Json::array({profile(1), profile(2)})},
              {"session_kind", "assinante"}};
    if (withSelection) {
        s["selected_profile"] = profile(1);
    }
    return AuthSessionModel::fromJson(s);
}

// A missing file and an empty one both read as an empty array. Two equal results therefore prove
// that a file survived only when the first is known not to be empty; after a logout, two empty
// results mean that no file came back.
QByteArray fileBytes() {
    QFile f(SessionStorageService::filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function and each of its data rows.
// That matters here because SessaoService is a process-wide instance: a session left in it by one
// row would otherwise be seen by the next.
class TestAuth : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void signInKinds_data();
    void signInKinds();
    void refreshKeepsWhatTheAnswerLeavesOut();
    void profileSelectionKeepsRefreshToken();
    void missingRequiredMemberLeavesStoredSession_data();
    void missingRequiredMemberLeavesStoredSession();
    void selectProfileAfterLogoutSendsNothing();

    void controllerReportsGatewayFailure();
    void lateRefreshAnswer_data();
    void lateRefreshAnswer();
    void logoutDuringRefreshLeavesNoSession();
    void refreshedTokensAreOnDiskBeforeAnyoneHears();
    void olderOperationAnswerIsDropped();
    void validateWithoutSelectionDoesNothing();
    void refreshWithoutSessionTouchesOnlyError();
    void restoreDeletesDamagedFile();
    void slowProtectionKeepsFile();
    void unreachableKeyringKeepsFile();

    void devGatewayRoundTrip();

private:
    // Holds the directories the session file is written to, so it has to outlive the logout in
    // cleanup(), which removes that file.
    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    // Shared with the storage given to SessaoService. A test can therefore change its delay or
    // availability after a session has been saved, and the next read meets the new behaviour.
    std::shared_ptr<TestProtection> m_protection;
};

// The directories come first, so that nothing resolves a path outside them, and the gateway is in
// place before a service can send a request. SessaoService outlives the test, so it is handed
// storage with a fresh protection object each time.
void TestAuth::init() {
    m_dirs = std::make_unique<TempUserDirs>();
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
    m_protection = std::make_shared<TestProtection>();
    SessaoService::instance().useStorage(SessionStorageService(m_protection));
}

// The order matters. Logout needs the gateway and the directories still standing, and it empties
// the shared SessaoService for the next test. The memory fallback is static state that belongs to
// no object here, so it has to be cleared by name.
void TestAuth::cleanup() {
    runTask(AuthService().logout());
    SessionStorageService::resetMemoryFallback();
    m_gateway.reset();
    m_dirs.reset();
}

// The key lists are in sending order, with the device members last. Profile selection is the one
// request here that needs the bearer header; the other three carry a password or a refresh token
// in the body.
void TestAuth::requestBodies_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("bearer");
    const QStringList device = {"device_id", "device_label", "device_platform"};
    QTest::newRow("login") << "player_auth_login"
                           << (QStringList{"endpoint", "login", "password"} + device) << false;
    QTest::newRow("register") << "player_auth_register"
                              << (QStringList{"endpoint", "login", "password", "password_confirm",
                                              "owner_name", "email"} +
                                  device)
                              << false;
    QTest::newRow("refresh") << "player_auth_refresh"
                             << (QStringList{"endpoint", "refresh_token"} + device) << false;
    QTest::newRow("select") << "player_perfil_selecionar"
                            << (QStringList{"endpoint", "profile_id"} + device) << true;
}

void TestAuth::requestBodies() {
    QFETCH(QString, endpoint);
    QFETCH(QStringList, keys);
    QFETCH(bool, bearer);
    m_gateway->setOverride(endpoint, Override::success(signInDados("rt")));
    // A selection answer must also hold the chosen profile, so this second override replaces the
    // general one for that endpoint.
    if (endpoint == "player_perfil_selecionar") {
        devgw::Json d = signInDados("rt");
        d["profile"] = profile(2);
        m_gateway->setOverride(endpoint, Override::success(d));
    }
    // selectProfile() is given just a profile, so the access token for its header has to come from
    // the session stored here: "at-old" turns into "Bearer at-old" below.
    runTask(SessaoService::instance().save(storedSession()));
    AuthService auth;
    if (endpoint == "player_auth_login") {
        runTask(auth.login("ana", "pw"));
    } else if (endpoint == "player_auth_register") {
        // The two passwords differ, so a body that sent the first one twice would be caught by the
        // "pw2" check. The values are positional: email, login, owner name, password,
        // confirmation.
        runTask(auth.registerAccount({"a@x", "ana", "Ana", "pw", "pw2"}));
    } else if (endpoint == "player_auth_refresh") {
        runTask(auth.refresh(storedSession()));
    } else {
        runTask(auth.selectProfile(storedSession().profiles[1]));
    }
    const auto sent = m_gateway->requests(endpoint);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(keysOf(sent[0].json), keys);
    QCOMPARE(sent[0].hasHeader("authorization"), bearer);
    if (bearer) {
        QCOMPARE(sent[0].header("authorization"), QByteArray("Bearer at-old"));
        QCOMPARE(sent[0].json["profile_id"].get<qint64>(), 2);
    }
    if (endpoint == "player_auth_register") {
        QCOMPARE(sent[0].json["password_confirm"].get<std::string>(), "pw2");
        QCOMPARE(sent[0].json["owner_name"].get<std::string>(), "Ana");
    }
    if (endpoint == "player_auth_refresh") {
        QCOMPARE(sent[0].json["refresh_token"].get<std::string>(), "rt-old");
    }
    QVERIFY(!QString::fromStdString(sent[0].json["device_id"].get<std::string>()).isEmpty());
}

// The session kind follows from the refresh token. Absent, null and empty all count as having none
// and give "convidado"; a non-empty text gives "assinante".
void TestAuth::signInKinds_data() {
    QTest::addColumn<QString>("refresh");  // "<absent>", "<null>" or the text
    QTest::addColumn<QString>("kind");
    QTest::newRow("absent") << "<absent>"
                            << "convidado";
    QTest::newRow("null") << "<null>"
                          << "convidado";
    QTest::newRow("empty") << ""
                           << "convidado";
    QTest::newRow("given") << "rt-9"
                           << "assinante";
}

void TestAuth::signInKinds() {
    QFETCH(QString, refresh);
    QFETCH(QString, kind);
    // Turns the row's marker into the Json value signInDados() expects. An empty string is not a
    // marker: it is sent as an empty token.
    devgw::Json token = refresh == "<absent>" ? devgw::Json(devgw::Json::value_t::discarded)
                        : refresh == "<null>" ? devgw::Json(nullptr)
                                              : devgw::Json(refresh.toStdString());
    m_gateway->setOverride("player_auth_login", Override::success(signInDados(token)));
    const AuthSessionModel s = runTask(AuthService().login("ana", "pw"));
    QCOMPARE(s.sessionKind, kind);
    QCOMPARE(s.expiresIn, 3600);
    QCOMPARE(s.profiles.size(), 2);
    QVERIFY(!s.selectedProfile);
    // Login stores the session itself; the caller does not have to save what it gets back.
    QVERIFY(SessaoService::instance().session() == s);
}

// A refresh answer may hold no more than tokens and expiry. Account, profiles and selection are
// then taken from the session passed in, while the kind is worked out again from the new refresh
// token.
void TestAuth::refreshKeepsWhatTheAnswerLeavesOut() {
    devgw::Json d = {{"access_token", "at-2"}, {"refresh_token", "rt-2"}, {"expires_in", 60}};
    m_gateway->setOverride("player_auth_refresh", Override::success(d));
    // The old kind contradicts its own refresh token on purpose. If refresh() merely copied the
    // kind, the result would still be "convidado" and the check below would fail.
    const AuthSessionModel old =
        storedSession().copyWith({.sessionKind = QStringLiteral("convidado")});
    const AuthSessionModel s = runTask(AuthService().refresh(old));
    QCOMPARE(s.accessToken, QStringLiteral("at-2"));
    QCOMPARE(s.refreshToken, QStringLiteral("rt-2"));
    QCOMPARE(s.sessionKind, QStringLiteral("assinante"));
    QVERIFY(s.account == old.account);
    QVERIFY(s.profiles == old.profiles);
    QVERIFY(s.selectedProfile && s.selectedProfile->id == 1);
}

// The selection answer brings no refresh token, so the stored one has to be carried over; losing
// it would turn a full session into a guest one. The selected profile comes from the answer, not
// from the argument: the name is "Gateway copy" and not "P".
void TestAuth::profileSelectionKeepsRefreshToken() {
    runTask(SessaoService::instance().save(storedSession(QStringLiteral("rt-keep"), false)));
    devgw::Json d = {
        {"profile", profile(2, 7, "Gateway copy")}, {"access_token", "at-3"}, {"expires_in", 10}};
    m_gateway->setOverride("player_perfil_selecionar", Override::success(d));
    const AuthSessionModel s = runTask(AuthService().selectProfile(storedSession().profiles[1]));
    QCOMPARE(s.refreshToken, QStringLiteral("rt-keep"));
    QCOMPARE(s.sessionKind, QStringLiteral("assinante"));
    QCOMPARE(s.selectedProfile->name, QStringLiteral("Gateway copy"));
    QCOMPARE(s.profiles.size(), 2);

    // The same override answers again, now over a stored session with an empty refresh token. The
    // stored kind still says "assinante", so getting "convidado" shows that it is derived from the
    // token and not copied.
    runTask(SessaoService::instance().save(storedSession(QString(), false)));
    const AuthSessionModel guest =
        runTask(AuthService().selectProfile(storedSession().profiles[1]));
    QCOMPARE(guest.sessionKind, QStringLiteral("convidado"));
}

// Each row removes one member its endpoint cannot do without. A refresh must bring a refresh
// token, although a login may leave it out, as signInKinds shows.
void TestAuth::missingRequiredMemberLeavesStoredSession_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("missing");
    QTest::newRow("login access_token") << "player_auth_login"
                                        << "access_token";
    QTest::newRow("login profiles") << "player_auth_login"
                                    << "profiles";
    QTest::newRow("refresh expires_in") << "player_auth_refresh"
                                        << "expires_in";
    QTest::newRow("refresh refresh_token") << "player_auth_refresh"
                                           << "refresh_token";
    QTest::newRow("select profile") << "player_perfil_selecionar"
                                    << "profile";
}

// The answer starts with the members all three operations need and loses exactly one, so the
// failure can have no other cause. Afterwards the three places that hold a session, the file, the
// service and the controller, must be as they were: an answer is checked in full before any of it
// is stored.
void TestAuth::missingRequiredMemberLeavesStoredSession() {
    QFETCH(QString, endpoint);
    QFETCH(QString, missing);
    runTask(SessaoService::instance().save(storedSession()));
    const QByteArray before = fileBytes();
    // Without this, a save that wrote nothing would let the later comparison pass with two empty
    // arrays.
    QVERIFY(!before.isEmpty());

    devgw::Json d = signInDados("rt");
    d["profile"] = profile(2);
    d.erase(missing.toStdString());
    m_gateway->setOverride(endpoint, Override::success(d));

    AuthController controller;
    controller.setSession(storedSession());
    if (endpoint == "player_auth_login") {
        runTask(controller.login("ana", "pw"));
    } else if (endpoint == "player_auth_refresh") {
        runTask(controller.refreshSessionToken());
    } else {
        runTask(controller.selectProfile(storedSession().profiles[1]));
    }
    QVERIFY(controller.hasError());
    // The reader's failure reaches the screen in the app's language.
    QCOMPARE(controller.errorText(), QStringLiteral("Dados inesperados retornados pelo servidor."));
    QCOMPARE(fileBytes(), before);
    QVERIFY(SessaoService::instance().session() == storedSession());
    QVERIFY(controller.session() == storedSession());
}

// The missing session is noticed before a request is built, so the gateway counts none. The
// profile passed in is valid, which leaves the logout as the one reason for the error.
void TestAuth::selectProfileAfterLogoutSendsNothing() {
    runTask(SessaoService::instance().save(storedSession()));
    runTask(AuthService().logout());
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));
    AuthController controller;
    runTask(controller.selectProfile(storedSession().profiles[0]));
    QCOMPARE(controller.errorText(), QStringLiteral("Sessao expirada."));
    QCOMPARE(m_gateway->count("player_perfil_selecionar"), 0);
}

void TestAuth::controllerReportsGatewayFailure() {
    m_gateway->setOverride("player_auth_login",
                           Override::error(QStringLiteral("Login ou senha invalidos.")));
    AuthController controller;
    // Records the loading state at each signal. Exactly {true, false} means one signal at the
    // start and one at the end, so the error and the end of loading are announced together.
    QList<bool> loadingSeen;
    connect(&controller, &AuthController::changed, [&] { loadingSeen << controller.loading(); });
    runTask(controller.login("ana", "bad"));
    QCOMPARE(loadingSeen, (QList<bool>{true, false}));
    QCOMPARE(controller.errorText(), QStringLiteral("Login ou senha invalidos."));
    QVERIFY(!controller.hasSession());
}

// The deciding question is whether the session the refresh started from is still the current one
// when the answer arrives.
void TestAuth::lateRefreshAnswer_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing since: saved") << "nothing" << true;
    QTest::newRow("logout since: dropped") << "logout" << false;
    QTest::newRow("newer sign-in since: dropped") << "sign-in" << false;
}

// The controller stops waiting after 150 ms, but the request itself goes on and its answer is
// still dealt with later. If nothing has changed since, the answer has to be saved, because the
// old refresh token is used up by then; after a logout or a newer sign-in, saving it would bring
// back a session that was replaced.
void TestAuth::lateRefreshAnswer() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, saved);
    // The demo account's real refresh token: the gateway uses it up when it answers.
    const AuthSessionModel demo = runTask(AuthService().login("demo", "demo1234"));
    m_gateway->setOverride("player_auth_refresh", Override::heldBack());
    LogCapture log;
    AuthController controller(AuthController::Timing{.refreshLimit = 150ms});
    controller.setSession(demo);
    runTask(controller.refreshSessionToken());
    QVERIFY2(controller.errorText().contains("timeout", Qt::CaseInsensitive),
             qPrintable(controller.errorText()));
    QVERIFY(!controller.loading());
    QVERIFY(controller.session() == demo);

    // The request must have reached the gateway before the session changes and before the release;
    // otherwise releaseHeld() would have nothing to let go.
    QVERIFY(waitUntil([&] { return m_gateway->heldCount() == 1; }));
    // These calls go to the service directly, so the controller is not told of them and is
    // expected to hold the demo session to the end.
    if (meanwhile == "logout") {
        runTask(AuthService().logout());
    } else if (meanwhile == "sign-in") {
        runTask(AuthService().login("demo", "demo1234"));
    }
    // Taken after the step above, so it is empty for the logout row and the newer session for the
    // sign-in row.
    const std::optional<AuthSessionModel> before = SessaoService::instance().session();
    const QByteArray fileBefore = fileBytes();
    QCOMPARE(m_gateway->releaseHeld(), 1);
    const QString verdict = saved ? QStringLiteral("late token refresh saved")
                                  : QStringLiteral("late token refresh dropped");
    // A dropped answer changes nothing that could be waited for, so the log line is what tells the
    // test that the answer has been handled. Comparing earlier would pass without proving
    // anything.
    QVERIFY2(waitUntil([&] { return log.joined().contains(verdict); }), qPrintable(log.joined()));
    QCOMPARE(m_gateway->count("player_auth_refresh"), 1);

    if (!saved) {
        QVERIFY(SessaoService::instance().session() == before);
        QCOMPARE(fileBytes(), fileBefore);
        QVERIFY(controller.session() == demo);
        return;
    }
    const std::optional<AuthSessionModel> stored = SessaoService::instance().session();
    QVERIFY(stored);
    QVERIFY(stored->refreshToken != demo.refreshToken);
    QCOMPARE(stored->account.id, demo.account.id);
    // The controller holds it too, so a retry sends the token that is still valid.
    QVERIFY(controller.session() == stored);
    // The next start finds it on disk, and the gateway still takes its refresh token.
    SessaoService restarted{SessionStorageService(m_protection)};
    QVERIFY(runTask(restarted.restore()) == stored);
    // From here the gateway checks the token itself, which shows that the saved refresh token is
    // usable and not merely equal.
    m_gateway->clearOverride("player_auth_refresh");
    AuthController nextStart;
    nextStart.setSession(*stored);
    runTask(nextStart.refreshSessionToken());
    QVERIFY2(!nextStart.hasError(), qPrintable(nextStart.errorText()));
}

// The gateway uses the old refresh token up when it answers: the new tokens are in
// "session.json" by the time anything hears of them, so a start that reads the file at
// that moment (the process killed right after) refreshes again with them.
void TestAuth::refreshedTokensAreOnDiskBeforeAnyoneHears() {
    const AuthSessionModel demo = runTask(AuthService().login("demo", "demo1234"));
    AuthController controller;
    controller.setSession(demo);
    // The outer optional says whether the moment has come, the inner one whether the file held a
    // session then. Both are checked after the refresh.
    std::optional<std::optional<AuthSessionModel>> onDisk;
    connect(&controller, &AuthController::changed, this, [&] {
        // The signal that announces loading still carries the demo session and is passed over; the
        // first one with a different session triggers the read. The read finishes inside the
        // handler, so it sees the file as it was at that moment.
        if (!onDisk && controller.session() && !(controller.session() == demo)) {
            onDisk = runTask(SessionStorageService(m_protection).read());
        }
    });
    runTask(controller.refreshSessionToken());
    QVERIFY2(!controller.hasError(), qPrintable(controller.errorText()));
    QVERIFY(onDisk && *onDisk);
    const AuthSessionModel stored = **onDisk;
    QVERIFY(stored.refreshToken != demo.refreshToken);
    QCOMPARE(stored.refreshToken, controller.session()->refreshToken);
    QCOMPARE(stored.accessToken, controller.session()->accessToken);
    AuthController nextStart;
    nextStart.setSession(stored);
    runTask(nextStart.refreshSessionToken());
    QVERIFY2(!nextStart.hasError(), qPrintable(nextStart.errorText()));
}

// Unlike lateRefreshAnswer, the controller is still waiting when the answer comes in, so here it
// is the normal path and not the late one that must notice the logout.
void TestAuth::logoutDuringRefreshLeavesNoSession() {
    // The demo account's real refresh token, so the late answer would be a valid session.
    const AuthSessionModel demo = runTask(AuthService().login("demo", "demo1234"));
    m_gateway->setOverride("player_auth_refresh", Override::heldBack());
    AuthController controller;
    controller.setSession(demo);
    // A QCoro task starts running when it is called, so the request goes out before the task is
    // awaited. The task is kept and moved into runTask() once the logout and the release have
    // happened.
    QCoro::Task<void> refresh = controller.refreshSessionToken();
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    runTask(AuthService().logout());
    QCOMPARE(m_gateway->releaseHeld(), 1);
    runTask(std::move(refresh));
    QVERIFY(!controller.loading());
    QVERIFY(!SessaoService::instance().session());
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));
}

// Two logins overlap and the first is answered last. The result of the newer one has to stay, both
// in the controller and in the service.
void TestAuth::olderOperationAnswerIsDropped() {
    // Holds back just the first login; the second finds no override and is answered at once.
    m_gateway->setOverrideOnce("player_auth_login", Override::heldBack());
    AuthController controller;
    QCoro::Task<void> slow = controller.login("demo", "demo1234");  // answered last
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    runTask(controller.login("demo", "demo1234"));
    const AuthSessionModel newest = *controller.session();
    QCOMPARE(m_gateway->releaseHeld(), 1);
    runTask(std::move(slow));
    QCOMPARE(m_gateway->count("player_auth_login"), 2);
    QCOMPARE(controller.session()->accessToken, newest.accessToken);
    QCOMPARE(SessaoService::instance().session()->accessToken, newest.accessToken);
}

void TestAuth::validateWithoutSelectionDoesNothing() {
    AuthController controller;
    controller.setSession(storedSession(QStringLiteral("rt"), false));
    QSignalSpy changed(&controller, &AuthController::changed);
    runTask(controller.validateSelectedProfile());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_gateway->requests().size(), 0);
}

// The single signal is for the error. Had loading been switched on and off, there would be two, as
// in controllerReportsGatewayFailure.
void TestAuth::refreshWithoutSessionTouchesOnlyError() {
    AuthController controller;
    QSignalSpy changed(&controller, &AuthController::changed);
    runTask(controller.refreshSessionToken());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(controller.errorText(), QStringLiteral("Sessao expirada."));
    QVERIFY(!controller.loading());
    QCOMPARE(m_gateway->requests().size(), 0);
}

// Covers bytes that are no JSON, JSON of the wrong shape, and a file with the "CVSP" start of a
// protected one whose content does not open. None of them can become readable later, so the file
// is removed and the next start is not stopped by it again. The \x01 escape ends at the "g", which
// is no hex digit; a letter from a to f there would become part of it.
void TestAuth::restoreDeletesDamagedFile() {
    const QString path = SessionStorageService::filePath();
    for (const QByteArray& bytes : {QByteArray("{not json"), QByteArray(R"({"account":[]})"),
                                    QByteArray("CVSP\x01garbage-that-will-not-open")}) {
        // Nothing has been saved in this test, so the directory may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        AuthController controller;
        runTask(controller.restoreLocalSession());
        QVERIFY(controller.hasError());
        QVERIFY(!controller.hasSession());
        QVERIFY2(!QFile::exists(path), bytes.constData());
    }
}

void TestAuth::slowProtectionKeepsFile() {
    runTask(SessaoService::instance().save(storedSession()));
    const QByteArray before = fileBytes();
    // Set after the save, so it is the read that takes 500 ms, well past the 100 ms limit. A
    // timeout says nothing about the content, so unlike a damaged file this one has to stay.
    m_protection->delay = 500ms;
    AuthController controller(AuthController::Timing{.restoreLimit = 100ms});
    runTask(controller.restoreLocalSession());
    QVERIFY(controller.errorText().contains("timeout", Qt::CaseInsensitive));
    QVERIFY(!controller.hasSession());
    // The protection layer answers after the limit; its late answer leaves the file alone.
    QCOMPARE(m_protection->unprotectsDone, 0);
    QTRY_COMPARE(m_protection->unprotectsDone, 1);
    QCOMPARE(fileBytes(), before);
}

// A key that cannot be had is a passing condition, so neither the failed restore nor a later
// sign-in may delete or overwrite the protected file.
void TestAuth::unreachableKeyringKeepsFile() {
    runTask(SessaoService::instance().save(storedSession()));
    const QByteArray before = fileBytes();
    QVERIFY(before.startsWith("CVSP"));
    // A locked keyring, a cancelled unlock, no Secret Service: the key cannot be had.
    m_protection->unavailable = true;
    AuthController controller;
    runTask(controller.restoreLocalSession());
    QVERIFY(!controller.hasSession());
    QVERIFY(!controller.loading());
    QCOMPARE(fileBytes(), before);

    // The user signs in meanwhile; that session lives in memory and the file stays.
    runTask(controller.login("demo", "demo1234"));
    QVERIFY2(controller.hasSession(), qPrintable(controller.errorText()));
    QCOMPARE(fileBytes(), before);

    // The next start, with the keyring back, finds the stored session again.
    SessionStorageService::resetMemoryFallback();
    m_protection->unavailable = false;
    AuthController nextStart;
    runTask(nextStart.restoreLocalSession());
    QVERIFY2(!nextStart.hasError(), qPrintable(nextStart.errorText()));
    QVERIFY(nextStart.session() == storedSession());
}

// Uses no overrides, so the fake gateway's own rules for accounts, tokens and profiles are what
// the client is run against.
void TestAuth::devGatewayRoundTrip() {
    AuthService auth;
    // A new account: provisional, no refresh token, catalogue still to be set up.
    const AuthSessionModel fresh =
        runTask(auth.registerAccount({"nova@x.local", "nova", "Nova", "segredo1", "segredo1"}));
    QCOMPARE(fresh.sessionKind, QStringLiteral("convidado"));
    QVERIFY(fresh.account.isCatalogPendingM3u());
    // The same account changes kind by signing in, because this answer brings the refresh token
    // that registration left out.
    const AuthSessionModel signedIn = runTask(auth.login("nova", "segredo1"));
    QCOMPARE(signedIn.sessionKind, QStringLiteral("assinante"));

    // The demo account: sign in, pick a profile, refresh.
    const AuthSessionModel demo = runTask(auth.login("demo", "demo1234"));
    QCOMPARE(demo.profiles.size(), 3);
    const AuthSessionModel picked = runTask(auth.selectProfile(demo.profiles[1]));
    QCOMPARE(picked.selectedProfile->name, QStringLiteral("Bruno"));
    QVERIFY(picked.accessToken != demo.accessToken);
    QVERIFY(m_gateway->count("player_ui_state_list") >= 1);
    const AuthSessionModel refreshed = runTask(auth.refresh(picked));
    QVERIFY(refreshed.refreshToken != picked.refreshToken);
    QCOMPARE(refreshed.selectedProfile->id, picked.selectedProfile->id);

    // The gateway says no in its own words.
    AuthController controller;
    runTask(controller.login("demo", "wrong"));
    QCOMPARE(controller.errorText(), QStringLiteral("Login ou senha invalidos."));
    // A used refresh token is refused: the session has expired.
    bool refused = false;
    try {
        // The refresh above already spent this token, so sending it again must end in the
        // session-expired exception and not in a general failure.
        runTask(auth.refresh(picked));
    } catch (const ApiSessionExpiredException&) {
        refused = true;
    }
    QVERIFY(refused);
}

// These tests need an event loop but no windows, so a QCoreApplication is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
