// The installer download on loopback: refused manifests send nothing, failures leave no
// temporary file and never touch a file already under the final name, and only a file
// whose SHA-256 matches is kept and handed over.

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "fake_gateway.h"
#include "platform/process_launch_fake.h"
#include "run_task.h"
#include "service/gateway/version_update_exception.h"
#include "service/gateway/version_update_service.h"
#include "test_env.h"

using namespace corvane;
using corvane::test::FakeGateway;
using corvane::test::Override;

namespace {

// Runs whole downloads against a fake gateway and checks the message, the progress reports and
// what is left in the downloads folder. Most tests change the gateway's answer for one path, call
// failureOf() with a manifest and then look at the disk. The gateway lives for the whole run,
// while init() wipes its overrides and log and gives each test a new user folder. The hand-over is
// tried twice: with a fake launcher, and for real by starting this same executable with the
// argument below, which main() turns into a call of handOver().
constexpr const char* kHandOverArgument = "--hand-over-to";
const QString kPath = QStringLiteral("/corvane_updates/setup.sh");

// The same bytes come out of each call, so a data method can build the body again and its hash
// still fits m_bytes. The loop stops at the first line that reaches 204800 bytes, which gives
// 204807 in all; the block and timing figures in the tests rest on that size. Run as a script, it
// exits at once.
QByteArray installerBytes() {
    QByteArray bytes = "#!/bin/sh\nexit 0\n";
    for (int i = 0; bytes.size() < 200 * 1024; ++i) {
        bytes += "# filler line " + QByteArray::number(i) + "\n";
    }
    return bytes;
}

// Gives 64 lower-case hexadecimal digits.
QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that can't be opened reads as empty, so a comparison with non-empty content also fails
// when the file is missing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two parallel lists: entry i of both comes from the same progress call. A test that records only
// the received bytes leaves totals empty.
struct Progress {
    QList<qint64> received;
    QList<std::optional<qint64>> totals;
};

// The app started again by the hand-over test: hands over to the script and ends.
int handOver(int argc, char** argv) {
    QApplication app(argc, argv);
    // argv[2] is there because main() comes here only with exactly three arguments.
    const QString script = QString::fromLocal8Bit(argv[2]);
    VersionUpdateService service;
    // Waits for the event loop to run: an exit requested before exec() would have no effect, and
    // the process would then stay in the loop.
    QTimer::singleShot(0, &app, [&] {
        try {
            service.runInstallerAndExit(script);
        } catch (const std::exception&) {
            // A code other than 0, so a hand-over that throws shows in the parent test's check of
            // the exit code.
            QCoreApplication::exit(4);
        }
    });
    return app.exec();
}

}  // namespace

// Lets Override travel through the test data columns, from addColumn() to QFETCH.
Q_DECLARE_METATYPE(corvane::test::Override)

