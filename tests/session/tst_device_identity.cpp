// "device.json": reading the stored identity, making a new one.

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

#include "platform/user_data_dir.h"
#include "run_task.h"
#include "service/desktop/device_identity_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks that DeviceIdentityService returns the identity stored in the device file when it is
// usable, and otherwise makes a new one and stores it. Tests put raw bytes in the file, run
// getOrCreate() to its end through runTask, then compare both the returned identity and the bytes
// left on disk. The path is asked for again on each access, so the helpers belong between init()
// and cleanup(), while m_dirs is held. Label building and the platform name are also tested
// without the file.
QString devicePath() {
    return platform::userDataFile(QStringLiteral("device.json"));
}

// Replaces the old content. A failed QVERIFY returns from this helper only, so the calling test
// goes on.
void writeDevice(const QByteArray& bytes) {
    QFile f(devicePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file reads like an empty one, so comparing with a payload fails in both cases.
QByteArray deviceBytes() {
    QFile f(devicePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestDeviceIdentity : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well, so no row sees a file left by another.
    void init() { m_dirs = std::make_unique<TempUserDirs>(); }
    void cleanup() { m_dirs.reset(); }
    void newIdentityIsStoredAndKept();
    void storedFile_data();
    void storedFile();
    void labels_data();
    void labels();
    void platformName();

private:
    std::unique_ptr<TempUserDirs> m_dirs;
};

void TestDeviceIdentity::newIdentityIsStoredAndKept() {
    const DeviceIdentity first = runTask(DeviceIdentityService().getOrCreate());
    // Needed beside the pattern: "$" also matches before a final newline, which would let 44
    // characters through.
    QCOMPARE(first.deviceId.size(), 43);
    QVERIFY(
        QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(first.deviceId).hasMatch());
    QCOMPARE(first.devicePlatform, DeviceIdentity::currentPlatform());
    QCOMPARE(first.deviceLabel, DeviceIdentity::buildLabel(QSysInfo::machineHostName()));
    // The stored file is the auth payload itself, byte for byte, so changing one changes the
    // other.
    QCOMPARE(deviceBytes(), QByteArray::fromStdString(first.toAuthPayload().dump()));
    QCOMPARE(first.toAuthPayload().dump(),
             "{\"device_id\":\"" + first.deviceId.toStdString() + "\",\"device_label\":\"" +
                 first.deviceLabel.toStdString() + "\",\"device_platform\":\"" +
                 first.devicePlatform.toStdString() + "\"}");
#ifndef Q_OS_WIN
    // The mask skips the 0x0700 digit, which repeats the rights of the current user. What remains
    // must be 0x6000: owner read and write, nothing for group or others.
    QCOMPARE(QFile::permissions(devicePath()) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
#endif
    QCOMPARE(runTask(DeviceIdentityService().getOrCreate()), first);

    // Identifiers differ between installations.
    QVERIFY(DeviceIdentity::newDeviceId() != DeviceIdentity::newDeviceId());
}

// Rows with kept false leave the last three columns empty, because storedFile() doesn't fetch
// them.
void TestDeviceIdentity::storedFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("platform");
    const QString host = DeviceIdentity::buildLabel(QSysInfo::machineHostName());
    const QString plat = DeviceIdentity::currentPlatform();

    QTest::newRow("15 characters is replaced")
        << QByteArray(R"({"device_id":"abcdefghijklmno","device_label":"x","device_platform":"y"})")
        << false << ""
        << ""
        << "";
    QTest::newRow("16 characters is kept")
        << QByteArray(
               R"({"device_id":"abcdefghijklmnop","device_label":"x","device_platform":"y"})")
        << true << "abcdefghijklmnop"
        << "x"
        << "y";
    // 19 characters in the file, but the minimum of 16 applies to the 15 left after trimming.
    QTest::newRow("15 after trimming is replaced")
        << QByteArray(
               R"({"device_id":"  abcdefghijklmno  ","device_label":"x","device_platform":"y"})")
        << false << ""
        << ""
        << "";
    QTest::newRow("spaces around are trimmed")
        << QByteArray(
               R"({"device_id":"  abcdefghijklmnopq ","device_label":" x ","device_platform":" y"})")
        << true << "abcdefghijklmnopq"
        << "x"
        << "y";
    // Null counts as missing, like the empty text.
    QTest::newRow("empty label and platform are built")
        << QByteArray(
               R"({"device_id":"abcdefghijklmnop","device_label":"","device_platform":null})")
        << true << "abcdefghijklmnop" << host << plat;
    QTest::newRow("not JSON") << QByteArray("{oops") << false << ""
                              << ""
                              << "";
    QTest::newRow("a list") << QByteArray("[]") << false << ""
                            << ""
                            << "";
    // Its 20 digits would be long enough as text, so this shows that numbers are not converted.
    QTest::newRow("id as a number")
        << QByteArray(R"({"device_id":12345678901234567890})") << false << ""
        << ""
        << "";
    // One field of a wrong type discards the whole file, even with a usable id.
    QTest::newRow("label as a number")
        << QByteArray(R"({"device_id":"abcdefghijklmnop","device_label":5})") << false << ""
        << ""
        << "";
    // Files another program may have written: refused before anything is built.
    QTest::newRow("nested 100,000 deep")
        << QByteArray(R"({"device_id":"abcdefghijklmnop","x":)" + QByteArray(100000, '[') +
                      QByteArray(100000, ']') + "}")
        << false << ""
        << ""
        << "";
    // The padding alone reaches the limit, so the file exceeds it whatever its value. The JSON is
    // valid, leaving size as the reason for refusal.
    QTest::newRow("over the size limit")
        << QByteArray(R"({"device_id":"abcdefghijklmnop","x":")" +
                      QByteArray(DeviceIdentityService::kMaxFileBytes, 'x') + "\"}")
        << false << ""
        << ""
        << "";
}

void TestDeviceIdentity::storedFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, kept);
    writeDevice(content);
    const DeviceIdentity identity = runTask(DeviceIdentityService().getOrCreate());
    if (kept) {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, platform);
        QCOMPARE(identity.deviceId, id);
        QCOMPARE(identity.deviceLabel, label);
        QCOMPARE(identity.devicePlatform, platform);
        QCOMPARE(deviceBytes(), content);  // the stored file is not rewritten
    } else {
        // No row holds a 43-character id, so this length proves a new one was made.
        QCOMPARE(identity.deviceId.size(), 43);
        QCOMPARE(deviceBytes(), QByteArray::fromStdString(identity.toAuthPayload().dump()));
    }
}

