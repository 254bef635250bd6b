/*
 * Holds the steps a search is built from: the request text, the description fetch over HTTP, the
 * target taken from the settings, and the closing of the socket.
 */
#include "cast/discovery/ssdp.h"

#include <QUdpSocket>

#include "utils/app_settings.h"

namespace corvane::cast {

QByteArray ssdpSearchMessage(const QString& searchTarget, const QString& host) {
    QByteArray message;
    message += "M-SEARCH * HTTP/1.1\r\n";
    message += "HOST: " + host.toUtf8() + "\r\n";
    message += "MAN: \"ssdp:discover\"\r\n";
    message += "MX: 3\r\n";
    message += "ST: " + searchTarget.toUtf8() + "\r\n";
    message += "\r\n";
    return message;
}

QCoro::Task<QByteArray> httpDescriptionFetch(QUrl url, HttpStageLimits limits) {
    CastHttpRequest request;
    request.url = url;
    CastHttpAnswer answer = co_await castHttpExchange(request, limits);
    // An error status becomes an exception, so an error page is not read as a description; the
    // DLNA provider logs it and drops the answer.
    if (answer.status >= 400) {
        throw CastHttpError(CastHttpError::Kind::Refused,
                            "description answered HTTP " + std::to_string(answer.status));
    }
    co_return answer.body;
}

SsdpConfig SsdpConfig::fromSettings() {
    SsdpConfig config;
    const AppSettings::SsdpTarget target = AppSettings::castSsdpTarget();
    config.target = target.address;
    config.port = target.port;
    if (config.target.isLoopback()) {
        config.bindAddress = QHostAddress(QHostAddress::LocalHost);
    }
    return config;
}

QString SsdpConfig::hostHeader() const {
    return target.toString() + QLatin1Char(':') + QString::number(port);
}

void assertSearchTargetAllowed(const QHostAddress& target) {
    if (qEnvironmentVariable("CORVANE_TEST_LOOPBACK_ONLY") == QStringLiteral("1") &&
        !target.isLoopback()) {
        // qFatal ends the process; startDiscovery calls this before it opens a socket, so nothing
        // has been sent by then.
        qFatal("SSDP search to %s refused: CORVANE_TEST_LOOPBACK_ONLY allows loopback only",
               qPrintable(target.toString()));
    }
}

void closeSearchSocket(QUdpSocket*& socket, QObject* owner) {
    // The caller's pointer must not be null. It is cleared first, so code that tests it, such as
    // the datagram loop, sees the search as over.
    QUdpSocket* closing = socket;
    socket = nullptr;
    closing->disconnect(owner);
    closing->close();
    closing->deleteLater();
}

}  // namespace corvane::cast
