/*
 * Translates the cast library's protocols, session states and devices into the player's own types,
 * and those into fixed texts. The switches map value by value, with a fallback after each for a
 * value that has no case. CastDeviceModel::fromDevice copies a discovered receiver, and the copy's
 * metadata is later searched for a firmware version, from which the compatibility check takes the
 * major number.
 */
#include "service/cast/cast_device_model.h"

#include <QRegularExpression>

namespace corvane {

QString castCapabilityText(CastCapability capability) {
    switch (capability) {
        case CastCapability::chromecast:
            return QStringLiteral("CastCapability.chromecast");
        case CastCapability::dlna:
            return QStringLiteral("CastCapability.dlna");
        case CastCapability::airplay:
            return QStringLiteral("CastCapability.airplay");
    }
    return {};
}

// A protocol without a case is treated as dlna, the same value a default-constructed
// CastDeviceModel has.
CastCapability castCapabilityFor(cast::CastProtocol protocol) {
    switch (protocol) {
        case cast::CastProtocol::Chromecast:
            return CastCapability::chromecast;
        case cast::CastProtocol::AirPlay:
            return CastCapability::airplay;
        case cast::CastProtocol::Dlna:
            return CastCapability::dlna;
    }
    return CastCapability::dlna;
}

// PlayerCastService puts these words in its diagnostic readings and compares one with "idle" to
// detect refused media, so changing that word here means changing it there too.
QString castSessionStatusName(CastSessionStatus status) {
    switch (status) {
        case CastSessionStatus::connecting:
            return QStringLiteral("connecting");
        case CastSessionStatus::connected:
            return QStringLiteral("connected");
        case CastSessionStatus::loading:
            return QStringLiteral("loading");
        case CastSessionStatus::playing:
            return QStringLiteral("playing");
        case CastSessionStatus::paused:
            return QStringLiteral("paused");
        case CastSessionStatus::buffering:
            return QStringLiteral("buffering");
        case CastSessionStatus::idle:
            return QStringLiteral("idle");
        case CastSessionStatus::disconnected:
            return QStringLiteral("disconnected");
    }
    return {};
}

QString castSessionStatusText(CastSessionStatus status) {
    return QStringLiteral("CastSessionStatus.") + castSessionStatusName(status);
}

// A state without a case counts as disconnected, so an unknown state is not taken for a live
// session.
CastSessionStatus castSessionStatusFor(cast::CastSessionState state) {
    switch (state) {
        case cast::CastSessionState::connecting:
            return CastSessionStatus::connecting;
        case cast::CastSessionState::connected:
            return CastSessionStatus::connected;
        case cast::CastSessionState::loading:
            return CastSessionStatus::loading;
        case cast::CastSessionState::playing:
            return CastSessionStatus::playing;
        case cast::CastSessionState::paused:
            return CastSessionStatus::paused;
        case cast::CastSessionState::buffering:
            return CastSessionStatus::buffering;
        case cast::CastSessionState::idle:
            return CastSessionStatus::idle;
        case cast::CastSessionState::disconnected:
            return CastSessionStatus::disconnected;
    }
    return CastSessionStatus::disconnected;
}

QString castProtocolLabel(CastCapability capability) {
    switch (capability) {
        case CastCapability::chromecast:
            return QStringLiteral("Chromecast");
        case CastCapability::dlna:
            return QStringLiteral("DLNA/UPnP");
        case CastCapability::airplay:
            return QStringLiteral("AirPlay");
    }
    return {};
}

// Keeps the whole library device beside the copied fields: connecting needs it, and its metadata
// supplies both the firmware version and the DLNA control URL.
CastDeviceModel CastDeviceModel::fromDevice(const cast::CastReceiverDevice& device) {
    CastDeviceModel model;
    model.id = device.id;
    model.name = device.name;
    model.capability = castCapabilityFor(device.protocol);
    model.address = device.address;
    model.device = device;
    return model;
}

// Searches twice, the precise pattern first. A "CrKey/1.56.5" in the value of some metadata entry
// gives "1.56.5", whatever its key; failing that, a dotted number is taken from an entry whose key
// hints at a version. Within a pass the first matching entry wins.
std::optional<QString> CastDeviceModel::chromecastVersion() const {
    if (capability != CastCapability::chromecast) {
        return std::nullopt;
    }
    static const QRegularExpression crKey(QStringLiteral(R"(CrKey/(\d+\.\d+(?:\.\d+)?))"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const auto& entry : device.metadata.entries()) {
        const auto match = crKey.match(entry.second);
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    // Needs at least two parts joined by a dot, so a plain "12" is not a version while "firmware
    // 1.36.1" gives "1.36.1".
    static const QRegularExpression number(QStringLiteral(R"(\b(\d+\.\d+(?:\.\d+)?)\b)"));
    for (const auto& entry : device.metadata.entries()) {
        const QString key = entry.first.toLower();
        // The key filter keeps unrelated dotted numbers, such as part of an IP address under
        // another key, from being read as a version.
        if (!key.contains(QLatin1String("version")) && !key.contains(QLatin1String("build")) &&
            !key.contains(QLatin1String("release")) && !key.contains(QLatin1String("cast"))) {
            continue;
        }
        const QString value = entry.second.trimmed();
        if (value.isEmpty()) {
            continue;
        }
        // A hinting key without a dotted number does not end the search; the next entry is tried.
        const auto match = number.match(value);
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    return std::nullopt;
}

// "1.56.5" has major 1 and is limited; "2.0" is not. An unknown version, or a major part too large
// for an int, gives false, so a receiver is reported as limited only on a number that was read.
bool CastDeviceModel::hasLimitedChromecastCompatibility() const {
    const auto version = chromecastVersion();
    if (!version) {
        return false;
    }
    bool ok = false;
    const int major = version->section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && major < 2;
}

}  // namespace corvane
