/*
 * Turns list bytes into entries in one forward pass. An #EXTINF line supplies the title, and the
 * next line that is neither blank nor a # line supplies the URL that completes the entry. The
 * URL's path decides the kind, and a series title then loses its episode marker.
 */
#include "store/m3u_list.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace devgw {

namespace {

// A series entry's name without its episode marker ("Serie S01E02" -> "Serie").
QString seriesName(const QString& title) {
    // The marker needs whitespace before it, so a trimmed title that is nothing but "S01E02" stays
    // whole.
    static const QRegularExpression marker(QStringLiteral(R"(\s+S\d+\s*E\d+.*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return QString(title).remove(marker).trimmed();
}

}  // namespace

// lines must not be null. It is written before the head check, so it is set even when nullopt is
// returned. Repeated URLs stay separate entries.
std::optional<QList<M3uEntry>> parseM3u(const QByteArray& bytes, qint64* lines) {
    const QString text = QString::fromUtf8(bytes);
    const QStringList all = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    *lines = all.size();
    qsizetype first = 0;
    while (first < all.size() && all.at(first).trimmed().isEmpty()) {
        ++first;
    }
    if (first >= all.size() || !all.at(first).trimmed().startsWith(QLatin1String("#EXTM3U"))) {
        return std::nullopt;
    }
    QList<M3uEntry> entries;
    QString pendingTitle;
    bool havePending = false;
    for (qsizetype i = first + 1; i < all.size(); ++i) {
        const QString line = all.at(i).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (line.startsWith(QLatin1String("#EXTINF"))) {
            // The title follows the last comma outside the attributes' quotes.
            bool quoted = false;
            qsizetype comma = -1;
            for (qsizetype c = 0; c < line.size(); ++c) {
                if (line.at(c) == QLatin1Char('"')) {
                    quoted = !quoted;
                } else if (line.at(c) == QLatin1Char(',') && !quoted) {
                    comma = c;
                }
            }
            pendingTitle = comma >= 0 ? line.mid(comma + 1).trimmed() : QString();
            havePending = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('#')) || !havePending) {
            continue;
        }
        // Only the path is tested: a "/movie/" inside a query string does not count, and any other
        // path falls through to live.
        const QString path = QUrl(line).path();
        M3uEntry entry;
        entry.key = line;
        entry.title = pendingTitle;
        if (path.startsWith(QLatin1String("/movie/"))) {
            entry.kind = QStringLiteral("movie");
        } else if (path.startsWith(QLatin1String("/series/"))) {
            entry.kind = QStringLiteral("series");
            entry.title = seriesName(pendingTitle);
        } else {
            entry.kind = QStringLiteral("live");
        }
        entries.append(entry);
        // One title serves one URL, so a second URL straight after it is skipped.
        havePending = false;
    }
    return entries;
}

}  // namespace devgw
