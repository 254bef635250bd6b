// The per-user data folder, atomic file writes and the session cipher.

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

#include "platform/atomic_file.h"
#include "platform/data_protection_keychain.h"
#include "platform/user_data_dir.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::platform;
using Opt = std::optional<QString>;

Q_DECLARE_METATYPE(Opt)

class TestUserFiles : public QObject {
    Q_OBJECT
private slots:
    void windowsRule_data();
    void windowsRule();
    void otherRule_data();
    void otherRule();
    void folderAndFilesArePrivate();
    void atomicWriteReplacesWholeFile();
    void atomicWriteFailureKeepsTheOldFile();
    void cipherRoundTrip();
    void cipherRejectsTampering_data();
    void cipherRejectsTampering();
};

void TestUserFiles::windowsRule_data() {
    QTest::addColumn<Opt>("appData");
    QTest::addColumn<Opt>("localAppData");
    QTest::addColumn<QString>("expected");
    const Opt none;
    QTest::newRow("APPDATA set") << Opt(QStringLiteral("C:\\U\\Roaming"))
                                 << Opt(QStringLiteral("C:\\U\\Local"))
                                 << "C:\\U\\Roaming\\Corvane";
    QTest::newRow("APPDATA unset, LOCALAPPDATA set")
        << none << Opt(QStringLiteral("C:\\U\\Local")) << "C:\\U\\Local\\Corvane";
    QTest::newRow("APPDATA empty is used as it is")
        << Opt(QString()) << Opt(QStringLiteral("C:\\U\\Local")) << "\\Corvane";
    QTest::newRow("neither: working directory") << none << none << "D:\\work\\Corvane";
}

void TestUserFiles::windowsRule() {
    QFETCH(Opt, appData);
    QFETCH(Opt, localAppData);
    QFETCH(QString, expected);
    QCOMPARE(windowsUserDataDir(appData, localAppData, QStringLiteral("D:\\work")), expected);
}

void TestUserFiles::otherRule_data() {
    QTest::addColumn<Opt>("appData");
    QTest::addColumn<Opt>("localAppData");
    QTest::addColumn<QString>("expected");
    const Opt none;
    QTest::newRow("APPDATA") << Opt(QStringLiteral("/a")) << Opt(QStringLiteral("/l"))
                             << "/a/Corvane";
    QTest::newRow("LOCALAPPDATA") << none << Opt(QStringLiteral("/l/")) << "/l/Corvane";
    QTest::newRow("empty values are skipped")
        << Opt(QString()) << Opt(QString()) << "/home/u/.local/share/Corvane";
    QTest::newRow("XDG data home") << none << none << "/home/u/.local/share/Corvane";
}

void TestUserFiles::otherRule() {
    QFETCH(Opt, appData);
    QFETCH(Opt, localAppData);
    QFETCH(QString, expected);
    QCOMPARE(otherUserDataDir(appData, localAppData, QStringLiteral("/home/u/.local/share")),
             expected);
}

void TestUserFiles::folderAndFilesArePrivate() {
    test::TempUserDirs dirs;
    qunsetenv("APPDATA");  // LOCALAPPDATA decides
    const QString file = userDataFile(QStringLiteral("session.json"));
    QCOMPARE(file, dirs.path() + QStringLiteral("/Corvane/session.json"));
    QVERIFY(QFileInfo(dirs.path() + QStringLiteral("/Corvane")).isDir());
#ifndef Q_OS_WIN
    QCOMPARE(QFile::permissions(dirs.path() + QStringLiteral("/Corvane")) & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFileAtomically(file, "x");
    QCOMPARE(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
#endif
    // Missing parents are made too.
    qputenv("APPDATA", (dirs.path() + QStringLiteral("/deep/er")).toUtf8());
    QVERIFY(QFileInfo(QFileInfo(userDataFile(QStringLiteral("ui_state.json"))).path()).isDir());
}

void TestUserFiles::atomicWriteReplacesWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.json"));
    writeFileAtomically(path, QByteArray(1000, 'a'));
    writeFileAtomically(path, "short");
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("short"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left
}

// A write that fails half-way (here: the file-size limit, which holds for root too)
// leaves the old file whole and no temporary file beside it.
void TestUserFiles::atomicWriteFailureKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ui_state.json"));
    writeFileAtomically(path, R"({"volume":40})");

    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        writeFileAtomically(path, QByteArray(64 * 1024, 'x'));
    } catch (const FileError&) {
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(failed);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(R"({"volume":40})"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("ui_state.json")});

    // A folder that does not exist fails too, and creates nothing.
    QVERIFY_THROWS_EXCEPTION(
        FileError, writeFileAtomically(dir.filePath(QStringLiteral("missing/f.json")), "x"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestUserFiles::cipherRoundTrip() {
    const QByteArray key(32, 'k');
    const QByteArray plain = R"({"access_token":"secret-token"})";
    const QByteArray sealed = KeychainDataProtection::seal(key, plain);
    QVERIFY(sealed.startsWith("CVSP\x01"));
    QCOMPARE(sealed.size(), 5 + 12 + 16 + plain.size());
    QVERIFY(!sealed.contains("secret-token"));
    QVERIFY(KeychainDataProtection::seal(key, plain) != sealed);  // a fresh nonce each time
    QCOMPARE(KeychainDataProtection::open(key, sealed), plain);
    KeychainDataProtection protection;
    QVERIFY(protection.isProtected(sealed));
    QVERIFY(!protection.isProtected(plain));
    QVERIFY(!protection.isProtected(" {}"));
}

void TestUserFiles::cipherRejectsTampering_data() {
    QTest::addColumn<int>("flipAt");  // -1: another key; -2: cut short
    QTest::newRow("version byte") << 4;
    QTest::newRow("nonce") << 6;
    QTest::newRow("tag") << 20;
    QTest::newRow("cipher text") << 40;
    QTest::newRow("another key") << -1;
    QTest::newRow("cut short") << -2;
}

void TestUserFiles::cipherRejectsTampering() {
    QFETCH(int, flipAt);
    const QByteArray key(32, 'k');
    QByteArray sealed = KeychainDataProtection::seal(key, R"({"access_token":"secret-token"})");
    QByteArray openKey = key;
    if (flipAt >= 0) {
        sealed[flipAt] = char(sealed[flipAt] ^ 0x01);
    } else if (flipAt == -1) {
        openKey = QByteArray(32, 'z');
    } else {
        sealed.truncate(20);
    }
    bool failed = false;
    try {
        KeychainDataProtection::open(openKey, sealed);
    } catch (const DataProtectionError&) {
        failed = true;
    }
    QVERIFY(failed);
}

QTEST_GUILESS_MAIN(TestUserFiles)
#include "tst_user_files.moc"
