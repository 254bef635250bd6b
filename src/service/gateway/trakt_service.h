#pragma once
// The gateway's Trakt service for the profile that the bearer token selects: the link
// state, the device-code link and its removal, the watched-history import step by step,
// and the reconciliation list. It keeps nothing between calls. Failures of the gateway
// pass on as the ApiException family; an answer of the wrong shape fails with
// JsonTypeError.

#include <QString>
#include <chrono>
#include <optional>

#include <QCoroTask>

#include "model/trakt_import_models.h"
#include "model/trakt_reconciliation_models.h"
#include "model/trakt_status_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class TraktService {
public:
    // One processing step may fetch a whole page of Trakt's history.
    static constexpr std::chrono::milliseconds kProcessNextTimeout{300000};
    // Sent with every page request, whatever an earlier answer said.
    static constexpr qint64 kPageSize = 20;

    explicit TraktService(std::chrono::milliseconds processNextTimeout = kProcessNextTimeout);

    std::chrono::milliseconds processNextTimeout() const { return m_processNextTimeout; }

    QCoro::Task<TraktStatusModel> status(QString accessToken) const;
    // username goes as typed, not trimmed.
    QCoro::Task<TraktDeviceAuthModel> start(QString accessToken, QString username) const;
    QCoro::Task<TraktStatusModel> complete(QString accessToken, qint64 authId,
                                           QString userCode) const;
    QCoro::Task<TraktStatusModel> disconnect(QString accessToken) const;

    QCoro::Task<TraktImportStartModel> importWatchedStart(QString accessToken) const;
    QCoro::Task<TraktImportProcessModel> importWatchedProcessNext(QString accessToken) const;
    // Nothing when the profile has no job (or "job" is not an object).
    QCoro::Task<std::optional<TraktImportJobModel>> importWatchedStatus(QString accessToken) const;

    QCoro::Task<TraktReconciliationPageModel> reconciliationList(QString accessToken,
                                                                 qint64 page) const;
    QCoro::Task<TraktReconciliationSendPageResultModel> reconciliationSendPage(QString accessToken,
                                                                               qint64 page) const;
    QCoro::Task<void> reconciliationSend(QString accessToken, qint64 id) const;
    QCoro::Task<void> reconciliationIgnore(QString accessToken, qint64 id) const;

    // The import status answer's job.
    static std::optional<TraktImportJobModel> readStatusJob(const Json& dados);

private:
    const ApiService& m_api;
    std::chrono::milliseconds m_processNextTimeout;
};

}  // namespace corvane
