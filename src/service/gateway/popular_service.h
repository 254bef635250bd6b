#pragma once
// The popular shelves that the gateway's daily job prepares from TMDb's popular lists and
// the user's catalogue.

#include <QList>
#include <QString>

#include <QCoroTask>

#include "model/popular_section_model.h"
#include "service/gateway/api_service.h"

namespace corvane {

class PopularService {
public:
    PopularService();

    // "sections" absent or null gives an empty list; a bad section or item fails the whole
    // answer.
    QCoro::Task<QList<PopularSectionModel>> list(QString accessToken) const;
    static QList<PopularSectionModel> readSections(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
