/*
 * Narrows a title's sources to the one to play. For a series, the active sources yield a label,
 * the label yields one merged source per numbered episode, and the play history of those picks the
 * episode. Other titles skip the merge and take the latest played among the started sources, then
 * among the played ones, then the first active source. All sorts are stable, so ties keep the
 * order in which the sources came.
 */
#include "controller/continue_watching_choice.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "utils/label_counts.h"

namespace corvane {

namespace {

const QString kMainSourceLabel = QStringLiteral("Fonte principal");

QDateTime nowFrom(const ContinueClock& clock) {
    return clock ? clock() : QDateTime::currentDateTime();
}

// Qt reads at most milliseconds: longer fractions are cut to three digits first.
QString withMillisecondFraction(const QString& text) {
    // Needs the "T" and at least four fraction digits: "T20:15:00.123456Z" becomes
    // "T20:15:00.123Z", while ".12" stays as it is. A zone after the digits is outside the match
    // and survives.
    static const QRegularExpression fraction(
        QStringLiteral("(T\\d{2}:\\d{2}:\\d{2}[.,]\\d{3})\\d+"));
    QString out = text;
    out.replace(fraction, QStringLiteral("\\1"));
    return out;
}

// Two absent numbers compare equal, so sources without numbers match each other here.
bool sameEpisodeNumbers(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    return a.seasonNumber == b.seasonNumber && a.episodeNumber == b.episodeNumber;
}

// Tests presence, not value: season 0 or episode 0 still makes a key.
bool hasEpisodeKey(const CatalogSourceModel& source) {
    return source.seasonNumber && source.episodeNumber;
}

// Both numbers must be present; check hasEpisodeKey first. The colon keeps season 1 episode 12
// ("1:12") apart from season 11 episode 2 ("11:2").
QString episodeKey(const CatalogSourceModel& source) {
    return QStringLiteral("%1:%2").arg(*source.seasonNumber).arg(*source.episodeNumber);
}

// Strictly later; an undated side is never after nor before.
bool isAfter(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    return a && b && *a > *b;
}

void sortEpisodes(QList<CatalogSourceModel>& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return continueCompareEpisodes(a, b) < 0;
    });
}

void sortLatestFirst(QList<CatalogSourceModel>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return continueLatestFirst(a, b) < 0; });
}

QList<CatalogSourceModel> started(const QList<CatalogSourceModel>& sources) {
    QList<CatalogSourceModel> out;
    for (const auto& source : sources) {
        if (continueHasStarted(source)) {
            out.append(source);
        }
    }
    return out;
}

// Any lastPlayedAt counts, even text that does not parse; such a source then sorts last as
// undated.
QList<CatalogSourceModel> played(const QList<CatalogSourceModel>& sources) {
    QList<CatalogSourceModel> out;
    for (const auto& source : sources) {
        if (source.lastPlayedAt) {
            out.append(source);
        }
    }
    return out;
}

}  // namespace

// A blank category name falls through to the group title, and a blank group title to the main
// label, so the result is never empty.
QString continueSourceLabel(const CatalogSourceModel& source) {
    std::optional<QString> label;
    if (source.categoryName && !source.categoryName->trimmed().isEmpty()) {
        label = source.categoryName->trimmed();
    } else if (source.groupTitle) {
        label = source.groupTitle->trimmed();
    }
    if (!label || label->isEmpty()) {
        return kMainSourceLabel;
    }
    return *label;
}

// Watched wins over any progress. A position of exactly 5 s is not enough, but any progress above
// 0 is, even at position 0.
bool continueHasStarted(const CatalogSourceModel& source) {
    if (source.isWatched) {
        return false;
    }
    return source.positionSeconds.value_or(0) > 5 || source.progressPercent.value_or(0) > 0;
}

std::optional<QDateTime> continueParseDateTime(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    QString iso = *text;
    // The blank must become "T" before the fraction is cut, because that pattern looks for the
    // "T". Only the first blank is changed.
    const auto blank = iso.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        iso[blank] = QLatin1Char('T');
    }
    const QDateTime parsed = QDateTime::fromString(withMillisecondFraction(iso), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}

