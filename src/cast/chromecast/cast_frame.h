#pragma once
// CASTV2 framing: every message travels as a 4-byte big-endian length followed by that
// many bytes of one CastMessage. The reader takes bytes as the socket hands them over
// (a frame may be split anywhere, several may come in one chunk) and refuses a length
// of 0 or above 65,536 before it buffers anything for it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

#include "cast/cast_metadata.h"
#include "cast/chromecast/cast_channel.pb.h"

namespace corvane::cast {

inline constexpr quint32 kCastMaxFrameLength = 65536;

// One message as this client reads it: the envelope's addresses and its JSON payload.
struct CastJsonMessage {
    QString sourceId;
    QString destinationId;
    QString nameSpace;
    nlohmann::ordered_json payload;  // always an object
};

castv2::CastMessage makeCastMessage(const QString& sourceId, const QString& destinationId,
                                    const QString& nameSpace,
                                    const nlohmann::ordered_json& payload);

// The length prefix and the serialised message.
QByteArray encodeCastFrame(const castv2::CastMessage& message);

// The JSON object a message carries; none for a binary payload, text that is not JSON,
// JSON nested deeper than json::kMaxDepth or JSON that is not an object (such messages
// are ignored, not fatal). The ids and the namespace are cut to kMaxCastIdChars.
std::optional<CastJsonMessage> decodeCastJson(const castv2::CastMessage& message);

class CastFrameReader {
public:
    enum class Error { None, BadLength, BadMessage };

    // Appends bytes and moves every complete message into *out. Returns false once the
    // stream is broken (a refused length or bytes that are no CastMessage); the reader
    // then keeps nothing and takes nothing more.
    bool feed(const QByteArray& bytes, QList<castv2::CastMessage>* out);

    Error error() const { return m_error; }
    // Bytes held for a frame not yet complete.
    qsizetype buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    Error m_error = Error::None;
};

}  // namespace corvane::cast
