#pragma once
// The development gateway's demo catalogue: invented movies, series with seasons and
// episodes, and live channels, with per-profile favourites, progress and watched state.
// Generation is deterministic: the same catalogue on every start.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include <nlohmann/json.hpp>

namespace devgw {

using Json = nlohmann::ordered_json;

struct DemoCredit {
    int person = 0;  // index into DemoCatalog::people()
    QString role;    // "cast", "director", "creator" or "writer"
    QString job;     // "Roteiro" for a writer
    QString character;
    // Sent without a TMDB person id, as a gateway does for a name it could not match.
    bool withoutTmdbId = false;
};

struct DemoSource {
    qint64 id = 0;
    qint64 itemId = 0;
    QString rawTitle;
    QString groupTitle;
    QString category;
    QString mediaPath;  // "/media/movie.mp4"
    std::optional<int> season;
    std::optional<int> episode;
    QString episodeTitle;
    QString overview;
    QString airDate;
    int runtime = 0;
    qint64 tmdbEpisodeId = 0;
    double rating = 0.0;
    bool active = true;
    QString firstSeenAt;
};

struct DemoSeason {
    int number = 0;
    QString overview;
    QString airDate;
    QList<qint64> episodeIds;
    // The gateway has no name for this season yet (sent as null).
    bool unnamed = false;
};

struct DemoItem {
    qint64 id = 0;
    QString type;  // "movie", "series", "live"
    QString title;
    QString originalTitle;
    QString category;
    QString overview;
    QString genres;
    QString certification;
    int year = 0;
    double rating = 0.0;
    qint64 tmdbId = 0;
    int runtime = 0;
    int hue = 0;
    QString firstSeenAt;  // "yyyy-MM-dd HH:mm:ss"
    QList<DemoCredit> credits;
    QList<qint64> sourceIds;
    QList<DemoSeason> seasons;
    // The gateway is still completing this title's pictures and people for its first
    // kEnrichmentFetches detail answers.
    bool enrichedLater = false;
};

struct DemoProgress {
    qint64 id = 0;
    qint64 itemId = 0;
    qint64 sourceId = 0;
    qint64 position = 0;
    qint64 duration = 0;
    double percent = 0.0;
    std::optional<QString> completedAt;
    QString completedBy;
    QString lastPlayedAt;
    qint64 sequence = 0;  // orders saves made within the same second
};

struct DemoProfileState {
    QSet<qint64> favorites;
    QHash<qint64, DemoProgress> progress;  // by source id
    QSet<qint64> hiddenFromContinue;       // item ids
};

class DemoCatalog {
public:
    static constexpr int kMovies = 60;
    static constexpr int kSeries = 15;
    static constexpr int kLive = 30;
    // The series found in two of the user's lists: its first list holds every episode and
    // two extras without numbers, its second list only the first three episodes, and every
    // new profile has watched the second list's copy of episode 1:1.
    static constexpr qint64 kTwoListSeriesId = kMovies + 4;
    static constexpr int kSecondListEpisodes = 3;
    // Titles that show the title page's choosers and rows: a movie found in 12 lists (every
    // new profile is 40 % into its third copy), a series found in 9 lists whose last season
    // has no name, a series whose seasons are not enriched yet (its episodes are), and a
    // channel with a full-HD, a backup HD and an SD source.
    static constexpr qint64 kManySourcesMovieId = 3;
    static constexpr int kManySourcesMovieSources = 12;
    static constexpr qint64 kManyListsSeriesId = kMovies + 6;
    static constexpr int kManyListsSeriesLists = 9;
    static constexpr qint64 kSeasonsPendingSeriesId = kMovies + 8;
    static constexpr qint64 kThreeQualitiesChannelId = kMovies + kSeries + 1;
    static constexpr int kEnrichmentFetches = 2;
    // A movie with neither people nor similar titles, and the TMDB id of person index 0.
    static constexpr qint64 kNoPeopleMovieId = kMovies - 1;
    static constexpr qint64 kPersonTmdbIdBase = 100000;
    static constexpr int kEnrichmentRetrySeconds = 5;

