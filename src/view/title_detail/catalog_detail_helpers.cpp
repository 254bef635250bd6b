/*
 * Decides what a title's page shows and plays from the flat list of its sources: labels, the first
 * choice, the episode list, watched marks and pictures. Sources with the same season and episode
 * number are copies of one episode; episodesForSelectedSource folds them into one entry carrying
 * the playback state of the whole group, and smartEpisodeToPlay picks from such a list. Sources
 * lacking either number stay loose and are matched by id. Apart from two compiled patterns nothing
 * is kept between calls, and results are new values, so callers must store what they get back.
 */
#include "view/title_detail/catalog_detail_helpers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "utils/iso_date.h"
#include "utils/label_counts.h"

namespace corvane::title_detail {

namespace {

// Unicode properties so that "\s" also takes the non-breaking blank M3U lists are full of.
constexpr auto kPatternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Anchored at the start and ending in a bar, so "Filmes | Drama" matches up to the "D", while
// "Drama | Filmes" does not match at all.
const QRegularExpression& labelPrefix() {
    static const QRegularExpression re(QStringLiteral("^(?:filmes?|s[eé]ries?)\\s*\\|\\s*"),
                                       kPatternOptions);
    return re;
}

// Needs a blank before the mark, so a title that is just "HD" stays whole. Characters glued to the
// mark and one bracketed part after it go too: "News HD* (backup)" matches from the blank after
// "News". Any other word behind the mark prevents the match.
const QRegularExpression& liveQualitySuffix() {
    static const QRegularExpression re(
        QStringLiteral("\\s+(?:FHD|HD|SD)[^\\s]*(?:\\s*\\([^)]*\\))?\\s*$"), kPatternOptions);
    return re;
}

qint64 positionOf(const CatalogSourceModel& s) {
    return s.positionSeconds.value_or(0);
}
double progressOf(const CatalogSourceModel& s) {
    return s.progressPercent.value_or(0.0);
}

// Takes 64 bits so that callers can pass a difference of two qint64 values; narrowing that to int
// first could lose its sign.
int sign(qint64 v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Labels by group title for one rule over a list: a title's sources share a handful of
// groups, so the pattern runs once per group instead of once per source.
class LabelCache {
public:
    QString of(const CatalogSourceModel& source) {
        // A missing group title and an empty one share a key, which is fine because
        // cleanSourceLabel gives both the same label.
        const QString key = source.groupTitle.value_or(QString());
        auto it = m_labels.constFind(key);
        if (it == m_labels.constEnd()) {
            it = m_labels.insert(key, sourceLabel(source));
        }
        return *it;
    }

private:
    QHash<QString, QString> m_labels;
};

// The "now" a rule stamps, read once per call of a rule over a list.
class LazyNow {
public:
    // The text is read at the first call and then reused, so every episode stamped through one
    // LazyNow gets the same instant, and a list that needs no stamp never reads the clock.
    const QString& get() {
        if (!m_now) {
            m_now = isoNowText();
        }
        return *m_now;
    }

private:
    std::optional<QString> m_now;
};

// Gives source the playback state of its whole group of copies, listed as indices into sources. A
// watched copy beats one in progress, and with neither the source comes back unchanged. The
// pointers below refer to elements of sources, which must stay untouched during the call.
CatalogSourceModel canonicalState(const CatalogSourceModel& source,
                                  const QList<CatalogSourceModel>& sources,
                                  const QList<qsizetype>& copies,
                                  const QHash<qsizetype, QDateTime>& dates, LazyNow& now) {
    const CatalogSourceModel* latest = nullptr;
    std::optional<QDateTime> latestDate;
    const CatalogSourceModel* watched = nullptr;
    const CatalogSourceModel* progressed = nullptr;
    for (qsizetype i : copies) {
        const CatalogSourceModel& s = sources[i];
        if (auto it = dates.constFind(i); it != dates.constEnd()) {
            // A strict comparison, so among copies with equal dates the first in the list supplies
            // the text. Copies without a readable date are absent from dates and cannot win.
            if (!latestDate || *it > *latestDate) {
                latestDate = *it;
                latest = &s;
            }
        }
        // No early exit: with several watched copies, the last one in the list supplies position,
        // duration and completion date.
        if (s.isWatched) {
            watched = &s;
        }
        // The first copy with progress wins, whatever its date. With copies at 0, 40 and 70
        // percent, the group stands at 40.
        if (!progressed && progressOf(s) > 0) {
            progressed = &s;
        }
    }
    const std::optional<QString> latestPlayedAt =
        latest ? latest->lastPlayedAt : std::optional<QString>();
    if (watched) {
        return source.copyWith({
            .isWatched = true,
            .progressPercent = 100.0,
            .positionSeconds = watched->positionSeconds,
            .durationSeconds = watched->durationSeconds,
            .completedAt = watched->completedAt ? *watched->completedAt : now.get(),
            .lastPlayedAt = latestPlayedAt,
        });
    }
    // When the source is itself the copy in progress, it already holds this state and falls
    // through unchanged, its own play date included.
    if (progressed && progressed->id != source.id) {
        return source.copyWith({
            .isWatched = false,
            .progressPercent = progressed->progressPercent,
            .positionSeconds = progressed->positionSeconds,
            .durationSeconds = progressed->durationSeconds,
            .lastPlayedAt = latestPlayedAt,
            .clearCompletedAt = true,
        });
    }
    return source;
}

// Reads the play dates of the given sources once: index to instant, for readable ones.
QHash<qsizetype, QDateTime> readDates(const QList<CatalogSourceModel>& sources,
                                      const QList<qsizetype>& indices) {
    QHash<qsizetype, QDateTime> dates;
    // Dates are parsed here, ahead of the comparison, so each copy's text is read once; unreadable
    // ones simply get no entry.
    for (qsizetype i : indices) {
        if (auto d = readIsoDateTime(sources[i].lastPlayedAt)) {
            dates.insert(i, *d);
        }
    }
    return dates;
}

// Counts episodes, not sources: one watched copy is enough for its episode. Two copies of episode
// 1, one of them watched, plus an unwatched episode 2 give two keys against one, hence false.
bool watchedOverKeys(const QList<const CatalogSourceModel*>& pool) {
    QSet<EpisodeKey> keys;
    QSet<EpisodeKey> watched;
    for (const CatalogSourceModel* s : pool) {
        if (auto key = episodeKey(*s)) {
            keys.insert(*key);
            if (s->isWatched) {
                watched.insert(*key);
            }
        }
    }
    // watched is a subset of keys, so equal sizes mean equal sets. Without the first test, a pool
    // with no numbered episode would count as watched.
    return !keys.isEmpty() && keys.size() == watched.size();
}

// Returns pointers into sources, so the list must outlive the pool. Each entry has both numbers
// set, which lets seasonEpisodeCountForSource dereference episodeKey unchecked. Without a label,
// sources of all groups are taken.
QList<const CatalogSourceModel*> seasonPool(const QList<CatalogSourceModel>& sources, qint64 season,
                                            const std::optional<QString>& label) {
    QList<const CatalogSourceModel*> pool;
    LabelCache labels;
    for (const CatalogSourceModel& s : sources) {
        if (s.seasonNumber == season && s.episodeNumber && (!label || labels.of(s) == *label)) {
            pool.append(&s);
        }
    }
    return pool;
}

// Order and size of the list are kept; sources that fail the test are copied as they are.
template <typename Pred>
QList<CatalogSourceModel> markWhere(const QList<CatalogSourceModel>& sources, bool watched,
                                    Pred pred) {
    // Read once, so all sources marked in one go share a completion date. When unmarking, the
    // blank text is passed on but markedWatched does not use it.
    const QString now = watched ? isoNowText() : QString();
    QList<CatalogSourceModel> out;
    out.reserve(sources.size());
    for (const CatalogSourceModel& s : sources) {
        out.append(pred(s) ? markedWatched(s, watched, now) : s);
    }
    return out;
}

}  // namespace

// --- labels -------------------------------------------------------------------------------

QString cleanSourceLabel(const std::optional<QString>& groupTitle) {
    const QString trimmed = groupTitle.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return kMainSourceLabel;
    }
    QString cleaned = trimmed;
    const QRegularExpressionMatch match = labelPrefix().match(cleaned);
    if (match.hasMatch()) {
        cleaned.remove(match.capturedStart(), match.capturedLength());
    }
    cleaned = cleaned.trimmed();
    // A group title that is nothing but the prefix, such as "Filmes |", would end up blank, so the
    // trimmed original is shown instead.
    return cleaned.isEmpty() ? trimmed : cleaned;
}

QString sourceLabel(const CatalogSourceModel& source) {
    return cleanSourceLabel(source.groupTitle);
}

// --- tests on one source ------------------------------------------------------------------

std::optional<EpisodeKey> episodeKey(const CatalogSourceModel& source) {
    if (source.seasonNumber && source.episodeNumber) {
        return EpisodeKey{*source.seasonNumber, *source.episodeNumber};
    }
    return std::nullopt;
}

// The first 5 seconds do not count as a start: position 5 without progress is false, 6 is true. A
// watched source is not "started", unlike in hasAnyPlayback.
bool hasStarted(const CatalogSourceModel& source) {
    return !source.isWatched && (positionOf(source) > 5 || progressOf(source) > 0);
}

bool hasAnyPlayback(const CatalogSourceModel& source) {
    return positionOf(source) > 5 || progressOf(source) > 0 || source.isWatched;
}

// --- orders -------------------------------------------------------------------------------

int compareEpisodes(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    // A missing number counts as 0, so a source without a season sorts before season 1, and one
    // with season 1 but no episode number sorts before its episode 1.
    if (const int s = sign(a.seasonNumber.value_or(0) - b.seasonNumber.value_or(0))) {
        return s;
    }
    if (const int e = sign(a.episodeNumber.value_or(0) - b.episodeNumber.value_or(0))) {
        return e;
    }
    return sign(QString::compare(a.rawTitle, b.rawTitle, Qt::CaseSensitive));
}

// Newest first. A source with a readable date precedes one without, and two without are equal,
// which leaves their order to the stable sort.
int compareLatestPlaybackDesc(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    const auto da = readIsoDateTime(a.lastPlayedAt);
    const auto db = readIsoDateTime(b.lastPlayedAt);
    if (da && db) {
        return *da == *db ? 0 : (*da > *db ? -1 : 1);
    }
    if (da || db) {
        return da ? -1 : 1;
    }
    return 0;
}

int compareMoviePlaybackDesc(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    // Operands are swapped for descending order: positions 600 for a and 90 for b give sign(-510)
    // = -1, so a comes first. Progress and then the play date are consulted on equal positions.
    if (const int p = sign(positionOf(b) - positionOf(a))) {
        return p;
    }
    if (progressOf(a) != progressOf(b)) {
        return progressOf(a) > progressOf(b) ? -1 : 1;
    }
    return compareLatestPlaybackDesc(a, b);
}

QList<CatalogSourceModel> sortedBy(QList<CatalogSourceModel> sources,
                                   int (*compare)(const CatalogSourceModel&,
                                                  const CatalogSourceModel&)) {
    // Stability matters because the comparisons return 0 for distinct sources; those then keep the
    // order of the list, so the first or last pick after a sort is repeatable.
    std::stable_sort(sources.begin(), sources.end(),
                     [compare](const auto& a, const auto& b) { return compare(a, b) < 0; });
    return sources;
}

// --- the initial choices ------------------------------------------------------------------

std::optional<QString> initialSourceLabel(const QList<CatalogSourceModel>& sources) {
    QList<CatalogSourceModel> started;
    for (const CatalogSourceModel& s : sources) {
        if (hasStarted(s)) {
            started.append(s);
        }
    }
    if (!started.isEmpty()) {
        // The furthest started episode decides, not the most recently played one: with S1E3 and
        // S2E1 both started, the label of S2E1 is taken.
        return sourceLabel(sortedBy(std::move(started), &compareEpisodes).last());
    }
    return bestSourceLabel(sources);
}

std::optional<QString> bestSourceLabel(const QList<CatalogSourceModel>& sources) {
    // One entry per source, repeats included, since the choice rests on how often a label occurs.
    QStringList all;
    all.reserve(sources.size());
    LabelCache labels;
    for (const CatalogSourceModel& s : sources) {
        all.append(labels.of(s));
    }
    return mostFrequentLabel(all);
}

std::optional<CatalogSourceModel> initialMovieSource(const QList<CatalogSourceModel>& sources) {
    QList<CatalogSourceModel> pool;
    for (const CatalogSourceModel& s : sources) {
        if (s.isActive) {
            pool.append(s);
        }
    }
    // With no active source at all, the inactive ones are considered rather than offering nothing.
    if (pool.isEmpty()) {
        pool = sources;
    }
    if (pool.isEmpty()) {
        return std::nullopt;
    }
    QList<CatalogSourceModel> played;
    QList<CatalogSourceModel> dated;
    for (const CatalogSourceModel& s : pool) {
        if (hasAnyPlayback(s)) {
            played.append(s);
        }
        // Tests just for the presence of a date. An unreadable one still gets in here, but
        // compareLatestPlaybackDesc puts it behind the readable ones.
        if (s.lastPlayedAt) {
            dated.append(s);
        }
    }
    if (!played.isEmpty()) {
        return sortedBy(std::move(played), &compareMoviePlaybackDesc).first();
    }
    if (!dated.isEmpty()) {
        return sortedBy(std::move(dated), &compareLatestPlaybackDesc).first();
    }
    return pool.first();
}

std::optional<qint64> initialMovieSourceId(const QString& contentType,
                                           const QList<CatalogSourceModel>& sources) {
    if (sources.isEmpty()) {
        return std::nullopt;
    }
    if (contentType == QLatin1String("movie")) {
        if (auto s = initialMovieSource(sources)) {
            return s->id;
        }
        return std::nullopt;
    }
    // For other content types playback plays no part; the first source in the list is taken.
    return sources.first().id;
}

bool hasSourceLabel(const QList<CatalogSourceModel>& sources, const QString& label) {
    LabelCache labels;
    return std::any_of(sources.begin(), sources.end(),
                       [&](const CatalogSourceModel& s) { return labels.of(s) == label; });
}

bool hasSourceId(const QList<CatalogSourceModel>& sources, qint64 id) {
    return std::any_of(sources.begin(), sources.end(),
                       [&](const CatalogSourceModel& s) { return s.id == id; });
}

// --- episodes -----------------------------------------------------------------------------

QList<CatalogSourceModel> episodesForSelectedSource(const QList<CatalogSourceModel>& sources,
                                                    const std::optional<QString>& label) {
    QList<CatalogSourceModel> out;
    // QHash has no order of its own, so the order in which the keys were first seen is kept apart.
    QList<EpisodeKey> keyOrder;
    QHash<EpisodeKey, QList<qsizetype>> copies;
    QHash<EpisodeKey, qsizetype> labelled;
    QList<CatalogSourceModel> loose;
    LabelCache labels;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const CatalogSourceModel& s = sources[i];
        const auto key = episodeKey(s);
        if (!key) {
            // Without both numbers there is no group to fold into, so each such source stays an
            // entry of its own.
            loose.append(s);
            continue;
        }
        auto it = copies.find(*key);
        if (it == copies.end()) {
            keyOrder.append(*key);
            it = copies.insert(*key, {});
        }
        it->append(i);
        if (label && labels.of(s) == *label) {
            // insert overwrites, so when several copies carry the label, the last one is chosen.
            labelled.insert(*key, i);
        }
    }
    // Shared by all episodes below, so completion dates filled in during this call are identical.
    LazyNow now;
    out.reserve(keyOrder.size() + loose.size());
    for (const EpisodeKey& key : keyOrder) {
        const QList<qsizetype>& indices = copies[key];
        const qsizetype chosen = labelled.value(key, indices.first());
        out.append(
            canonicalState(sources[chosen], sources, indices, readDates(sources, indices), now));
    }
    out.append(loose);
    return sortedBy(std::move(out), &compareEpisodes);
}

