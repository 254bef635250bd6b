// The update server's manifest as the update check reads it: strict UTF-8, bounded JSON,
// an object with its members' types, or a failure named for the debug line.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "service/gateway/update_manifest_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The transfer's cap on a manifest body.
    constexpr qint64 kManifestBytes = 64 * 1024;
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const corvane::UpdateManifestRead read = corvane::parseUpdateManifest(body, kManifestBytes);
    FUZZ_CHECK(read.manifest.has_value() == read.failure.isEmpty());
    if (read.manifest) {
        FUZZ_CHECK(!read.manifest->downloadUrl || !read.manifest->downloadUrl->isEmpty());
        FUZZ_CHECK(!read.manifest->sha256 || !read.manifest->sha256->isEmpty());
    }
    return 0;
}
