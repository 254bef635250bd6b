// Play command to first video frame: the app's player screen against bare libmpv rendering
// into a Qt Quick item (bench_mpv_quick_baseline), for MP4, HLS and MPEG-TS served on
// loopback, with no added latency and with 50 ms held before every answer's head.
//   bench_player_opening MEDIA_DIR [RUNS] [OPTIONS]   runs both alternately, prints medians
//   bench_player_opening --app URL [PLAYS]            one app process (used by the above)
// OPTIONS: --formats mp4,hls,ts (those only), --latency 0,50 (those only), --compare BENCH:
// also runs another build's bench_player_opening in its --app mode, alternating with the
// two above, and prints it against the same baseline (a build before a change, say);
// --cold-shaders: every process compiles its GPU shaders afresh, as on a machine's very
// first play (by default both sides use the driver's shader cache, as every later start does).
// Needs a display with OpenGL (xvfb-run -a -s "-screen 0 1600x900x24" under Mesa).
//
// Each run is one fresh process that shows its window, lets it settle, and plays twice, 1.5 s
// apart: "first" is the first play of the process, "again" a play after the first was closed.
// In the app process the play is openPlayer() on the app's navigator, exactly what the title
// page's play button does, after what the title page does when it is shown (the engine
// readied); the frame is the player screen's own video item's first video frame. The app process
// also prints the player's timing marks (the corvane.player.timing category), whose medians show
// where the time goes.

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

#include <QCoroTask>

#include "platform/mpv/mpv_engine.h"
#include "platform/mpv/mpv_video_item.h"
#include "platform/window_shell.h"
#include "server/dev_gateway.h"
#include "server/http_server.h"
#include "shader_cache.h"
#include "test_env.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"
#include "view/shell/navigator.h"

using namespace corvane;

namespace {

const QByteArray kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane
ApplicationWindow {
    width: 1280; height: 720
    visible: true
    color: "black"
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    property alias navigator: host.navigator
    NavigatorHost {
        id: host
        anchors.fill: parent
        focus: true
        initialComponent: "InterimPage"
        initialProperties: ({ screenName: "Titulo" })
    }
}
)";

// After a play is closed, the page beneath is looked at this long before the next play.
constexpr int kSettleMs = 1500;

QtMessageHandler g_previousHandler = nullptr;

// Timing marks go to stdout for the parent; everything else as usual.
void forwardMarks(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && qstrcmp(context.category, "corvane.player.timing") == 0) {
        static const QString tag = QStringLiteral("[CORVANE Player] timing ");
        if (text.startsWith(tag)) {
            std::printf("mark %s\n", qPrintable(text.mid(tag.size())));
        }
        return;
    }
    g_previousHandler(type, context, text);
}

