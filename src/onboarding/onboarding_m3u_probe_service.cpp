/*
 * Takes a pasted link through a fixed order of checks and answers with one result for the user.
 * The link must parse and be http or https; a link carrying both credentials then goes to the
 * account check, and a download of the link itself follows when that check is skipped or yields
 * nothing. Both ways send their requests through run(), which waits for one ProbeHttpRequest at a
 * time. Failures below probeXtream travel up as empty optionals, and that emptiness is what makes
 * probe() fall back. The service keeps only its timings, while each probe owns its network client.
 */
#include "onboarding/onboarding_m3u_probe_service.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <memory>

#include "onboarding/probe_account_reader.h"
#include "service/gateway/import_service.h"
#include "utils/log.h"

namespace corvane {

namespace {

// Returned before a request is sent, so the defaults stand: kind Invalid, ok false and no host.
OnboardingM3uProbeResult invalidLink() {
    OnboardingM3uProbeResult r;
    r.title = QStringLiteral("Link invalido");
    r.message = QStringLiteral("Informe um link completo iniciado por http ou https.");
    return r;
}

OnboardingM3uProbeResult unsupportedLink() {
    OnboardingM3uProbeResult r;
    r.title = QStringLiteral("Link nao suportado");
    r.message = QStringLiteral("Use um link http ou https.");
    return r;
}

// Here kind follows ok, so a failed list check reports Invalid and not M3u. The account check
// differs: it keeps kind Xtream even when ok is false.
OnboardingM3uProbeResult plainResult(const QString& host, bool ok, const QString& title,
                                     const QString& message) {
    OnboardingM3uProbeResult r;
    r.kind = ok ? OnboardingM3uProbeKind::M3u : OnboardingM3uProbeKind::Invalid;
    r.ok = ok;
    r.title = title;
    r.message = message;
    r.host = host;
    return r;
}

// The order matters: "a+b%2Bc" first becomes "a b%2Bc" and then "a b+c". Decoding first would turn
// the escaped plus into a blank as well.
QString decodePanelValue(QByteArray raw) {
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

}  // namespace

OnboardingM3uProbeService::OnboardingM3uProbeService(OnboardingM3uProbeTimings timings)
    : m_timings(timings) {}

// The local static is built once, on first use, with the default timings. Being const and without
// per-probe state, it can serve overlapping probes.
const OnboardingM3uProbeService& OnboardingM3uProbeService::instance() {
    static const OnboardingM3uProbeService service;
    return service;
}

QString OnboardingM3uProbeService::replaceFileName(const QString& path) {
    QStringList segments = path.split(QLatin1Char('/'));
    // "/a/get.php" splits into "", "a" and "get.php"; only the last segment is swapped, which
    // gives "/a/player_api.php". An empty last segment means there is no file name to replace.
    if (!segments.isEmpty() && !segments.last().isEmpty()) {
        segments.last() = QStringLiteral("player_api.php");
        return segments.join(QLatin1Char('/'));
    }
    // Only an empty path or one ending in a slash gets here, so the name is appended and no folder
    // is lost.
    QString out = path;
    if (!out.endsWith(QLatin1Char('/'))) {
        out += QLatin1Char('/');
    }
    return out + QStringLiteral("player_api.php");
}

std::optional<qint64> OnboardingM3uProbeService::intValue(const Json* value) {
    return probeIntValue(value);
}

std::optional<QDateTime> OnboardingM3uProbeService::unixDate(const Json* value) {
    return probeUnixDate(value);
}

std::optional<QString> OnboardingM3uProbeService::queryValue(const QUrl& url, const QString& key) {
    // The query is split while still encoded, so an escaped separator stays inside its value:
    // "username=a%26b&password=c" gives two pairs, and the first value decodes to "a&b".
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& pair : query.split('&')) {
        // Only the first '=' separates key from value: "password=a=b" gives "a=b". When a key
        // occurs twice, the first one wins.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray rawKey = eq < 0 ? pair : pair.left(eq);
        if (decodePanelValue(rawKey) == key) {
            // A key without '=' counts as present with an empty value, unlike a missing key, which
            // gives none. probe() skips the account check in both cases.
            return eq < 0 ? QString() : decodePanelValue(pair.mid(eq + 1));
        }
    }
    return std::nullopt;
}

QUrl OnboardingM3uProbeService::accountUrl(const QUrl& link, const QString& username,
                                           const QString& password, const QString& action) {
    QUrl url = link;
    // The path is read encoded and set in strict mode so that its escapes survive as they are:
    // "/a%20b/get.php" becomes "/a%20b/player_api.php". The default decoded mode would escape the
    // percent sign again.
    url.setPath(replaceFileName(link.path(QUrl::FullyEncoded)), QUrl::StrictMode);
    // Values are escaped before they are joined, so a password "p&q+1" is sent as "p%26q%2B1" and
    // can neither start another parameter nor have its plus read as a blank.
    QByteArray query = "username=" + QUrl::toPercentEncoding(username) +
                       "&password=" + QUrl::toPercentEncoding(password);
    if (!action.isEmpty()) {
        query += "&action=" + QUrl::toPercentEncoding(action);
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QCoro::Task<void> OnboardingM3uProbeService::run(ProbeHttpRequest* request) const {
    request->start();
    // The signal is awaited only if the request is still open after start(). A request that had
    // already finished would not signal again, and the coroutine would never resume. The caller
    // keeps the request alive until this task ends.
    if (!request->done()) {
        co_await qCoro(request, &ProbeHttpRequest::finished);
    }
}

QCoro::Task<std::optional<Json>> OnboardingM3uProbeService::readJson(QNetworkAccessManager* network,
                                                                     QUrl url) const {
    ProbeHttpLimits limits;
    limits.open = m_timings.open;
    limits.head = m_timings.head;
    limits.body = m_timings.jsonBody;
    limits.maxBytes = m_timings.jsonMaxBytes;
    limits.maxRedirects = m_timings.maxRedirects;
    limits.accept = "application/json";
    // Held in the coroutine frame, the request outlives the suspension in run() and is freed on
    // each return path.
    auto request = std::make_unique<ProbeHttpRequest>(network, url, limits);
    co_await run(request.get());
    // Every connection of this check is dropped, whatever the outcome.
    network->clearConnectionCache();
    // Timeouts, HTTP errors and refused redirects all become none here, so callers cannot tell
    // them apart from an answer that is not JSON.
    if (request->outcome() != ProbeHttpRequest::Outcome::Done) {
        co_return std::nullopt;
    }
    co_return parseProbeJson(request->body(), m_timings.jsonMaxBytes);
}

// None tells probe() to try the link as a plain list. Any result, even one for an inactive
// account, ends the probe.
QCoro::Task<std::optional<OnboardingM3uProbeResult>> OnboardingM3uProbeService::probeXtream(
    QNetworkAccessManager* network, QUrl url, QString username, QString password) const {
    const QUrl accountCheck = accountUrl(url, username, password);
    const std::optional<Json> answer = co_await readJson(network, accountCheck);
    if (!answer) {
        co_return std::nullopt;
    }
    const std::optional<ProbeAccountInfo> account = readProbeAccount(*answer);
    if (!account) {
        co_return std::nullopt;
    }
    OnboardingM3uProbeResult result;
    result.kind = OnboardingM3uProbeKind::Xtream;
    result.host = url.host();
    result.username = username;
    result.status = account->status;
    result.expiresAt = account->expiresAt;
    result.maxConnections = account->maxConnections;
    result.activeConnections = account->activeConnections;
    const bool active = account->active;
    // The counts are read for inactive accounts too. Passing the address of the local result works
    // because this frame stays suspended until the call has finished; starting it without awaiting
    // would leave a dangling pointer.
    co_await readXtreamCategoryCounts(network, url, username, password, &result);
    result.ok = active;
    if (active) {
        result.title = QStringLiteral("Lista encontrada");
        result.message = QStringLiteral("Conferimos sua lista e ela esta pronta para importacao.");
    } else {
        result.title = QStringLiteral("Lista sem acesso ativo");
        result.message = QStringLiteral("O servidor respondeu, mas a lista nao parece ativa.");
    }
    co_return result;
}

QCoro::Task<void> OnboardingM3uProbeService::readXtreamCategoryCounts(
    QNetworkAccessManager* network, QUrl url, QString username, QString password,
    OnboardingM3uProbeResult* result) const {
    // Each action is paired with the address of the field it fills, so another list needs only a
    // new row here and a field in the result.
    const std::pair<const char*, std::optional<qint64>*> lists[] = {
        {"get_live_categories", &result->liveCategoryCount},
        {"get_vod_categories", &result->vodCategoryCount},
        {"get_series_categories", &result->seriesCategoryCount},
    };
    // The requests run one after another, and a failed one does not stop the rest. Its count stays
    // unset, which differs from 0, the count of an empty array.
    for (const auto& [action, count] : lists) {
        const QUrl target = accountUrl(url, username, password, QString::fromLatin1(action));
        const std::optional<Json> answer = co_await readJson(network, target);
        if (answer) {
            *count = probeCategoryCount(*answer);
        }
    }
}

QCoro::Task<OnboardingM3uProbeResult> OnboardingM3uProbeService::probeM3u(
    QNetworkAccessManager* network, QUrl url) const {
    ProbeHttpLimits limits;
    limits.open = m_timings.open;
    limits.head = m_timings.head;
    limits.idle = m_timings.chunk;
    limits.body = m_timings.listBody;
    // The body is kept as text up to textLimit characters. A list whose first #EXTINF lies beyond
    // that point is reported as not recognised.
    limits.text = true;
    limits.textLimit = m_timings.textLimit;
    limits.maxRedirects = m_timings.maxRedirects;
    auto request = std::make_unique<ProbeHttpRequest>(network, url, limits);
    co_await run(request.get());
    network->clearConnectionCache();
    const QString host = url.host();
    switch (request->outcome()) {
        case ProbeHttpRequest::Outcome::Done: {
            const QString& text = request->text();
            // Both markers are needed, in exact upper case but at any position, so text before the
            // header does no harm. A header without a single entry is rejected.
            if (text.contains(QLatin1String("#EXTM3U")) &&
                text.contains(QLatin1String("#EXTINF"))) {
                co_return plainResult(
                    host, true, QStringLiteral("Lista M3U encontrada"),
                    QStringLiteral("O link retornou uma lista M3U valida para importacao."));
            }
            co_return plainResult(
                host, false, QStringLiteral("Formato nao reconhecido"),
                QStringLiteral("O link respondeu, mas nao parece ser uma lista M3U."));
        }
        case ProbeHttpRequest::Outcome::HttpStatus:
        case ProbeHttpRequest::Outcome::Redirected:
            co_return plainResult(
                host, false, QStringLiteral("Lista indisponivel"),
                QStringLiteral("O servidor respondeu HTTP %1.").arg(request->status()));
        case ProbeHttpRequest::Outcome::Timeout:
            co_return plainResult(
                host, false, QStringLiteral("Tempo esgotado"),
                QStringLiteral("O servidor da lista demorou demais para responder."));
        case ProbeHttpRequest::Outcome::Running:
        case ProbeHttpRequest::Outcome::Failure:
            break;
    }
    co_return plainResult(host, false, QStringLiteral("Nao foi possivel verificar"),
                          QStringLiteral("Confira o link e tente novamente."));
}

QCoro::Task<OnboardingM3uProbeResult> OnboardingM3uProbeService::probe(QString link) const {
    // Surrounding blanks from pasting are removed first, because strict mode rejects a malformed
    // link instead of repairing it.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        co_return invalidLink();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        co_return unsupportedLink();
    }
    // The link is logged through loggableLink and not directly, because its query may hold the
    // password.
    qCDebug(lcApi).noquote() << "[M3U_PROBE] probing" << ImportService::loggableLink(link);
    // One client for this probe alone, gone with its connections when the probe ends.
    auto network = std::make_unique<QNetworkAccessManager>();
    // The client follows no redirect by itself; the maxRedirects limit is handed to each
    // ProbeHttpRequest instead.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const std::optional<QString> username = queryValue(url, QStringLiteral("username"));
    const std::optional<QString> password = queryValue(url, QStringLiteral("password"));
    // Both values must be non-empty: "username=a&password=" goes straight to the list check.
    if (username && password && !username->isEmpty() && !password->isEmpty()) {
        std::optional<OnboardingM3uProbeResult> account =
            co_await probeXtream(network.get(), url, *username, *password);
        // An account found inactive also returns here, so its message is not replaced by the
        // outcome of a list download.
        if (account) {
            qCDebug(lcApi).noquote() << "[M3U_PROBE] account check:" << account->title;
            co_return *account;
        }
    }
    OnboardingM3uProbeResult plain = co_await probeM3u(network.get(), url);
    qCDebug(lcApi).noquote() << "[M3U_PROBE] list check:" << plain.title;
    co_return plain;
}

}  // namespace corvane
