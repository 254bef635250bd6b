#pragma once
// The playback operations of the gateway: progress, watched state and the
// continue-watching row of the current profile. Stateless; every owner makes its own.

#include <QList>
#include <QString>
#include <optional>

#include <QCoroTask>

#include "model/catalog_item_model.h"
#include "model/continue_playback_model.h"
#include "model/playback_progress_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

// What PlaybackService::setWatched marks: the whole title (nothing given), one season, or
// one source. Named so a season number and a source id cannot be swapped by position.
struct WatchedScope {
    std::optional<qint64> seasonNumber = std::nullopt;
    std::optional<qint64> sourceId = std::nullopt;
};

class PlaybackService {
public:
    static constexpr int kContinueWatchingLimit = 20;

    PlaybackService();

    QCoro::Task<PlaybackProgressModel> saveProgress(QString accessToken, qint64 durationSeconds,
                                                    qint64 positionSeconds, qint64 sourceId) const;
    // setWatched(token, id, true, {.sourceId = 12}); the record sent back, if any.
    QCoro::Task<std::optional<PlaybackProgressModel>> setWatched(QString accessToken, qint64 itemId,
                                                                 bool watched,
                                                                 WatchedScope scope = {}) const;
    // The row's titles in the gateway's order, the first of each id only.
    QCoro::Task<QList<CatalogItemModel>> continueWatching(QString accessToken) const;
    QCoro::Task<ContinuePlaybackModel> continueWatchingPlayback(
        QString accessToken, qint64 itemId,
        std::optional<qint64> continueSourceId = std::nullopt) const;
    QCoro::Task<void> removeFromContinueWatching(QString accessToken, qint64 itemId) const;

    // Request bodies and answer readers, apart so they can be checked.
    static Json setWatchedPayload(qint64 itemId, bool watched, std::optional<qint64> seasonNumber,
                                  std::optional<qint64> sourceId);
    static Json continuePlaybackPayload(qint64 itemId, std::optional<qint64> continueSourceId);
    static QList<CatalogItemModel> readContinueWatching(const Json& dados);
    static std::optional<PlaybackProgressModel> readWatched(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
