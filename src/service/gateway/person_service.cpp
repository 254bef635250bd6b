/*
 * Fetches one person's page by posting the id from detailPayload and reading the whole answer as
 * the model.
 */
#include "service/gateway/person_service.h"

namespace corvane {

PersonService::PersonService() : m_api(ApiService::forService(ApiService::kPerson)) {}

Json PersonService::detailPayload(qint64 tmdbPersonId) {
    Json payload = Json::object();
    payload["tmdb_person_id"] = tmdbPersonId;
    return payload;
}

QCoro::Task<PersonDetailModel> PersonService::detail(QString accessToken,
                                                     qint64 tmdbPersonId) const {
    // The reference is copied into the coroutine frame, so nothing after the await depends on the
    // service object still being there.
    const ApiService& api = m_api;
    Json payload = detailPayload(tmdbPersonId);
    const Json dados =
        co_await api.post(QStringLiteral("player_person_detalhe"), payload, accessToken);
    co_return PersonDetailModel::fromJson(dados);
}

}  // namespace corvane
