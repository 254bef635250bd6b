// The media script: the length it is given is the length of every file it makes (and a
// set of another length is made anew); scripts/run asks it for demo media of at least
// three minutes, while the tests keep their short set.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);
const QString kScript = kSourceRoot + QStringLiteral("/tools/devgateway/media/make_media.sh");

bool makeMedia(const QString& dir, const QString& seconds) {
    QProcess process;
    process.start(kScript, {dir, seconds});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The length ffprobe reads, in seconds; negative when it reads none.
double lengthOf(const QString& file) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), file});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    const double seconds =
        QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

}  // namespace

class TestDemoMedia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lengthIsTheOneAskedFor() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const int seconds : {3, 4}) {
            QVERIFY(makeMedia(dir.path(), QString::number(seconds)));
            for (const QString& file : {QStringLiteral("movie.mp4"), QStringLiteral("live.ts"),
                                        QStringLiteral("hls/index.m3u8")}) {
                const double length = lengthOf(dir.filePath(file));
                QVERIFY2(qAbs(length - seconds) < 0.5,
                         qPrintable(file + QStringLiteral(": ") + QString::number(length)));
            }
        }
        QProcess refused;
        refused.start(kScript, {dir.path(), QStringLiteral("0")});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 2);
    }

    void runShowsDemoMediaOfThreeMinutes() {
        QFile run(kSourceRoot + QStringLiteral("/scripts/run"));
        QVERIFY(run.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(run.readAll());
        const QRegularExpression length(QStringLiteral("\\ndemo_media_seconds=(\\d+)\\n"));
        const auto match = length.match(text);
        QVERIFY(match.hasMatch());
        QVERIFY(match.captured(1).toInt() >= 180);
        QVERIFY(
            text.contains(QStringLiteral("make_media.sh\" \"$media\" \"$demo_media_seconds\"")));
    }

    // The tests' own set stays short, so their time does not grow.
    void testMediaStayShort() {
        const QString media = qEnvironmentVariable("CORVANE_TEST_MEDIA");
        QVERIFY2(!media.isEmpty(), "CORVANE_TEST_MEDIA not set");
        const double length = lengthOf(QDir(media).filePath(QStringLiteral("movie.mp4")));
        QVERIFY(length > 0 && length <= 20.5);
    }
};

QTEST_GUILESS_MAIN(TestDemoMedia)
#include "tst_demo_media.moc"
