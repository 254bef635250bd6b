// "session.json" through the real Secret Service. The program runs itself again inside a
// private D-Bus session with a throwaway keyring in a temporary home, so the user's own
// keyring is never touched.

#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QTest>

#include <unistd.h>

#include "controller/auth_controller.h"
#include "model/auth_session_model.h"
#include "platform/data_protection_keychain.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kInsideMarker = "CORVANE_TEST_PRIVATE_KEYRING";

AuthSessionModel makeSession() {
    return AuthSessionModel::fromJson(
        Json{{"access_token", "access-secret-123"},
             {"refresh_token", "refresh-secret-456"},
             {"expires_in", 3600},
             {"account", {{"id", 9}, {"login", "ana"}, {"email", "ana@example.test"}}},
             {"profiles", Json::array({{{"id", 4}, {"account_id", 9}, {"name", "Bia"}}})},
             {"session_kind", "assinante"},
             {"selected_profile", {{"id", 4}, {"account_id", 9}, {"name", "Bia"}}}});
}

QByteArray fileBytes() {
    QFile f(SessionStorageService::filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::shared_ptr<platform::DataProtection> freshKeychain(
    const QString& keyName =
        QString::fromLatin1(platform::KeychainDataProtection::kDefaultKeyName)) {
    return std::make_shared<platform::KeychainDataProtection>(
        QString::fromLatin1(platform::KeychainDataProtection::kDefaultService), keyName);
}

}  // namespace

class TestSessionKeyring : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTripKeepsTokensOffTheDisk();
    void plainFileIsProtectedThroughTheKeyring();
    void fileUnderAnotherKeyReadsAsDamaged();
    void fileWhoseKeyIsNotInTheKeyringStays();
    void lockedKeyringKeepsTheFile();  // last: it leaves the keyring locked

private:
    std::unique_ptr<TempUserDirs> m_dirs;
};

void TestSessionKeyring::init() {
    m_dirs = std::make_unique<TempUserDirs>();
    SessionStorageService::resetMemoryFallback();
}

void TestSessionKeyring::cleanup() {
    m_dirs.reset();
}

void TestSessionKeyring::roundTripKeepsTokensOffTheDisk() {
    const AuthSessionModel s = makeSession();
    {
        SessaoService service{SessionStorageService(freshKeychain())};
        runTask(service.save(s));
    }
    const QByteArray bytes = fileBytes();
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes.startsWith("CVSP"));
    QVERIFY(!bytes.contains("access-secret-123"));
    QVERIFY(!bytes.contains("refresh-secret-456"));
    QVERIFY(!bytes.contains("ana@example.test"));

    // A new service with a new protection object finds the key in the keyring again.
    SessaoService restarted{SessionStorageService(freshKeychain())};
    QCOMPARE(runTask(restarted.restore()), s);
    QCOMPARE(restarted.session(), s);
}

void TestSessionKeyring::plainFileIsProtectedThroughTheKeyring() {
    {
        QFile f(SessionStorageService::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(makeSession().toJson().dump()));
    }
    SessaoService service{SessionStorageService(freshKeychain())};
    QCOMPARE(runTask(service.restore()), makeSession());
    QVERIFY(fileBytes().startsWith("CVSP"));
    QVERIFY(!fileBytes().contains("access-secret-123"));
}

void TestSessionKeyring::fileUnderAnotherKeyReadsAsDamaged() {
    // The default key exists (first test); this file is sealed under another one.
    {
        SessaoService other{SessionStorageService(freshKeychain(QStringLiteral("other-key")))};
        runTask(other.save(makeSession()));
    }
    SessaoService service{SessionStorageService(freshKeychain())};
    runTask(service.save(makeSession()));  // makes sure the default key exists
    {
        SessaoService other{SessionStorageService(freshKeychain(QStringLiteral("other-key")))};
        runTask(other.save(makeSession()));
    }
    bool damaged = false;
    try {
        runTask(SessaoService{SessionStorageService(freshKeychain())}.restore());
    } catch (const platform::DataProtectionError&) {
        damaged = true;
    }
    QVERIFY(damaged);
}

void TestSessionKeyring::fileWhoseKeyIsNotInTheKeyringStays() {
    // A keyring that is locked and whose unlock was cancelled answers like one without
    // the key: the file is not judged damaged, it waits for a start that has its key.
    const QByteArray sealed = platform::KeychainDataProtection::seal(
        QByteArray(32, 'z'), QByteArray::fromStdString(makeSession().toJson().dump()));
    {
        QFile f(SessionStorageService::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sealed);
    }
    SessaoService::instance().useStorage(
        SessionStorageService(freshKeychain(QStringLiteral("key-never-stored"))));
    AuthController controller(AuthController::Timing{.restoreLimit = 60s});
    runTask(controller.restoreLocalSession());
    QVERIFY(!controller.hasSession());
    QVERIFY(controller.hasError());
    QCOMPARE(fileBytes(), sealed);
}

void TestSessionKeyring::lockedKeyringKeepsTheFile() {
    {
        SessaoService service{SessionStorageService(freshKeychain())};
        runTask(service.save(makeSession()));
    }
    const QByteArray before = fileBytes();
    QVERIFY(before.startsWith("CVSP"));

    // Locked with no one to type its password: no prompt can be answered here.
    QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QList<QDBusObjectPath> collections = {
        QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))};
    const QDBusMessage locked =
        secrets.call(QStringLiteral("Lock"), QVariant::fromValue(collections));
    QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

    SessaoService::instance().useStorage(SessionStorageService(freshKeychain()));
    // Room for the keyring's own limit: the answer, not the restore limit, is under test.
    AuthController controller(AuthController::Timing{.restoreLimit = 60s});
    runTask(controller.restoreLocalSession());
    QVERIFY(!controller.hasSession());
    QCOMPARE(fileBytes(), before);
}

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet(kInsideMarker)) {
        // Throwaway home and keyring; the daemon leaves with the private bus.
        const char* script =
            "d=$(mktemp -d) || exit 1; export HOME=\"$d\" XDG_DATA_HOME=\"$d/data\" "
            "XDG_CONFIG_HOME=\"$d/config\" XDG_RUNTIME_DIR=\"$d/run\"; "
            "mkdir -p \"$d/data\" \"$d/config\" \"$d/run\"; chmod 700 \"$d/run\"; "
            "head -c 24 /dev/urandom | base64 | gnome-keyring-daemon --unlock "
            "--components=secrets >/dev/null; "
            "\"$0\" \"$@\"; rc=$?; rm -rf \"$d\"; exit $rc";
        qputenv(kInsideMarker, "1");
        std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                   const_cast<char*>("sh"), const_cast<char*>("-c"),
                                   const_cast<char*>(script)};
        for (int i = 0; i < argc; ++i) {
            args.push_back(argv[i]);
        }
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        perror("dbus-run-session");
        return 1;
    }
    QCoreApplication app(argc, argv);
    TestSessionKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_keyring.moc"
