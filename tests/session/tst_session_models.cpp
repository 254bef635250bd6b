// Reading, writing and copying the session models.

#include <QTest>

#include "model/account_model.h"
#include "model/auth_session_model.h"
#include "model/profile_model.h"

using namespace corvane;

// QTest carries each data column through the meta-type system, so this registration backs
// addColumn<Json> and QFETCH(Json, ...) below. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(corvane::Json)

namespace {

Json account() {
    return Json::parse(R"({"id": 5, "login": "ana"})");
}

// Adds the default account only when the key is absent, so a row that tests the account field can
// bring its own value, even null. The text in extra has to be a JSON object.
Json sessionWith(const char* extra) {
    Json s = Json::parse(extra);
    if (!s.contains("account")) {
        s["account"] = account();
    }
    return s;
}

}  // namespace

// Each slot that has a twin ending in _data runs once per row of that twin, and the row name
// appears in the failure message. The column names and types there must match the QFETCH lines of
// the test.
class TestSessionModels : public QObject {
    Q_OBJECT
private slots:
    void sessionReading_data();
    void sessionReading();
    void sessionReadingFails_data();
    void sessionReadingFails();
    void accountReading_data();
    void accountReading();
    void profileReading();
    void toJsonKeepsKeyOrderAndRoundTrips();
    void copyWith();
    void accountCopyWith();
};

// A kind written in the record wins. Without one it follows from the refresh token: empty, null or
// absent gives "convidado", a filled one gives "assinante". The rows on expires_in and
// selected_profile carry no refresh token, which is why they expect a guest.
void TestSessionModels::sessionReading_data() {
    QTest::addColumn<Json>("input");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("guest");
    QTest::addColumn<bool>("subscriber");
    QTest::addColumn<qint64>("expiresIn");
    QTest::addColumn<bool>("hasSelected");

    QTest::newRow("no kind, empty refresh token -> convidado")
        << sessionWith(R"({"access_token": "a", "refresh_token": ""})") << "convidado" << true
        << false << qint64(0) << false;
    QTest::newRow("no kind, refresh token -> assinante")
        << sessionWith(R"({"access_token": "a", "refresh_token": "r"})") << "assinante" << false
        << true << qint64(0) << false;
    QTest::newRow("no kind, null refresh token -> convidado")
        << sessionWith(R"({"refresh_token": null})") << "convidado" << true << false << qint64(0)
        << false;
    // The text is kept as read and not rewritten to "assinante", yet isSubscriber() accepts it.
    QTest::newRow("authenticated is a full session")
        << sessionWith(R"({"session_kind": "authenticated"})") << "authenticated" << false << true
        << qint64(0) << false;
    // isGuest() and isSubscriber() are not opposites: a kind that neither knows makes both false,
    // so code that tests one must not conclude the other.
    QTest::newRow("unknown kind is neither") << sessionWith(R"({"session_kind": "other"})")
                                             << "other" << false << false << qint64(0) << false;
    // Real numbers are accepted and cut toward zero: 3600.9 gives 3600, where rounding would give
    // 3601.
    QTest::newRow("expires_in real is truncated")
        << sessionWith(R"({"expires_in": 3600.9})") << "convidado" << true << false << qint64(3600)
        << false;
    QTest::newRow("expires_in null is 0") << sessionWith(R"({"expires_in": null})") << "convidado"
                                          << true << false << qint64(0) << false;
    QTest::newRow("selected_profile null") << sessionWith(R"({"selected_profile": null})")
                                           << "convidado" << true << false << qint64(0) << false;
    // A profile needs no name or picture to be read; id and account_id are enough.
    QTest::newRow("selected_profile object")
        << sessionWith(R"({"selected_profile": {"id": 2, "account_id": 5}})") << "convidado" << true
        << false << qint64(0) << true;
}

void TestSessionModels::sessionReading() {
    QFETCH(Json, input);
    QFETCH(QString, kind);
    QFETCH(bool, guest);
    QFETCH(bool, subscriber);
    QFETCH(qint64, expiresIn);
    QFETCH(bool, hasSelected);
    const AuthSessionModel s = AuthSessionModel::fromJson(input);
    QCOMPARE(s.sessionKind, kind);
    QCOMPARE(s.isGuest(), guest);
    QCOMPARE(s.isSubscriber(), subscriber);
    QCOMPARE(s.expiresIn, expiresIn);
    QCOMPARE(s.selectedProfile.has_value(), hasSelected);
    // The 5 comes from account(), which sessionWith puts into each row of this test.
    QCOMPARE(s.account.id, 5);
}