CatalogSourceModel withCanonicalEpisodeState(const CatalogSourceModel& source,
                                             const QList<CatalogSourceModel>& sources) {
    const auto key = episodeKey(source);
    if (!key) {
        return source;
    }
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        // Copies are gathered from every group. When none is found, canonicalState has nothing to
        // go by and returns the source as given.
        if (episodeKey(sources[i]) == key) {
            indices.append(i);
        }
    }
    LazyNow now;
    return canonicalState(source, sources, indices, readDates(sources, indices), now);
}

std::optional<CatalogSourceModel> latestPlayedEpisode(const QList<CatalogSourceModel>& episodes) {
    std::optional<CatalogSourceModel> latest;
    std::optional<QDateTime> latestDate;
    for (const CatalogSourceModel& s : episodes) {
        // On equal dates the earlier entry in the list stays. smartEpisodeToPlay passes a sorted
        // list, so there the lower episode wins the tie.
        if (auto d = readIsoDateTime(s.lastPlayedAt); d && (!latestDate || *d > *latestDate)) {
            latestDate = d;
            latest = s;
        }
    }
    return latest;
}

// Tries its rules in order: resume the latest played episode, go on after it when it is watched,
// resume the furthest one in progress, go on after the furthest watched one, then the first
// unwatched. An empty list throws NoEpisodeError, so callers test for it first.
CatalogSourceModel smartEpisodeToPlay(const QList<CatalogSourceModel>& episodes) {
    if (episodes.isEmpty()) {
        throw NoEpisodeError();
    }
    const QList<CatalogSourceModel> sorted = sortedBy(episodes, &compareEpisodes);
    const std::optional<CatalogSourceModel> latest = latestPlayedEpisode(sorted);
    // Only the percentage counts as progress here; a stored position alone does not make an
    // episode resumable.
    if (latest && !latest->isWatched && progressOf(*latest) > 0) {
        return *latest;
    }
    if (latest && latest->isWatched) {
        const auto key = episodeKey(*latest);
        qsizetype at = -1;
        // The loop does not run when the latest source has no key; at stays -1 and that source
        // itself is returned.
        for (qsizetype i = 0; key && i < sorted.size(); ++i) {
            if (episodeKey(sorted[i]) == key) {
                at = i;
                break;
            }
        }
        // After watching S1E10, the next entry may be S2E1, as the sort runs across seasons. It is
        // returned even if already watched. Behind the last entry there is nothing, so the latest
        // one is offered again.
        if (at >= 0 && at + 1 < sorted.size()) {
            return sorted[at + 1];
        }
        return *latest;
    }
    // Reached when no entry has a readable date, or when the latest one is neither watched nor in
    // progress. Searching from the end finds the furthest episode.
    for (qsizetype i = sorted.size() - 1; i >= 0; --i) {
        if (!sorted[i].isWatched && progressOf(sorted[i]) > 0) {
            return sorted[i];
        }
    }
    for (qsizetype i = sorted.size() - 1; i >= 0; --i) {
        if (sorted[i].isWatched) {
            if (i + 1 < sorted.size()) {
                return sorted[i + 1];
            }
            // The furthest watched entry is the last one, so nothing follows it; the next loop
            // looks for a gap further up. With episodes 1 and 3 of three watched, that gives
            // episode 2.
            break;
        }
    }
    for (const CatalogSourceModel& s : sorted) {
        if (!s.isWatched) {
            return s;
        }
    }
    // Every entry is watched by now.
    return sorted.last();
}

