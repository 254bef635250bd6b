/*
 * Wraps the catalogue operations of the gateway: each call builds a JSON payload, posts it with
 * the caller's access token and reads the returned "dados" object into models. The payload
 * builders and readers are static and keep no state, so they can be used without a request; the
 * coroutines only join them around ApiService::post. Failures of the exchange arrive as the
 * ApiException family, whereas an answer of the wrong shape throws from the readers, after post
 * has returned.
 */
#include "service/gateway/catalog_service.h"

#include "model/absolute_url.h"

namespace corvane {

namespace {

// A required list of records under key: absent, null or another type fails.
template <typename Reader>
auto requiredList(const Json& dados, const char* key, Reader read) {
    // An empty array passes and gives an empty list. The message separates the failures: without
    // the member it reads "items" is missing, expected array; otherwise it names the type that was
    // found.
    const Json* value = json::member(dados, key);
    if (!value || !value->is_array()) {
        throw JsonTypeError("\"" + std::string(key) + "\" is " +
                            (value ? json::typeName(*value) : std::string("missing")) +
                            ", expected array");
    }
    return json::list(dados, key, read);
}

// Decides whether an optional filter is sent at all: "  drama " becomes "drama", while "   "
// becomes nullopt and its key is left out of the payload.
std::optional<QString> trimmedOrNothing(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

Json idPayload(qint64 itemId) {
    Json payload = Json::object();
    payload["item_id"] = itemId;
    return payload;
}

}  // namespace

CatalogService::CatalogService() : m_api(ApiService::forService(ApiService::kCatalog)) {}

Json CatalogService::listPayload(const QString& type, int offset, const QString& sort,
                                 const QString& query, const std::optional<QString>& category,
                                 bool favoritesOnly, bool noveltiesOnly) {
    // Type, limit, offset and sort are always sent; filters appear only when set. A query of "
    // dune " with favoritesOnly gives q "dune" and favorites_only true, with no category or
    // novelties_only key, as a false flag is omitted and not sent as false.
    Json payload = Json::object();
    payload["type"] = type.toStdString();
    payload["limit"] = kPageSize;
    payload["offset"] = offset;
    payload["sort"] = sort.toStdString();
    if (auto q = trimmedOrNothing(query)) {
        payload["q"] = q->toStdString();
    }
    if (auto c = trimmedOrNothing(category)) {
        payload["category"] = c->toStdString();
    }
    if (favoritesOnly) {
        payload["favorites_only"] = true;
    }
    if (noveltiesOnly) {
        payload["novelties_only"] = true;
    }
    return payload;
}

Json CatalogService::nextEpisodePayload(qint64 itemId, qint64 sourceId,
                                        std::optional<qint64> seasonNumber,
                                        std::optional<qint64> episodeNumber,
                                        const std::optional<QString>& sourceCategoryName,
                                        const std::optional<QString>& sourceGroupTitle) {
    Json payload = Json::object();
    payload["item_id"] = itemId;
    payload["source_id"] = sourceId;
    // Tests whether a number was given, not its value, so season 0 is still sent. The same holds
    // for the episode.
    if (seasonNumber) {
        payload["season_number"] = *seasonNumber;
    }
    if (episodeNumber) {
        payload["episode_number"] = *episodeNumber;
    }
    if (auto c = trimmedOrNothing(sourceCategoryName)) {
        payload["source_category_name"] = c->toStdString();
    }
    if (auto g = trimmedOrNothing(sourceGroupTitle)) {
        payload["source_group_title"] = g->toStdString();
    }
    return payload;
}

QList<CatalogItemModel> CatalogService::readItems(const Json& dados) {
    return requiredList(dados, "items", &CatalogItemModel::fromJson);
}

QList<CatalogCategoryModel> CatalogService::readCategories(const Json& dados) {
    return requiredList(dados, "categories", &CatalogCategoryModel::fromJson);
}

CatalogSummaryModel CatalogService::readSummary(const Json& dados) {
    return CatalogSummaryModel::fromJson(json::requiredObject(dados, "summary"));
}

QMap<qint64, QString> CatalogService::readPosters(const Json& dados) {
    QMap<qint64, QString> out;
    // Read without requiredList, whose array check the item and category lists go through. Both
    // fields of an entry are optional, so an incomplete one can be skipped below without failing
    // the rest.
    const auto entries = json::list(dados, "posters", [](const Json& entry) {
        return std::make_pair(json::optInt(entry, "item_id"), json::optText(entry, "poster_url"));
    });
    for (const auto& [itemId, url] : entries) {
        // The same rule as the listing's posters: a relative address could never be fetched.
        if (auto absolute = absoluteUrl(url); itemId && absolute) {
            // When an id appears twice the later usable address replaces the earlier one. An id
            // missing from the map had no usable address in the answer.
            out.insert(*itemId, *absolute);
        }
    }
    return out;
}

std::optional<NextEpisodeModel> CatalogService::readNextEpisode(const Json& dados) {
    const Json* hasNext = json::member(dados, "has_next");
    // Only a boolean true counts: a missing member, null, 1 or "true" all mean there is no next
    // episode, and none of them is an error.
    if (!hasNext || !hasNext->is_boolean() || !hasNext->get<bool>()) {
        return std::nullopt;
    }
    // The episode's fields sit beside has_next in the same object, so the whole of dados is handed
    // to the model.
    return NextEpisodeModel::fromJson(dados);
}

// Arguments are taken by value because the coroutine outlasts the call expression; references to a
// caller's temporaries could dangle once it suspends. The other calls below follow the same
// pattern.
QCoro::Task<QList<CatalogItemModel>> CatalogService::list(QString accessToken, QString type,
                                                          int offset, QString sort, QString query,
                                                          std::optional<QString> category,
                                                          bool favoritesOnly,
                                                          bool noveltiesOnly) const {
    // Bound to a local before the request; as the readers are static too, nothing after the
    // co_await goes through this.
    const ApiService& api = m_api;
    const Json dados = co_await api.post(
        QStringLiteral("player_catalog_listar"),
        listPayload(type, offset, sort, query, category, favoritesOnly, noveltiesOnly),
        accessToken);
    co_return readItems(dados);
}

QCoro::Task<QList<CatalogCategoryModel>> CatalogService::categories(QString accessToken,
                                                                    QString type) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["type"] = type.toStdString();
    const Json dados =
        co_await api.post(QStringLiteral("player_catalog_categorias"), payload, accessToken);
    co_return readCategories(dados);
}

QCoro::Task<QList<CatalogCategoryModel>> CatalogService::reorderCategories(
    QString accessToken, QList<QString> categories, QString type) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["type"] = type.toStdString();
    // The array keeps the order of the list passed in, which is how the wanted order reaches the
    // gateway. The result is read from the answer, not echoed from the argument.
    Json names = Json::array();
    for (const QString& name : categories) {
        names.push_back(name.toStdString());
    }
    payload["categories"] = std::move(names);
    const Json dados = co_await api.post(QStringLiteral("player_catalog_categorias_reordenar"),
                                         payload, accessToken);
    co_return readCategories(dados);
}

