#pragma once
// The person operation of the gateway: everything the person page shows, in one answer.

#include <QCoroTask>

#include "model/person_detail_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class PersonService {
public:
    PersonService();

    // Fails with the ApiException family, or with JsonTypeError for an unreadable answer.
    QCoro::Task<PersonDetailModel> detail(QString accessToken, qint64 tmdbPersonId) const;

    static Json detailPayload(qint64 tmdbPersonId);

private:
    const ApiService& m_api;
};

}  // namespace corvane