qsizetype matchingEpisodeIndex(const QList<CatalogSourceModel>& episodes,
                               const CatalogSourceModel& source) {
    const auto key = episodeKey(source);
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        // Compared by key when there is one, so a picked source finds its episode even after
        // another copy, with another id, took its place in the list. Loose sources can be told
        // apart by id alone.
        if (key ? episodeKey(episodes[i]) == key : episodes[i].id == source.id) {
            return i;
        }
    }
    return -1;
}

std::optional<CatalogSourceModel> matchingEpisode(const QList<CatalogSourceModel>& episodes,
                                                  const CatalogSourceModel& source) {
    const qsizetype at = matchingEpisodeIndex(episodes, source);
    return at >= 0 ? std::optional(episodes[at]) : std::nullopt;
}

// --- watched ------------------------------------------------------------------------------

bool isSeriesWatched(const QList<CatalogSourceModel>& sources) {
    QList<const CatalogSourceModel*> pool;
    pool.reserve(sources.size());
    for (const CatalogSourceModel& s : sources) {
        pool.append(&s);
    }
    // Loose sources may stay in the pool, since watchedOverKeys skips whatever has no key.
    return watchedOverKeys(pool);
}

bool isSeasonWatchedForSource(const QList<CatalogSourceModel>& sources, qint64 season,
                              const std::optional<QString>& label) {
    return watchedOverKeys(seasonPool(sources, season, label));
}