// One app process: the app's navigator in a window, the player opened on it PLAYS times.
int runApp(QApplication& app, const QString& url, int plays) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    test::TempUserDirs dirs;  // never the user's own per-user files
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.player.timing.debug=true"));
    g_previousHandler = qInstallMessageHandler(forwardMarks);

    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    qml.loadData(kRootQml, QUrl(QStringLiteral("qrc:/bench/Root.qml")));
    auto* window = qml.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(qml.rootObjects().first());
    if (!window) {
        return 1;
    }
    WindowShell::instance()->setWindow(window);
    auto* navigator = window->property("navigator").value<Navigator*>();

    CatalogItemModel item;
    item.id = 7;
    item.contentType =
        url.endsWith(QLatin1String(".ts")) ? QStringLiteral("live") : QStringLiteral("movie");
    item.title = QStringLiteral("Filme Demo");
    CatalogSourceModel source;
    source.id = 70;
    source.itemId = 7;
    source.streamUrl = url;

    int done = 0;
    int failures = 0;
    QElapsedTimer clock;
    std::function<void()> next;
    auto closeAndGoOn = [&](QPointer<PlayerViewState> state) {
        if (!state) {
            QTimer::singleShot(kSettleMs, &app, next);
            return;
        }
        QPointer<MpvEngine> engine(state->engine());
        state->closePlayer();
        // The screen is gone and its engine freed, then the page beneath settles.
        auto poll = std::make_shared<QTimer>();
        poll->setInterval(20);
        QObject::connect(poll.get(), &QTimer::timeout, &app, [&, poll, engine] {
            if (navigator->depth() == 1 && !engine) {
                poll->stop();
                QTimer::singleShot(kSettleMs, &app, next);
            }
        });
        poll->start();
    };
    next = [&] {
        if (done == plays) {
            app.exit(failures > 0 ? 1 : 0);
            return;
        }
        clock.start();
        // The play command, as the title page gives it.
        auto opening = [](Navigator* nav, CatalogItemModel i,
                          CatalogSourceModel s) -> QCoro::Task<void> {
            co_await openPlayer(*nav, std::move(i), std::move(s), false);
        };
        (void)opening(navigator, item, source);
        QQuickItem* view = navigator->currentItem();
        QPointer<PlayerViewState> state =
            view ? view->property("playerState").value<PlayerViewState*>() : nullptr;
        auto* video =
            view ? view->findChild<MpvVideoItem*>(QStringLiteral("playerVideoItem")) : nullptr;
        if (!state || !video) {
            std::fprintf(stderr, "the player screen did not open\n");
            app.exit(1);
            return;
        }
        auto finished = std::make_shared<bool>(false);
        QObject::connect(video, &MpvVideoItem::firstFrameRendered, &app, [&, state, finished] {
            if (std::exchange(*finished, true)) {
                return;
            }
            std::printf("play %d first-frame %.1f\n", done + 1, clock.nsecsElapsed() / 1e6);
            ++done;
            QTimer::singleShot(500, &app, [&, state] { closeAndGoOn(state); });
        });
        QObject::connect(state, &PlayerViewState::uiChanged, &app, [&, state, finished] {
            if (state && state->hasPlaybackError() && !std::exchange(*finished, true)) {
                std::fprintf(stderr, "error: %s\n", qPrintable(state->playbackErrorText()));
                ++failures;
                ++done;
                QTimer::singleShot(0, &app, [&, state] { closeAndGoOn(state); });
            }
        });
    };
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&, once = false]() mutable {
            if (!once) {
                once = true;
                // What the title page does when it is shown, before its play button is
                // pressed: the first play comes as from a page that was read a moment.
                preparePlayerScreen(navigator);
                QTimer::singleShot(kSettleMs, &app, next);
            }
        },
        Qt::QueuedConnection);
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "timed out\n");
        app.exit(1);
    });
    return app.exec();
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct RunResult {
    QList<double> frames;                // one per play
    QMap<QString, QList<double>> marks;  // first play's marks
};

RunResult runChild(const QString& program, const QStringList& args) {
    QProcess child;  // its error output is shown only when the run fails
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    child.start(program, args);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    RunResult result;
    static const QRegularExpression frameRe(QStringLiteral(R"(^play (\d+) first-frame ([\d.]+))"));
    static const QRegularExpression markRe(QStringLiteral(R"(^mark (\S+) ([\d.]+))"));
    int play = 0;
    for (const QByteArray& raw : child.readAllStandardOutput().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (const auto m = frameRe.match(line); m.hasMatch()) {
            result.frames << m.captured(2).toDouble();
            play = m.captured(1).toInt();
        } else if (const auto k = markRe.match(line); k.hasMatch() && play == 0) {
            // The first value of each mark in the first play.
            if (!result.marks.contains(k.captured(1))) {
                result.marks[k.captured(1)] << k.captured(2).toDouble();
            }
        }
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        result.frames.clear();
        const QList<QByteArray> errors = child.readAllStandardError().split('\n');
        std::fprintf(stderr, "run failed: %s %s\n%s\n", qPrintable(program),
                     qPrintable(args.join(QLatin1Char(' '))),
                     errors.mid(std::max<qsizetype>(0, errors.size() - 8)).join('\n').constData());
    }
    return result;
}

