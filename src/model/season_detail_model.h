/*
 * Holds a season's number, optional name and poster, and its episodes as a value exposed through
 * constant properties. fromJson fills the public fields, and the private getters turn the optional
 * ones into QVariant for those properties.
 */
#pragma once
// One season of a series with its episodes.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "model/catalog_source_model.h"
#include "utils/json_read.h"

namespace corvane {

class SeasonDetailModel {
    Q_GADGET
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(QVariant name READ nameValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QList<corvane::CatalogSourceModel> episodes MEMBER episodes CONSTANT)

public:
    qint64 seasonNumber = 0;
    std::optional<QString> name;
    std::optional<QString> posterUrl;
    QList<CatalogSourceModel> episodes;

    static SeasonDetailModel fromJson(const Json& json);
    // Defaulted, so it compares all four fields, including the episodes in their order.
    bool operator==(const SeasonDetailModel&) const = default;

private:
    QVariant nameValue() const { return optionalToVariant(name); }
    QVariant posterUrlValue() const { return optionalToVariant(posterUrl); }
};

}  // namespace corvane

// Placed outside the namespace because the macro specialises a global Qt template, hence the
// qualified name.
Q_DECLARE_METATYPE(corvane::SeasonDetailModel)
