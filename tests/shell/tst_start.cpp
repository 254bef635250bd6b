// The real app binary: a start that cannot proceed ends with a message and an exit code,
// and the shipped app takes no test switch from its environment.

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "platform/mpv/mpv_library.h"
#include "platform/mpv/mpv_probe.h"
#include "player_app.h"

namespace {

// This program run again with this argument is the app's start with a media engine that
// cannot be initialised: the check is handed in, not read from the environment.
constexpr const char* kFailingEngineArgument = "--start-with-failing-media-engine";

int startWithFailingMediaEngine(int argc, char** argv) {
    corvane::StartOptions options;
    options.probeMediaEngine = [] {
        return std::optional<QString>(QStringLiteral("libmpv initialisation failed (test)"));
    };
    return corvane::runPlayerApp(argc, argv, options);
}

// The same with the start's own check, on a machine where the engine's library is missing.
constexpr const char* kMissingEngineArgument = "--start-without-media-engine-library";
constexpr const char* kMissingEngineLibrary = "libcorvane-no-such-engine.so.2";

int startWithoutMediaEngineLibrary(int argc, char** argv) {
    corvane::mpv::setLibraryFileName(kMissingEngineLibrary);
    return corvane::runPlayerApp(argc, argv);
}

struct Finished {
    int exitCode = -1;
    QString errors;
};

QProcessEnvironment appEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CORVANE_GATEWAY_URL"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The app's files go to a throwaway folder, never the user's.
    env.insert(QStringLiteral("APPDATA"), home.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    return env;
}

// The app pointed at a loopback port nobody listens on, with its start logged.
QProcessEnvironment runningAppEnvironment(const QTemporaryDir& home) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    QProcessEnvironment env = appEnvironment(home);
    env.insert(QStringLiteral("CORVANE_GATEWAY_URL"),
               QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.app.debug=true"));
    return env;
}

// Starts the app and waits until it says it runs or it ends; whether it said so. What it
// wrote to its error channel meanwhile goes to *errors.
bool startUntilRunning(QProcess& app, const QProcessEnvironment& env, QString* errors) {
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(QStringLiteral(CORVANE_APP_BINARY), {});
    if (!app.waitForStarted(10000)) {
        *errors = app.errorString();
        return false;
    }
    return QTest::qWaitFor(
        [&] {
            *errors += QString::fromUtf8(app.readAllStandardError());
            return errors->contains(QLatin1String("running the app")) ||
                   app.state() == QProcess::NotRunning;
        },
        60000);
}

}  // namespace

class TestStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mediaEngineStartsHere();
    void refusedStart_data();
    void refusedStart();
    void appTakesNoSimulationSwitch();
    void startLeavesMediaEngineUnmapped();
};

void TestStart::mediaEngineStartsHere() {
    const auto error = corvane::probeMediaEngine();
    QVERIFY2(!error, error ? qPrintable(*error) : "");
}

void TestStart::refusedStart_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("media engine fails")
        << QCoreApplication::applicationFilePath()
        << QStringList{QString::fromLatin1(kFailingEngineArgument)} << QString() << QString() << 3
        << "nao foi possivel iniciar o motor de video: libmpv initialisation failed (test)";
    QTest::newRow("media engine library missing")
        << QCoreApplication::applicationFilePath()
        << QStringList{QString::fromLatin1(kMissingEngineArgument)} << QString() << QString() << 3
        << QStringLiteral("nao foi possivel iniciar o motor de video: %1 was not found")
               .arg(QLatin1String(kMissingEngineLibrary));
    QTest::newRow("gateway over plain http to another host")
        << QStringLiteral(CORVANE_APP_BINARY) << QStringList() << "CORVANE_GATEWAY_URL"
        << "http://example.com:8765" << 2 << "CORVANE_GATEWAY_URL";
}

void TestStart::refusedStart() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = appEnvironment(home);
    if (!variable.isEmpty()) {
        env.insert(variable, value);
    }

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(program, arguments);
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

void TestStart::appTakesNoSimulationSwitch() {
    // The switch an earlier build honoured: the shipped app must start as usual with it.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = runningAppEnvironment(home);
    env.insert(QStringLiteral("CORVANE_SIMULATE_MPV_INIT_FAILURE"), QStringLiteral("1"));

    QProcess app;
    QString errors;
    const bool running = startUntilRunning(app, env, &errors);
    errors += QString::fromUtf8(app.readAllStandardError());
    const bool stillRunning = app.state() == QProcess::Running;
    app.kill();
    app.waitForFinished();
    QVERIFY2(running && stillRunning, qPrintable(errors));
    QVERIFY2(!errors.contains(QLatin1String("motor de video")), qPrintable(errors));
}

void TestStart::startLeavesMediaEngineUnmapped() {
    // The sign-in form needs no player: the engine's library is opened when one first opens.
    QTemporaryDir home;
    QVERIFY(home.isValid());

    QProcess app;
    QString errors;
    const bool started = startUntilRunning(app, runningAppEnvironment(home), &errors);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    const bool opened = maps.open(QIODevice::ReadOnly);
    const QByteArray mapped = opened ? maps.readAll() : QByteArray();
    const bool running = app.state() == QProcess::Running;
    app.kill();
    app.waitForFinished();
    QVERIFY2(started && running, qPrintable(errors));
    QVERIFY(opened);
    QVERIFY(mapped.contains("libQt6Quick"));
    QVERIFY2(!mapped.contains("libmpv"), "libmpv is mapped before any player opened");
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kFailingEngineArgument) == 0) {
        return startWithFailingMediaEngine(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], kMissingEngineArgument) == 0) {
        return startWithoutMediaEngineLibrary(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start.moc"
