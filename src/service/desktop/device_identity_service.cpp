/*
 * Loads the installation's identity from disk, or makes one and stores it. Each getOrCreate call
 * reads the file again, as nothing is kept in memory. A file that is missing, malformed or holds
 * too short an id counts as no identity, and a new one then replaces it. The file has the same
 * JSON shape as the authentication payload, so the keys written and read must stay in step.
 */
#include "service/desktop/device_identity_service.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <optional>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/user_data_dir.h"
#include "utils/bounded_json.h"

namespace corvane {
namespace {

std::optional<DeviceIdentity> readStored(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte past the limit is requested, so an oversized file reaches the parser as too long
    // instead of being cut to a size it would accept.
    const QByteArray bytes = file.read(DeviceIdentityService::kMaxFileBytes + 1);
    try {
        const Json json = json::parseBoundedOrThrow(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            DeviceIdentityService::kMaxFileBytes);
        if (!json.is_object()) {
            return std::nullopt;
        }
        DeviceIdentity identity;
        identity.deviceId = json::text(json, "device_id").trimmed();
        identity.deviceLabel = json::text(json, "device_label").trimmed();
        identity.devicePlatform = json::text(json, "device_platform").trimmed();
        // Measured after trimming, so padding with blanks cannot reach the 16 characters.
        if (identity.deviceId.size() < DeviceIdentityService::kMinimumIdLength) {
            return std::nullopt;
        }
        // A missing label or platform does not cost the id: it is filled in for this result only
        // and not written back.
        if (identity.deviceLabel.isEmpty()) {
            identity.deviceLabel = DeviceIdentity::buildLabel(QSysInfo::machineHostName());
        }
        if (identity.devicePlatform.isEmpty()) {
            identity.devicePlatform = DeviceIdentity::currentPlatform();
        }
        return identity;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

Json DeviceIdentity::toAuthPayload() const {
    Json out = Json::object();
    out["device_id"] = deviceId.toStdString();
    out["device_label"] = deviceLabel.toStdString();
    out["device_platform"] = devicePlatform.toStdString();
    return out;
}

QString DeviceIdentity::currentPlatform() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

QString DeviceIdentity::buildLabel(const QString& hostName, const QString& platform) {
    const QString host = hostName.trimmed();
    return host.isEmpty() ? platform : platform + QStringLiteral(" - ") + host;
}

QString DeviceIdentity::newDeviceId() {
    // Left uninitialised because generate() fills all eight 32-bit words. Base64 turns the 32
    // bytes into 44 characters, and dropping the one "=" leaves 43.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<DeviceIdentity> DeviceIdentityService::getOrCreate() const {
    const QString path = platform::userDataFile(QString::fromLatin1(kFileName));
    if (std::optional<DeviceIdentity> stored = readStored(path)) {
        co_return *stored;
    }
    DeviceIdentity identity;
    identity.deviceId = DeviceIdentity::newDeviceId();
    identity.deviceLabel = DeviceIdentity::buildLabel(QSysInfo::machineHostName());
    identity.devicePlatform = DeviceIdentity::currentPlatform();
    // Written before returning: if this throws, the caller gets no identity that the next start
    // would not find.
    platform::writeFileAtomically(path, QByteArray::fromStdString(identity.toAuthPayload().dump()));
    co_return identity;
}

}  // namespace corvane
