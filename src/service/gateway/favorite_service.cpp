/*
 * Posts favourites requests to the gateway and reads each answer into a model or a flag. Arguments
 * are taken by value and the API reference is copied to a local, so nothing after an await goes
 * through the service object.
 */
#include "service/gateway/favorite_service.h"

namespace corvane {

FavoriteService::FavoriteService() : m_api(ApiService::forService(ApiService::kFavorites)) {}

QCoro::Task<FavoriteGroupsModel> FavoriteService::list(QString accessToken) const {
    const ApiService& api = m_api;
    const Json dados =
        co_await api.post(QStringLiteral("player_favoritos_listar"), Json::object(), accessToken);
    co_return FavoriteGroupsModel::fromJson(dados);
}

QCoro::Task<bool> FavoriteService::toggle(QString accessToken, qint64 itemId) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["item_id"] = itemId;
    const Json dados =
        co_await api.post(QStringLiteral("player_favorito_alternar"), payload, accessToken);
    // The new state comes from the answer, since the request names only the title and not a wished
    // state.
    co_return json::flag(dados, "is_favorite");
}

}  // namespace corvane
