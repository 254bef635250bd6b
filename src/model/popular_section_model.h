#pragma once
// One shelf of the popular screen, as the gateway prepares it.

#include <QList>
#include <QMetaType>
#include <QString>

#include "model/popular_item_model.h"
#include "utils/json_read.h"

namespace corvane {

class PopularSectionModel {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QList<corvane::PopularItemModel> items MEMBER items CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount CONSTANT)

public:
    QString title;
    QString subtitle;
    QString icon;  // "tv", "rent", "theaters" or another key
    QList<PopularItemModel> items;

    // "key" and an object under "refresh" are checked and dropped; any other "refresh"
    // value is ignored. Throws JsonTypeError.
    static PopularSectionModel fromJson(const Json& json);

    int itemCount() const { return static_cast<int>(items.size()); }

    bool operator==(const PopularSectionModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PopularSectionModel)