void TestDeviceIdentity::labels_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("label");
    QTest::newRow("host") << "pc-sala"
                          << "windows"
                          << "windows - pc-sala";
    QTest::newRow("host trimmed") << "  pc-sala \n"
                                  << "linux"
                                  << "linux - pc-sala";
    // Nothing is left after trimming, so the " - " separator goes too.
    QTest::newRow("white space host") << "   "
                                      << "windows"
                                      << "windows";
    QTest::newRow("empty host") << ""
                                << "linux"
                                << "linux";
}

void TestDeviceIdentity::labels() {
    QFETCH(QString, host);
    QFETCH(QString, platform);
    QFETCH(QString, label);
    QCOMPARE(DeviceIdentity::buildLabel(host, platform), label);
}

void TestDeviceIdentity::platformName() {
#ifdef Q_OS_WIN
    QCOMPARE(DeviceIdentity::currentPlatform(), QStringLiteral("windows"));
#else
    // On Windows kernelType() gives "winnt", hence the fixed name in the other branch.
    QCOMPARE(DeviceIdentity::currentPlatform(), QSysInfo::kernelType().toLower());
    // The comparison above would also pass with two empty texts.
    QVERIFY(!DeviceIdentity::currentPlatform().isEmpty());
#endif
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_device_identity.moc"
