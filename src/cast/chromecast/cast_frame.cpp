/*
 * Turns JSON payloads into CASTV2 frames on the way out and socket bytes back into JSON on the way
 * in. Going out, makeCastMessage fills the envelope and encodeCastFrame puts the length in front
 * of it. Coming in, CastFrameReader::feed joins the chunks into whole messages, and decodeCastJson
 * then checks each payload by itself. A broken frame ends the reader for good, while a message
 * with an unusable payload only yields nothing.
 */
#include "cast/chromecast/cast_frame.h"

#include <QtEndian>
#include <string_view>

#include "utils/bounded_json.h"

namespace corvane::cast {

castv2::CastMessage makeCastMessage(const QString& sourceId, const QString& destinationId,
                                    const QString& nameSpace,
                                    const nlohmann::ordered_json& payload) {
    castv2::CastMessage message;
    message.set_protocol_version(castv2::CastMessage::CASTV2_1_0);
    message.set_source_id(sourceId.toStdString());
    message.set_destination_id(destinationId.toStdString());
    message.set_namespace_(nameSpace.toStdString());
    message.set_payload_type(castv2::CastMessage::STRING);
    message.set_payload_utf8(payload.dump());
    return message;
}

QByteArray encodeCastFrame(const castv2::CastMessage& message) {
    const std::string body = message.SerializeAsString();
    QByteArray frame(4, Qt::Uninitialized);
    // The length counts the body alone, not these four bytes: a 300-byte body gives 00 00 01 2C.
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    frame.append(body.data(), static_cast<qsizetype>(body.size()));
    return frame;
}

std::optional<CastJsonMessage> decodeCastJson(const castv2::CastMessage& message) {
    if (message.payload_type() != castv2::CastMessage::STRING || !message.has_payload_utf8()) {
        return std::nullopt;
    }
    // A receiver's status nests a few levels; a payload nested deeper is refused before
    // anything is built, since every copy of such a tree recurses once per level.
    json::BoundedParse parsed = json::parseBounded(message.payload_utf8(), kCastMaxFrameLength);
    // An array or a bare string is valid JSON too; refusing it here is what keeps
    // CastJsonMessage::payload an object.
    if (!parsed.value || !parsed.value->is_object()) {
        return std::nullopt;
    }
    CastJsonMessage decoded;
    decoded.sourceId = json::capText(std::string_view(message.source_id()), kMaxCastIdChars);
    decoded.destinationId =
        json::capText(std::string_view(message.destination_id()), kMaxCastIdChars);
    decoded.nameSpace = json::capText(std::string_view(message.namespace_()), kMaxCastIdChars);
    decoded.payload = std::move(*parsed.value);
    return decoded;
}

// Between calls m_buffer holds at most one unfinished frame, prefix included. Messages completed
// before a broken frame in the same chunk stay in *out although the call returns false.
bool CastFrameReader::feed(const QByteArray& bytes, QList<castv2::CastMessage>* out) {
    if (m_error != Error::None) {
        return false;
    }
    qsizetype offset = 0;
    // A 10-byte body arriving as chunks of 2, 7 and 5 bytes: the first leaves half a prefix, the
    // second completes it and adds 5 body bytes (9 of 14 held), the third brings the last 5 and
    // the message is parsed.
    while (offset < bytes.size() || m_buffer.size() >= 4) {
        if (m_buffer.size() < 4) {
            const qsizetype take = std::min<qsizetype>(4 - m_buffer.size(), bytes.size() - offset);
            m_buffer.append(bytes.constData() + offset, take);
            offset += take;
            if (m_buffer.size() < 4) {
                break;
            }
        }
        // The length is not stored, so a frame spread over several calls has it read again from
        // the prefix each time.
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        if (length == 0 || length > kCastMaxFrameLength) {
            m_buffer.clear();
            // After a bad length nothing tells where the next frame starts, so the error is kept
            // and later calls refuse at once.
            m_error = Error::BadLength;
            return false;
        }
        const qsizetype wanted = 4 + static_cast<qsizetype>(length);
        const qsizetype take = std::min<qsizetype>(wanted - m_buffer.size(), bytes.size() - offset);
        m_buffer.append(bytes.constData() + offset, take);
        offset += take;
        if (m_buffer.size() < wanted) {
            break;
        }
        castv2::CastMessage message;
        if (!message.ParseFromArray(m_buffer.constData() + 4, static_cast<int>(length))) {
            m_buffer.clear();
            m_error = Error::BadMessage;
            return false;
        }
        out->append(std::move(message));
        // Only this frame's bytes were copied; the rest of the chunk is still in bytes at offset,
        // and the next round starts on a new prefix.
        m_buffer.clear();
    }
    return true;
}

}  // namespace corvane::cast
