/*
 * Talks to the gateway's import service: two calls queue work and give back a job id, two others
 * read a job that may not exist. The queueing calls demand "job_id" in the answer, while the
 * reading calls turn a null or absent "job" into an empty optional. A status answer takes one more
 * step, which folds a member from beside the job into the job before the model is built.
 */
#include "service/gateway/import_service.h"

#include <QUrl>

#include "utils/log.h"

namespace corvane {

namespace {

const QString kSchedule = QStringLiteral("player_m3u_agendar_url");
const QString kRecover = QStringLiteral("player_m3u_recuperar_ultima_importacao");
const QString kStatus = QStringLiteral("player_m3u_status_importacao");
const QString kPending = QStringLiteral("player_m3u_recuperacao_onboarding_pendente");

// The answer's "job": nothing when null or missing; anything but an object fails.
const Json* jobOf(const Json& dados) {
    return json::optObject(dados, "job");
}

}  // namespace

ImportService::ImportService() : m_api(ApiService::forService(ApiService::kImport)) {}

// Builds the text from parsed parts and never cuts the original string, so path, query and any
// user:password before the host cannot slip through. A link that does not parse, or lacks a scheme
// or host, gives a fixed text and is not echoed.
QString ImportService::loggableLink(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty()) {
        return QStringLiteral("(link sem servidor reconhecivel)");
    }
    QString out = parsed.scheme() + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded);
    // QUrl gives -1 when the link names no port, so a port is added only when written: 8080
    // appends ":8080", none appends nothing.
    if (parsed.port() >= 0) {
        out += QLatin1Char(':') + QString::number(parsed.port());
    }
    return out;
}

std::optional<ImportJobModel> ImportService::readStatusAnswer(const Json& dados) {
    const Json* job = jobOf(dados);
    if (!job) {
        return std::nullopt;
    }
    // A copy, because the job lives inside the const answer. An object found beside the job
    // replaces the job's own "manual_reimport"; any other value leaves the job as it came.
    Json merged = *job;
    const Json* manual = json::member(dados, "manual_reimport");
    if (manual && manual->is_object()) {
        merged["manual_reimport"] = *manual;
    }
    return ImportJobModel::fromJson(merged);
}

QCoro::Task<qint64> ImportService::scheduleUrl(QString accessToken, QString originContext,
                                               QString url) const {
    const ApiService& api = m_api;
    // The link carries the list's credentials, so it goes to the log only through loggableLink.
    qCDebug(lcApi).noquote() << QStringLiteral("[API][%1] link %2 origem %3")
                                    .arg(kSchedule, loggableLink(url), originContext);
    Json payload = Json::object();
    payload["url"] = url.toStdString();
    payload["origin_context"] = originContext.toStdString();
    const Json dados = co_await api.post(kSchedule, payload, accessToken);
    co_return json::requiredInt(dados, "job_id");
}

QCoro::Task<qint64> ImportService::recoverLast(QString accessToken, QString originContext) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    payload["origin_context"] = originContext.toStdString();
    const Json dados = co_await api.post(kRecover, payload, accessToken);
    co_return json::requiredInt(dados, "job_id");
}

QCoro::Task<std::optional<ImportJobModel>> ImportService::status(
    QString accessToken, std::optional<qint64> jobId) const {
    const ApiService& api = m_api;
    Json payload = Json::object();
    // The key is left out, not sent as null, when no id is given; that asks for the account's last
    // import.
    if (jobId) {
        payload["job_id"] = *jobId;
    }
    const Json dados = co_await api.post(kStatus, payload, accessToken);
    co_return readStatusAnswer(dados);
}

QCoro::Task<std::optional<ImportJobModel>> ImportService::pendingOnboardingRecovery(
    QString accessToken) const {
    const ApiService& api = m_api;
    const Json dados = co_await api.post(kPending, Json::object(), accessToken);
    // Points into dados, which must therefore live until the model is built. Unlike status,
    // nothing from beside the job is merged in.
    const Json* job = jobOf(dados);
    if (!job) {
        co_return std::nullopt;
    }
    co_return ImportJobModel::fromJson(*job);
}

}  // namespace corvane