struct BenchOptions {
    QStringList formats{QStringLiteral("mp4"), QStringLiteral("hls"), QStringLiteral("ts")};
    QList<int> latencies{0, 50};
    QString compare;  // another build's bench program, or empty
    bool coldShaders = false;
};

int runBench(QCoreApplication& app, const QString& mediaDir, int runs, const BenchOptions& opts) {
    int latencyMs = 0;
    devgw::DevGateway media;
    media.setMediaRoot(mediaDir);
    devgw::HttpServer server([&media, &latencyMs](const devgw::HttpRequest& request,
                                                  std::shared_ptr<devgw::HttpExchange> exchange) {
        auto answer = [&media, request, exchange] {
            if (exchange->open()) {
                exchange->respond(media.handle(request));
            }
        };
        if (latencyMs > 0) {
            QTimer::singleShot(latencyMs, answer);
        } else {
            answer();
        }
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    if (port == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/media/").arg(port);
    const QString self = app.applicationFilePath();
    const QString baseline =
        QDir(app.applicationDirPath()).filePath(QStringLiteral("bench_mpv_quick_baseline"));
    if (!QFile::exists(baseline)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(baseline));
        return 1;
    }
    const QList<QPair<const char*, QString>> formats{{"mp4", QStringLiteral("movie.mp4")},
                                                     {"hls", QStringLiteral("hls/index.m3u8")},
                                                     {"ts", QStringLiteral("live.ts")}};
    const QStringList markOrder{
        QStringLiteral("screen.start"),       QStringLiteral("engine.create"),
        QStringLiteral("engine.initialized"), QStringLiteral("screen.ready"),
        QStringLiteral("video.ready"),        QStringLiteral("load.sent"),
        QStringLiteral("file.loaded"),        QStringLiteral("playback.restart")};
    bench::shareShaderCache(opts.coldShaders);
    const bool comparing = !opts.compare.isEmpty();
    std::printf("play command to first video frame, ms, medians of %d alternating runs, %s\n", runs,
                opts.coldShaders ? "shaders compiled afresh" : "shader cache kept");
    if (comparing) {
        std::printf("other: %s\n", qPrintable(opts.compare));
    }
    std::printf("%-4s %7s | %8s %8s %6s | %8s %8s %6s", "fmt", "latency", "app", "baseline",
                "ratio", "app2", "base2", "ratio2");
    std::printf(comparing ? " | %8s %6s %8s %6s\n" : "\n", "other", "ratio", "other2", "ratio2");
    int failures = 0;
    QStringList markLines;
    for (const int latency : opts.latencies) {
        latencyMs = latency;
        for (const auto& [label, file] : formats) {
            if (!opts.formats.contains(QLatin1String(label))) {
                continue;
            }
            QList<double> app1, app2, base1, base2, other1, other2;
            QMap<QString, QList<double>> marks, otherMarks;
            for (int i = 0; i < runs; ++i) {
                const QString url = base + file;
                const QStringList appArgs{QStringLiteral("--app"), url, QStringLiteral("2")};
                // Alternating, and the sides take turns at going first.
                QList<std::function<RunResult()>> sides{
                    [&] { return runChild(self, appArgs); },
                    [&] {
                        return runChild(baseline, {url, QStringLiteral("2")});
                    }};
                if (comparing) {
                    sides << [&] { return runChild(opts.compare, appArgs); };
                }
                QList<RunResult> results(sides.size());
                for (qsizetype k = 0; k < sides.size(); ++k) {
                    const qsizetype side = (k + i) % sides.size();
                    results[side] = sides[side]();
                }
                const bool failed =
                    std::any_of(results.cbegin(), results.cend(),
                                [](const RunResult& r) { return r.frames.size() < 2; });
                if (failed) {
                    ++failures;
                    continue;
                }
                app1 << results[0].frames[0];
                app2 << results[0].frames[1];
                base1 << results[1].frames[0];
                base2 << results[1].frames[1];
                for (auto it = results[0].marks.cbegin(); it != results[0].marks.cend(); ++it) {
                    marks[it.key()] += it.value();
                }
                if (comparing) {
                    other1 << results[2].frames[0];
                    other2 << results[2].frames[1];
                    for (auto it = results[2].marks.cbegin(); it != results[2].marks.cend(); ++it) {
                        otherMarks[it.key()] += it.value();
                    }
                }
            }
            const double a1 = median(app1), a2 = median(app2), b1 = median(base1),
                         b2 = median(base2);
            std::printf("%-4s %5d ms | %8.1f %8.1f %6.2f | %8.1f %8.1f %6.2f", label, latency, a1,
                        b1, b1 > 0 ? a1 / b1 : 0, a2, b2, b2 > 0 ? a2 / b2 : 0);
            if (comparing) {
                const double o1 = median(other1), o2 = median(other2);
                std::printf(" | %8.1f %6.2f %8.1f %6.2f", o1, b1 > 0 ? o1 / b1 : 0, o2,
                            b2 > 0 ? o2 / b2 : 0);
            }
            std::printf("\n");
            std::fflush(stdout);
            auto markLine = [&](const char* who, const QMap<QString, QList<double>>& m) {
                QString line = QStringLiteral("%1 %2 %3 ms:")
                                   .arg(QLatin1String(who), QLatin1String(label))
                                   .arg(latency);
                for (const QString& name : markOrder) {
                    if (m.contains(name)) {
                        line += QStringLiteral(" %1 %2").arg(name).arg(median(m[name]), 0, 'f', 1);
                    }
                }
                return line;
            };
            markLines << markLine("app", marks);
            if (comparing) {
                markLines << markLine("other", otherMarks);
            }
        }
    }
    std::printf("\nfirst play: median time of each mark after the play command (ms)\n");
    for (const QString& line : std::as_const(markLines)) {
        std::printf("%s\n", qPrintable(line));
    }
    if (failures > 0) {
        std::printf("%d runs failed and were left out\n", failures);
    }
    return failures > 0 ? 1 : 0;
}

}  // namespace

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool appMode = argc > 2 && qstrcmp(argv[1], "--app") == 0;
    if (!appMode) {
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments().mid(1);
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
            std::fprintf(stderr,
                         "usage: %s MEDIA_DIR [RUNS] [--formats mp4,hls,ts] [--latency 0,50] "
                         "[--compare BENCH] [--cold-shaders] | --app URL [PLAYS]\n",
                         argv[0]);
            return 2;
        }
        int runs = 7;
        BenchOptions opts;
        for (qsizetype i = 1; i < args.size(); ++i) {
            const QString& arg = args[i];
            const QString value = i + 1 < args.size() ? args[i + 1] : QString();
            if (arg == QLatin1String("--formats")) {
                opts.formats = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
                ++i;
            } else if (arg == QLatin1String("--latency")) {
                opts.latencies.clear();
                for (const QString& ms : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    opts.latencies << ms.toInt();
                }
                ++i;
            } else if (arg == QLatin1String("--cold-shaders")) {
                opts.coldShaders = true;
            } else if (arg == QLatin1String("--compare")) {
                opts.compare = value;
                ++i;
            } else {
                runs = std::max(1, arg.toInt());
            }
        }
        return runBench(app, args.first(), runs, opts);
    }
    // No session bus: the tray, notifications and keep-awake stay off the desktop's services.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bench-bus");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int plays = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    return runApp(app, QString::fromLocal8Bit(argv[2]), plays);
}