int continueCompareEpisodes(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    const qint64 seasonA = a.seasonNumber.value_or(0);
    const qint64 seasonB = b.seasonNumber.value_or(0);
    if (seasonA != seasonB) {
        return seasonA < seasonB ? -1 : 1;
    }
    const qint64 episodeA = a.episodeNumber.value_or(0);
    const qint64 episodeB = b.episodeNumber.value_or(0);
    if (episodeA != episodeB) {
        return episodeA < episodeB ? -1 : 1;
    }
    const int byTitle = QString::compare(a.rawTitle, b.rawTitle, Qt::CaseSensitive);
    // QString::compare promises only the sign, so it is reduced to -1, 0 or 1.
    return byTitle < 0 ? -1 : byTitle > 0 ? 1 : 0;
}

int continueLatestFirst(const CatalogSourceModel& a, const CatalogSourceModel& b) {
    const auto dateA = continueParseDateTime(a.lastPlayedAt);
    const auto dateB = continueParseDateTime(b.lastPlayedAt);
    // Two undated sources tie, which leaves them in their incoming order under the stable sort.
    if (!dateA && !dateB) {
        return 0;
    }
    if (!dateA) {
        return 1;
    }
    if (!dateB) {
        return -1;
    }
    if (*dateA == *dateB) {
        return 0;
    }
    return *dateA > *dateB ? -1 : 1;
}

// One pass over the sources with the same episode numbers finds the latest played, the last
// watched in list order and the first with progress. A watched source outranks progress, so an
// episode finished in one source counts as finished in all. The pointers refer into sources, which
// stays unchanged throughout.
CatalogSourceModel continueWithCanonicalEpisodeState(const CatalogSourceModel& source,
                                                     const QList<CatalogSourceModel>& sources,
                                                     const ContinueClock& clock) {
    const CatalogSourceModel* latest = nullptr;
    std::optional<QDateTime> latestAt;
    const CatalogSourceModel* watched = nullptr;
    const CatalogSourceModel* progressed = nullptr;
    for (const auto& candidate : sources) {
        if (!sameEpisodeNumbers(candidate, source)) {
            continue;
        }
        const auto at = continueParseDateTime(candidate.lastPlayedAt);
        // isAfter is false against an absent date, so the first dated source has to be let in by
        // the !latest test. On equal dates the earlier one in the list stays.
        if (at && (!latest || isAfter(at, latestAt))) {
            latest = &candidate;
            latestAt = at;
        }
        if (candidate.isWatched) {
            watched = &candidate;
        }
        if (!progressed && candidate.progressPercent.value_or(0) > 0) {
            progressed = &candidate;
        }
    }
    const std::optional<QString> latestPlayedAt =
        latest ? latest->lastPlayedAt : std::optional<QString>();
    if (watched) {
        const QString completedAt = watched->completedAt.value_or(
            nowFrom(clock).toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        return source.copyWith({
            .isWatched = true,
            .progressPercent = 100.0,
            .positionSeconds = watched->positionSeconds,
            .durationSeconds = watched->durationSeconds,
            .completedAt = completedAt,
            .lastPlayedAt = latestPlayedAt,
        });
    }
    // With no progress anywhere, or when this source is itself the first with progress, it is
    // returned untouched and keeps its own lastPlayedAt.
    if (!progressed || progressed->id == source.id) {
        return source;
    }
    // No source of the episode is watched here, so progress is taken over and any completion time
    // is dropped.
    return source.copyWith({
        .isWatched = false,
        .progressPercent = progressed->progressPercent,
        .positionSeconds = progressed->positionSeconds,
        .durationSeconds = progressed->durationSeconds,
        .lastPlayedAt = latestPlayedAt,
        .clearCompletedAt = true,
    });
}

// Episodes missing from the label are still listed, through their first source under any label.
// With sources A 1:1, B 1:1, B 1:2, A 1:3 and label B, the picks are indexes 1, 2 and 3. Sources
// lacking a season or episode number are left out, so the result can be empty.
QList<CatalogSourceModel> continueEpisodesForLabel(const QList<CatalogSourceModel>& sources,
                                                   const std::optional<QString>& label,
                                                   const ContinueClock& clock) {
    QStringList keys;
    QHash<QString, qsizetype> first;
    QHash<QString, qsizetype> labelled;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const auto& source = sources.at(i);
        if (!hasEpisodeKey(source)) {
            continue;
        }
        const QString key = episodeKey(source);
        if (!first.contains(key)) {
            first.insert(key, i);
            keys.append(key);
        }
        if (label && continueSourceLabel(source) == *label) {
            // A later source with the same label and episode replaces the earlier one.
            labelled.insert(key, i);
        }
    }
    QList<CatalogSourceModel> out;
    out.reserve(keys.size());
    for (const QString& key : keys) {
        const qsizetype index = labelled.value(key, first.value(key));
        // State is merged from the full list, so progress made under another label counts too.
        out.append(continueWithCanonicalEpisodeState(sources.at(index), sources, clock));
    }
    sortEpisodes(out);
    return out;
}

