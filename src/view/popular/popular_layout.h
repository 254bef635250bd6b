#pragma once
// What the popular screen's QML asks of the mosaic and the cards: the planned rows of a
// shelf with their items, one row's columns, and the cards' texts, icons and pictures.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include "model/popular_item_model.h"
#include "model/popular_section_model.h"
#include "view/popular/popular_layout_planner.h"

namespace corvane {

// The icon name for a shelf's icon key: "tv", "rent", "theaters", else play in a circle.
QString popularIcon(const QString& key);
// The card's picture: a medium card prefers the poster, the others the backdrop. Only http
// and https pictures are loaded; any other URL gives "" (the fallback).
QString popularCardPicture(const PopularItemModel& item, PopularCardSize size);
// url when it is an http or https URL, else "".
QString popularLoadableUrl(const QString& url);
// The meta line: the year when known, "Serie" or "Filme", "TMDb " and the rating.
QStringList popularMetaTexts(const PopularItemModel& item);

class PopularLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // [{ sizes: ["large"], items: [PopularItemModel ...] }]: the items from each row's first
    // one on, dealt in order.
    Q_INVOKABLE QVariantList sectionRows(const QVariant& section) const;
    // { gap, height, columns: [{ x, width, cards: [{ index, size, height }] }] }.
    Q_INVOKABLE QVariantMap rowLayout(const QStringList& sizes, int itemCount, qreal width) const;
    // Items summed over every section (a title in two shelves counts twice).
    Q_INVOKABLE int itemCount(const QVariantList& sections) const;
    // The list's entries, one per shelf header and one per planned row, for the shelves
    // that have items: [{ kind: "header", section }, { kind: "row", sizes, items, last }],
    // last marking a shelf's closing row. Only the rows in view are then built.
    Q_INVOKABLE QVariantList listEntries(const QVariantList& sections) const;
    // Sections that have at least one item, in order.
    Q_INVOKABLE QVariantList shownSections(const QVariantList& sections) const;

    Q_INVOKABLE QString sectionIcon(const QString& key) const { return popularIcon(key); }
    Q_INVOKABLE QString cardPicture(const QVariant& item, const QString& size) const;
    Q_INVOKABLE QStringList metaTexts(const QVariant& item) const;
    Q_INVOKABLE QString loadableUrl(const QVariant& url) const;
};

}  // namespace corvane
