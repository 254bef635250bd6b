/*
 * Hands the mosaic planner's results and the cards' texts to QML as variant lists and maps.
 * listEntries flattens the sections into headers and rows, sectionRows deals a section's items
 * over its planned rows, and rowLayout turns a row's size names back into a typed row to compute
 * its geometry. Card sizes cross into QML as names, so popularCardSizeName and sizeFromName must
 * agree on the spelling. The class holds no state, and a value of the wrong type gives an empty
 * result.
 */
#include "view/popular/popular_layout.h"

#include <QUrl>

namespace corvane {

namespace {

// Any other name, an empty one included, counts as medium, the same default popularCardSizeName
// falls back on.
PopularCardSize sizeFromName(const QString& name) {
    if (name == QLatin1String("large")) {
        return PopularCardSize::large;
    }
    if (name == QLatin1String("small")) {
        return PopularCardSize::small;
    }
    return PopularCardSize::medium;
}

}  // namespace

QString popularIcon(const QString& key) {
    if (key == QLatin1String("tv")) {
        return QStringLiteral("live_tv");
    }
    if (key == QLatin1String("rent")) {
        return QStringLiteral("local_offer");
    }
    if (key == QLatin1String("theaters")) {
        return QStringLiteral("theater_comedy");
    }
    return QStringLiteral("play_circle_filled");
}

QString popularLoadableUrl(const QString& url) {
    // Strict parsing reports malformed text as invalid instead of repairing it. A relative path
    // such as "/a.jpg" has neither scheme nor host and gives an empty string.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return QString();
    }
    // The text goes back as it came; the lower-cased scheme serves the comparison only.
    return url;
}

QString popularCardPicture(const PopularItemModel& item, PopularCardSize size) {
    const auto& first = size == PopularCardSize::medium ? item.posterUrl : item.backdropUrl;
    const auto& second = size == PopularCardSize::medium ? item.backdropUrl : item.posterUrl;
    // The second picture steps in only when the first is absent or empty; that choice is made
    // before popularLoadableUrl looks at the scheme.
    const auto& chosen = first && !first->isEmpty() ? first : second;
    return chosen ? popularLoadableUrl(*chosen) : QString();
}

QStringList popularMetaTexts(const PopularItemModel& item) {
    QStringList out;
    if (item.releaseYear) {
        out.append(QString::number(*item.releaseYear));
    }
    out.append(item.contentType == QLatin1String("series") ? QStringLiteral("Serie")
                                                           : QStringLiteral("Filme"));
    if (item.rating) {
        // The rating keeps exactly one decimal, so 7 reads "TMDb 7.0".
        out.append(QStringLiteral("TMDb ") + QString::number(*item.rating, 'f', 1));
    }
    return out;
}

QVariantList PopularLayout::sectionRows(const QVariant& section) const {
    QVariantList out;
    if (!section.canConvert<PopularSectionModel>()) {
        return out;
    }
    const auto items = section.value<PopularSectionModel>().items;
    // Index in the section of the current row's first item; it moves on by the row's card count,
    // and the counts add up to the number of items.
    qsizetype next = 0;
    for (const auto& row : PopularLayoutPlanner::plan(static_cast<int>(items.size()))) {
        QStringList sizes;
        for (PopularCardSize size : row.sizes) {
            sizes.append(popularCardSizeName(size));
        }
        QVariantList rowItems;
        // Each row receives the items up to the section's end, not just its own. With 6 titles the
        // plan is one wide card and a closing row of five: the first row gets all 6 items, the
        // second starts at index 1 and gets 5. popular_row::layout later limits the cards to the
        // row's size.
        for (qsizetype i = next; i < items.size(); ++i) {
            rowItems.append(QVariant::fromValue(items[i]));
        }
        next += row.count();
        out.append(
            QVariantMap{{QStringLiteral("sizes"), sizes}, {QStringLiteral("items"), rowItems}});
    }
    return out;
}

QVariantList PopularLayout::listEntries(const QVariantList& sections) const {
    QVariantList out;
    // Going through shownSections keeps a header from appearing for a section without items.
    for (const QVariant& section : shownSections(sections)) {
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("header")},
                               {QStringLiteral("section"), section}});
        const QVariantList rows = sectionRows(section);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QVariantMap row = rows[i].toMap();
            row.insert(QStringLiteral("kind"), QStringLiteral("row"));
            // Set on each row, true or false, so QML can read the key without testing whether it
            // exists.
            row.insert(QStringLiteral("last"), i == rows.size() - 1);
            out.append(row);
        }
    }
    return out;
}

// The order of the names matters, because the closing shapes are recognised by comparing the whole
// list. Each card's "index" counts from the row's first item, which matches the "items" list
// sectionRows builds, not the section's own numbering.
QVariantMap PopularLayout::rowLayout(const QStringList& sizes, int itemCount, qreal width) const {
    PopularLayoutRow row;
    for (const auto& name : sizes) {
        row.sizes.append(sizeFromName(name));
    }
    const auto layout = popular_row::layout(row, itemCount, width);
    QVariantList columns;
    for (const auto& column : layout.columns) {
        QVariantList cards;
        for (const auto& card : column.cards) {
            cards.append(QVariantMap{{QStringLiteral("index"), card.item},
                                     {QStringLiteral("size"), popularCardSizeName(card.size)},
                                     {QStringLiteral("height"), card.height}});
        }
        columns.append(QVariantMap{{QStringLiteral("x"), column.x},
                                   {QStringLiteral("width"), column.width},
                                   {QStringLiteral("cards"), cards}});
    }
    return {{QStringLiteral("gap"), layout.gap},
            {QStringLiteral("height"), layout.height},
            {QStringLiteral("columns"), columns}};
}

int PopularLayout::itemCount(const QVariantList& sections) const {
    int total = 0;
    for (const auto& section : sections) {
        if (section.canConvert<PopularSectionModel>()) {
            total += section.value<PopularSectionModel>().itemCount();
        }
    }
    return total;
}

QVariantList PopularLayout::shownSections(const QVariantList& sections) const {
    QVariantList out;
    for (const auto& section : sections) {
        if (section.canConvert<PopularSectionModel>() &&
            section.value<PopularSectionModel>().itemCount() > 0) {
            out.append(section);
        }
    }
    return out;
}

QString PopularLayout::cardPicture(const QVariant& item, const QString& size) const {
    if (!item.canConvert<PopularItemModel>()) {
        return QString();
    }
    return popularCardPicture(item.value<PopularItemModel>(), sizeFromName(size));
}

QStringList PopularLayout::metaTexts(const QVariant& item) const {
    if (!item.canConvert<PopularItemModel>()) {
        return {};
    }
    return popularMetaTexts(item.value<PopularItemModel>());
}

QString PopularLayout::loadableUrl(const QVariant& url) const {
    // A null value, or one that can't be read as text, gives the same empty string as a URL that
    // is refused.
    if (url.isNull() || !url.canConvert<QString>()) {
        return QString();
    }
    return popularLoadableUrl(url.toString());
}

}  // namespace corvane