std::optional<QString> continueInitialSourceLabel(const QList<CatalogSourceModel>& sources,
                                                  const std::optional<QString>& preferredLabel) {
    if (preferredLabel) {
        const QString wanted = preferredLabel->trimmed();
        // A preferred label is honoured only if some source still carries it; otherwise the choice
        // starts afresh.
        if (!wanted.isEmpty() && std::any_of(sources.begin(), sources.end(), [&](const auto& s) {
                return continueSourceLabel(s) == wanted;
            })) {
            return wanted;
        }
    }
    QList<CatalogSourceModel> begun = started(sources);
    if (!begun.isEmpty()) {
        sortEpisodes(begun);
        // Takes the furthest started episode, not the latest played: with 1:3 started under A and
        // 2:1 under B, B wins whatever the dates.
        return continueSourceLabel(begun.last());
    }
    QStringList labels;
    labels.reserve(sources.size());
    for (const auto& source : sources) {
        labels.append(continueSourceLabel(source));
    }
    return mostFrequentLabel(labels);
}

std::optional<CatalogSourceModel> continueSmartEpisode(const QList<CatalogSourceModel>& episodes) {
    if (episodes.isEmpty()) {
        return std::nullopt;
    }
    QList<CatalogSourceModel> ordered = episodes;
    sortEpisodes(ordered);

    QList<CatalogSourceModel> recent = played(ordered);
    sortLatestFirst(recent);
    if (!recent.isEmpty()) {
        const CatalogSourceModel& last = recent.first();
        // The latest play was left midway, so it is resumed.
        if (!last.isWatched && last.progressPercent.value_or(0) > 0) {
            return last;
        }
        if (last.isWatched) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < ordered.size(); ++i) {
                if (sameEpisodeNumbers(ordered.at(i), last)) {
                    // No break, so the index ends on the last copy of the episode and the step
                    // below cannot land on a duplicate of it.
                    at = i;
                }
            }
            // After watching the second of three episodes, at is 1 and the third is returned,
            // watched or not. After the final one, that episode itself is returned.
            if (at >= 0 && at + 1 < ordered.size()) {
                return ordered.at(at + 1);
            }
            return last;
        }
    }
    // Reached when nothing was played, or the latest play is unwatched with no progress. Walking
    // backwards finds the furthest started episode.
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        if (continueHasStarted(ordered.at(i))) {
            return ordered.at(i);
        }
    }
    for (const auto& episode : ordered) {
        if (!episode.isWatched) {
            return episode;
        }
    }
    // Everything is watched; the list is non-empty by the check at the top.
    return ordered.last();
}

std::optional<CatalogSourceModel> continueWatchingSource(
    const CatalogDetailModel& detail, const std::optional<QString>& preferredLabel,
    const ContinueClock& clock) {
    QList<CatalogSourceModel> active;
    for (const auto& source : detail.sources) {
        if (source.isActive) {
            active.append(source);
        }
    }
    if (active.isEmpty()) {
        return std::nullopt;
    }
    if (detail.item.contentType == QLatin1String("series")) {
        const auto label = continueInitialSourceLabel(active, preferredLabel);
        return continueSmartEpisode(continueEpisodesForLabel(active, label, clock));
    }
    // Started outranks recent: a source left midway last week wins over one finished yesterday.
    QList<CatalogSourceModel> begun = started(active);
    if (!begun.isEmpty()) {
        sortLatestFirst(begun);
        return begun.first();
    }
    QList<CatalogSourceModel> recent = played(active);
    if (!recent.isEmpty()) {
        sortLatestFirst(recent);
        return recent.first();
    }
    return active.first();
}

}  // namespace corvane
