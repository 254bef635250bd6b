#pragma once
// The gateway's M3U import service: queue a job for a list link, queue a recovery of the
// account's last import, read a job's status, and find an onboarding import that still
// needs recovery. Failures of the gateway pass on as the ApiException family; an answer
// of the wrong shape fails with JsonTypeError.

#include <QString>
#include <optional>

#include <QCoroTask>

#include "model/import_job_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class ImportService {
public:
    ImportService();

    // The queued job's id.
    QCoro::Task<qint64> scheduleUrl(QString accessToken, QString originContext, QString url) const;
    QCoro::Task<qint64> recoverLast(QString accessToken, QString originContext) const;
    // Without a job id the gateway answers with the account's last import.
    QCoro::Task<std::optional<ImportJobModel>> status(
        QString accessToken, std::optional<qint64> jobId = std::nullopt) const;
    QCoro::Task<std::optional<ImportJobModel>> pendingOnboardingRecovery(QString accessToken) const;

    // The part of a list link that may be logged: scheme, host and port. The rest (user
    // and password in the query or in a "/live/user/pass/" path) is the list's
    // credentials.
    static QString loggableLink(const QString& url);

    // The status answer's job with the answer's own "manual_reimport" put into it; nothing
    // for a null or missing job.
    static std::optional<ImportJobModel> readStatusAnswer(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
