#pragma once
// What every SSDP search of the casting layer shares: the M-SEARCH text, the reading of
// an answer's headers, where searches go (SsdpConfig) and the guard that keeps test runs
// on loopback.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

#include <QCoroTask>

#include "cast/cast_http.h"
#include "cast/cast_network.h"
#include "cast/cast_receiver.h"
#include "cast/discovery/ssdp_headers.h"

class QUdpSocket;
class QObject;

namespace corvane::cast {

// "M-SEARCH * HTTP/1.1" with HOST, MAN "ssdp:discover", MX 3 and ST, CR LF after every
// line and an empty line at the end.
QByteArray ssdpSearchMessage(const QString& searchTarget, const QString& host);

// Reads a device description; the limits hold the stage limits and the size cap.
using DescriptionFetcher = std::function<QCoro::Task<QByteArray>(QUrl, HttpStageLimits)>;

QCoro::Task<QByteArray> httpDescriptionFetch(QUrl url, HttpStageLimits limits);

struct SsdpConfig {
    QHostAddress target = QHostAddress(QStringLiteral("239.255.255.250"));
    quint16 port = 1900;
    QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    std::chrono::milliseconds burstInterval = std::chrono::seconds(3);
    // Empty: httpDescriptionFetch.
    DescriptionFetcher fetchDescription;
    HttpStageLimits descriptionLimits{std::chrono::seconds(3), std::chrono::seconds(5),
                                      std::chrono::seconds(5), 256 * 1024};
    // Which networks count as directly attached; empty: this machine's interfaces.
    LocalNetworkSource networks;
    int maxAnswersInFlight = 32;
    qint64 maxDatagramBytes = 8 * 1024;

    // The target the app's settings name; a loopback target binds to loopback, so such
    // a search never leaves the machine.
    static SsdpConfig fromSettings();
    QString hostHeader() const;
};

// With CORVANE_TEST_LOOPBACK_ONLY=1 (every test run), a search to any other address
// stops the process.
void assertSearchTargetAllowed(const QHostAddress& target);

// Ends a search: the socket stops reporting to its owner, closes, and goes through the
// event loop (a datagram handler may be running on it); the pointer is cleared.
void closeSearchSocket(QUdpSocket*& socket, QObject* owner);

}  // namespace corvane::cast
