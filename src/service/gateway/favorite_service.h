#pragma once
// The profile's favourites on the gateway: list them, or flip one title.

#include <QString>

#include <QCoroTask>

#include "model/catalog_favorite_groups_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class FavoriteService {
public:
    FavoriteService();

    QCoro::Task<FavoriteGroupsModel> list(QString accessToken) const;
    // Flips the title's favourite state; gives the state after the flip.
    QCoro::Task<bool> toggle(QString accessToken, qint64 itemId) const;

private:
    const ApiService& m_api;
};

}  // namespace corvane