class TestInstallerDownload : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeGateway> m_gw;
    // Set only between init() and cleanup(). Qt Test calls the data methods before init(), so
    // downloads(), finalPath() and service() can't be used there.
    std::unique_ptr<corvane::test::TempUserDirs> m_dirs;
    QByteArray m_bytes = installerBytes();

    // Only builds the path. A test that needs a file there beforehand makes the folder itself.
    QString downloads() const { return m_dirs->path() + QStringLiteral("/Downloads"); }

    // Short limits: a stall of 400 ms, at least 4 KiB in every 300 ms, 5 s in all.
    VersionUpdateService service(platform::ProcessLauncher* launcher = nullptr,
                                 std::function<void()> exitApp = {},
                                 std::chrono::milliseconds total = std::chrono::seconds(5)) const {
        // The limits work together, so a change to one can change which message a slow answer ends
        // with: the stall limit is longer than the rate window, and both are far below the whole
        // limit.
        VersionUpdateService::Options options;
        options.downloadsFolder = downloads();
        options.timings.downloadConnect = std::chrono::milliseconds(2000);
        options.timings.downloadStall = std::chrono::milliseconds(400);
        options.timings.downloadRateWindow = std::chrono::milliseconds(300);
        options.timings.downloadTotal = total;
        options.limits.downloadMinBytes = 4096;
        options.launcher = launcher;
        options.exitApp = std::move(exitApp);
        return VersionUpdateService(options);
    }

    VersionUpdateManifest manifest(std::optional<QString> hash = std::nullopt) const {
        VersionUpdateManifest m;
        m.downloadUrl = m_gw->baseUrl() + kPath;
        // Only a missing argument gives the right hash. An empty string counts as given and goes
        // into the manifest as it is.
        m.sha256 = hash ? *hash : sha256Of(m_bytes);
        m.fileName = QStringLiteral("Corvane_Setup.sh");
        return m;
    }

    // Must end with the same name as manifest() puts in fileName, or the checks on disk would look
    // at the wrong file.
    QString finalPath() const { return downloads() + QStringLiteral("/Corvane_Setup.sh"); }

    // The message the download failed with, or "" when it succeeded.
    QString failureOf(const VersionUpdateManifest& m, Progress* progress = nullptr,
                      std::chrono::milliseconds total = std::chrono::seconds(5),
                      const QObject* cancelWith = nullptr) const {
        // Only the update exception becomes a message. One of another type leaves this method and
        // fails the test instead of passing for an expected failure.
        try {
            corvane::test::runTask(
                service(nullptr, {}, total)
                    .downloadInstaller(
                        m,
                        [progress](qint64 received, std::optional<qint64> total) {
                            // The inner total is the announced size in bytes and hides the outer
                            // one, which is the time limit.
                            if (progress) {
                                progress->received.append(received);
                                progress->totals.append(total);
                            }
                        },
                        cancelWith));
        } catch (const VersionUpdateException& error) {
            return error.message();
        }
        // Reached only when the task ended without an exception, so comparing with an empty string
        // is how the tests ask for success.
        return QString();
    }

    // Every text a failed download may put on the panel: all Portuguese, none of Qt's.
    static QStringList panelTexts() {
        // The texts for HTTP errors aren't in this list because they carry the status number; the
        // caller accepts them by their first word.
        QStringList texts;
        for (const char* text :
             {VersionUpdateService::kNoDownloadUrl, VersionUpdateService::kRefusedDownloadUrl,
              VersionUpdateService::kNoSha256, VersionUpdateService::kHashMismatch,
              VersionUpdateService::kStalled, VersionUpdateService::kTooSlow,
              VersionUpdateService::kTooLong, VersionUpdateService::kShortDownload,
              VersionUpdateService::kTooManyRedirects, VersionUpdateService::kNoConnection,
              VersionUpdateService::kConnectionFailed, VersionUpdateService::kNotWritable,
              VersionUpdateService::kTooLarge, VersionUpdateService::kCancelled}) {
            texts << QString::fromLatin1(text);
        }
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { m_gw = std::make_unique<FakeGateway>(); }
    // The order matters: the default answer, a 200 with the full installer, is set after the
    // overrides are cleared, or it would be wiped with them. Tests that set no answer for kPath
    // rely on it.
    void init() {
        m_dirs = std::make_unique<corvane::test::TempUserDirs>();
        m_gw->clearOverrides();
        m_gw->clearLog();
        m_gw->setGetOverride(kPath, Override::body(200, m_bytes));
    }
    void cleanup() { m_dirs.reset(); }

    void refusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("message");
        // Each row has one fault only: a bad URL comes with a good hash, and a bad hash with an
        // address that would be accepted. The message then shows which check refused it.
        const QString good = sha256Of(installerBytes());
        QTest::newRow("no URL") << "" << good << VersionUpdateService::kNoDownloadUrl;
        QTest::newRow("file URL") << "file:///etc/passwd" << good
                                  << VersionUpdateService::kRefusedDownloadUrl;
        QTest::newRow("remote http")
            << "http://example.com/setup.exe" << good << VersionUpdateService::kRefusedDownloadUrl;
        // Being on loopback isn't enough, the scheme counts too: plain http to the same host is
        // accepted in the other tests.
        QTest::newRow("ftp on loopback")
            << "ftp://127.0.0.1/setup.exe" << good << VersionUpdateService::kRefusedDownloadUrl;
        QTest::newRow("no hash") << "LOOPBACK"
                                 << "" << VersionUpdateService::kNoSha256;
        // One digit short of the 64 that a SHA-256 has.
        QTest::newRow("short hash")
            << "LOOPBACK" << good.left(63) << VersionUpdateService::kNoSha256;
        // Keeps the length at 64 and spoils only the first digit, so a check of the length alone
        // wouldn't catch it.
        QTest::newRow("not hexadecimal")
            << "LOOPBACK" << QString(good).replace(0, 1, QStringLiteral("g"))
            << VersionUpdateService::kNoSha256;
    }
    void refusedBeforeAnyRequest() {
        QFETCH(QString, url);
        QFETCH(QString, hash);
        QFETCH(QString, message);
        VersionUpdateManifest m = manifest(hash);
        // LOOPBACK keeps the gateway's own address from manifest(), and an empty URL becomes a
        // missing one rather than an empty string.
        m.downloadUrl = url == QLatin1String("LOOPBACK") ? m.downloadUrl
                        : url.isEmpty()                  ? std::nullopt
                                                         : std::optional<QString>(url);
        if (hash.isEmpty()) {
            // manifest() has put the empty string in as a hash; this turns it into a manifest
            // without one.
            m.sha256.reset();
        }
        QCOMPARE(failureOf(m), message);
        // init() emptied the log, so a single request made before the refusal would show here.
        QCOMPARE(m_gw->requests().size(), 0);
        QVERIFY(!QFileInfo::exists(finalPath()));
    }

    void failuresLeaveNothingBehind_data() {
        QTest::addColumn<Override>("answer");
        QTest::addColumn<QString>("hash");     // "" for the right one
        QTest::addColumn<QString>("message");  // the panel's text
        QTest::addColumn<int>("totalMs");      // the download's whole limit
        QTest::addColumn<int>("withinMs");     // the failure comes before this
        const QByteArray bytes = installerBytes();
        QTest::newRow("404") << Override::body(404, "nao ha") << ""
                             << "Download indisponivel. HTTP 404." << 5000 << 3000;
        QTest::newRow("503") << Override::body(503, "") << ""
                             << "Download indisponivel. HTTP 503." << 5000 << 3000;
        // The hash is well formed, so the download isn't refused at the start and the mismatch can
        // only come out once the body has arrived.
        QTest::newRow("hash mismatch")
            << Override::body(200, bytes) << QString(64, QLatin1Char('0'))
            << VersionUpdateService::kHashMismatch << 5000 << 3000;
        // Closed at half its announced length: the short-download text, not Qt's
        // "Connection closed".
        Override broken = Override::body(200, bytes);
        // The full length of 204807 is announced and 102403 bytes are sent.
        broken.breakAfterBytes = bytes.size() / 2;
        QTest::newRow("broken off mid-body")
            << broken << "" << VersionUpdateService::kShortDownload << 5000 << 3000;
        Override brokenUnsized = broken;
        // With no announced length nothing says that half the body is missing, so the same cut is
        // caught by the hash instead.
        brokenUnsized.noContentLength = true;
        QTest::newRow("broken off, no length")
            << brokenUnsized << "" << VersionUpdateService::kHashMismatch << 5000 << 3000;
        Override stalled = Override::body(200, bytes);
        // 4096 bytes are also the minimum for one rate window, so the silence after them, not the
        // rate, is what should end the download.
        stalled.stallAfterBytes = 4096;
        QTest::newRow("stall mid-body")
            << stalled << "" << VersionUpdateService::kStalled << 5000 << 3000;
        QTest::newRow("no head") << Override::hanging() << "" << VersionUpdateService::kStalled
                                 << 5000 << 3000;
        // One byte now and then never stalls, but stays under the minimum rate.
        Override trickle = Override::body(200, bytes);
        // About 6 bytes arrive in a 300 ms window that asks for 4096, while the gaps of 50 ms stay
        // well under the 400 ms stall limit. The whole limit of 60 s is out of the way, so only
        // the rate can end this within 3 s.
        trickle.blockBytes = 1;
        trickle.blockIntervalMs = 50;
        QTest::newRow("trickle of a byte every 50 ms")
            << trickle << "" << VersionUpdateService::kTooSlow << 60000 << 3000;
        Override unsizedTrickle = trickle;
        // The rate has to be judged without knowing how much is still to come.
        unsizedTrickle.noContentLength = true;
        QTest::newRow("trickle without a length")
            << unsizedTrickle << "" << VersionUpdateService::kTooSlow << 60000 << 3000;
        // Fast enough for the rate, but longer than the whole limit.
        Override slow = Override::body(200, bytes);
        // Some 24 KiB arrive in each 300 ms, well above the minimum. The body takes 26 blocks,
        // about 2.5 s, so the limit of 800 ms runs out first.
        slow.blockBytes = 8 * 1024;
        slow.blockIntervalMs = 100;
        QTest::newRow("longer than the whole limit")
            << slow << "" << VersionUpdateService::kTooLong << 800 << 3000;
        QTest::newRow("redirect to remote http")
            << Override::redirect("http://example.com/setup.sh") << ""
            << VersionUpdateService::kRefusedDownloadUrl << 5000 << 3000;
        // SELF is a mark that the test method replaces with the gateway's address for this same
        // path.
        QTest::newRow("redirect loop") << Override::redirect("SELF") << ""
                                       << VersionUpdateService::kTooManyRedirects << 5000 << 3000;
        QTest::newRow("dropped") << Override::dropped() << ""
                                 << VersionUpdateService::kConnectionFailed << 5000 << 3000;
    }
    void failuresLeaveNothingBehind() {
        QFETCH(Override, answer);
        QFETCH(QString, hash);
        QFETCH(QString, message);
        QFETCH(int, totalMs);
        QFETCH(int, withinMs);
        QVERIFY(QDir().mkpath(downloads()));
        const QByteArray earlier = "an earlier installer, kept as it is";
        {
            // Closed at the end of this block, so the content is on disk before the download
            // starts.
            QFile f(finalPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        // QFETCH made a copy, so the change stays in this run and the row's data keeps its mark.
        for (auto& [name, value] : answer.headers) {
            if (value == "SELF") {
                value = (m_gw->baseUrl() + kPath).toUtf8();
            }
        }
        m_gw->setGetOverride(kPath, answer);
        QElapsedTimer clock;
        clock.start();
        // An empty hash column becomes no argument at all, which makes manifest() fill in the
        // right one.
        const QString failure =
            failureOf(manifest(hash.isEmpty() ? std::nullopt : std::optional<QString>(hash)),
                      nullptr, std::chrono::milliseconds(totalMs));
        // Also tells the limits apart: a trickle ended by its whole limit of 60 s would be far too
        // late here.
        QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(failure, message);
        QVERIFY2(panelTexts().contains(failure) || failure.startsWith(QLatin1String("Download")),
                 qPrintable(failure));
        QCOMPARE(readAll(finalPath()), earlier);
        // Hidden and system files are listed too, so a temporary file with a leading dot would
        // show as a second entry.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("Corvane_Setup.sh")});
    }

    void unreachableServerGetsItsText() {
        quint16 closed = 0;
        {
            // Port 0 lets the system pick a free port. The probe closes at the end of the block,
            // which leaves a number that nobody listens on.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closed = probe.serverPort();
        }
        VersionUpdateManifest m = manifest();
        m.downloadUrl = QStringLiteral("http://127.0.0.1:%1/setup.sh").arg(closed);
        QCOMPARE(failureOf(m), QString::fromLatin1(VersionUpdateService::kNoConnection));
    }

    // The panel's closing ends its download: the owner gone, the transfer stops, and
    // neither the file nor its temporary stays.
    void cancelledWithItsOwner() {
        // 2048 bytes every 50 ms make about 12 KiB per rate window, so the speed limit stays out
        // of it. The body would need about 5 s, which leaves plenty of time to cancel in the
        // middle.
        Override trickle = Override::body(200, m_bytes);
        trickle.blockBytes = 2048;
        trickle.blockIntervalMs = 50;
        m_gw->setGetOverride(kPath, trickle);
        auto owner = std::make_unique<QObject>();
        // Declared before the download because the callback holds a reference to it, and locals
        // are destroyed in reverse order.
        Progress progress;
        // The service and the manifest are temporaries that end with this statement while the
        // download goes on, so the running task must not depend on either object.
        const auto download = test::start(service().downloadInstaller(
            manifest(),
            [&progress](qint64 received, std::optional<qint64>) {
                progress.received.append(received);
            },
            owner.get()));
        // Two reports prove that the body is under way, so the cancelling hits a running transfer
        // and not one that is still connecting.
        QTRY_VERIFY(progress.received.size() >= 2);
        owner.reset();
        QTRY_VERIFY(download.done());
        QVERIFY(download.failedWith<VersionUpdateException>());
        QCOMPARE(download.failureText(), QString::fromLatin1(VersionUpdateService::kCancelled));
        // The last report is below the full size, so the transfer was cut and didn't simply finish
        // first.
        QVERIFY(progress.received.constLast() < m_bytes.size());
        QVERIFY(QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }

    void notFoundWritesNothing() {
        m_gw->setGetOverride(kPath, Override::body(404, "nao ha"));
        QCOMPARE(failureOf(manifest()), QStringLiteral("Download indisponivel. HTTP 404."));
        // Nothing has made the folder in this test. A folder that doesn't exist also lists as
        // empty, so the check holds whether or not the download created it.
        QVERIFY(QDir(downloads()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void withoutLengthReportsNoTotal() {
        Override o = Override::body(200, m_bytes);
        o.noContentLength = true;
        // Seven blocks with a pause between them, so that the progress comes in more than one
        // report.
        o.blockBytes = 32 * 1024;
        o.blockIntervalMs = 5;
        m_gw->setGetOverride(kPath, o);
        Progress progress;
        QCOMPARE(failureOf(manifest(), &progress), QString());
        QVERIFY(progress.received.size() > 1);
        for (const auto& total : progress.totals) {
            QVERIFY(!total);
        }
        QCOMPARE(progress.received.constLast(), qint64(m_bytes.size()));
        QCOMPARE(readAll(finalPath()), m_bytes);
    }

    // The body goes out in 13 blocks. Each report must carry the full size as its total and a
    // received count above the one before, so a repeated or reset count fails.
    void progressInBlocksWithTotal() {
        Override o = Override::body(200, m_bytes);
        o.blockBytes = 16 * 1024;
        o.blockIntervalMs = 5;
        m_gw->setGetOverride(kPath, o);
        Progress progress;
        // The manifest's hash in capitals and with spaces still matches.
        QCOMPARE(failureOf(manifest(QStringLiteral("  ") + sha256Of(m_bytes).toUpper() +
                                    QStringLiteral(" ")),
                           &progress),
                 QString());
        // Guards the loop below, which would pass without checking anything if no report had come.
        QVERIFY(progress.received.size() > 2);
        for (qsizetype i = 0; i < progress.received.size(); ++i) {
            QCOMPARE(progress.totals[i], std::optional<qint64>(m_bytes.size()));
            QVERIFY(i == 0 || progress.received[i] > progress.received[i - 1]);
        }
        QCOMPARE(progress.received.constLast(), qint64(m_bytes.size()));
    }

    void successReplacesTheFileAndLeavesNoTemporary() {
        QVERIFY(QDir().mkpath(downloads()));
        {
            QFile f(finalPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Shorter than the installer and different from it, so leftovers of the old content
            // can't pass for the new.
            f.write("old");
        }
        QCOMPARE(failureOf(manifest()), QString());
        QCOMPARE(readAll(finalPath()), m_bytes);
        QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("Corvane_Setup.sh")});
#ifndef Q_OS_WIN
        // Executable for its owner, nothing for anyone else.
        const QFileDevice::Permissions mode = QFileInfo(finalPath()).permissions();
        QVERIFY(mode.testFlag(QFileDevice::ExeUser));
        QVERIFY(mode.testFlag(QFileDevice::ReadUser));
        // Masks out the owner's bits; what remains must be empty, so one group or other permission
        // is enough to fail.
        QCOMPARE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
#endif
    }

    void redirectOnLoopbackIsFollowed() {
        m_gw->setGetOverride(QStringLiteral("/moved/setup.sh"),
                             Override::redirect((m_gw->baseUrl() + kPath).toUtf8()));
        VersionUpdateManifest m = manifest();
        m.downloadUrl = m_gw->baseUrl() + QStringLiteral("/moved/setup.sh");
        QCOMPARE(failureOf(m), QString());
        // The URLs end in setup.sh, yet the file is found under the manifest's fileName: neither
        // the first address nor the redirect's target decides the name on disk.
        QCOMPARE(readAll(finalPath()), m_bytes);
    }

    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Corvane_Setup-1.0.4.exe"
                               << "Corvane_Setup-1.0.4.exe";
        // Two leading dots and the slash give three underscores and the colon a fourth, while the
        // dot before exe stays.
        QTest::newRow("slash and colon") << "../setup:2.exe"
                                         << "___setup_2.exe";
        QTest::newRow("blank") << "   "
                               << "Corvane_Setup.exe";
        QTest::newRow("empty") << ""
                               << "Corvane_Setup.exe";
        // One or two dots name a folder, so they get the default name. Three dots don't, and turn
        // into underscores instead.
        QTest::newRow("dot") << "."
                             << "Corvane_Setup.exe";
        QTest::newRow("two dots") << ".."
                                  << "Corvane_Setup.exe";
        QTest::newRow("three dots") << "..."
                                    << "___";
        QTest::newRow("hidden start-up file") << ".profile"
                                              << "_profile";
        // Only the dots at the start are replaced. The pair after the first backslash stays, since
        // with the separators gone it no longer leads to a parent folder.
        QTest::newRow("backslashes") << "..\\..\\win.ini"
                                     << "___.._win.ini";
        QTest::newRow("reserved characters") << "a*b?c\"d<e>f|g"
                                             << "a_b_c_d_e_f_g";
        QTest::newRow("spaces inside, trimmed outside") << "  my setup.exe "
                                                        << "my_setup.exe";
        // One underscore for each character, not for each byte: the two accented letters take four
        // bytes in UTF-8 and give two underscores.
        QTest::newRow("accents") << "instalação.exe"
                                 << "instala__o.exe";
        // Cut to 128 characters.
        QTest::newRow("long") << QString(300, QLatin1Char('a')) << QString(128, QLatin1Char('a'));
    }
    void safeFileName() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(VersionUpdateService::safeFileName(name), safe);
    }

    void windowsDownloadsFolder_data() {
        QTest::addColumn<std::optional<QString>>("profile");
        QTest::addColumn<QString>("folder");
        QTest::newRow("profile") << std::optional<QString>(QStringLiteral("C:\\Users\\O'Neil"))
                                 << "C:\\Users\\O'Neil\\Downloads";
        // The value is used exactly as it stands, spaces included; trimming would name another
        // folder.
        QTest::newRow("untrimmed")
            << std::optional<QString>(QStringLiteral(" C:\\U ")) << " C:\\U \\Downloads";
        // Blank counts as unset: both fall back to the second argument, with no Downloads added to
        // it.
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << "D:\\work";
        QTest::newRow("unset") << std::optional<QString>() << "D:\\work";
    }
    void windowsDownloadsFolder() {
        QFETCH(std::optional<QString>, profile);
        QFETCH(QString, folder);
        // Profile and fallback are passed in rather than read from the environment, so Windows
        // paths can be checked on any system.
        QCOMPARE(
            VersionUpdateService::windowsDownloadsDirectory(profile, QStringLiteral("D:\\work")),
            folder);
    }

    void handOverStartsTheFileThenQuits() {
        platform::FakeProcessLauncher launcher;
        int exits = 0;
        // Counts the exits instead of ending the test program.
        const VersionUpdateService s = service(&launcher, [&exits] { ++exits; });
        s.runInstallerAndExit(QStringLiteral("relative/Corvane_Setup.sh"));
        QCOMPARE(launcher.starts.size(), 1);
        // A relative path is made absolute against the current folder before it reaches the
        // launcher.
        QCOMPARE(launcher.starts[0].program,
                 QDir::current().absoluteFilePath(QStringLiteral("relative/Corvane_Setup.sh")));
        QCOMPARE(launcher.starts[0].arguments, QStringList());
        QCOMPARE(exits, 1);

        // From here the fake launcher reports a failed start. The call must throw, and the count
        // stays at 1: the app doesn't quit when no installer was started.
        launcher.failure = QStringLiteral("Permission denied");
        QVERIFY_THROWS_EXCEPTION(VersionUpdateException,
                                 s.runInstallerAndExit(QStringLiteral("/tmp/x.sh")));
        QCOMPARE(exits, 1);
    }

    void handOverInChildProcess() {
        const QString dir = m_dirs->path();
        const QString script = dir + QStringLiteral("/installer.sh");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Waits for the test's go-ahead, so the marker can only come after the app has
            // ended; then notes its streams and arguments.
            f.write(
                "#!/bin/sh\n"
                "dir=\"$(dirname \"$0\")\"\n"
                "i=0\n"
                "while [ ! -e \"$dir/go\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); "
                "err=$(readlink /proc/$$/fd/2)\n"
                "printf '%s\\n%s\\n%s\\nargs:%s\\n' \"$in\" \"$out\" \"$err\" \"$#\" > "
                "\"$dir/marker.tmp\"\n"
                "mv \"$dir/marker.tmp\" \"$dir/marker\"\n");
        }
        // Without the owner's execute permission the script couldn't be started as a program.
        QVERIFY(QFile::setPermissions(
            script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess child;
        // Starts this same test program again; the first argument leads its main() to handOver()
        // instead of the tests.
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kHandOverArgument), script});
        QVERIFY(child.waitForStarted(10000));
        // The script waits at most 400 times 50 ms, about 20 s. An app that waited for it would
        // still end within these 30 s, but with the marker already written, and the next checks
        // would catch it.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The go-ahead doesn't exist yet, so the script can't have passed its loop early; the app
        // has ended without waiting for it.
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/marker")));
        {
            // Opening for writing creates the empty file, and its existence is all the script
            // looks for.
            QFile go(dir + QStringLiteral("/go"));
            QVERIFY(go.open(QIODevice::WriteOnly));
        }
        // The script writes to another name and then renames, so once the marker exists its
        // content is complete.
        QTRY_VERIFY(QFileInfo::exists(dir + QStringLiteral("/marker")));
        const QStringList lines =
            QString::fromUtf8(readAll(dir + QStringLiteral("/marker"))).split(QLatin1Char('\n'));
        // The three streams must point to /dev/null, so the installer holds none of the ended
        // app's pipes, and it must have received no arguments. The empty part after the last line
        // break is left out.
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{QStringLiteral("/dev/null"), QStringLiteral("/dev/null"),
                              QStringLiteral("/dev/null"), QStringLiteral("args:0")}));
    }
};

int main(int argc, char** argv) {
    // Checked before the QApplication below is built, because handOver() creates its own and a
    // process may have only one. Other arguments go on to Qt Test.
    if (argc == 3 && qstrcmp(argv[1], kHandOverArgument) == 0) {
        return handOver(argc, argv);
    }
    QApplication app(argc, argv);
    TestInstallerDownload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installer_download.moc"
