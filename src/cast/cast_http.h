#pragma once
// One HTTP exchange with a receiver on the local network: its own client, no proxy, no
// redirects, a limit for each stage (opening, the answer's head, the whole body) and a
// cap on the body's size. The client is gone when the exchange ends, on every road.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <stdexcept>

#include <QCoroTask>

namespace corvane::cast {

struct HttpStageLimits {
    std::chrono::milliseconds open = std::chrono::seconds(3);
    std::chrono::milliseconds head = std::chrono::seconds(5);
    std::chrono::milliseconds body = std::chrono::seconds(5);
    qint64 maxBodyBytes = 256 * 1024;
};

struct CastHttpRequest {
    QUrl url;
    QByteArray verb = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct CastHttpAnswer {
    int status = 0;
    QByteArray body;
};

// A failure of the exchange itself (no answer, a stage over its limit, a body too large,
// a refused URL); an HTTP error status is an answer, not a failure.
class CastHttpError : public std::runtime_error {
public:
    enum class Kind { Refused, Connection, Timeout, TooLarge };
    CastHttpError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Only http URLs are fetched: the client would otherwise also open file:, qrc: and data:.
QCoro::Task<CastHttpAnswer> castHttpExchange(CastHttpRequest request, HttpStageLimits limits);

}  // namespace corvane::cast
