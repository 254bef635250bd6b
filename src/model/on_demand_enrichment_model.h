#pragma once
// Whether the gateway is still completing a title's metadata, and when to ask again.

#include <QMetaType>

#include "utils/json_read.h"

namespace corvane {

class OnDemandEnrichmentModel {
    Q_GADGET
    Q_PROPERTY(bool needed MEMBER needed CONSTANT)
    Q_PROPERTY(qint64 retrySeconds MEMBER retrySeconds CONSTANT)

public:
    bool needed = false;
    qint64 retrySeconds = 8;  // the loader clamps it; kept as sent here

    static OnDemandEnrichmentModel fromJson(const Json& json);
    bool operator==(const OnDemandEnrichmentModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::OnDemandEnrichmentModel)
