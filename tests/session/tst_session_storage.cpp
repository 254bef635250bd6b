// "session.json" through SessionStorageService and SessaoService, with a test protection.

#include <QFile>
#include <QTest>

#include <QCoroTask>

#include "log_capture.h"
#include "model/auth_session_model.h"
#include "platform/data_protection_keychain.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"
#include "test_protection.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Only the tokens vary. Building the model with fromJson fills in the same defaults a restore
// does, so a saved and a restored session compare equal. The default refresh token is not empty,
// which makes the session an "assinante".
AuthSessionModel makeSession(const QString& access, const QString& refresh = QStringLiteral("r")) {
    return AuthSessionModel::fromJson(
        Json{{"access_token", access.toStdString()},
             {"refresh_token", refresh.toStdString()},
             {"expires_in", 3600},
             {"account", {{"id", 5}, {"login", "ana"}}},
             {"profiles", Json::array({{{"id", 2}, {"account_id", 5}, {"name", "Bia"}}})},
             {"selected_profile", {{"id", 2}, {"account_id", 5}, {"name", "Bia"}}}});
}

// Gives an empty array both for a missing and for an empty file, so tests that care about the
// difference ask QFile::exists as well.
QByteArray fileBytes() {
    QFile f(SessionStorageService::filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. A failed QVERIFY marks the test as failed but returns only from this
// helper, so the caller still runs on.
void writeRaw(const QByteArray& bytes) {
    QFile f(SessionStorageService::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Each test gets its own user folders and its own protection. A restart is played by a second
// SessaoService over the same folders and protection: whatever it restores must have come from the
// file or from the shared memory fallback, not from the first service.
class TestSessionStorage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void missingOrBlankFile_data();
    void missingOrBlankFile();
    void plainFileIsReadAndProtectedAtOnce_data();
    void plainFileIsReadAndProtectedAtOnce();
    void damagedFileFailsTheRead_data();
    void damagedFileFailsTheRead();
    void saveRestoreClear();
    void overlappingSavesReachTheFileInCallOrder();
    void clearAfterSlowSaveLeavesNoFile();
    void noProtectionKeepsTheSessionInMemoryOnly();
    void writeFailureReachesTheCallerAfterMemoryChanged();

private:
    std::unique_ptr<TempUserDirs> m_dirs;
    // Shared, so that a test can still set firstDelay or unavailable on the object its storage
    // uses, and so that a second service can open what the first one sealed.
    std::shared_ptr<TestProtection> m_protection;
};

void TestSessionStorage::init() {
    m_dirs = std::make_unique<TempUserDirs>();
    m_protection = std::make_shared<TestProtection>();
    // The fallback is static and would otherwise carry a session from one test, or one data row,
    // into the next.
    SessionStorageService::resetMemoryFallback();
}

void TestSessionStorage::cleanup() {
    // Dropped here and not just replaced in init(), where the assignment would build the new
    // folders before destroying the old ones.
    m_dirs.reset();
    SessionStorageService::resetMemoryFallback();
}

void TestSessionStorage::missingOrBlankFile_data() {
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("white space only") << true << QByteArray(" \n\t  \r\n");
}

// A missing file and a blank one both mean "no session" and are not errors. The restore neither
// creates the file nor removes or rewrites it.
void TestSessionStorage::missingOrBlankFile() {
    QFETCH(bool, create);
    QFETCH(QByteArray, bytes);
    if (create) {
        writeRaw(bytes);
    }
    SessaoService service{SessionStorageService(m_protection)};
    QVERIFY(!runTask(service.restore()).has_value());
    QVERIFY(!service.session().has_value());
    QCOMPARE(QFile::exists(SessionStorageService::filePath()), create);
    if (create) {
        QCOMPARE(fileBytes(), bytes);  // left as it was
    }
}

void TestSessionStorage::plainFileIsReadAndProtectedAtOnce_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("kind");
    QTest::newRow("authenticated")
        << QByteArray(
               R"({"access_token":"acc-1","refresh_token":"ref-1","session_kind":"authenticated","account":{"id":5}})")
        << "authenticated";
    QTest::newRow("no kind, refresh token")
        << QByteArray(R"({"access_token":"acc-1","refresh_token":"ref-1","account":{"id":5}})")
        << "assinante";
    // The spaces around the object matter: a plain file must be recognised even when its first
    // byte is not a brace.
    QTest::newRow("no kind, empty refresh token")
        << QByteArray(R"(  {"access_token":"acc-1","refresh_token":"","account":{"id":5}} )")
        << "convidado";
}

// No save is called here. The restore itself replaces the plain file with the sealed form, marked
// by its "CVSP" start, and a second service must read the same session from that form.
void TestSessionStorage::plainFileIsReadAndProtectedAtOnce() {
    QFETCH(QByteArray, json);
    QFETCH(QString, kind);
    writeRaw(json);
    SessaoService service{SessionStorageService(m_protection)};
    const auto restored = runTask(service.restore());
    QVERIFY(restored.has_value());
    QCOMPARE(restored->sessionKind, kind);
    QCOMPARE(restored->accessToken, QStringLiteral("acc-1"));

    const QByteArray now = fileBytes();
    QVERIFY(now.startsWith("CVSP"));
    QVERIFY(!now.contains("acc-1"));
    SessaoService again{SessionStorageService(m_protection)};
    QCOMPARE(runTask(again.restore()), restored);
}

// The kind column names the exception expected: "json" for text that cannot be parsed or is
// refused beforehand, "type" for valid JSON of the wrong shape, "protection" for a sealed file
// that cannot be opened.
void TestSessionStorage::damagedFileFailsTheRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::newRow("not JSON") << QByteArray("{not json") << "json";
    QTest::newRow("JSON list") << QByteArray("[1,2]") << "type";
    QTest::newRow("no account") << QByteArray(R"({"access_token":"a"})") << "type";
    QTest::newRow("expires_in as text")
        << QByteArray(R"({"expires_in":"3600","account":{"id":1}})") << "type";
    QTest::newRow("protected under another key")
        << platform::KeychainDataProtection::seal(QByteArray(32, 'z'), R"({"account":{"id":1}})")
        << "protection";
    // The "CVSP" start alone makes this a protected file, so it fails as one instead of being
    // tried as JSON. The escape ends after 01 because "s" is not a hexadecimal digit.
    QTest::newRow("protected and cut short") << QByteArray("CVSP\x01short") << "protection";
    // Files another program may have written: refused before anything is built.
    QTest::newRow("nested 100,000 deep")
        << QByteArray(R"({"account":{"id":1},"x":)" + QByteArray(100000, '[') +
                      QByteArray(100000, ']') + "}")
        << "json";
    // The filler alone is as long as the limit and the JSON around it goes past it, so the row
    // stays right if the constant changes. The account is valid, which leaves the size as the only
    // reason to fail.
    QTest::newRow("over the size limit")
        << QByteArray(R"({"account":{"id":1},"x":")" +
                      QByteArray(SessionStorageService::kMaxFileBytes, 'x') + "\"}")
        << "json";
}

