#pragma once
// The profile's watch history on the gateway's playback service: what the profile to
// which the token belongs has watched, optionally narrowed by a search text. Read only.

#include <QList>
#include <QString>

#include <QCoroTask>

#include "model/history_entry_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class HistoryService {
public:
    static constexpr int kLimit = 120;

    HistoryService();

    // The entries in the gateway's order. A malformed answer fails whole with
    // JsonTypeError; gateway failures are the ApiException family.
    QCoro::Task<QList<HistoryEntryModel>> watched(QString accessToken, QString search) const;

    // The request body and the answer reader, apart so they can be checked.
    static Json watchedPayload(const QString& search);
    static QList<HistoryEntryModel> readEntries(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
