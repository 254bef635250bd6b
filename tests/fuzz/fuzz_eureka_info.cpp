// A receiver's /setup/eureka_info answer, as the Chromecast discovery reads it.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "cast/discovery/eureka_info.h"

// Copies the input into a QByteArray, lets readEurekaInfo parse it and traps when the result has
// more entries, a longer key or a longer value than the reader's limits; a size exactly at a limit
// passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const corvane::cast::CastMetadata entries = corvane::cast::readEurekaInfo(body);
    if (entries.size() > corvane::cast::kMaxEurekaEntries) {
        __builtin_trap();
    }
    for (const auto& [key, value] : entries.entries()) {
        if (key.size() > corvane::cast::kMaxMetadataKeyChars ||
            value.size() > corvane::cast::kMaxReceiverTextChars) {
            __builtin_trap();
        }
    }
    return 0;
}