void TestSessionStorage::damagedFileFailsTheRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    writeRaw(bytes);
    SessaoService service{SessionStorageService(m_protection)};
    // Stays empty when nothing is thrown, so a damaged file that is read without complaint fails
    // the comparison below.
    QString caught;
    try {
        runTask(service.restore());
    } catch (const JsonTypeError&) {
        caught = QStringLiteral("type");
    } catch (const Json::exception&) {
        caught = QStringLiteral("json");
    } catch (const platform::DataProtectionError&) {
        caught = QStringLiteral("protection");
    }
    QCOMPARE(caught, kind);
    QVERIFY(QFile::exists(SessionStorageService::filePath()));  // deleting is the caller's call
}

void TestSessionStorage::saveRestoreClear() {
    SessaoService service{SessionStorageService(m_protection)};
    const AuthSessionModel s = makeSession(QStringLiteral("token-abc"), QStringLiteral("ref-xyz"));
    runTask(service.save(s));
    QCOMPARE(service.session(), s);
    const QByteArray bytes = fileBytes();
    QVERIFY(bytes.startsWith("CVSP"));
    QVERIFY(!bytes.contains("token-abc"));
    QVERIFY(!bytes.contains("ref-xyz"));
#ifndef Q_OS_WIN
    // The mask keeps the owner, group and other digits and leaves out 0x0700, the bits Qt uses for
    // the current user. Read and write for the owner give 0x4000 + 0x2000 = 0x6000; any group or
    // other bit would break the match.
    QCOMPARE(QFile::permissions(SessionStorageService::filePath()) & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner);
#endif

    SessaoService restarted{SessionStorageService(m_protection)};
    QCOMPARE(runTask(restarted.restore()), s);

    runTask(restarted.clear());
    QVERIFY(!restarted.session().has_value());
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));
    // This service saved s itself and was never cleared. Its restore still finds nothing, because
    // it goes back to the storage and not to the copy in memory.
    QVERIFY(!runTask(service.restore()).has_value());
}