    // Builds the base catalogue, grown by CORVANE_DEVGATEWAY_EXTRA_MOVIES when set.
    DemoCatalog();

    // More movies for load tests; ids continue after the last title.
    void addExtraMovies(int count);

    const QList<DemoItem>& items() const { return m_items; }
    const DemoItem* item(qint64 id) const;
    const DemoSource* source(qint64 id) const;
    const QStringList& people() const { return m_people; }

    // The categories of a type in the account's stored order.
    QStringList categories(qint64 accountId, const QString& type) const;
    void setCategoryOrder(qint64 accountId, const QString& type, const QStringList& order);

    DemoProfileState& profile(qint64 accountId, qint64 profileId);

    // Counts one detail answer of the title; true while its enrichment is still running.
    bool takeDetailFetch(const DemoItem& item);
    // Starts every title's enrichment again, as after a new import.
    void resetEnrichment() { m_detailFetches.clear(); }

    // Posters that are "still being looked up": absent from listings until asked for.
    bool posterPending(qint64 itemId) const;
    void markPosterFound(qint64 itemId) { m_postersFound.insert(itemId); }

    // Newest first_seen_at minus this many days still counts as a novelty.
    static constexpr int kNoveltyDays = 21;
    bool isNovelty(const DemoItem& item) const;

    // JSON of the protocol. origin is the gateway's public origin (for stream URLs).
    Json itemJson(const DemoItem& item, const DemoProfileState& state) const;
    Json sourceJson(const DemoSource& source, const DemoProfileState& state,
                    const QString& origin) const;
    Json progressJson(const DemoProgress& progress, qint64 accountId, qint64 profileId) const;

    // Item-level watched state and progress, derived from its sources' progress.
    bool itemWatched(const DemoItem& item, const DemoProfileState& state) const;
    std::optional<double> itemProgress(const DemoItem& item, const DemoProfileState& state) const;

    // Records a save; completes the source at 90 % or more.
    DemoProgress& saveProgress(DemoProfileState& state, const DemoSource& source, qint64 position,
                               qint64 duration);
    DemoProgress& setSourceWatched(DemoProfileState& state, const DemoSource& source, bool watched);

    // Sources of a series in episode order.
    QList<const DemoSource*> episodesInOrder(const DemoItem& item) const;
    // The first episode numbered after current (both numbers needed), from the list named
    // group when it has that episode; none after the last one.
    const DemoSource* episodeAfter(const DemoItem& item, qint64 season, qint64 episode,
                                   const QString& group) const;

    // Now as the gateway writes its own times: local wall time with its UTC offset
    // ("2026-12-01 21:10:00-03:00"), so that a reader never has to guess the zone.
    static QString nowText();
    static QString timeWithZone(const QDateTime& moment);

    // Copies of a series' episodes under another category and group, as a second list
    // entry of the same title would give (demo_starting_state.cpp).
    void listEpisodesAlsoUnder(qint64 itemId, const QString& category, const QString& groupTitle);

private:
    void addMovie(int index);
    void addSeries(int index);
    void addLive(int index);
    void addSecondList(DemoItem& series);
    void addChooserShowcase();
    void seedProfile(DemoProfileState& state) const;
    DemoSource& newSource(DemoItem& item);

    QList<DemoItem> m_items;
    QHash<qint64, qsizetype> m_itemIndex;
    QList<DemoSource> m_sources;
    QHash<qint64, qsizetype> m_sourceIndex;
    QStringList m_people;
    QHash<QString, QStringList> m_categoryOrder;  // "<account>|<type>"
    QHash<qint64, DemoProfileState> m_profiles;
    QSet<qint64> m_postersFound;
    QHash<qint64, int> m_detailFetches;
    qint64 m_nextSourceId = 1001;
    qint64 m_nextProgressId = 1;
    qint64 m_sequence = 0;
    int m_extraMovies = 0;
};

}  // namespace devgw
