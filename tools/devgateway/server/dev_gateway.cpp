/*
 * Routes each HTTP request to a JSON operation, a media file or a registered GET route, and builds
 * the JSON envelope that operations answer with. handle() is the entry: API paths go on to
 * handleOperation(), which parses the body, finds the handler by service and endpoint, and calls
 * it with the bearer token. Modules fill the two tables beforehand through addOperation() and
 * addGetRoute(), and handle() only reads them. Routing checks no token, so a handler that needs a
 * signed-in caller must call authenticate() itself.
 */
#include "server/dev_gateway.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace devgw {

namespace {

const QString kApiPrefix = QStringLiteral("/corvane/api/");

// dump() throws on text that isn't valid UTF-8; inside an operation handler that ends as the 400
// from handleOperation().
QByteArray envelope(const Json& value) {
    return QByteArray::fromStdString(value.dump());
}

}  // namespace

const QStringList& serviceFiles() {
    static const QStringList files = {
        QStringLiteral("auth_service_v1"),           QStringLiteral("catalog_service_v1"),
        QStringLiteral("tmdb_discovery_service_v1"), QStringLiteral("playback_service_v1"),
        QStringLiteral("favorites_service_v1"),      QStringLiteral("person_service_v1"),
        QStringLiteral("import_service_v1"),         QStringLiteral("trakt_service_v1")};
    return files;
}

HttpResponse success(const Json& dados) {
    Json body = Json::object();
    body["status"] = "success";
    body["message"] = "";
    body["dados"] = dados;
    return HttpResponse::text(200, envelope(body), "application/json; charset=utf-8");
}

HttpResponse failure(const QString& message, int status) {
    Json body = Json::object();
    body["status"] = "error";
    body["message"] = message.toStdString();
    body["dados"] = nullptr;
    return HttpResponse::text(status, envelope(body), "application/json; charset=utf-8");
}

HttpResponse unauthorized() {
    return failure(QStringLiteral("Token invalido ou expirado."), 401);
}

DevGateway::DevGateway(QObject* parent) : QObject(parent) {
    // Until an auth module installs its own, any non-empty token is the demo account.
    m_authenticator = [](const QString& bearer) -> std::optional<Principal> {
        if (bearer.isEmpty()) {
            return std::nullopt;
        }
        // The profile id is not 0, so operations that require a selected profile work with no
        // login.
        return Principal{1, 1};
    };
}

void DevGateway::addOperation(const QString& service, const QString& endpoint, OpHandler handler) {
    // Registering the same service and endpoint again replaces the earlier handler.
    m_operations[service][endpoint] = std::move(handler);
}

void DevGateway::addGetRoute(const QString& prefix, GetHandler handler) {
    // handle() tries routes in this order and the first matching prefix wins, so a longer prefix
    // must be added before a shorter one that covers it.
    m_getRoutes.append({prefix, std::move(handler)});
}

void DevGateway::setAuthenticator(Authenticator authenticator) {
    m_authenticator = std::move(authenticator);
}

std::optional<Principal> DevGateway::authenticate(const OpRequest& request) const {
    // Calling an empty std::function would throw, so with no authenticator set nobody counts as
    // signed in.
    return m_authenticator ? m_authenticator(request.bearer) : std::nullopt;
}

void DevGateway::setMediaRoot(const QString& path) {
    m_mediaRoot = path;
}
QString DevGateway::mediaRoot() const {
    return m_mediaRoot;
}
void DevGateway::setPublicOrigin(const QString& origin) {
    m_publicOrigin = origin;
}
QString DevGateway::publicOrigin() const {
    return m_publicOrigin;
}

HttpResponse DevGateway::handle(const HttpRequest& request) const {
    if (request.path.startsWith(kApiPrefix) && request.path.endsWith(QStringLiteral(".php"))) {
        // The 4 is the length of ".php": "/corvane/api/auth_service_v1.php" gives
        // "auth_service_v1".
        const QString service =
            request.path.mid(kApiPrefix.size(), request.path.size() - kApiPrefix.size() - 4);
        if (!serviceFiles().contains(service)) {
            return HttpResponse::text(404, "not found");
        }
        if (request.method != "POST") {
            return HttpResponse::text(405, "method not allowed");
        }
        return handleOperation(request, service);
    }
    if (request.method == "GET" || request.method == "HEAD") {
        // With no media root set, "/media/" paths fall through to the registered routes.
        if (request.path.startsWith(QStringLiteral("/media/")) && !m_mediaRoot.isEmpty()) {
            const QString relative = request.path.mid(7);
            // The path is already percent-decoded, so "%2e%2e" is caught as "..". A leading slash
            // is refused because QDir::filePath() returns an absolute path as it is, ignoring the
            // root.
            if (relative.contains(QStringLiteral("..")) || relative.startsWith(QLatin1Char('/'))) {
                return HttpResponse::text(404, "not found");
            }
            const QString file = QDir(m_mediaRoot).filePath(relative);
            // The type comes from the extension alone, so the file need not exist yet; serveFile()
            // answers 404 if it doesn't.
            const QByteArray type = QMimeDatabase()
                                        .mimeTypeForFile(file, QMimeDatabase::MatchExtension)
                                        .name()
                                        .toLatin1();
            return serveFile(request, file, type);
        }
        for (const auto& [prefix, handler] : m_getRoutes) {
            if (request.path.startsWith(prefix)) {
                return handler(request);
            }
        }
    }
    return HttpResponse::text(404, "not found");
}

HttpResponse DevGateway::handleOperation(const HttpRequest& request, const QString& service) const {
    Json body;
    try {
        body = Json::parse(request.body.toStdString());
    } catch (const Json::parse_error&) {
        return failure(QStringLiteral("Corpo da requisicao invalido."), 400);
    }
    // The order matters: contains() and the string check run before the value is read, so get()
    // below can't meet another type.
    if (!body.is_object() || !body.contains("endpoint") || !body["endpoint"].is_string()) {
        return failure(QStringLiteral("Endpoint ausente."), 400);
    }
    const QString endpoint = QString::fromStdString(body["endpoint"].get<std::string>());
    const auto ops = m_operations.constFind(service);
    if (ops == m_operations.cend() || !ops->contains(endpoint)) {
        return failure(QStringLiteral("Endpoint desconhecido: ") + endpoint, 400);
    }
    QString bearer;
    const QByteArray authorization = request.header("authorization");
    // The scheme is matched with this exact case. Any other header leaves the token empty, which
    // the default authenticator rejects.
    if (authorization.startsWith("Bearer ")) {
        bearer = QString::fromUtf8(authorization.mid(7)).trimmed();
    }
    // OpRequest holds the HTTP request by reference, so a handler must not keep it after it
    // returns.
    const OpRequest op{request, service, endpoint, body, bearer};
    try {
        return ops->value(endpoint)(op);
    } catch (const std::exception& e) {
        // A malformed payload (a member of the wrong type) is the caller's fault.
        return failure(QStringLiteral("Requisicao invalida: ") + QString::fromUtf8(e.what()), 400);
    }
}

}  // namespace devgw
