// The real app binary: a start that cannot proceed ends with a message and an exit code.

#include <QProcess>
#include <QtTest>

#include "platform/mpv/mpv_probe.h"

class TestStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mediaEngineStartsHere();
    void refusedStart_data();
    void refusedStart();
};

void TestStart::mediaEngineStartsHere() {
    qunsetenv(corvane::kSimulateMediaEngineFailureEnv);
    const auto error = corvane::probeMediaEngine();
    QVERIFY2(!error, error ? qPrintable(*error) : "");
}

void TestStart::refusedStart_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("media engine fails")
        << QString::fromLatin1(corvane::kSimulateMediaEngineFailureEnv) << "1" << 3
        << "nao foi possivel iniciar o motor de video";
    QTest::newRow("gateway over plain http to another host")
        << "CORVANE_GATEWAY_URL"
        << "http://example.com:8765" << 2 << "CORVANE_GATEWAY_URL";
}

void TestStart::refusedStart() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(corvane::kSimulateMediaEngineFailureEnv));
    env.remove(QStringLiteral("CORVANE_GATEWAY_URL"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(variable, value);

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(CORVANE_APP_BINARY), {});
    QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
    if (!app.waitForFinished(20000)) {
        app.kill();
        app.waitForFinished();
        QFAIL("the app kept running although its start was refused");
    }
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), exitCode);
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestStart)
#include "tst_start.moc"
