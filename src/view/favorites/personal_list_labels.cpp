/*
 * Turns a catalogue item into the texts and flags that a list card shows. The card map is
 * assembled from the smaller helpers here, which hold no state. An item without a category name
 * falls back to the label of its content type, and a missing poster or rating becomes an empty
 * string.
 */
#include "view/favorites/personal_list_labels.h"

namespace corvane {

QString listTypeLabel(const QString& contentType) {
    if (contentType == QLatin1String("movie")) {
        return QStringLiteral("Filme");
    }
    if (contentType == QLatin1String("series")) {
        return QStringLiteral("Serie");
    }
    if (contentType == QLatin1String("live")) {
        return QStringLiteral("TV");
    }
    // The match is exact and case-sensitive, so "Movie" or an empty type also ends here.
    return QStringLiteral("Catalogo");
}

QString listItemSubtitle(const CatalogItemModel& item) {
    return item.categoryName ? *item.categoryName : listTypeLabel(item.contentType);
}

QString listRatingText(const std::optional<double>& rating) {
    // A whole rating keeps its decimal: 8 gives "8.0".
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

bool isLiveItem(const CatalogItemModel& item) {
    return item.contentType == QLatin1String("live");
}

QVariantMap listCardFields(const CatalogItemModel& item) {
    const bool live = isLiveItem(item);
    // One flag picks both bucket and placeholder icon, so they agree; a series takes the poster
    // bucket and the movie icon.
    return {
        {QStringLiteral("item"), QVariant::fromValue(item)},
        {QStringLiteral("id"), item.id},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("subtitle"), listItemSubtitle(item)},
        {QStringLiteral("live"), live},
        {QStringLiteral("posterUrl"), item.posterUrl.value_or(QString())},
        {QStringLiteral("bucket"), live ? QStringLiteral("live_logos") : QStringLiteral("posters")},
        {QStringLiteral("placeholderIcon"),
         live ? QStringLiteral("live_tv") : QStringLiteral("movie")},
        {QStringLiteral("ratingText"), listRatingText(item.tmdbRating)},
    };
}

}  // namespace corvane
