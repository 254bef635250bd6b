/*
 * Works out, from a title's item, metadata and source list, the plain values the QML hero reads.
 * heroValues is the entry point: it calls the smaller functions and gathers their results in one
 * map, with pills and tiles flattened to nested maps. Nothing is kept between calls, so a build
 * depends on its arguments alone. Most choices hang on the content type text. A type other than
 * the three known ones gets the movie's type label, play label and tiles, but not its poster
 * progress, watched state or started state.
 */
#include "view/title_detail/catalog_detail_hero.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

#include "utils/label_counts.h"
#include "view/title_detail/catalog_detail_helpers.h"

namespace corvane::title_detail {

namespace {

// An exact, case-sensitive comparison: "Movie" does not match "movie" and ends in the callers'
// fallback branches.
bool isType(const QString& contentType, const char* type) {
    return contentType == QLatin1String(type);
}

QVariantMap tileValues(const SourceTile& tile) {
    // A tile without a source sends an invalid QVariant, which QML reads as undefined. A series
    // tile is told apart that way: it carries a label and no source, a movie or channel tile the
    // reverse.
    return {
        {QStringLiteral("title"), tile.title},
        {QStringLiteral("subtitle"), tile.subtitle},
        {QStringLiteral("selected"), tile.selected},
        {QStringLiteral("watched"), tile.watched},
        {QStringLiteral("details"), tile.details},
        {QStringLiteral("source"), tile.source ? QVariant::fromValue(*tile.source) : QVariant()},
        {QStringLiteral("label"), tile.label},
    };
}

}  // namespace

// --- source choosers ----------------------------------------------------------------------

QString unifiedSourceLabel(const QString& contentType, const CatalogSourceModel& source) {
    return isType(contentType, "live") ? source.rawTitle : sourceLabel(source);
}

QString sourceProgressSubtitle(const CatalogSourceModel& source) {
    QStringList parts;
    // The test is for presence, not size, so a stored progress of 0 gives "0% assistido". llround
    // rounds halves away from zero: 42.5 shows 43. The watched test excludes the branch below, so
    // a watched source at 100 % shows only "Assistido".
    if (source.progressPercent && !source.isWatched) {
        parts.append(QString::number(std::llround(*source.progressPercent)) +
                     QStringLiteral("% assistido"));
    }
    if (source.isWatched) {
        parts.append(QStringLiteral("Assistido"));
    }
    return parts.join(QStringLiteral(" · "));
}

QList<SourceTile> movieSourceTiles(const QString& contentType,
                                   const QList<CatalogSourceModel>& sources,
                                   const std::optional<qint64>& selectedId) {
    const bool details = !isType(contentType, "live");
    QList<SourceTile> tiles;
    // The cut follows list order and ignores the selection: when the selected source is the
    // eleventh, no tile comes out selected.
    for (const CatalogSourceModel& s : sources.mid(0, kMovieSourceTileLimit)) {
        SourceTile tile;
        tile.title = unifiedSourceLabel(contentType, s);
        tile.subtitle = sourceProgressSubtitle(s);
        tile.selected = selectedId && *selectedId == s.id;
        tile.watched = s.isWatched;
        tile.details = details;
        tile.source = s;
        tiles.append(tile);
    }
    return tiles;
}

QList<SourceTile> seriesLabelTiles(const QList<CatalogSourceModel>& sources,
                                   const std::optional<QString>& selectedLabel) {
    QStringList labels;
    // One entry per source, repeats included, because the repeats are what labelsByCount counts.
    labels.reserve(sources.size());
    for (const CatalogSourceModel& s : sources) {
        labels.append(sourceLabel(s));
    }
    QList<SourceTile> tiles;
    // The limit applies after the ordering, so the labels dropped are those with the fewest
    // sources. Sources labelled A, B, B give "B (2)" and then "A (1)".
    for (const LabelCount& count : labelsByCount(labels).mid(0, kSeriesLabelTileLimit)) {
        SourceTile tile;
        tile.title = QStringLiteral("%1 (%2)").arg(count.label).arg(count.count);
        // Compared with the bare label, not with the title that carries the count, so a selection
        // survives a change in the number of sources.
        tile.selected = selectedLabel && *selectedLabel == count.label;
        tile.label = count.label;
        tiles.append(tile);
    }
    return tiles;
}

// --- the hero -----------------------------------------------------------------------------

QString panelKind(const QString& contentType) {
    if (isType(contentType, "series") || isType(contentType, "live")) {
        return contentType;
    }
    return QStringLiteral("movie");
}

QString contentTypeLabel(const QString& contentType) {
    if (isType(contentType, "series")) {
        return QStringLiteral("Serie");
    }
    if (isType(contentType, "live")) {
        return QStringLiteral("TV ao vivo");
    }
    return QStringLiteral("Filme");
}

QString oneDecimal(double value) {
    // QString::number formats in the C locale: a point, never the system's comma.
    return QString::number(value, 'f', 1);
}

std::optional<qint64> heroYear(const CatalogItemModel& item,
                               const std::optional<ContentDetailModel>& detail) {
    // The metadata's year wins over the item's; the item's still fills the pill while there is no
    // metadata.
    if (detail && detail->releaseYear) {
        return detail->releaseYear;
    }
    return item.releaseYear;
}

QList<MetaPillData> heroPills(const CatalogItemModel& item,
                              const std::optional<ContentDetailModel>& detail) {
    QList<MetaPillData> pills;
    if (const auto year = heroYear(item, detail)) {
        pills.append({QString::number(*year), QStringLiteral("Ano de lancamento"),
                      QStringLiteral("calendar_today"), false});
    }
    if (detail && detail->runtime) {
        pills.append({QString::number(*detail->runtime) + QStringLiteral(" min"),
                      QStringLiteral("Duracao"), QStringLiteral("schedule"), false});
    }
    // An empty certification counts as absent, otherwise the hero would show a pill with an icon
    // and no text.
    if (detail && detail->certification && !detail->certification->isEmpty()) {
        pills.append({*detail->certification, QStringLiteral("Classificacao indicativa"),
                      QStringLiteral("shield"), false});
    }
    // The rating comes from the item, not from the metadata, so this pill can appear even when
    // detail is absent. It is the one pill that is highlighted.
    if (item.tmdbRating) {
        pills.append({oneDecimal(*item.tmdbRating), QStringLiteral("Avaliacao TMDb"),
                      QStringLiteral("star"), true});
    }
    return pills;
}

std::optional<double> heroPosterProgress(const QString& contentType,
                                         const std::optional<CatalogSourceModel>& preferred) {
    // Tests for "movie" itself, so a type that merely falls back to the movie label has no
    // progress here. The percentage is passed on unscaled.
    if (!isType(contentType, "movie") || !preferred) {
        return std::nullopt;
    }
    return preferred->progressPercent;
}

// A movie counts as watched as soon as one of its sources is, since they are copies of the same
// film. A series needs a watched copy of every episode, which isSeriesWatched decides. An empty
// list gives false in both cases.
bool heroWatched(const QString& contentType, const QList<CatalogSourceModel>& sources) {
    if (isType(contentType, "series")) {
        return isSeriesWatched(sources);
    }
    if (isType(contentType, "movie")) {
        return std::any_of(sources.begin(), sources.end(),
                           [](const CatalogSourceModel& s) { return s.isWatched; });
    }
    return false;
}

// For a series one started source anywhere in the list is enough, whichever episode is preferred.
// For a movie only the preferred source counts, as that is the one the play action would resume.
bool heroStarted(const QString& contentType, const QList<CatalogSourceModel>& sources,
                 const std::optional<CatalogSourceModel>& preferred) {
    if (isType(contentType, "series")) {
        return std::any_of(sources.begin(), sources.end(),
                           [](const CatalogSourceModel& s) { return hasStarted(s); });
    }
    if (isType(contentType, "movie")) {
        // Position 5 without progress is not started, position 6 is, and so is position 0 with 1 %
        // progress. A watched source never counts, whatever its position, so a finished film is
        // offered from the plain play label.
        return preferred && !preferred->isWatched &&
               (preferred->positionSeconds.value_or(0) > 5 ||
                preferred->progressPercent.value_or(0) > 0);
    }
    return false;
}

QString playLabel(const QString& contentType, bool started) {
    // Tested before started, so a channel never reads "Continuar assistindo".
    if (isType(contentType, "live")) {
        return QStringLiteral("Assistir canal");
    }
    if (started) {
        return QStringLiteral("Continuar assistindo");
    }
    if (isType(contentType, "series")) {
        return QStringLiteral("Assistir episodio");
    }
    return QStringLiteral("Assistir agora");
}

bool hasPosterWatchedAction(const QString& contentType) {
    return isType(contentType, "movie") || isType(contentType, "series");
}

// The text names what the click will do, so watched true gives the wording that undoes it. Every
// type but a movie gets the series wording; for a channel hasPosterWatchedAction is false anyway.
QString watchedTooltip(const QString& contentType, bool watched) {
    if (isType(contentType, "movie")) {
        return watched ? QStringLiteral("Marcar filme como nao assistido")
                       : QStringLiteral("Marcar filme como assistido");
    }
    return watched ? QStringLiteral("Marcar serie como nao assistida")
                   : QStringLiteral("Marcar serie como assistida");
}

QVariantMap heroValues(const CatalogItemModel& item,
                       const std::optional<ContentDetailModel>& detail, const QString& title,
                       const std::optional<QString>& posterUrl,
                       const std::optional<CatalogSourceModel>& preferred,
                       const QList<CatalogSourceModel>& sources,
                       const std::optional<QString>& selectedLabel,
                       const std::optional<qint64>& selectedMovieSourceId) {
    const QString type = item.contentType;
    const bool series = isType(type, "series");
    const bool watched = heroWatched(type, sources);
    QVariantList pills;
    for (const MetaPillData& pill : heroPills(item, detail)) {
        pills.append(QVariantMap{{QStringLiteral("value"), pill.value},
                                 {QStringLiteral("label"), pill.label},
                                 {QStringLiteral("icon"), pill.icon},
                                 {QStringLiteral("highlighted"), pill.highlighted}});
    }
    QVariantList seriesTiles;
    // Counts sources, not labels: three episodes under one label still give a single tile "Label
    // (3)", while a series with one source gets no chooser.
    if (series && sources.size() >= 2) {
        for (const SourceTile& tile : seriesLabelTiles(sources, selectedLabel)) {
            seriesTiles.append(tileValues(tile));
        }
    }
    QVariantList movieTiles;
    // Covers channels and unknown types as well as movies, and has no minimum: a single source
    // still gives one tile.
    if (!series) {
        for (const SourceTile& tile : movieSourceTiles(type, sources, selectedMovieSourceId)) {
            movieTiles.append(tileValues(tile));
        }
    }
    // Stays empty when it would only repeat the title shown above it; the comparison is exact, so
    // a difference in case alone keeps it.
    QString originalTitle;
    if (detail && detail->originalTitle && !detail->originalTitle->isEmpty() &&
        *detail->originalTitle != title) {
        originalTitle = *detail->originalTitle;
    }
    const auto progress = heroPosterProgress(type, preferred);
    const bool canPlay = preferred.has_value();
    // Absent texts go out as empty strings and absent progress as 0, so QML gets a value of the
    // same type in every build. Both tooltips are sent, whatever the current watched state. A
    // channel can be playable and still have posterPlay false.
    return {
        {QStringLiteral("contentType"), type},
        {QStringLiteral("typeLabel"), contentTypeLabel(type)},
        {QStringLiteral("title"), title},
        {QStringLiteral("originalTitle"), originalTitle},
        {QStringLiteral("pills"), pills},
        {QStringLiteral("genres"), detail ? detail->genres.value_or(QString()) : QString()},
        {QStringLiteral("overview"), detail ? detail->overview.value_or(QString()) : QString()},
        {QStringLiteral("seriesTiles"), seriesTiles},
        {QStringLiteral("movieTiles"), movieTiles},
        {QStringLiteral("playLabel"), playLabel(type, heroStarted(type, sources, preferred))},
        {QStringLiteral("canPlay"), canPlay},
        {QStringLiteral("posterUrl"), posterUrl.value_or(QString())},
        {QStringLiteral("posterPlay"), canPlay && !isType(type, "live")},
        {QStringLiteral("progress"), progress ? *progress : 0.0},
        {QStringLiteral("watched"), watched},
        {QStringLiteral("watchedAction"), hasPosterWatchedAction(type)},
        {QStringLiteral("watchedTip"), watchedTooltip(type, true)},
        {QStringLiteral("unwatchedTip"), watchedTooltip(type, false)},
        {QStringLiteral("favorite"), item.isFavorite},
    };
}

}  // namespace corvane::title_detail
