#pragma once
// Reading the M3U list an import job downloads from the list server, apart from the
// import store so that it builds with QtCore alone.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace devgw {

struct M3uEntry {
    QString kind;   // "movie", "series" or "live", from the stream URL's path
    QString title;  // the series name without its episode marker for "series"
    QString key;    // the stream URL: what makes an entry new for an account
};

// Reads an M3U list; a text without the "#EXTM3U" head gives nothing.
std::optional<QList<M3uEntry>> parseM3u(const QByteArray& bytes, qint64* lines);

}  // namespace devgw
