#pragma once
// Reading the head of a request to the local HTTP server, apart from its sockets so that
// it builds with QtCore alone.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace corvane::cast {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequestHead {
    QByteArray method;
    QByteArray target;  // as sent, query included
    QByteArray version;
    HttpHeaderList headers;  // in the order received

    // The first header of that name (case-insensitive); empty when missing.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The target's path without its query, still percent-encoded.
    QByteArray path() const;
};

// What the head says of the connection after it.
struct HttpRequestFraming {
    bool keepAlive = false;  // HTTP/1.1 without "connection: close"
    bool chunked = false;    // a transfer-encoding: the body is never read
    qint64 bodyBytes = 0;    // the content-length, 0 without one
};

// The head is everything before its empty line: "METHOD /target HTTP/1.x", then one
// "name: value" per line. False for anything else, or a content-length that is not a
// whole number of 0 or more.
bool parseHttpRequestHead(const QByteArray& head, HttpRequestHead& request,
                          HttpRequestFraming& framing);

}  // namespace corvane::cast
