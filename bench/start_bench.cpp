// Cold start of the app against a development gateway of its own, side by side with a bare
// Qt Quick window (bench_bare_window), run alternately under the current X display:
//   xvfb-run -a -s "-screen 0 1600x900x24" build/bench/bench_start_bench [RUNS]
// For each program it prints the median of: process start to the first frame, process
// start to the sign-in form drawn (the baseline's first frame), the time before main runs
// (shared libraries loaded), resident memory when the form is drawn, and the frames swapped
// in two idle seconds after it; then the app's own start marks. "Process start" is the
// moment just before the program is spawned; every mark is on the same steady clock.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "bench_gateway.h"
#include "bench_stats.h"

namespace {

// The idle window starts this long after the form is drawn (the skeletons' one-off shade
// runs 920 ms) and ends before the backdrop's first rotation at 7 s.
constexpr int kIdleFromMs = 1500;
constexpr int kIdleToMs = 3500;
constexpr int kRunTimeoutMs = 30000;

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using corvane::bench::median;

double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

struct Run {
    QHash<QString, double> marksMs;  // mark name -> ms after process start
    double rssMb = -1;
    int idleFrames = -1;
    bool ok = false;
};

// Runs one program until its `formMark` and the idle window after it, then stops it.
Run runOnce(const QString& program, const QProcessEnvironment& env, const QString& formMark) {
    static const QRegularExpression markLine(
        QStringLiteral(R"(\[TIMING\] (\S+) [0-9.]+ ms mono_ns=(\d+))"));
    static const QRegularExpression frameLine(QStringLiteral(R"(\[TIMING\] frame \d+)"));
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray pending;
    qint64 formAtNs = -1;
    int frames = 0;
    QEventLoop loop;
    QTimer idleStart;
    QTimer idleEnd;
    idleStart.setSingleShot(true);
    idleEnd.setSingleShot(true);
    int framesAtIdleStart = 0;
    QObject::connect(&idleStart, &QTimer::timeout, &loop, [&] { framesAtIdleStart = frames; });
    QObject::connect(&idleEnd, &QTimer::timeout, &loop, [&] {
        run.idleFrames = frames - framesAtIdleStart;
        run.ok = true;
        loop.quit();
    });
    const qint64 startNs = monotonicNs();
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        pending += process.readAllStandardError();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (frameLine.match(line).hasMatch()) {
                ++frames;
                continue;
            }
            const auto m = markLine.match(line);
            if (!m.hasMatch()) {
                continue;
            }
            const QString name = m.captured(1);
            const qint64 atNs = m.captured(2).toLongLong();
            run.marksMs.insert(name, (atNs - startNs) / 1e6);
            if (name == formMark && formAtNs < 0) {
                formAtNs = atNs;
                run.rssMb = residentMb(process.processId());
                idleStart.start(kIdleFromMs);
                idleEnd.start(kIdleToMs);
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunTimeoutMs, &loop, &QEventLoop::quit);
    process.start(program, {});
    loop.exec();
    if (!run.ok) {
        std::fprintf(stderr, "start_bench: %s did not reach %s (exit %d): %s\n",
                     qPrintable(program), qPrintable(formMark), process.exitCode(),
                     pending.constData());
    }
    process.kill();
    process.waitForFinished(5000);
    return run;
}

struct Figures {
    QList<double> firstFrame, form, beforeMain, rss, idle;
    QHash<QString, QList<double>> marks;

    void add(const Run& run, const QString& formMark) {
        firstFrame << run.marksMs.value(QStringLiteral("first-frame"), -1);
        form << run.marksMs.value(formMark, -1);
        beforeMain << run.marksMs.value(QStringLiteral("main"), -1);
        rss << run.rssMb;
        idle << run.idleFrames;
        for (auto it = run.marksMs.cbegin(); it != run.marksMs.cend(); ++it) {
            marks[it.key()] << it.value();
        }
    }
};

void printRow(const char* figure, double app, double base, const char* unit) {
    std::printf("| %-40s | %9.1f %-2s | %9.1f %-2s | %5.2fx |\n", figure, app, unit, base, unit,
                base > 0 ? app / base : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "start_bench: no X display; run it as\n"
                     "  xvfb-run -a -s \"-screen 0 1600x900x24\" %s [RUNS]\n",
                     argv[0]);
        return 2;
    }

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    base.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.timing.debug=true"));