// Each row spoils one thing in an otherwise readable record, so the failure can only come from
// that field. A missing or null optional field takes its default, as sessionReading shows, while a
// value of the wrong type fails the whole record.
void TestSessionModels::sessionReadingFails_data() {
    QTest::addColumn<Json>("input");
    QTest::newRow("expires_in as text") << sessionWith(R"({"expires_in": "3600"})");
    QTest::newRow("access_token as number") << sessionWith(R"({"access_token": 1})");
    // Parsed directly, because sessionWith would fill in the missing account and the record would
    // then be readable.
    QTest::newRow("no account") << Json::parse(R"({"access_token": "a"})");
    QTest::newRow("account null") << Json::parse(R"({"account": null})");
    QTest::newRow("account is a list") << Json::parse(R"({"account": []})");
    QTest::newRow("account without id") << Json::parse(R"({"account": {"login": "x"}})");
    // An empty object is not taken for an empty list.
    QTest::newRow("profiles is an object") << sessionWith(R"({"profiles": {}})");
    QTest::newRow("one profile is not an object") << sessionWith(R"({"profiles": [1]})");
    // The first profile is good and the second is not: one bad entry fails the session instead of
    // being dropped from the list.
    QTest::newRow("profile without account_id")
        << sessionWith(R"({"profiles": [{"id": 1, "account_id": 5}, {"id": 2}]})");
    QTest::newRow("selected_profile is a list") << sessionWith(R"({"selected_profile": []})");
    QTest::newRow("session_kind as number") << sessionWith(R"({"session_kind": 1})");
    QTest::newRow("not an object") << Json::parse("[]");
    // Numbers that do not fit a 64-bit whole number fail the record instead of wrapping.
    QTest::newRow("expires_in beyond int64 (unsigned)")
        << sessionWith(R"({"expires_in": 18446744073709551615})");
    // 2^63 is about 9.223e18, so 9.3e18 lies just past the range. Reals need this check before
    // they are truncated, since converting one that does not fit is undefined in C++.
    QTest::newRow("expires_in 2^63 as a real") << sessionWith(R"({"expires_in": 9.3e18})");
    // Exactly 2^63, one more than the largest int64 value 9223372036854775807, so this row sits
    // right on the boundary.
    QTest::newRow("account id beyond int64")
        << Json::parse(R"({"account": {"id": 9223372036854775808}})");
    QTest::newRow("profile id far below int64")
        << sessionWith(R"({"profiles": [{"id": -1e300, "account_id": 5}]})");
}

// An exception of another type fails the row too: numbers out of range must surface as
// JsonTypeError, just like values of the wrong type.
void TestSessionModels::sessionReadingFails() {
    QFETCH(Json, input);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, AuthSessionModel::fromJson(input));
}

// Only the JSON value true proves the address. The number 1 and the text "true" read as false
// without failing the record, which is more lenient than the treatment of expires_in. A missing or
// null status becomes "pending_m3u".
void TestSessionModels::accountReading_data() {
    QTest::addColumn<Json>("input");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("pending");
    QTest::newRow("no status -> pending_m3u")
        << Json::parse(R"({"id": 1})") << false << "pending_m3u" << true;
    QTest::newRow("null status -> pending_m3u")
        << Json::parse(R"({"id": 1, "catalog_setup_status": null})") << false << "pending_m3u"
        << true;
    QTest::newRow("ready") << Json::parse(R"({"id": 1, "catalog_setup_status": "ready"})") << false
                           << "ready" << false;
    QTest::newRow("email_verified true")
        << Json::parse(R"({"id": 1, "email_verified": true})") << true << "pending_m3u" << true;
    QTest::newRow("email_verified 1")
        << Json::parse(R"({"id": 1, "email_verified": 1})") << false << "pending_m3u" << true;
    QTest::newRow("email_verified text true")
        << Json::parse(R"({"id": 1, "email_verified": "true"})") << false << "pending_m3u" << true;
}

void TestSessionModels::accountReading() {
    QFETCH(Json, input);
    QFETCH(bool, verified);
    QFETCH(QString, status);
    QFETCH(bool, pending);
    const AccountModel a = AccountModel::fromJson(input);
    QCOMPARE(a.emailVerified, verified);
    QCOMPARE(a.catalogSetupStatus, status);
    QCOMPARE(a.isCatalogPendingM3u(), pending);
    // No row has a login or an e-mail. An absent login reads as an empty string, an absent e-mail
    // as no value at all.
    QCOMPARE(a.login, QString());
    QVERIFY(!a.email.has_value());
}

