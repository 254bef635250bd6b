// A DLNA device description as discovery reads it once fetched: the first MediaRenderer,
// its fields and its AVTransport control URL, or nothing.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "cast/dlna/dlna_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto description = corvane::cast::readDlnaDescription(xml);
    if (description) {
        (void)description->friendlyName.size();
        (void)description->avTransportControlUrl.size();
    }
    return 0;
}