int seasonEpisodeCountForSource(const QList<CatalogSourceModel>& sources, qint64 season,
                                const std::optional<QString>& label) {
    QSet<EpisodeKey> keys;
    for (const CatalogSourceModel* s : seasonPool(sources, season, label)) {
        keys.insert(*episodeKey(*s));
    }
    return static_cast<int>(keys.size());
}

// Passes playback fields only, so identity, label and address-like data are left out of the change
// and the entry remains the same copy.
CatalogSourceModel copyWatchedState(const CatalogSourceModel& listSource,
                                    const CatalogSourceModel& played) {
    CatalogSourceModel out = listSource.copyWith({
        .isWatched = played.isWatched,
        .progressPercent = played.progressPercent,
        .positionSeconds = played.positionSeconds,
        .durationSeconds = played.durationSeconds,
        .completedAt = played.isWatched ? played.completedAt : std::nullopt,
        .lastPlayedAt = played.lastPlayedAt,
        .clearCompletedAt = !played.isWatched,
    });
    return out;
}

QList<CatalogSourceModel> replaceSource(const QList<CatalogSourceModel>& sources,
                                        const CatalogSourceModel& played) {
    const auto key = episodeKey(played);
    QList<CatalogSourceModel> out;
    out.reserve(sources.size());
    for (const CatalogSourceModel& s : sources) {
        // The played state spreads to all copies of the episode, not just the one with the same
        // id. A source without a key, such as a film, is matched by id alone.
        const bool matches = s.id == played.id || (key && episodeKey(s) == key);
        out.append(matches ? copyWatchedState(s, played) : s);
    }
    return out;
}

