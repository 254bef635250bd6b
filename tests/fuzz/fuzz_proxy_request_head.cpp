// A receiver's request to the MP4 proxy as the local HTTP server reads it: the head up to
// its empty line, within the 16 KiB cap, then the path and the range the proxy looks at.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "cast/proxy/http_request_head.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::cast;
    constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    const QByteArray buffer =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0 || end + 4 > kMaxHeadBytes) {
        return 0;
    }
    HttpRequestHead request;
    HttpRequestFraming framing;
    if (!parseHttpRequestHead(buffer.left(end), request, framing)) {
        return 0;
    }
    FUZZ_CHECK(framing.bodyBytes >= 0);
    FUZZ_CHECK(!(framing.chunked && framing.keepAlive));
    FUZZ_CHECK(request.target.startsWith('/'));
    FUZZ_CHECK(request.target.startsWith(request.path()));
    (void)request.header("range");
    return 0;
}
