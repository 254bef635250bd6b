#pragma once
// The one client of the gateway: one JSON POST per operation to one service URL.

#include <QString>
#include <chrono>
#include <optional>

#include <QCoroTask>

#include "utils/json_read.h"

namespace corvane {

class ApiService {
public:
    // Service files under "<base>/corvane/api/".
    static constexpr const char* kAuth = "auth_service_v1";
    static constexpr const char* kCatalog = "catalog_service_v1";
    static constexpr const char* kTmdbDiscovery = "tmdb_discovery_service_v1";
    static constexpr const char* kPlayback = "playback_service_v1";
    static constexpr const char* kFavorites = "favorites_service_v1";
    static constexpr const char* kPerson = "person_service_v1";
    static constexpr const char* kImport = "import_service_v1";
    static constexpr const char* kTrakt = "trakt_service_v1";

    static constexpr std::chrono::milliseconds kDefaultTimeout{20000};
    // The whole body, from its head to its end, within this many time-outs; a real answer
    // (a few MB at most) takes a fraction of one.
    static constexpr int kBodyTimeFactor = 4;

    // The shared instance for a service file under the current gateway base URL; one
    // instance exists per service URL for the life of the process.
    static const ApiService& forService(const char* serviceFile);

    explicit ApiService(QString url) : m_url(std::move(url)) {}
    const QString& url() const { return m_url; }

    // Sends {"endpoint": endpoint, ...payload} and returns the answer's "dados" object.
    // Fails only with the ApiException family. The exchange runs on the gateway calls' own
    // thread; the caller resumes on its thread, which needs an event loop.
    QCoro::Task<Json> post(QString endpoint, Json payload = Json::object(),
                           std::optional<QString> bearerToken = std::nullopt,
                           std::chrono::milliseconds timeout = kDefaultTimeout) const;

private:
    QString m_url;
};

}  // namespace corvane
