#pragma once
// The episode that follows the one being played.

#include <QMetaType>
#include <QString>

#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "utils/json_read.h"

namespace corvane {

class NextEpisodeModel {
    Q_GADGET
    Q_PROPERTY(corvane::CatalogItemModel item MEMBER item CONSTANT)
    Q_PROPERTY(corvane::CatalogSourceModel source MEMBER source CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)

public:
    CatalogItemModel item;
    CatalogSourceModel source;
    QString label;
    QString title;

    // Read from the whole answer: item and source required, label and title "" when null.
    static NextEpisodeModel fromJson(const Json& json);
    bool operator==(const NextEpisodeModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::NextEpisodeModel)
