#pragma once
// One TMDb trending entry that the gateway matched to a title of the user's catalogue.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class TrendingItemModel {
    Q_GADGET
    Q_PROPERTY(QString period MEMBER period CONSTANT)
    Q_PROPERTY(qint64 itemId MEMBER itemId CONSTANT)
    Q_PROPERTY(QString contentType MEMBER contentType CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString catalogTitle MEMBER catalogTitle CONSTANT)
    Q_PROPERTY(qint64 tmdbId MEMBER tmdbId CONSTANT)
    Q_PROPERTY(QVariant rating READ ratingValue CONSTANT)
    Q_PROPERTY(QVariant releaseYear READ releaseYearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant backdropUrl READ backdropUrlValue CONSTANT)
    Q_PROPERTY(QString periodLabel READ periodLabel CONSTANT)

public:
    QString period = QStringLiteral("week");
    qint64 itemId = 0;
    QString contentType;
    QString title;
    QString catalogTitle;
    qint64 tmdbId = 0;
    std::optional<double> rating;
    std::optional<qint64> releaseYear;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;

    // The entry's own id, overview, TMDb media type, rank and fetch time are checked by
    // type and not kept.
    static TrendingItemModel fromJson(const Json& json);

    // "TMDb tendencia do dia" for the period "day" exactly, else the week's label.
    QString periodLabel() const;
    // A partly filled catalogue item, enough to open the title page.
    Q_INVOKABLE corvane::CatalogItemModel toCatalogItem() const;

    bool operator==(const TrendingItemModel&) const = default;

private:
    QVariant ratingValue() const { return optionalToVariant(rating); }
    QVariant releaseYearValue() const { return optionalToVariant(releaseYear); }
    QVariant posterUrlValue() const { return optionalToVariant(posterUrl); }
    QVariant backdropUrlValue() const { return optionalToVariant(backdropUrl); }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::TrendingItemModel)
