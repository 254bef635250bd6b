#pragma once
// The number of titles of each content type.

#include <QMetaType>
#include <QString>

#include "utils/json_read.h"

namespace corvane {

class CatalogSummaryModel {
    Q_GADGET
    Q_PROPERTY(qint64 movie MEMBER movie CONSTANT)
    Q_PROPERTY(qint64 series MEMBER series CONSTANT)
    Q_PROPERTY(qint64 live MEMBER live CONSTANT)

public:
    qint64 movie = 0;
    qint64 series = 0;
    qint64 live = 0;

    // Reads movie, series and live (whole numbers, 0 when absent or null); other keys are
    // ignored.
    static CatalogSummaryModel fromJson(const Json& json);
    // The count of "movie", "series" or "live"; 0 for any other type.
    Q_INVOKABLE qint64 count(const QString& type) const;
    bool operator==(const CatalogSummaryModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::CatalogSummaryModel)
