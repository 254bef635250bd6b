#pragma once
// The development gateway: speaks the gateway protocol over an in-memory store so the
// app can be run and tested with no real server. It is written from the protocol alone
// and shares no code with the app.

#include <QDir>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "server/http_server.h"

namespace devgw {

using Json = nlohmann::ordered_json;

// Who a bearer token belongs to.
struct Principal {
    qint64 accountId = 0;
    qint64 profileId = 0;  // 0 when no profile is selected
};

struct OpRequest {
    const HttpRequest& http;
    QString service;   // "auth_service_v1"
    QString endpoint;  // "player_auth_login"
    Json body;         // the whole request object, "endpoint" included
    QString bearer;    // token after "Bearer ", empty when none
};

// Answer helpers for operation handlers.
HttpResponse success(const Json& dados = Json::object());
HttpResponse failure(const QString& message, int status = 200);
HttpResponse unauthorized();

class DevGateway : public QObject {
    Q_OBJECT
public:
    using OpHandler = std::function<HttpResponse(const OpRequest&)>;
    using GetHandler = std::function<HttpResponse(const HttpRequest&)>;
    using Authenticator = std::function<std::optional<Principal>(const QString& bearer)>;

    explicit DevGateway(QObject* parent = nullptr);

    // Registers an operation of one service ("auth_service_v1").
    void addOperation(const QString& service, const QString& endpoint, OpHandler handler);
    // Registers a GET (and HEAD) route for every path under prefix ("/images/").
    void addGetRoute(const QString& prefix, GetHandler handler);

    // Bearer check used by operations that need a signed-in caller.
    void setAuthenticator(Authenticator authenticator);
    std::optional<Principal> authenticate(const OpRequest& request) const;

    // Files under this folder are served at "/media/..." with byte ranges.
    void setMediaRoot(const QString& path);
    QString mediaRoot() const;

    // Origin of the server as clients reach it ("http://127.0.0.1:8765").
    void setPublicOrigin(const QString& origin);
    QString publicOrigin() const;

    // Answers one HTTP request.
    HttpResponse handle(const HttpRequest& request) const;

    // A free-form place for modules to keep state they share with other modules.
    template <typename T>
    T& state() {
        static const int key = 0;
        auto it = m_states.find(&key);
        if (it == m_states.end()) {
            it = m_states.insert(
                &key, std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); }));
        }
        return *static_cast<T*>(it.value().get());
    }

private:
    HttpResponse handleOperation(const HttpRequest& request, const QString& service) const;

    QHash<QString, QHash<QString, OpHandler>> m_operations;
    QList<QPair<QString, GetHandler>> m_getRoutes;
    Authenticator m_authenticator;
    QString m_mediaRoot;
    QString m_publicOrigin;
    QHash<const void*, std::shared_ptr<void>> m_states;
};

// Installs every operation module (defined in modules.cpp).
void installModules(DevGateway& gateway);

// The eight service files the gateway answers under "/corvane/api/<file>.php".
const QStringList& serviceFiles();

}  // namespace devgw
