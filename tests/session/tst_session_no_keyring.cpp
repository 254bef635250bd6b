// With no Secret Service reachable the session lives in memory only: nothing is written
// and nothing fails.

#include <QDir>
#include <QFile>
#include <QTest>

#include "controller/auth_controller.h"
#include "log_capture.h"
#include "model/auth_session_model.h"
#include "platform/data_protection_keychain.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

// Both tests use the real keychain protection against a bus address that leads nowhere. The first
// covers a session created in that state, the second a sealed file already on disk.
class TestSessionNoKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sessionStaysInMemory();
    void storedSessionOutlivesAStartWithoutKeyring();
};

void TestSessionNoKeyring::initTestCase() {
    // No session bus at all: every keyring request fails at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus");
}

void TestSessionNoKeyring::sessionStaysInMemory() {
    TempUserDirs dirs;
    // Set up before the first save, so that the message about the memory fallback is among the
    // captured lines.
    LogCapture log;
    const AuthSessionModel s = AuthSessionModel::fromJson(Json{{"access_token", "mem-access"},
                                                               {"refresh_token", "mem-refresh"},
                                                               {"account", {{"id", 1}}}});
    SessaoService service{
        SessionStorageService(std::make_shared<platform::KeychainDataProtection>())};
    runTask(service.save(s));
    QCOMPARE(service.session(), s);
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));

    // A second service with its own storage and protection objects stands for a restart. It finds
    // the session although no file exists, because the fallback is shared by all storage objects
    // of the process.
    SessaoService restarted{
        SessionStorageService(std::make_shared<platform::KeychainDataProtection>())};
    QCOMPARE(runTask(restarted.restore()), s);

    // Saving and restoring through two services gives one message in total, not one for each
    // operation.
    QCOMPARE(log.lines().filter(QStringLiteral("kept in memory only")).size(), 1);
    QVERIFY(!log.joined().contains(QStringLiteral("mem-access")));
    QVERIFY(!log.joined().contains(QStringLiteral("mem-refresh")));

    // Clearing through one service also empties what the other would restore.
    runTask(restarted.clear());
    QVERIFY(!runTask(service.restore()).has_value());
    QVERIFY(!QFile::exists(SessionStorageService::filePath()));
}

void TestSessionNoKeyring::storedSessionOutlivesAStartWithoutKeyring() {
    // A session stored while the keyring could be reached, found at a start where it
    // cannot: the user signs in again and the file waits for a start with the keyring.
    SessionStorageService::resetMemoryFallback();
    TempUserDirs dirs;
    const AuthSessionModel s = AuthSessionModel::fromJson(Json{{"access_token", "disk-access"},
                                                               {"refresh_token", "disk-refresh"},
                                                               {"account", {{"id", 1}}}});
    // Sealed with a key made up here, so no keyring is needed to build the file. Nothing has to
    // open it again: the test only compares bytes.
    const QByteArray sealed = platform::KeychainDataProtection::seal(
        QByteArray(32, 'k'), QByteArray::fromStdString(s.toJson().dump()));
    {
        QVERIFY(QDir().mkpath(QFileInfo(SessionStorageService::filePath()).absolutePath()));
        // The inner block closes f, and so flushes it, before the controller looks for the file.
        QFile f(SessionStorageService::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sealed);
    }
    // The controller is not handed a service, so the storage is set on the shared instance before
    // the controller restores.
    SessaoService::instance().useStorage(
        SessionStorageService(std::make_shared<platform::KeychainDataProtection>()));
    AuthController controller;
    runTask(controller.restoreLocalSession());
    // A file that cannot be opened for lack of a keyring ends as "not signed in": the restore
    // returns normally and loading is over.
    QVERIFY(!controller.hasSession());
    QVERIFY(!controller.loading());
    QFile f(SessionStorageService::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), sealed);
}

QTEST_GUILESS_MAIN(TestSessionNoKeyring)
#include "tst_session_no_keyring.moc"
