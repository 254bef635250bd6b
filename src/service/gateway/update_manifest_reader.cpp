/*
 * Turns the manifest's raw bytes into a model or a reason why not. The checks run from the outside
 * in: encoding, size and nesting, top-level type, then the members, and the first one that fails
 * sets the reason and ends the read.
 */
#include "service/gateway/update_manifest_reader.h"

#include <QStringDecoder>
#include <exception>

#include "utils/bounded_json.h"

namespace corvane {

UpdateManifestRead parseUpdateManifest(const QByteArray& body, qint64 maxBytes) {
    UpdateManifestRead read;
    // Stateless makes a sequence cut off at the end of the body count as an error; a stateful
    // decoder would keep it and wait for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError()) {
        read.failure = QStringLiteral("manifest is not UTF-8");
        return read;
    }
    const std::string bytes = text.toStdString();
    // A negative maxBytes becomes 0 here, as the cast to an unsigned size would otherwise turn it
    // into a huge limit.
    const json::BoundedParse parsed =
        json::parseBounded(bytes, static_cast<std::size_t>(std::max<qint64>(0, maxBytes)));
    if (!parsed.value) {
        read.failure = parsed.failure == json::ParseFailure::TooDeep
                           ? QStringLiteral("manifest unreadable: nested too deep")
                       : parsed.failure == json::ParseFailure::TooLarge
                           ? QStringLiteral("manifest unreadable: too large")
                           : QStringLiteral("manifest unreadable: not JSON");
        return read;
    }
    if (!parsed.value->is_object()) {
        read.failure = QStringLiteral("manifest is not a JSON object");
        return read;
    }
    // fromJson reports a wrong member by throwing; catching it here lets the caller handle each
    // failure through the one failure text.
    try {
        read.manifest = VersionUpdateManifest::fromJson(*parsed.value);
    } catch (const std::exception& error) {
        read.failure = QStringLiteral("manifest unreadable: ") + QString::fromUtf8(error.what());
    }
    return read;
}

}  // namespace corvane
