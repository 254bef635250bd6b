// The home grid against its plain Qt baseline, alternately in one run:
//   grid_compare [--runs N] [--titles N] [--speed px/s]
// Each round runs bench_home_grid_bench and bench_bare_grid (the order swapped every other
// round), first with nothing cached but the shaders (sign-in answered and listing answered
// to the first poster; the baseline fetches it directly), then scrolling through the cached
// posters (frames per second, resident memory after the end). Prints the medians of every
// figure, app and baseline, and their ratio. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x900x24" build/bench/bench_grid_compare --runs 7
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench_stats.h"

namespace {

using Result = QHash<QString, double>;

// How a child ended, for the failure line: a crash after its result line must not read
// like a failure mid-scroll.
QString howItEnded(const QProcess& child, bool finished, int limitSeconds) {
    // Asked first because a child that overran has been killed by the time this runs, and a killed
    // process reports CrashExit too: without this test a timeout would read as a crash.
    if (!finished) {
        return QStringLiteral("still running after %1 s, killed").arg(limitSeconds);
    }
    if (child.exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("crashed (%1)").arg(child.errorString());
    }
    return QStringLiteral("exit code %1").arg(child.exitCode());
}

// Runs one child to its end and gathers the key=value figures from its result line. Failure
// (overrun, crash or non-zero exit) is reported on stderr and gives nullopt. A child that exits
// with 0 but prints no result line gives an empty Result, which the caller does not count as
// failed and which adds no samples.
std::optional<Result> runChild(const QString& program, const QStringList& args, int limitSeconds) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, args);
    // QProcess keeps draining both pipes into its buffers during this wait, so a talkative child
    // does not block on a full pipe.
    const bool finished = child.waitForFinished(limitSeconds * 1000);
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        if (!finished) {
            child.kill();
            // Waits again so that the killed child is gone, and its last output collected, before
            // the buffers are read and the QProcess is destroyed.
            child.waitForFinished();
        }
        const QByteArray out = child.readAllStandardOutput();
        std::fprintf(stderr, "%s %s failed: %s%s\n%s\n", qPrintable(program),
                     qPrintable(args.join(QLatin1Char(' '))),
                     qPrintable(howItEnded(child, finished, limitSeconds)),
                     out.contains("result: ") ? " after its result line" : "",
                     child.readAllStandardError().right(2000).constData());
        return std::nullopt;
    }
    // "result: fps=58.3 decodes=120" loses its 8-character prefix and splits into two pairs; for
    // the first, eq is 3, giving "fps" and 58.3. A word without "=" has eq at -1 and is skipped,
    // and so is a mark the app never reached, since it is printed as "-" and does not parse as a
    // number.
    Result result;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("result: ")) {
            continue;
        }
        for (const QByteArray& pair : line.mid(8).trimmed().split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            bool ok = false;
            const double value = pair.mid(eq + 1).toDouble(&ok);
            if (eq > 0 && ok) {
                result.insert(QString::fromLatin1(pair.left(eq)), value);
            }
        }
    }
    return result;
}

using corvane::bench::median;

// One list of values per figure, gathered over the rounds. Lists may differ in length, since a run
// adds only the figures it has.
struct Samples {
    QHash<QString, QList<double>> values;
    void add(const Result& r) {
        for (auto it = r.begin(); it != r.end(); ++it) {
            // A negative value means "not measured": the app prints listing_to_poster_ms=-1 when
            // the listing mark is absent, and that would pull the median down.
            if (it.value() >= 0) {
                values[it.key()].append(it.value());
            }
        }
    }
    double med(const QString& key) const { return median(values.value(key)); }
};

