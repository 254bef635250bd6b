/*
 * Carries playback progress, watched marks and the continue-watching row between the player and
 * the gateway. The coroutines build a body, await one post and hand the answer to a reader; the
 * bodies and readers with rules of their own are static functions that touch no object state. Each
 * coroutine copies the API reference to a local first, so it does not go through the service
 * object after the await.
 */
#include "service/gateway/playback_service.h"

#include <QSet>

namespace corvane {

PlaybackService::PlaybackService() : m_api(ApiService::forService(ApiService::kPlayback)) {}

// Optional ids are tested for presence, not value, so season 0 is still sent. With neither id the
// body names just the title, which marks it whole.
Json PlaybackService::setWatchedPayload(qint64 itemId, bool watched,
                                        std::optional<qint64> seasonNumber,
                                        std::optional<qint64> sourceId) {
    Json payload = Json::object();
    payload["item_id"] = itemId;
    payload["watched"] = watched;
    if (sourceId) {
        payload["source_id"] = *sourceId;
    }
    if (seasonNumber) {
        payload["season_number"] = *seasonNumber;
    }
    return payload;
}

Json PlaybackService::continuePlaybackPayload(qint64 itemId,
                                              std::optional<qint64> continueSourceId) {
    Json payload = Json::object();
    payload["item_id"] = itemId;
    // Zero and negative ids count as no source: 0 gives a body with "item_id" alone, 12 adds
    // "continue_source_id" 12.
    if (continueSourceId && *continueSourceId > 0) {
        payload["continue_source_id"] = *continueSourceId;
    }
    return payload;
}

QList<CatalogItemModel> PlaybackService::readContinueWatching(const Json& dados) {
    const QList<CatalogItemModel> all = json::list(dados, "items", &CatalogItemModel::fromJson);
    QList<CatalogItemModel> out;
    // The set remembers the ids already taken while the list keeps the order: ids 7, 3, 7 give 7,
    // 3, and the later entry for 7 is dropped even if its other fields differ.
    QSet<qint64> seen;
    for (const CatalogItemModel& item : all) {
        if (!seen.contains(item.id)) {
            seen.insert(item.id);
            out.append(item);
        }
    }
    return out;
}

std::optional<PlaybackProgressModel> PlaybackService::readWatched(const Json& dados) {
    const Json* progress = json::member(dados, "progress");
    // A missing, null or non-object record means none was sent back, which is a normal result
    // here; saveProgress demands the same member instead.
    if (!progress || !progress->is_object()) {
        return std::nullopt;
    }
    return PlaybackProgressModel::fromJson(*progress);
}

QCoro::Task<PlaybackProgressModel> PlaybackService::saveProgress(QString accessToken,
                                                                 qint64 durationSeconds,
                                                                 qint64 positionSeconds,
                                                                 qint64 sourceId) const {
    const ApiService& api = m_api;
    // Duration comes before position in the parameters and all three numbers share one type, so
    // the compiler cannot catch a swapped call; the keys here show which is which.
    Json payload = Json::object();
    payload["source_id"] = sourceId;
    payload["position_seconds"] = positionSeconds;
    payload["duration_seconds"] = durationSeconds;
    const Json dados =
        co_await api.post(QStringLiteral("player_playback_progress_salvar"), payload, accessToken);
    co_return PlaybackProgressModel::fromJson(json::requiredObject(dados, "progress"));
}

QCoro::Task<std::optional<PlaybackProgressModel>> PlaybackService::setWatched(
    QString accessToken, qint64 itemId, bool watched, WatchedScope scope) const {
    const ApiService& api = m_api;
    // The scope is unpacked by name here, because setWatchedPayload takes season and source as
    // neighbouring optionals of the same type.
    const Json dados = co_await api.post(
        QStringLiteral("player_watched_state_alternar"),
        setWatchedPayload(itemId, watched, scope.seasonNumber, scope.sourceId), accessToken);
    co_return readWatched(dados);
}

QCoro::Task<QList<CatalogItemModel>> PlaybackService::continueWatching(QString accessToken) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    // The limit is asked for before duplicates are dropped, so 20 entries with one repeated id
    // give a row of 19.
    payload["limit"] = kContinueWatchingLimit;
    const Json dados =
        co_await api.post(QStringLiteral("player_continuar_assistindo"), payload, accessToken);
    co_return readContinueWatching(dados);
}

QCoro::Task<ContinuePlaybackModel> PlaybackService::continueWatchingPlayback(
    QString accessToken, qint64 itemId, std::optional<qint64> continueSourceId) const {
    const ApiService& api = m_api;
    const Json dados =
        co_await api.post(QStringLiteral("player_continuar_assistindo_resolver"),
                          continuePlaybackPayload(itemId, continueSourceId), accessToken);
    co_return ContinuePlaybackModel::fromJson(dados);
}

QCoro::Task<void> PlaybackService::removeFromContinueWatching(QString accessToken,
                                                              qint64 itemId) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["item_id"] = itemId;
    // The answer's content is not used; a failed post reaches the caller as an exception from the
    // await.
    co_await api.post(QStringLiteral("player_continuar_assistindo_remover"), payload, accessToken);
}

}  // namespace corvane