// Position goes back to 0 both ways, so a marked source has 100 percent at position 0, and an
// unmarked one satisfies neither hasStarted nor hasAnyPlayback. The play date is not among the
// fields passed.
CatalogSourceModel markedWatched(const CatalogSourceModel& source, bool watched,
                                 const QString& now) {
    return source.copyWith({
        .isWatched = watched,
        .progressPercent = watched ? 100.0 : 0.0,
        .positionSeconds = 0,
        .completedAt = watched ? std::optional(now) : std::nullopt,
        .clearCompletedAt = !watched,
    });
}

QList<CatalogSourceModel> withAllSourcesWatched(const QList<CatalogSourceModel>& sources,
                                                bool watched) {
    // Takes loose sources as well, unlike withSeriesWatched, which needs both numbers.
    return markWhere(sources, watched, [](const CatalogSourceModel&) { return true; });
}

QList<CatalogSourceModel> withSeasonWatched(const QList<CatalogSourceModel>& sources, qint64 season,
                                            bool watched) {
    // No label is tested, so the copies of the season's episodes in every group change together.
    return markWhere(sources, watched, [season](const CatalogSourceModel& s) {
        return s.seasonNumber == season && s.episodeNumber.has_value();
    });
}

QList<CatalogSourceModel> withSeriesWatched(const QList<CatalogSourceModel>& sources,
                                            bool watched) {
    return markWhere(sources, watched,
                     [](const CatalogSourceModel& s) { return episodeKey(s).has_value(); });
}

