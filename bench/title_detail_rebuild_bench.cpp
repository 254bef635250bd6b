// Cost of the title page's source rules for one rebuild of a large series: 2,000 sources,
// 500 episodes (10 seasons of 50) each held in 4 lists, with progress, watched copies and
// play dates spread over them. title_detail_rebuild_bench [runs]
//
// Timings per rebuild over the runs (median, and the fastest):
//   rebuild  - what the loaded page computes on every build of a series: the label's
//              episode row, the preferred episode (the picked one looked up, else the one to
//              resume), the series' watched flag, and per season its watched flag and
//              episode count
//   episodes - the label's episode row alone (one source per episode, merged state)
//   bind     - a new detail bound: the initial label and source (on start and refresh)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/catalog_detail_model.h"
#include "view/title_detail/catalog_detail_helpers.h"
#include "view/title_detail/catalog_detail_playback.h"
#include "view/title_detail/catalog_detail_selection_controller.h"

using namespace corvane;
using namespace corvane::title_detail;

namespace {

constexpr int kSeasons = 10;
constexpr int kEpisodesPerSeason = 50;
constexpr int kLists = 4;

CatalogDetailModel bigSeries() {
    CatalogDetailModel d;
    d.item.id = 1;
    d.item.contentType = QStringLiteral("series");
    d.item.title = QStringLiteral("Serie Longa");
    const QStringList lists{QStringLiteral("Series | Principal"), QStringLiteral("SERIES|Backup"),
                            QStringLiteral("Séries | Legendado"), QStringLiteral("Series | 4K")};
    qint64 id = 1;
    for (int list = 0; list < kLists; ++list) {
        for (int season = 1; season <= kSeasons; ++season) {
            for (int episode = 1; episode <= kEpisodesPerSeason; ++episode) {
                CatalogSourceModel s;
                s.id = id++;
                s.itemId = 1;
                s.seasonNumber = season;
                s.episodeNumber = episode;
                s.groupTitle = lists[list];
                s.rawTitle = QStringLiteral("Serie Longa S%1E%2").arg(season).arg(episode);
                s.streamUrl = QStringLiteral("http://127.0.0.1/s/%1.mp4").arg(s.id);
                // The first seasons watched in one list, the next ones half seen in another.
                if (season <= 3 && list == (episode % kLists)) {
                    s.isWatched = true;
                    s.progressPercent = 100;
                    s.completedAt = QStringLiteral("2024-02-%1T20:00:00").arg(episode % 28 + 1);
                }
                if (season == 4 && episode <= 20 && list == 1) {
                    s.positionSeconds = 60 * episode;
                    s.progressPercent = 2.0 * episode;
                }
                if (season <= 4 && (episode + list) % 3 == 0) {
                    s.lastPlayedAt = QStringLiteral("2024-03-%1 21:%2:00")
                                         .arg(episode % 28 + 1, 2, 10, QLatin1Char('0'))
                                         .arg(list * 10 + season, 2, 10, QLatin1Char('0'));
                }
                d.sources.append(s);
            }
        }
    }
    for (int season = 1; season <= kSeasons; ++season) {
        SeasonDetailModel sd;
        sd.seasonNumber = season;
        d.seasons.append(sd);
    }
    return d;
}

struct Figure {
    double medianMs = 0;
    double fastestMs = 0;
};

template <typename Fn>
Figure measure(int runs, Fn fn) {
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return Figure{ms[ms.size() / 2], ms.front()};
}

volatile qsizetype g_sink = 0;  // keeps the results from being optimised away

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const CatalogDetailModel detail = bigSeries();

    CatalogDetailSelectionController selection;
    selection.bindDetail(detail);
    SeriesEpisodeState series;
    series.select(selection.sources()[7]);  // a picked episode, looked up on every build

    auto rebuild = [&] {
        const auto& sources = selection.sources();
        const auto& label = selection.selectedSourceLabel();
        const auto episodes = episodesForSelectedSource(sources, label);
        const auto preferred = preferredSeriesSource(episodes, series.currentInEpisodes(episodes));
        qsizetype sink = episodes.size() + (preferred ? preferred->id : 0);
        sink += isSeriesWatched(sources) ? 1 : 0;
        for (const SeasonDetailModel& season : detail.seasons) {
            sink += isSeasonWatchedForSource(sources, season.seasonNumber, label) ? 1 : 0;
            sink += seasonEpisodeCountForSource(sources, season.seasonNumber, label);
        }
        g_sink = g_sink + sink;
    };
    rebuild();  // warm the caches once

    const Figure all = measure(runs, rebuild);
    const Figure episodes = measure(runs, [&] {
        g_sink =
            g_sink +
            episodesForSelectedSource(selection.sources(), selection.selectedSourceLabel()).size();
    });
    const Figure bind = measure(runs, [&] {
        CatalogDetailSelectionController fresh;
        fresh.bindDetail(detail);
        g_sink = g_sink + fresh.sources().size();
    });

    std::printf("series: %lld sources, %d episodes in %d lists, label \"%s\", %d runs\n",
                static_cast<long long>(detail.sources.size()), kSeasons * kEpisodesPerSeason,
                kLists, qPrintable(selection.selectedSourceLabel().value_or(QString())), runs);
    std::printf("rebuild   median %8.3f ms   fastest %8.3f ms\n", all.medianMs, all.fastestMs);
    std::printf("episodes  median %8.3f ms   fastest %8.3f ms\n", episodes.medianMs,
                episodes.fastestMs);
    std::printf("bind      median %8.3f ms   fastest %8.3f ms\n", bind.medianMs, bind.fastestMs);
    return 0;
}
