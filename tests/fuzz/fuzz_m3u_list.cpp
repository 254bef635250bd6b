// The M3U list an import job downloads from the list server, as the development gateway
// reads it: the "#EXTM3U" head, each "#EXTINF" title and the stream line after it. (The
// app's own link probe only looks for those two markers in strictly decoded text.)
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "store/m3u_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qint64 lines = 0;
    const auto entries = devgw::parseM3u(bytes, &lines);
    if (!entries) {
        return 0;
    }
    // Every entry takes a title line and a stream line.
    FUZZ_CHECK(2 * entries->size() < lines);
    for (const devgw::M3uEntry& entry : *entries) {
        FUZZ_CHECK(!entry.key.isEmpty() && !entry.key.startsWith(QLatin1Char('#')));
        FUZZ_CHECK(entry.kind == QLatin1String("movie") || entry.kind == QLatin1String("series") ||
                   entry.kind == QLatin1String("live"));
    }
    return 0;
}
