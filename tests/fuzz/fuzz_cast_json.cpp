// A receiver's CASTV2 message: the input is the JSON payload, sent through the framing
// as a receiver would send it, then decoded and read as a RECEIVER_STATUS and a
// MEDIA_STATUS the way a Chromecast session reads them.

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cast/chromecast/cast_frame.h"
#include "cast/chromecast/cast_status.h"

using namespace corvane::cast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    castv2::CastMessage message;
    message.set_protocol_version(castv2::CastMessage::CASTV2_1_0);
    message.set_source_id("receiver-0");
    message.set_destination_id("sender-0");
    message.set_namespace_("urn:x-cast:com.google.cast.receiver");
    message.set_payload_type(castv2::CastMessage::STRING);
    message.set_payload_utf8(std::string(reinterpret_cast<const char*>(data), size));

    CastFrameReader reader;
    QList<castv2::CastMessage> received;
    if (!reader.feed(encodeCastFrame(message), &received)) {
        return 0;  // over the frame limit: refused by the framing
    }
    for (const castv2::CastMessage& frame : received) {
        const auto decoded = decodeCastJson(frame);
        if (!decoded) {
            continue;
        }
        (void)castMessageType(decoded->payload);
        (void)castRequestId(decoded->payload);
        const QList<CastApplication> apps = readReceiverApplications(decoded->payload);
        if (apps.size() > kMaxCastApplications) {
            __builtin_trap();
        }
        const CastMediaStatus status = readMediaStatus(decoded->payload);
        if (status.currentTime &&
            (*status.currentTime > kMaxCastSeconds || *status.currentTime < -kMaxCastSeconds)) {
            __builtin_trap();
        }
        if (status.mediaSessionId && *status.mediaSessionId > kMaxCastMediaSessionId) {
            __builtin_trap();
        }
    }
    return 0;
}