void TestSessionModels::profileReading() {
    const ProfileModel p =
        ProfileModel::fromJson(Json::parse(R"({"id": 7.9, "account_id": 5, "name": null})"));
    // The id follows the same rule as expires_in: 7.9 is cut to 7.
    QCOMPARE(p.id, 7);
    QCOMPARE(p.accountId, 5);
    QCOMPARE(p.name, QString());
    QVERIFY(!p.avatarUrl.has_value());
    // Every key is written even when the input lacked it. The null name has become an empty
    // string, while the missing picture is written as null.
    QCOMPARE(p.toJson().dump(), R"({"id":7,"account_id":5,"name":"","avatar_url":null})");
    // Text is not converted to a number even when it holds only digits, and the id has no default.
    QVERIFY_THROWS_EXCEPTION(
        JsonTypeError, ProfileModel::fromJson(Json::parse(R"({"id": "7", "account_id": 5})")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                             ProfileModel::fromJson(Json::parse(R"({"account_id": 5})")));
}

void TestSessionModels::toJsonKeepsKeyOrderAndRoundTrips() {
    // The keys stand in a different order from the one expected below, so a match shows that
    // toJson sets the order itself and does not repeat that of the input.
    const Json input = Json::parse(R"({
        "selected_profile": {"avatar_url": "https://x/a.png", "name": "Bia", "account_id": 5, "id": 2},
        "session_kind": "assinante",
        "profiles": [{"id": 2, "account_id": 5, "name": "Bia", "avatar_url": "https://x/a.png"},
                     {"id": 3, "account_id": 5}],
        "account": {"catalog_setup_status": "ready", "email_verified": true, "email": "a@b.c",
                    "owner_name": "Ana", "login": "ana", "id": 5},
        "expires_in": 3600,
        "refresh_token": "r-1",
        "access_token": "a-1"})");
    const AuthSessionModel s = AuthSessionModel::fromJson(input);
    // The second profile came with an id and an account_id only, and is written with an empty name
    // and a null picture. The pieces are joined by the compiler into one line without spaces, the
    // form dump() gives.
    const std::string expected =
        R"({"access_token":"a-1","refresh_token":"r-1","expires_in":3600,)"
        R"("account":{"id":5,"login":"ana","owner_name":"Ana","email":"a@b.c",)"
        R"("email_verified":true,"catalog_setup_status":"ready"},)"
        R"("profiles":[{"id":2,"account_id":5,"name":"Bia","avatar_url":"https://x/a.png"},)"
        R"({"id":3,"account_id":5,"name":"","avatar_url":null}],)"
        R"("session_kind":"assinante",)"
        R"("selected_profile":{"id":2,"account_id":5,"name":"Bia","avatar_url":"https://x/a.png"}})";
    QCOMPARE(s.toJson().dump(), expected);
    // Reading the written form gives an equal model, so the defaults filled in on the first read
    // are stable.
    QCOMPARE(AuthSessionModel::fromJson(s.toJson()), s);
}

void TestSessionModels::copyWith() {
    AuthSessionModel s = AuthSessionModel::fromJson(sessionWith(
        R"({"access_token": "a", "refresh_token": "r", "selected_profile": {"id": 2, "account_id": 5}})"));
    const ProfileModel other{3, 5, QStringLiteral("Caio"), std::nullopt};

    // No field named means nothing changes.
    const AuthSessionModel kept = s.copyWith({});
    QCOMPARE(kept, s);

    // The refresh token stays "r" while the kind becomes "convidado", and isGuest() is true
    // afterwards: it follows the stored kind, which copyWith does not work out again from the
    // token.
    const AuthSessionModel changed = s.copyWith({.accessToken = QStringLiteral("b"),
                                                 .sessionKind = QStringLiteral("convidado"),
                                                 .selectedProfile = other});
    QCOMPARE(changed.accessToken, QStringLiteral("b"));
    QCOMPARE(changed.refreshToken, QStringLiteral("r"));
    QVERIFY(changed.isGuest());
    QCOMPARE(changed.selectedProfile->id, 3);
    QCOMPARE(s.selectedProfile->id, 2);  // the original is untouched

    // An unset selectedProfile means "keep", so removing the profile takes a flag of its own. The
    // flag wins even when a profile is given in the same call.
    const AuthSessionModel cleared =
        s.copyWith({.selectedProfile = other, .clearSelectedProfile = true});
    QVERIFY(!cleared.selectedProfile.has_value());
    QCOMPARE(cleared.accessToken, s.accessToken);
}

void TestSessionModels::accountCopyWith() {
    const AccountModel a = AccountModel::fromJson(
        Json::parse(R"({"id": 1, "login": "x", "email": "e@x", "email_verified": true})"));
    // The input had no status, so a starts as pending; only the copy becomes ready, and a is
    // checked again at the end.
    const AccountModel ready = a.copyWith({.catalogSetupStatus = QStringLiteral("ready")});
    QVERIFY(!ready.isCatalogPendingM3u());
    QCOMPARE(ready.login, a.login);
    QCOMPARE(ready.email, a.email);
    QCOMPARE(ready.emailVerified, true);
    QVERIFY(a.isCatalogPendingM3u());
}

QTEST_GUILESS_MAIN(TestSessionModels)
#include "tst_session_models.moc"