void TestSessionStorage::overlappingSavesReachTheFileInCallOrder() {
    // The first save's protection is slow; without ordering it would land last.
    m_protection->firstDelay = 300ms;
    SessaoService service{SessionStorageService(m_protection)};
    bool secondSawFirst = false;
    // start() sets the save going without waiting for it, so the second one is called while the
    // first is still held up in its protection.
    const auto first = start(service.save(makeSession(QStringLiteral("first"))));
    // The lambda needs a name: its coroutine reaches the captured variables through the lambda
    // object, which must live until the coroutine has ended.
    auto saveSecond = [&]() -> QCoro::Task<void> {
        co_await service.save(makeSession(QStringLiteral("second")));
        // Noted at the moment the second save ends. Checking after the wait would not show the
        // order, since both are done by then.
        secondSawFirst = first.succeeded();
    };
    const auto second = start(saveSecond());
    // Nothing has been waited for yet: save() changes the session in memory at the call, and only
    // the file follows later.
    QCOMPARE(service.session()->accessToken, QStringLiteral("second"));
    QVERIFY(waitUntil([&] { return first.succeeded() && second.succeeded(); }));
    QVERIFY(secondSawFirst);

    SessaoService restarted{SessionStorageService(m_protection)};
    QCOMPARE(runTask(restarted.restore())->accessToken, QStringLiteral("second"));
}

void TestSessionStorage::clearAfterSlowSaveLeavesNoFile() {
    m_protection->firstDelay = 200ms;
    SessaoService service{SessionStorageService(m_protection)};
    const auto save = start(service.save(makeSession(QStringLiteral("gone"))));
    // The clear has to queue behind the slow save. If it overtook it, the save would write the
    // file again afterwards. That the save has succeeded when runTask returns, with no further
    // wait, shows the order.
    runTask(service.clear());
    QVERIFY(save.succeeded());
    QVERIFY(!service.session().has_value());
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));
}

void TestSessionStorage::noProtectionKeepsTheSessionInMemoryOnly() {
    // A plain file from before is not left behind in the clear either.
    writeRaw(R"({"access_token":"old","refresh_token":"r","account":{"id":5}})");
    m_protection->unavailable = true;
    LogCapture log;
    SessaoService service{SessionStorageService(m_protection)};
    // The plain file can be read but not sealed again, so the session moves to memory and the file
    // is removed.
    const auto restored = runTask(service.restore());
    QCOMPARE(restored->accessToken, QStringLiteral("old"));
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));

    const AuthSessionModel s = makeSession(QStringLiteral("mem-token"));
    runTask(service.save(s));
    // The later save replaces the earlier one in the fallback; the restart below must find
    // "mem-token-2".
    runTask(service.save(s.copyWith({.accessToken = QStringLiteral("mem-token-2")})));
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));

    SessaoService restarted{SessionStorageService(m_protection)};
    QCOMPARE(runTask(restarted.restore())->accessToken, QStringLiteral("mem-token-2"));

    const QStringList why = log.lines().filter(QStringLiteral("kept in memory only"));
    // The restore and both saves fell back to memory, yet the reason is logged once. The search
    // for "mem-token" covers both access tokens, as it is the start of the second.
    QCOMPARE(why.size(), 1);
    QVERIFY(!log.joined().contains(QStringLiteral("mem-token")));

    runTask(restarted.clear());
    QVERIFY(!runTask(service.restore()).has_value());
}

void TestSessionStorage::writeFailureReachesTheCallerAfterMemoryChanged() {
    // The data folder's place is taken by a file: nothing can be written there.
    QFile blocker(m_dirs->path() + QStringLiteral("/Corvane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SessaoService service{SessionStorageService(m_protection)};
    const AuthSessionModel s = makeSession(QStringLiteral("t"));
    bool failed = false;
    try {
        runTask(service.save(s));
    } catch (const platform::FileError&) {
        failed = true;
    }
    QVERIFY(failed);
    // The session in memory changes before the write and is not rolled back, so a caller that
    // catches the error is still signed in for this run.
    QCOMPARE(service.session(), s);
}

QTEST_GUILESS_MAIN(TestSessionStorage)
#include "tst_session_storage.moc"
