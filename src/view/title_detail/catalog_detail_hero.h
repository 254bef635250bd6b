#pragma once
// What the title page's hero shows, worked out from the page's data on each build: the
// source choosers' tiles, the fact pills, the type and play labels, the poster's progress
// and watched state, and which controls exist for the title's type. Plain functions; the
// page's state turns the result into values for CatalogDetailHero.qml.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "model/content_detail_model.h"

namespace corvane::title_detail {

// --- source choosers ----------------------------------------------------------------------

inline constexpr int kMovieSourceTileLimit = 10;
inline constexpr int kSeriesLabelTileLimit = 8;

struct SourceTile {
    QString title;
    QString subtitle;
    bool selected = false;
    bool watched = false;
    bool details = false;
    // A movie's or channel's tile selects this source, a series' tile this label.
    std::optional<CatalogSourceModel> source;
    QString label;
};

// A channel's tile shows the source's own title; other types the source's label.
QString unifiedSourceLabel(const QString& contentType, const CatalogSourceModel& source);
// "N% assistido" (rounded) while not watched and with progress, "Assistido" when watched.
QString sourceProgressSubtitle(const CatalogSourceModel& source);
// One tile per source, the first kMovieSourceTileLimit in list order.
QList<SourceTile> movieSourceTiles(const QString& contentType,
                                   const QList<CatalogSourceModel>& sources,
                                   const std::optional<qint64>& selectedId);
// One tile per label, most sources first (ties in the order of their first source), the
// first kSeriesLabelTileLimit, titled "Label (n)".
QList<SourceTile> seriesLabelTiles(const QList<CatalogSourceModel>& sources,
                                   const std::optional<QString>& selectedLabel);

// --- the hero -----------------------------------------------------------------------------

// "movie", "series" or "live": any other type is shown as a movie.
QString panelKind(const QString& contentType);
QString contentTypeLabel(const QString& contentType);
// One decimal with a point, whatever the locale: 8.46 → "8.5", 7 → "7.0".
QString oneDecimal(double value);

struct MetaPillData {
    QString value;
    QString label;
    QString icon;
    bool highlighted = false;
    bool operator==(const MetaPillData&) const = default;
};

std::optional<qint64> heroYear(const CatalogItemModel& item,
                               const std::optional<ContentDetailModel>& detail);
// Year, duration, certification and TMDb rating, each only when it has a value.
QList<MetaPillData> heroPills(const CatalogItemModel& item,
                              const std::optional<ContentDetailModel>& detail);
// A movie's preferred source's progress; none for every other type.
std::optional<double> heroPosterProgress(const QString& contentType,
                                         const std::optional<CatalogSourceModel>& preferred);
bool heroWatched(const QString& contentType, const QList<CatalogSourceModel>& sources);
bool heroStarted(const QString& contentType, const QList<CatalogSourceModel>& sources,
                 const std::optional<CatalogSourceModel>& preferred);
QString playLabel(const QString& contentType, bool started);
// Only a movie and a series have a watched toggle on the poster.
bool hasPosterWatchedAction(const QString& contentType);
QString watchedTooltip(const QString& contentType, bool watched);

// Everything the hero shows, as QML reads it.
QVariantMap heroValues(const CatalogItemModel& item,
                       const std::optional<ContentDetailModel>& detail, const QString& title,
                       const std::optional<QString>& posterUrl,
                       const std::optional<CatalogSourceModel>& preferred,
                       const QList<CatalogSourceModel>& sources,
                       const std::optional<QString>& selectedLabel,
                       const std::optional<qint64>& selectedMovieSourceId);

}  // namespace corvane::title_detail
