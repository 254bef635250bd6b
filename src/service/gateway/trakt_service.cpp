/*
 * Sends the Trakt operations to the gateway and reads their answers into models. The methods share
 * one path: build a body, post it under an operation name with the caller's token, and hand the
 * answer to the model's fromJson. The import status goes through readStatusJob instead, since a
 * missing job is a normal answer there, and the two single-entry reconciliation calls drop their
 * answer. The service holds only a reference to the shared ApiService and the timeout of the
 * processing step.
 */
#include "service/gateway/trakt_service.h"

namespace corvane {

namespace {

const QString kStatus = QStringLiteral("trakt_status");
const QString kStart = QStringLiteral("trakt_start");
const QString kComplete = QStringLiteral("trakt_complete");
const QString kDisconnect = QStringLiteral("trakt_disconnect");
const QString kImportStart = QStringLiteral("trakt_import_watched_start");
const QString kImportProcessNext = QStringLiteral("trakt_import_watched_process_next");
const QString kImportStatus = QStringLiteral("trakt_import_watched_status");
const QString kReconciliationList = QStringLiteral("trakt_reconciliation_list");
const QString kReconciliationSendPage = QStringLiteral("trakt_reconciliation_send_page");
const QString kReconciliationSend = QStringLiteral("trakt_reconciliation_send");
const QString kReconciliationIgnore = QStringLiteral("trakt_reconciliation_ignore");

// Shared by the list and the send-page requests, so both count pages in the same steps of 20
// entries.
Json pagePayload(qint64 page) {
    Json payload = Json::object();
    payload["page"] = page;
    payload["page_size"] = TraktService::kPageSize;
    return payload;
}

Json idPayload(qint64 id) {
    Json payload = Json::object();
    payload["id"] = id;
    return payload;
}

}  // namespace

// The reference is bound once and not owned, so the ApiService has to outlive this object.
TraktService::TraktService(std::chrono::milliseconds processNextTimeout)
    : m_api(ApiService::forService(ApiService::kTrakt)), m_processNextTimeout(processNextTimeout) {}

std::optional<TraktImportJobModel> TraktService::readStatusJob(const Json& dados) {
    const Json* job = json::member(dados, "job");
    // Covers an absent "job", a null one and any other type in one test. A job that is an object
    // but malformed still reaches fromJson, and its failure goes to the caller.
    if (!job || !job->is_object()) {
        return std::nullopt;
    }
    return TraktImportJobModel::fromJson(*job);
}

QCoro::Task<TraktStatusModel> TraktService::status(QString accessToken) const {
    // Taken before the first suspension, as in the other calls here: a QCoro task starts running
    // at once, so the member is read while the service surely exists, and nothing after the
    // co_await needs it. The token is a by-value parameter for the same reason, since the
    // coroutine frame then owns it.
    const ApiService& api = m_api;
    const Json dados = co_await api.post(kStatus, Json::object(), accessToken);
    co_return TraktStatusModel::fromJson(dados);
}

QCoro::Task<TraktDeviceAuthModel> TraktService::start(QString accessToken, QString username) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["username"] = username.toStdString();
    const Json dados = co_await api.post(kStart, payload, accessToken);
    co_return TraktDeviceAuthModel::fromJson(dados);
}

QCoro::Task<TraktStatusModel> TraktService::complete(QString accessToken, qint64 authId,
                                                     QString userCode) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["auth_id"] = authId;
    payload["user_code"] = userCode.toStdString();
    const Json dados = co_await api.post(kComplete, payload, accessToken);
    co_return TraktStatusModel::fromJson(dados);
}

QCoro::Task<TraktStatusModel> TraktService::disconnect(QString accessToken) const {
    const ApiService& api = m_api;
    const Json dados = co_await api.post(kDisconnect, Json::object(), accessToken);
    co_return TraktStatusModel::fromJson(dados);
}

QCoro::Task<TraktImportStartModel> TraktService::importWatchedStart(QString accessToken) const {
    const ApiService& api = m_api;
    const Json dados = co_await api.post(kImportStart, Json::object(), accessToken);
    co_return TraktImportStartModel::fromJson(dados);
}

QCoro::Task<TraktImportProcessModel> TraktService::importWatchedProcessNext(
    QString accessToken) const {
    const ApiService& api = m_api;
    // Copied to a local so the request does not depend on the member. By default it is 300000 ms,
    // five minutes, and this is the one call here that passes its own timeout.
    const std::chrono::milliseconds timeout = m_processNextTimeout;
    const Json dados = co_await api.post(kImportProcessNext, Json::object(), accessToken, timeout);
    co_return TraktImportProcessModel::fromJson(dados);
}

QCoro::Task<std::optional<TraktImportJobModel>> TraktService::importWatchedStatus(
    QString accessToken) const {
    const ApiService& api = m_api;
    const Json dados = co_await api.post(kImportStatus, Json::object(), accessToken);
    co_return readStatusJob(dados);
}

QCoro::Task<TraktReconciliationPageModel> TraktService::reconciliationList(QString accessToken,
                                                                           qint64 page) const {
    const ApiService& api = m_api;
    const Json payload = pagePayload(page);
    const Json dados = co_await api.post(kReconciliationList, payload, accessToken);
    co_return TraktReconciliationPageModel::fromJson(dados);
}

QCoro::Task<TraktReconciliationSendPageResultModel> TraktService::reconciliationSendPage(
    QString accessToken, qint64 page) const {
    const ApiService& api = m_api;
    const Json payload = pagePayload(page);
    const Json dados = co_await api.post(kReconciliationSendPage, payload, accessToken);
    co_return TraktReconciliationSendPageResultModel::fromJson(dados);
}

// The answer's content is ignored, so ending without an exception is the only sign of success; a
// failed post is rethrown by the co_await.
QCoro::Task<void> TraktService::reconciliationSend(QString accessToken, qint64 id) const {
    const ApiService& api = m_api;
    const Json payload = idPayload(id);
    (void)co_await api.post(kReconciliationSend, payload, accessToken);
}

QCoro::Task<void> TraktService::reconciliationIgnore(QString accessToken, qint64 id) const {
    const ApiService& api = m_api;
    const Json payload = idPayload(id);
    (void)co_await api.post(kReconciliationIgnore, payload, accessToken);
}

}  // namespace corvane