QCoro::Task<CatalogSummaryModel> CatalogService::summary(QString accessToken) const {
    const ApiService& api = m_api;
    // This operation has no parameters; post adds the endpoint name to the empty object.
    const Json dados =
        co_await api.post(QStringLiteral("player_catalog_resumo"), Json::object(), accessToken);
    co_return readSummary(dados);
}

QCoro::Task<QMap<qint64, QString>> CatalogService::posterStatus(QString accessToken,
                                                                QList<qint64> itemIds) const {
    // With no ids there is nothing to ask, so the empty map is returned without a request.
    if (itemIds.isEmpty()) {
        co_return {};
    }
    const ApiService& api = m_api;
    Json payload = Json::object();
    Json ids = Json::array();
    for (qint64 id : itemIds) {
        ids.push_back(id);
    }
    payload["item_ids"] = std::move(ids);
    const Json dados =
        co_await api.post(QStringLiteral("player_catalog_posters_status"), payload, accessToken);
    co_return readPosters(dados);
}

QCoro::Task<QList<CatalogItemModel>> CatalogService::similar(QString accessToken,
                                                             qint64 itemId) const {
    const ApiService& api = m_api;
    Json payload = idPayload(itemId);
    // Added to the shared id payload here, since detail uses the same helper without a limit.
    payload["limit"] = kSimilarLimit;
    const Json dados =
        co_await api.post(QStringLiteral("player_catalog_semelhantes"), payload, accessToken);
    co_return readItems(dados);
}

QCoro::Task<CatalogDetailModel> CatalogService::detail(QString accessToken, qint64 itemId) const {
    const ApiService& api = m_api;
    const Json dados =
        co_await api.post(QStringLiteral("player_catalog_detalhe"), idPayload(itemId), accessToken);
    // The record is dados itself, not a member of it as in readSummary.
    co_return CatalogDetailModel::fromJson(dados);
}

QCoro::Task<std::optional<NextEpisodeModel>> CatalogService::nextEpisode(
    QString accessToken, qint64 itemId, qint64 sourceId, std::optional<qint64> seasonNumber,
    std::optional<qint64> episodeNumber, std::optional<QString> sourceCategoryName,
    std::optional<QString> sourceGroupTitle) const {
    const ApiService& api = m_api;
    const Json dados =
        co_await api.post(QStringLiteral("player_catalog_proximo_episodio"),
                          nextEpisodePayload(itemId, sourceId, seasonNumber, episodeNumber,
                                             sourceCategoryName, sourceGroupTitle),
                          accessToken);
    // An empty optional is the normal answer after the last episode; a failed request throws
    // instead, so the two cannot be confused.
    co_return readNextEpisode(dados);
}

}  // namespace corvane
