#pragma once
// The TMDb trending titles that the gateway matched to the user's catalogue.

#include <QList>
#include <QString>

#include <QCoroTask>

#include "model/trending_item_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class TrendingService {
public:
    TrendingService();

    // items absent or null gives an empty list; a bad entry fails the whole answer.
    QCoro::Task<QList<TrendingItemModel>> list(QString accessToken) const;
    static QList<TrendingItemModel> readItems(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
