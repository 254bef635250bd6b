/*
 * Splits an SSDP answer into lines and collects the names and values found there in a
 * CastMetadata.
 */
#include "cast/discovery/ssdp_headers.h"

#include <QRegularExpression>

namespace corvane::cast {

CastMetadata parseSsdpHeaders(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    CastMetadata headers;
    for (const QString& line : text.split(lineBreak)) {
        // Only the first colon separates: "USN: uuid:1" gives "usn" with "uuid:1".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 1) {
            continue;
        }
        headers.set(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

}  // namespace corvane::cast
