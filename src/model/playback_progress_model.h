#pragma once
// The saved progress of one source for the current profile, and what the player screen
// hands back when it closes.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class PlaybackProgressModel {
    Q_GADGET
    Q_PROPERTY(qint64 positionSeconds MEMBER positionSeconds CONSTANT)
    Q_PROPERTY(qint64 durationSeconds MEMBER durationSeconds CONSTANT)
    Q_PROPERTY(double progressPercent MEMBER progressPercent CONSTANT)
    Q_PROPERTY(QVariant completedAt READ completedAtValue CONSTANT)
    Q_PROPERTY(QString lastPlayedAt MEMBER lastPlayedAt CONSTANT)
    Q_PROPERTY(bool completed READ completed CONSTANT)

public:
    qint64 positionSeconds = 0;
    qint64 durationSeconds = 0;
    double progressPercent = 0.0;
    std::optional<QString> completedAt;
    QString lastPlayedAt;

    // id, account_id, profile_id, item_id and source_id must all be numbers (not kept).
    static PlaybackProgressModel fromJson(const Json& json);

    bool completed() const { return completedAt && !completedAt->isEmpty(); }
    bool operator==(const PlaybackProgressModel&) const = default;

private:
    QVariant completedAtValue() const { return optionalToVariant(completedAt); }
};

// What the player screen closes with: the record its closing save stored, if any.
struct PlayerResult {
    std::optional<PlaybackProgressModel> progress;

    PlayerResult() = default;
    explicit PlayerResult(std::optional<PlaybackProgressModel> p) : progress(std::move(p)) {}
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PlaybackProgressModel)