// --- titles and pictures ------------------------------------------------------------------

std::optional<QString> firstSourceLogo(const QList<CatalogSourceModel>& sources) {
    for (const CatalogSourceModel& s : sources) {
        if (s.logoUrl && !s.logoUrl->isEmpty()) {
            return s.logoUrl;
        }
    }
    return std::nullopt;
}

// A title without a match is returned untouched, outer blanks included. Of two marks in a row just
// the last goes: "News HD SD" becomes "News HD".
QString displayLiveTitle(const QString& title) {
    QString out = title;
    const QRegularExpressionMatch match = liveQualitySuffix().match(out);
    if (match.hasMatch()) {
        out.remove(match.capturedStart(), match.capturedLength());
    }
    return out;
}

QString displayCatalogTitle(const CatalogItemModel& item) {
    // Limited to live channels, so a film whose title happens to end in "HD" keeps it.
    return item.contentType == QLatin1String("live") ? displayLiveTitle(item.title) : item.title;
}

QString pageTitle(const CatalogDetailModel& detail) {
    if (detail.detail && !detail.detail->title.isEmpty()) {
        return detail.detail->title;
    }
    return displayCatalogTitle(detail.item);
}

// Folds empty text into "no value", so the chains of choices below move on to the next picture
// instead of stopping at a blank URL.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