    QProcessEnvironment gatewayEnv = base;
    gatewayEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gatewayEnv.insert(QStringLiteral("CORVANE_DEVGATEWAY_LIST_PORT"), QStringLiteral("0"));
    QProcess gateway;
    gateway.setProcessEnvironment(gatewayEnv);
    gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                  {QStringLiteral("--port"), QStringLiteral("0")});
    const quint16 port = corvane::bench::gatewayPort(gateway, std::chrono::seconds(15));
    if (port == 0) {
        std::fprintf(stderr, "start_bench: the development gateway did not start\n");
        return 1;
    }

    // One cache folder for both programs and every run (the unrecorded first run fills it):
    // Mesa keeps its compiled shaders there, and the app its own, as on any machine after
    // the first start. Only the app's per-user data starts empty each run.
    QTemporaryDir home;
    base.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    QProcessEnvironment appEnv = base;
    appEnv.insert(QStringLiteral("CORVANE_GATEWAY_URL"),
                  QStringLiteral("http://127.0.0.1:%1").arg(port));
    appEnv.remove(QStringLiteral("CORVANE_UPDATE_MANIFEST_URL"));
    // No keyring is reached (the session stays in memory) and nothing is stored between runs.
    appEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));

    const QString appForm = QStringLiteral("signin-form-drawn");
    const QString baseForm = QStringLiteral("first-frame");
    Figures appFigures;
    Figures baseFigures;
    // One unrecorded run of each first, so both start from warm file caches.
    for (int i = -1; i < runs; ++i) {
        QTemporaryDir runHome(home.path() + QStringLiteral("/run-XXXXXX"));
        QProcessEnvironment env = appEnv;
        env.insert(QStringLiteral("APPDATA"), runHome.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), runHome.path() + QStringLiteral("/data"));
        const Run appRun = runOnce(QStringLiteral(CORVANE_APP_BINARY), env, appForm);
        const Run baseRun = runOnce(QStringLiteral(CORVANE_BARE_WINDOW_BINARY), base, baseForm);
        if (!appRun.ok || !baseRun.ok) {
            return 1;
        }
        if (i >= 0) {
            appFigures.add(appRun, appForm);
            baseFigures.add(baseRun, baseForm);
            std::fprintf(stderr, "run %d: app %.0f / %.0f ms, %.0f MB; bare %.0f ms, %.0f MB\n",
                         i + 1, appRun.marksMs.value(QStringLiteral("first-frame")),
                         appRun.marksMs.value(appForm), appRun.rssMb,
                         baseRun.marksMs.value(baseForm), baseRun.rssMb);
        }
    }
    gateway.terminate();
    gateway.waitForFinished(5000);

    std::printf("Medians of %d alternating runs (app, bare Qt Quick window)\n\n", runs);
    std::printf("| %-40s | %12s | %12s | %6s |\n", "figure", "Corvane", "baseline", "ratio");
    std::printf("|%s|%s|%s|%s|\n", QByteArray(42, '-').constData(), QByteArray(14, '-').constData(),
                QByteArray(14, '-').constData(), QByteArray(8, '-').constData());
    printRow("process start to first frame", median(appFigures.firstFrame),
             median(baseFigures.firstFrame), "ms");
    printRow("process start to the sign-in form drawn", median(appFigures.form),
             median(baseFigures.form), "ms");
    printRow("before main (libraries loaded)", median(appFigures.beforeMain),
             median(baseFigures.beforeMain), "ms");
    printRow("resident memory at the sign-in form", median(appFigures.rss), median(baseFigures.rss),
             "MB");
    std::printf("| %-40s | %12.0f | %12.0f | %6s |\n", "frames swapped in 2 idle seconds",
                median(appFigures.idle), median(baseFigures.idle), "");
    std::printf("\nThe app's marks (median ms after process start):\n");
    QList<QPair<double, QString>> order;
    for (auto it = appFigures.marks.cbegin(); it != appFigures.marks.cend(); ++it) {
        order.append({median(it.value()), it.key()});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [ms, name] : order) {
        std::printf("  %-24s %9.1f\n", qPrintable(name), ms);
    }
    return 0;
}
