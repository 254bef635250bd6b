#pragma once
// A category of one content type with its number of titles.

#include <QMetaType>
#include <QString>

#include "utils/json_read.h"

namespace corvane {

class CatalogCategoryModel {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 total MEMBER total CONSTANT)

public:
    QString name;
    qint64 total = 0;

    static CatalogCategoryModel fromJson(const Json& json);
    bool operator==(const CatalogCategoryModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::CatalogCategoryModel)
