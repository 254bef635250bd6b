// "ui_state.json", the volume object and the coalesced sync to the gateway.

#include <QFile>
#include <QTest>

#include "fake_gateway.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/gateway/player_ui_state_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

// Checks that PlayerUiStateService writes each volume change to a cache file at once and sends it
// to the gateway later, with quick changes merged into one request. Cache entries are keyed by
// account and profile, and a refresh from the gateway replaces the entry of one profile. Every
// test gets its own directories, fake gateway and service from init(), runs service calls to their
// end through runTask, then compares the exact file text, the recorded requests or the captured
// log. The declaration here lets Json serve as a test data column.
Q_DECLARE_METATYPE(corvane::Json)

namespace {

// The two ids form the cache key: session(3, 4) uses the entry "3:4". Without a profile the
// session has no selected_profile, and an empty token stands for a session that can't sync.
AuthSessionModel session(qint64 account, std::optional<qint64> profile, const char* token = "tok") {
    Json s{{"access_token", token}, {"account", {{"id", account}}}};
    if (profile) {
        s["selected_profile"] = {{"id", *profile}, {"account_id", account}};
    }
    return AuthSessionModel::fromJson(s);
}

QByteArray cacheBytes() {
    QFile f(PlayerUiStateService::cacheFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeCacheBytes(const QByteArray& bytes) {
    QFile f(PlayerUiStateService::cacheFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestPlayerUiState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void volumeReading_data();
    void volumeReading();
    void volumeWritingBoundsAndKeepsReals();
    void fileHoldsTheExactText();
    void fiveQuickSavesSendOneSync();
    void flushSendsAtOnceAndThenFindsNothing();
    void refresh_data();
    void refresh();
    void badStoreReadsAsEmpty_data();
    void badStoreReadsAsEmpty();
    void noProfileOrNoToken();
    void unreadableVolumeGivesNothing();
    void twoProfilesKeepSeparateVolumes();

private:
    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<PlayerUiStateService> m_service;
};

// The directories and the gateway are in place before the service is built. The 100 ms delay keeps
// the debounce test short.
void TestPlayerUiState::init() {
    m_dirs = std::make_unique<TempUserDirs>();
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
    m_service = std::make_unique<PlayerUiStateService>(PlayerUiStateTiming{100ms});
}

// The service goes first, while the gateway and directories it works with still exist.
void TestPlayerUiState::cleanup() {
    m_service.reset();
    m_gateway.reset();
    m_dirs.reset();
}

// Expected values follow two ranges: volume is held to 0..100, the volume before mute to at least
// 1, so that unmuting never restores silence.
void TestPlayerUiState::volumeReading_data() {
    QTest::addColumn<Json>("input");
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("before");
    QTest::addColumn<bool>("muted");
    QTest::newRow("empty") << Json::object() << 100.0 << 100.0 << false;
    // The missing earlier volume is taken from volume, 0, and then raised to 1. Volume 0 does not
    // imply muted.
    QTest::newRow("volume 0 only") << Json{{"volume", 0}} << 0.0 << 1.0 << false;
    QTest::newRow("150 with the older key")
        << Json{{"volume", 150}, {"volumeBeforeMute", 70}} << 100.0 << 70.0 << false;
    QTest::newRow("new key wins over the older")
        << Json{{"volume", 40}, {"volume_before_mute", 55.5}, {"volumeBeforeMute", 70}} << 40.0
        << 55.5 << false;
    QTest::newRow("null volume") << Json{{"volume", nullptr}} << 100.0 << 100.0 << false;
    // Only a JSON true mutes; the text is ignored without an error.
    QTest::newRow("muted text true") << Json{{"muted", "true"}} << 100.0 << 100.0 << false;
    QTest::newRow("muted true") << Json{{"volume", 30}, {"muted", true}} << 30.0 << 30.0 << true;
    QTest::newRow("negative") << Json{{"volume", -5}} << 0.0 << 1.0 << false;
}

void TestPlayerUiState::volumeReading() {
    QFETCH(Json, input);
    QFETCH(double, volume);
    QFETCH(double, before);
    QFETCH(bool, muted);
    const PlayerVolumeState s = PlayerVolumeState::fromJson(input);
    QCOMPARE(s.volume, volume);
    QCOMPARE(s.volumeBeforeMute, before);
    QCOMPARE(s.muted, muted);
}

void TestPlayerUiState::volumeWritingBoundsAndKeepsReals() {
    // The whole numbers 65 and 80 must come out as 65.0 and 80.0. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE((PlayerVolumeState{65, 80, false}.toJson().dump()),
             R"({"volume":65.0,"volume_before_mute":80.0,"muted":false})");
    // The bounds apply when writing too: 120 becomes 100.0 and 0 becomes 1.0.
    QCOMPARE((PlayerVolumeState{120, 0, true}.toJson().dump()),
             R"({"volume":100.0,"volume_before_mute":1.0,"muted":true})");
    bool failed = false;
    try {
        // Unlike the muted text, a volume given as text throws.
        PlayerVolumeState::fromJson(Json{{"volume", "50"}});
    } catch (const JsonTypeError&) {
        failed = true;
    }
    QVERIFY(failed);
}

void TestPlayerUiState::fileHoldsTheExactText() {
    // Another profile's entry and unknown keys stay as they were.
    writeCacheBytes(R"({"7:1":{"x":1},"3:4":{"other.key":[1,2.5]}})");
    // The new key is added after the existing ones, and "7:1" stays ahead of "3:4": the order in
    // the file is kept, not sorted.
    runTask(m_service->savePlayerVolume(session(3, 4), {65, 80, false}));
    QCOMPARE(
        cacheBytes(),
        QByteArray(R"({"7:1":{"x":1},"3:4":{"other.key":[1,2.5],)"
                   R"("player.volume":{"volume":65.0,"volume_before_mute":80.0,"muted":false}}})"));
    const auto read = runTask(m_service->readPlayerVolume(session(3, 4)));
    QVERIFY(read.has_value());
    QCOMPARE(*read, (PlayerVolumeState{65, 80, false}));
    // Same account, other profile: there is no entry "3:5", so nothing is returned.
    QVERIFY(!runTask(m_service->readPlayerVolume(session(3, 5))).has_value());
}

// Saves 10, 20, 30, 40 and 50 in a row. The file must follow each step, while the gateway sees
// only the last.
void TestPlayerUiState::fiveQuickSavesSendOneSync() {
    // The demo account's first profile, signed in on the gateway.
    const QByteArray token = m_gateway->demoToken(m_gateway->demoProfileId(0)).toUtf8();
    for (int i = 1; i <= 5; ++i) {
        runTask(m_service->savePlayerVolume(session(1, 1, token.constData()),
                                            {double(i * 10), 50, false}));
        QCOMPARE(PlayerVolumeState::fromJson(
                     Json::parse(cacheBytes().toStdString())["1:1"]["player.volume"])
                     .volume,
                 double(i * 10));
    }
    // Holds only while the saves come faster than the 100 ms delay set in init().
    QCOMPARE(m_gateway->count(QStringLiteral("player_ui_state_set")), 0);
    QVERIFY(waitUntil([&] { return m_gateway->count(QStringLiteral("player_ui_state_set")) > 0; }));
    // Nothing is left to send: no change waits and the debounce is not running.
    QVERIFY(!m_service->hasPending());
    QVERIFY(!m_service->syncScheduled());
    const auto sent = m_gateway->requests(QStringLiteral("player_ui_state_set"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].service, QStringLiteral("playback_service_v1"));
    QCOMPARE(sent[0].header("Authorization"), "Bearer " + token);
    // The first four values are never sent; the one request carries 50.0, in the same form as the
    // file.
    QCOMPARE(sent[0].json.dump(),
             R"({"endpoint":"player_ui_state_set","state_key":"player.volume",)"
             R"("state_value":{"volume":50.0,"volume_before_mute":50.0,"muted":false}})");
    QVERIFY(!m_service->hasPending());

    // The gateway now holds it for this profile.
    const Json dados = runTask(ApiService::forService(ApiService::kPlayback)
                                   .post(QStringLiteral("player_ui_state_list"), Json::object(),
                                         QString::fromUtf8(token)));
    QCOMPARE(dados["states"]["player.volume"]["volume"].get<double>(), 50.0);
}

void TestPlayerUiState::flushSendsAtOnceAndThenFindsNothing() {
    // With 5 s the timer stays out of the way, so the requests counted below come from
    // flushPending().
    m_service = std::make_unique<PlayerUiStateService>(PlayerUiStateTiming{5s});
    runTask(m_service->savePlayerVolume(session(1, 1), {30, 30, true}));
    QVERIFY(m_service->hasPending());
    runTask(m_service->flushPending());
    QCOMPARE(m_gateway->count(QStringLiteral("player_ui_state_set")), 1);
    // The first flush cleared the pending change, so the count stays at 1.
    runTask(m_service->flushPending());
    QCOMPARE(m_gateway->count(QStringLiteral("player_ui_state_set")), 1);

    // A failed sync is logged and does not fail the call.
    LogCapture log;
    m_gateway->setOverride(QStringLiteral("player_ui_state_set"),
                           Override::error(QStringLiteral("Falhou")));
    runTask(m_service->savePlayerVolume(session(1, 1), {31, 31, false}));
    runTask(m_service->flushPending());
    QCOMPARE(log.lines().filter(QStringLiteral("[CORVANE UiState] sync.error Falhou")).size(), 1);
}

// The text in "before" must match what refresh() writes to the file, since the unchanged rows
// expect it back.
void TestPlayerUiState::refresh_data() {
    QTest::addColumn<bool>("useOverride");
    QTest::addColumn<Json>("dados");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray before =
        R"({"1:1":{"player.volume":{"volume":20.0,"volume_before_mute":20.0,"muted":false}},"1:2":{"k":1}})";
    // An empty object is a real answer and clears the entry, unlike null or a missing key below.
    // Profile 1:2 is untouched in each row.
    QTest::newRow("empty states empties the entry")
        << true << Json{{"states", Json::object()}} << false
        << QByteArray(R"({"1:1":{},"1:2":{"k":1}})");
    // The entry is replaced, not merged: volume_before_mute and muted disappear, and the values
    // are stored as received, without filling in defaults.
    QTest::newRow("states replace the entry")
        << true << Json{{"states", {{"player.volume", {{"volume", 70.0}}}, {"extra", "x"}}}}
        << false
        << QByteArray(R"({"1:1":{"player.volume":{"volume":70.0},"extra":"x"},"1:2":{"k":1}})");
    QTest::newRow("null states change nothing")
        << true << Json{{"states", nullptr}} << false << before;
    QTest::newRow("no states change nothing") << true << Json::object() << false << before;
    // The null Json is a filler: with fails set, refresh() installs an error instead of using it.
    QTest::newRow("failure changes nothing") << true << Json() << true << before;
}

void TestPlayerUiState::refresh() {
    QFETCH(bool, useOverride);
    QFETCH(Json, dados);
    QFETCH(bool, fails);
    QFETCH(QByteArray, expected);
    writeCacheBytes(
        R"({"1:1":{"player.volume":{"volume":20.0,"volume_before_mute":20.0,"muted":false}},"1:2":{"k":1}})");
    if (useOverride) {
        m_gateway->setOverride(
            QStringLiteral("player_ui_state_list"),
            fails ? Override::error(QStringLiteral("Fora do ar"), 500) : Override::success(dados));
    }
    LogCapture log;
    // A gateway error must not escape from this call; it shows only as one log line.
    runTask(m_service->refreshFromServer(session(1, 1)));
    QCOMPARE(cacheBytes(), expected);
    QCOMPARE(log.lines().filter(QStringLiteral("[CORVANE UiState] refresh.error")).size(),
             fails ? 1 : 0);
}

void TestPlayerUiState::badStoreReadsAsEmpty_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("invalid JSON") << QByteArray("{bad");
    QTest::newRow("a list") << QByteArray("[1,2]");
    QTest::newRow("blank") << QByteArray("  \n");
    // Files another program may have written: refused before anything is built.
    QTest::newRow("nested 100,000 deep") << QByteArray(
        R"({"1:1":{"player.volume":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}");
    // Valid JSON with a readable volume of 50, so only the size can make the read come back empty.
    QTest::newRow("over the size limit")
        << QByteArray(R"({"1:1":{"player.volume":{"volume":50,"pad":")" +
                      QByteArray(PlayerUiStateService::kMaxFileBytes, 'p') + "\"}}}");
}

void TestPlayerUiState::badStoreReadsAsEmpty() {
    QFETCH(QByteArray, content);
    writeCacheBytes(content);
    QVERIFY(!runTask(m_service->readPlayerVolume(session(1, 1))).has_value());
    // Saving over a bad file starts from an empty store, so none of the old content survives.
    runTask(m_service->savePlayerVolume(session(1, 1), {10, 10, false}));
    QCOMPARE(
        cacheBytes(),
        QByteArray(
            R"({"1:1":{"player.volume":{"volume":10.0,"volume_before_mute":10.0,"muted":false}}})"));
}

void TestPlayerUiState::noProfileOrNoToken() {
    // Without a profile there is no key to store under, so not even the file is created.
    runTask(m_service->savePlayerVolume(session(1, std::nullopt), {10, 10, false}));
    QVERIFY(!QFile::exists(PlayerUiStateService::cacheFile()));
    QVERIFY(!runTask(m_service->readPlayerVolume(std::nullopt)).has_value());

    // A profile but no token: the file only.
    runTask(m_service->savePlayerVolume(session(1, 1, ""), {10, 10, false}));
    QVERIFY(QFile::exists(PlayerUiStateService::cacheFile()));
    QVERIFY(!m_service->hasPending());
    runTask(m_service->refreshFromServer(session(1, 1, "")));
    // Counts requests to every endpoint, so neither the save nor the refresh contacted the
    // gateway.
    QCOMPARE(m_gateway->requests().size(), 0);
}

// PlayerVolumeState::fromJson() throws for such text, but readPlayerVolume() must turn that into
// an empty result.
void TestPlayerUiState::unreadableVolumeGivesNothing() {
    writeCacheBytes(R"({"1:1":{"player.volume":{"volume":"loud"}}})");
    QVERIFY(!runTask(m_service->readPlayerVolume(session(1, 1))).has_value());
}

// Both profiles belong to account 1, so only the second half of the keys "1:1" and "1:2" keeps 11
// and 22 apart.
void TestPlayerUiState::twoProfilesKeepSeparateVolumes() {
    runTask(m_service->savePlayerVolume(session(1, 1), {11, 11, false}));
    runTask(m_service->flushPending());
    runTask(m_service->savePlayerVolume(session(1, 2), {22, 22, false}));
    runTask(m_service->flushPending());
    QCOMPARE(runTask(m_service->readPlayerVolume(session(1, 1)))->volume, 11.0);
    QCOMPARE(runTask(m_service->readPlayerVolume(session(1, 2)))->volume, 22.0);
}

QTEST_GUILESS_MAIN(TestPlayerUiState)
#include "tst_player_ui_state.moc"