// One table line; the ratio is app over baseline, so 57 against 60 fps prints 0.95x. A baseline of
// zero or less, or a negative app figure (memory that shrank), prints "-" instead. The goal is
// only printed, not checked.
void row(const char* figure, double app, double base, const char* unit, const char* goal) {
    const QString ratio =
        base > 0 && app >= 0 ? QString::number(app / base, 'f', 2) + "x" : QStringLiteral("-");
    std::printf("| %-44s | %10.1f %-4s | %10.1f %-4s | %7s | %-28s |\n", figure, app, unit, base,
                unit, qPrintable(ratio), goal);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("rounds"), QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("titles"), QStringLiteral("catalogue size"),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("speed"), QStringLiteral("scroll speed"),
                      QStringLiteral("px/s"), QStringLiteral("1200")});
    parser.addOption({QStringLiteral("child-limit"),
                      QStringLiteral("seconds one child may take (default: 300, plus 60 per "
                                     "1,000 titles past 1,000)"),
                      QStringLiteral("s")});
    parser.process(app);
    const int titles = parser.value(QStringLiteral("titles")).toInt();
    // Multiplying before dividing keeps part thousands: 1,500 titles give 300 + 500 * 60 / 1000 =
    // 330 s, and 5,000 give 540 s. Below 1,000 the inner max holds the limit at 300.
    const int childLimit = parser.isSet(QStringLiteral("child-limit"))
                               ? std::max(1, parser.value(QStringLiteral("child-limit")).toInt())
                               : 300 + std::max(0, titles - 1000) * 60 / 1000;
    // Text that is not a number converts to 0, so it ends up as one round.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QDir here(QCoreApplication::applicationDirPath());
    const QString appBench = here.filePath(QStringLiteral("bench_home_grid_bench"));
    const QString baseBench = here.filePath(QStringLiteral("bench_bare_grid"));
    // Passed explicitly so both programs scroll alike: the app's benchmark would otherwise use its
    // own default of 2400 px/s.
    const QStringList common{QStringLiteral("--titles"), parser.value(QStringLiteral("titles")),
                             QStringLiteral("--speed"), parser.value(QStringLiteral("speed"))};

    // Both programs keep Mesa's compiled shaders in one folder for the whole run, filled by
    // an unrecorded first run of each, as on any machine after the first start: each
    // program's own user folders (and so its image cache) still start empty every run.
    QTemporaryDir shaderCache;
    // Children inherit this process's environment, so it must be set before the first of them
    // starts.
    qputenv("MESA_SHADER_CACHE_DIR", shaderCache.path().toLocal8Bit());
    for (const QString& program : {appBench, baseBench}) {
        (void)runChild(
            program, common + QStringList{QStringLiteral("--mode"), QStringLiteral("first-poster")},
            childLimit);
    }

    // Kept apart by program and by mode, so that a figure from one mode never enters the other's
    // medians.
    Samples appFirst, baseFirst, appScroll, baseScroll;
    int failures = 0;
    for (int round = 0; round < runs; ++round) {
        const bool appFirstInRound = round % 2 == 0;
        for (const QString& mode : {QStringLiteral("first-poster"), QStringLiteral("scroll")}) {
            const QStringList args = common + QStringList{QStringLiteral("--mode"), mode};
            for (int turn = 0; turn < 2; ++turn) {
                // In even rounds the app takes turn 0; in odd rounds (true == false) the baseline
                // does. Slow drift of the machine thus falls on both sides.
                const bool isApp = (turn == 0) == appFirstInRound;
                const auto result = runChild(isApp ? appBench : baseBench, args, childLimit);
                if (!result) {
                    // A failed run is left out of the medians, not the whole comparison.
                    ++failures;
                    continue;
                }
                Samples& into = mode == QLatin1String("scroll") ? (isApp ? appScroll : baseScroll)
                                                                : (isApp ? appFirst : baseFirst);
                into.add(*result);
            }
        }
        // Progress goes to stderr, leaving stdout to the report.
        std::fprintf(stderr, "round %d of %d: app %.1f fps, baseline %.1f fps\n", round + 1, runs,
                     appScroll.values.value("fps").value(round, -1),
                     baseScroll.values.value("fps").value(round, -1));
    }

    // The two counts differ in unit: a round starts four children, so 7 rounds could have up to 28
    // failed runs.
    std::printf("medians of %d alternating runs (%d failed runs left out), %s titles, %s px/s\n",
                runs, failures, qPrintable(parser.value(QStringLiteral("titles"))),
                qPrintable(parser.value(QStringLiteral("speed"))));
    // The 15-wide headings match a row's cell: 10 for the number, a space and 4 for the unit.
    std::printf("| %-44s | %15s | %15s | %7s | %-28s |\n", "figure", "app", "baseline", "ratio",
                "goal");
    row("grid scrolled at a steady speed: frames/s", appScroll.med("fps"), baseScroll.med("fps"),
        "fps", ">= 0.9x");
    row("CPU time per frame while scrolling", appScroll.med("cpu_per_frame_ms"),
        baseScroll.med("cpu_per_frame_ms"), "ms", "");
    // The children report KiB; 204800 becomes 200.0 MiB.
    row("resident memory after scrolling", appScroll.med("rss_end_kb") / 1024,
        baseScroll.med("rss_end_kb") / 1024, "MiB", "<= 1.3x");
    // A difference of medians, not a median of differences: starts of 100, 110, 130 and ends of
    // 200, 190, 260 give 200 - 110 = 90, though the runs grew by 100, 80 and 130.
    row("memory growth while scrolling",
        (appScroll.med("rss_end_kb") - appScroll.med("rss_before_kb")) / 1024,
        (baseScroll.med("rss_end_kb") - baseScroll.med("rss_before_kb")) / 1024, "MiB", "");
    row("heap in use after scrolling", appScroll.med("heap_end_kb") / 1024,
        baseScroll.med("heap_end_kb") / 1024, "MiB", "");
    row("heap held free after scrolling", appScroll.med("heap_free_end_kb") / 1024,
        baseScroll.med("heap_free_end_kb") / 1024, "MiB", "");
    row("sign-in answered to first poster", appFirst.med("signin_to_poster_ms"),
        baseFirst.med("signin_to_poster_ms"), "ms", "");
    row("listing answered to first poster", appFirst.med("listing_to_poster_ms"),
        baseFirst.med("listing_to_poster_ms"), "ms", "app <= 150 ms");
    std::printf("baseline: all %.0f posters of the first page fetched %.1f ms after the listing\n",
                baseFirst.med("posters"), baseFirst.med("all_posters_ms"));
    // Each mark has its own median over the runs that reached it, so neighbouring marks need not
    // come from the same run.
    std::printf(
        "app marks after sign-in (ms): listing answered %.1f, home first frame %.1f, "
        "poster asked %.1f, poster file ready %.1f, poster decoded %.1f\n",
        appFirst.med("listing_ms"), appFirst.med("first_frame_ms"), appFirst.med("poster_asked_ms"),
        appFirst.med("poster_file_ms"), appFirst.med("poster_decoded_ms"));
    std::printf(
        "app while scrolling: %.0f pictures decoded for %.0f different pictures asked "
        "for, %.0f titles listed; resident memory before scrolling %.1f MiB (baseline "
        "%.1f MiB)\n",
        appScroll.med("decodes"), appScroll.med("asked"), appScroll.med("listed"),
        appScroll.med("rss_before_kb") / 1024, baseScroll.med("rss_before_kb") / 1024);
    return 0;
}
