// A Chromecast's byte stream as the channel reads it: length-prefixed CastMessages, split
// wherever the socket splits them. The first byte of the input picks the chunk size, so
// the fuzzer also tries frames cut at every place.
#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

#include "cast/chromecast/cast_frame.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::cast;
    if (size == 0) {
        return 0;
    }
    const qsizetype chunk = 1 + data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1),
                            static_cast<qsizetype>(size - 1));
    CastFrameReader reader;
    QList<castv2::CastMessage> messages;
    bool open = true;
    for (qsizetype offset = 0; offset < stream.size(); offset += chunk) {
        const bool fed = reader.feed(stream.mid(offset, chunk), &messages);
        // Once broken, the reader keeps nothing and takes nothing more.
        FUZZ_CHECK(open || !fed);
        open = fed;
        if (!fed) {
            FUZZ_CHECK(reader.error() != CastFrameReader::Error::None);
            FUZZ_CHECK(reader.buffered() == 0);
        }
        // Never more than one frame's length prefix and its largest body held.
        FUZZ_CHECK(reader.buffered() <= 4 + qsizetype(kCastMaxFrameLength));
    }
    for (const castv2::CastMessage& message : messages) {
        (void)message.namespace_().size();
    }
    return 0;
}
