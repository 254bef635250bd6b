/*
 * Splits a request head into its first line and headers, then derives from the headers how the
 * connection goes on after it. parseHttpRequestHead fills its two outputs as it reads, so they may
 * be half filled when it returns false.
 */
#include "cast/proxy/http_request_head.h"

namespace corvane::cast {

bool parseHttpRequestHead(const QByteArray& head, HttpRequestHead& request,
                          HttpRequestFraming& framing) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // Two spaces in a row make an empty fourth part, so such a line is refused, as is a target
    // that is a full URL.
    if (first.size() != 3 || first[0].isEmpty() || !first[1].startsWith('/') ||
        !first[2].startsWith("HTTP/1.")) {
        return false;
    }
    request.method = first[0];
    request.target = first[1];
    request.version = first[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return false;
        }
        // Only the first colon splits: "Host: tv:8080" keeps "tv:8080" as its value.
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray connection = request.header("connection").toLower();
    framing.keepAlive = request.version == "HTTP/1.1" && !connection.contains("close");
    if (request.hasHeader("transfer-encoding")) {
        framing.keepAlive = false;
        framing.chunked = true;
    }
    framing.bodyBytes = 0;
    const QByteArray length = request.header("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        const qint64 value = length.toLongLong(&ok);
        // A number too large for qint64 also clears ok.
        if (!ok || value < 0) {
            return false;
        }
        framing.bodyBytes = value;
    }
    return true;
}

// A header with an empty value looks the same as a missing one here; hasHeader tells them apart.
QByteArray HttpRequestHead::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool HttpRequestHead::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray HttpRequestHead::path() const {
    const qsizetype query = target.indexOf('?');
    const qsizetype fragment = target.indexOf('#');
    qsizetype end = target.size();
    if (query >= 0) {
        end = query;
    }
    // The earlier mark wins: "/a#b?c" gives "/a", although its query mark comes later.
    if (fragment >= 0 && fragment < end) {
        end = fragment;
    }
    return target.left(end);
}

}  // namespace corvane::cast
