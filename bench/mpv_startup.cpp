// Start-up time of a stream: from loadfile to playback start (playback-restart, vo=null), for
// MP4, HLS and MPEG-TS over loopback with 50 ms added before every answer's head, side by side
// with the mpv command line on the same URLs.
//   bench_mpv_startup MEDIA_DIR [RUNS]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>

#include "platform/mpv/mpv_engine.h"
#include "server/dev_gateway.h"
#include "server/http_server.h"

using namespace corvane;

namespace {

// Times how fast a stream starts in the embedded engine and in the mpv command line, both fetching
// the same URL from a loopback server in this process. For each format, main runs the two in turn,
// so drift on the machine touches both alike, and prints the medians and their ratios. Each run
// spins its own event loop, and the delayed answers are sent by timers that fire in that loop. A
// time left at -1 marks a run that did not get that far, and main then drops the whole pair.
constexpr int kLatencyMs = 50;

// Takes its own copy, because sorting reorders it. With an even count the upper of the two middle
// values is returned: 1, 2, 3, 4 gives index 2, so 3. An empty list gives 0, which main's ratios
// check for.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct EngineTimes {
    double start = -1;     // open() to playback start
    double withInit = -1;  // the same, counting the engine's creation
};

// Blocks in a local event loop until playback starts, an error arrives or 20 s pass. Only the
// first of these fills the result; the other two leave both times at -1.
EngineTimes engineRun(const QString& url) {
    QElapsedTimer total;
    // Started ahead of the constructor, so withInit also covers creating the engine and setting up
    // its cache, while clock starts just before open().
    total.start();
    MpvEngine engine({{QStringLiteral("vo"), QStringLiteral("null")},
                      {QStringLiteral("ao"), QStringLiteral("null")}});
    engine.configureCache();
    QEventLoop loop;
    EngineTimes result;
    QElapsedTimer clock;
    QObject::connect(&engine, &MpvEngine::playbackRestarted, &loop, [&] {
        result.start = clock.nsecsElapsed() / 1e6;
        result.withInit = total.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QObject::connect(&engine, &MpvEngine::errorOccurred, &loop, &QEventLoop::quit);
    // The loop is the timer's context, so a run that ends early takes its pending timeout with it.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    clock.start();
    engine.open(url);
    loop.exec();
    return result;
}

struct CliTimes {
    double playing = -1;  // the playing message
    double exited = -1;   // the process ended after one frame
};

// Runs the mpv program found on the PATH for one frame and takes two times from its start. A
// program that cannot be started never emits finished, so that case ends at the 20 s timeout with
// both times at -1.
CliTimes cliRun(const QString& url) {
    QProcess mpv;
    // The marker is found whichever of the two output streams carries it.
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    CliTimes times;
    QElapsedTimer clock;
    QEventLoop loop;
    QByteArray output;
    QObject::connect(&mpv, &QProcess::readyRead, &loop, [&] {
        // Output is gathered rather than searched piece by piece, since the marker can be split
        // between two reads.
        output += mpv.readAll();
        if (times.playing < 0 && output.contains("BENCH-PLAYING")) {
            times.playing = clock.nsecsElapsed() / 1e6;
        }
    });
    QObject::connect(&mpv, &QProcess::finished, &loop, [&](int code, QProcess::ExitStatus status) {
        // A crash or a non-zero exit code leaves exited at -1, even when the playing message was
        // already seen.
        if (code == 0 && status == QProcess::NormalExit) {
            times.exited = clock.nsecsElapsed() / 1e6;
        }
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    clock.start();
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--vo=null"),
                                      QStringLiteral("--ao=null"), QStringLiteral("--frames=1"),
                                      QStringLiteral("--term-playing-msg=BENCH-PLAYING"), url});
    loop.exec();
    // Reached with the process still alive only after the timeout; it is ended here so that it
    // does not run on beside the next measurement.
    if (mpv.state() != QProcess::NotRunning) {
        mpv.kill();
        mpv.waitForFinished();
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Set after the application object, whose constructor takes the locale from the environment;
    // libmpv needs the C numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s MEDIA_DIR [RUNS]\n", argv[0]);
        return 2;
    }
    // Text that is not a number parses as 0 and becomes 1 run.
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;

    // Serves the media folder, holding every answer for the added latency.
    devgw::DevGateway media;
    media.setMediaRoot(args[1]);
    devgw::HttpServer server(
        [&media](const devgw::HttpRequest& request, std::shared_ptr<devgw::HttpExchange> exchange) {
            // A timer rather than a sleep keeps the event loop turning, so requests made together
            // wait side by side, while requests made one after another add 50 ms each.
            QTimer::singleShot(kLatencyMs, [&media, request, exchange] {
                // The client may have hung up during the delay.
                if (exchange->open()) {
                    exchange->respond(media.handle(request));
                }
            });
        });
    // Port 0 lets the system choose a free one; a returned 0 means that listening failed.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/media/").arg(port);

    std::printf("loopback, %d ms before each answer's head, %d runs each, medians in ms\n",
                kLatencyMs, runs);
    std::printf("%-8s %10s %12s %16s %12s %10s %10s\n", "format", "engine", "engine+init",
                "mpv playing-msg", "mpv 1 frame", "ratio/msg", "ratio/1f");
    const QList<QPair<const char*, QString>> formats{{"mp4", QStringLiteral("movie.mp4")},
                                                     {"hls", QStringLiteral("hls/index.m3u8")},
                                                     {"mpeg-ts", QStringLiteral("live.ts")}};
    int failures = 0;
    for (const auto& [label, file] : formats) {
        QList<double> engine, engineInit, playing, exited;
        for (int i = 0; i < runs; ++i) {
            const EngineTimes e = engineRun(base + file);
            const CliTimes c = cliRun(base + file);
            // One missing time discards the pair, so all four medians come from the same runs.
            if (e.start < 0 || c.playing < 0 || c.exited < 0) {
                ++failures;
                continue;
            }
            engine << e.start;
            engineInit << e.withInit;
            playing << c.playing;
            exited << c.exited;
        }
        const double e = median(engine), ei = median(engineInit), p = median(playing),
                     x = median(exited);
        // The ratios compare like with like: engine with its creation against the whole process.
        std::printf("%-8s %10.1f %12.1f %16.1f %12.1f %10.2f %10.2f\n", label, e, ei, p, x,
                    p > 0 ? ei / p : 0, x > 0 ? ei / x : 0);
        std::fflush(stdout);
    }
    if (failures > 0) {
        std::printf("%d runs failed and were left out\n", failures);
    }
    return failures > 0 ? 1 : 0;
}