std::optional<QString> channelLogo(const CatalogDetailModel& detail,
                                   const QList<CatalogSourceModel>& sources,
                                   const std::optional<CatalogSourceModel>& preferred) {
    if (detail.item.contentType != QLatin1String("live")) {
        return std::nullopt;
    }
    // The logo of the source in use goes first; the search through the list is for when it has
    // none.
    if (preferred) {
        if (auto logo = nonEmpty(preferred->logoUrl)) {
            return logo;
        }
    }
    return firstSourceLogo(sources);
}

std::optional<QString> pagePosterUrl(const CatalogDetailModel& detail,
                                     const std::optional<QString>& channelLogo) {
    if (auto url = nonEmpty(detail.primaryPoster())) {
        return url;
    }
    if (auto url = nonEmpty(detail.item.posterUrl)) {
        return url;
    }
    return nonEmpty(channelLogo);
}

std::optional<QString> pageBackdropUrl(const CatalogDetailModel& detail,
                                       const std::optional<QString>& posterUrl) {
    if (auto url = nonEmpty(detail.primaryBackdrop())) {
        return url;
    }
    if (auto url = nonEmpty(detail.item.backdropUrl)) {
        return url;
    }
    // A channel without a backdrop gets none; for other types the poster stands in.
    if (detail.item.contentType == QLatin1String("live")) {
        return std::nullopt;
    }
    return nonEmpty(posterUrl);
}

std::optional<CatalogSourceModel> preferredSource(
    const QString& contentType, const QList<CatalogSourceModel>& sources,
    const std::optional<QString>& selectedLabel, const std::optional<qint64>& selectedMovieId,
    const std::optional<CatalogSourceModel>& pickedSeriesSource) {
    if (sources.isEmpty()) {
        return std::nullopt;
    }
    if (contentType == QLatin1String("series")) {
        // The episode list is rebuilt from sources, so what is returned carries the group's
        // current state rather than that of the possibly older pickedSeriesSource.
        const QList<CatalogSourceModel> episodes =
            episodesForSelectedSource(sources, selectedLabel);
        if (pickedSeriesSource) {
            if (auto current = matchingEpisode(episodes, *pickedSeriesSource)) {
                return current;
            }
        }
        // Every source is listed once the loose ones are added, so the list is not empty.
        return smartEpisodeToPlay(episodes);
    }
    if (selectedMovieId) {
        for (const CatalogSourceModel& s : sources) {
            if (s.id == *selectedMovieId) {
                return s;
            }
        }
    }
    // Also reached when the selected id is no longer in the list.
    return sources.first();
}

// Makes the same choice as the series branch of preferredSource, for callers that already hold the
// episode list and need not build it again.
std::optional<CatalogSourceModel> preferredSeriesSource(
    const QList<CatalogSourceModel>& episodes,
    const std::optional<CatalogSourceModel>& pickedSeriesSource) {
    // Must come first, since smartEpisodeToPlay throws on an empty list.
    if (episodes.isEmpty()) {
        return std::nullopt;
    }
    if (pickedSeriesSource) {
        if (auto current = matchingEpisode(episodes, *pickedSeriesSource)) {
            return current;
        }
    }
    return smartEpisodeToPlay(episodes);
}

}  // namespace corvane::title_detail
