/*
 * Turns the answer's title totals into a value object and looks a total up by its type name.
 */
#include "model/catalog_summary_model.h"

namespace corvane {

CatalogSummaryModel CatalogSummaryModel::fromJson(const Json& json) {
    json::expectObject(json, "summary");
    CatalogSummaryModel m;
    m.movie = json::integer(json, "movie", 0);
    m.series = json::integer(json, "series", 0);
    m.live = json::integer(json, "live", 0);
    return m;
}

qint64 CatalogSummaryModel::count(const QString& type) const {
    // The comparison is exact, so "Movie" or " movie" matches none of the three and gives 0.
    if (type == QLatin1String("movie")) {
        return movie;
    }
    if (type == QLatin1String("series")) {
        return series;
    }
    if (type == QLatin1String("live")) {
        return live;
    }
    return 0;
}

}  // namespace corvane
