#pragma once
// One title of a popular shelf: a TMDb popular entry that the gateway matched to a title of
// the user's catalogue.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class PopularItemModel {
    Q_GADGET
    Q_PROPERTY(qint64 itemId MEMBER itemId CONSTANT)
    Q_PROPERTY(QString contentType MEMBER contentType CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString catalogTitle MEMBER catalogTitle CONSTANT)
    Q_PROPERTY(QVariant overview READ overviewValue CONSTANT)
    Q_PROPERTY(qint64 tmdbId MEMBER tmdbId CONSTANT)
    Q_PROPERTY(QVariant rating READ ratingValue CONSTANT)
    Q_PROPERTY(QVariant releaseYear READ releaseYearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant backdropUrl READ backdropUrlValue CONSTANT)
    Q_PROPERTY(qint64 rankOrder MEMBER rankOrder CONSTANT)
    Q_PROPERTY(QString displayTitle READ displayTitle CONSTANT)

public:
    qint64 itemId = 0;
    QString contentType;
    QString title;
    QString catalogTitle;
    std::optional<QString> overview;
    qint64 tmdbId = 0;
    std::optional<double> rating;
    std::optional<qint64> releaseYear;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    qint64 rankOrder = 0;

    // Every member, kept or not, is checked by type in the answer's reading order; "id" and
    // "item_id" are required. Throws JsonTypeError.
    static PopularItemModel fromJson(const Json& json);

    // The catalogue's own name when it has one, else TMDb's.
    QString displayTitle() const;
    // A partly filled catalogue item, enough to open the title page.
    Q_INVOKABLE corvane::CatalogItemModel toCatalogItem() const;

    bool operator==(const PopularItemModel&) const = default;

private:
    QVariant overviewValue() const { return optionalToVariant(overview); }
    QVariant ratingValue() const { return optionalToVariant(rating); }
    QVariant releaseYearValue() const { return optionalToVariant(releaseYear); }
    QVariant posterUrlValue() const { return optionalToVariant(posterUrl); }
    QVariant backdropUrlValue() const { return optionalToVariant(backdropUrl); }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PopularItemModel)
