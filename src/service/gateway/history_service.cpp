/*
 * Fetches watched titles in one gateway call: the search text becomes a request body, and the
 * answer's "entries" become models.
 */
#include "service/gateway/history_service.h"

namespace corvane {

HistoryService::HistoryService() : m_api(ApiService::forService(ApiService::kPlayback)) {}

Json HistoryService::watchedPayload(const QString& search) {
    Json payload = Json::object();
    payload["limit"] = kLimit;
    // Blank text counts as no search: three spaces trim to nothing and "q" is left out, while "
    // dune " goes out as "dune".
    const QString q = search.trimmed();
    if (!q.isEmpty()) {
        payload["q"] = json::toStd(q);
    }
    return payload;
}

QList<HistoryEntryModel> HistoryService::readEntries(const Json& dados) {
    return json::list(dados, "entries", &HistoryEntryModel::fromJson);
}

QCoro::Task<QList<HistoryEntryModel>> HistoryService::watched(QString accessToken,
                                                              QString search) const {
    // Copied before the await so that the rest of the coroutine does not need this object.
    const ApiService& api = m_api;
    const Json payload = watchedPayload(search);
    const Json dados =
        co_await api.post(QStringLiteral("player_historico_assistidos"), payload, accessToken);
    co_return readEntries(dados);
}

}  // namespace corvane
