#pragma once
// The installation's identity that every authentication request carries, kept in
// "device.json" next to the session.

#include <QString>

#include <QCoroTask>

#include "utils/json_read.h"

namespace corvane {

struct DeviceIdentity {
    QString deviceId;        // base64url of 32 secure random bytes, no padding: 43 characters
    QString deviceLabel;     // "<platform> - <host name>", or the platform alone
    QString devicePlatform;  // "windows" on Windows, else the system's name in lower case

    // {"device_id", "device_label", "device_platform"} in this order.
    Json toAuthPayload() const;

    // The platform name of this build ("windows", "linux" ...).
    static QString currentPlatform();
    // The label for a host name: platform, " - ", the trimmed host; the platform alone
    // when the trimmed host name is empty.
    static QString buildLabel(const QString& hostName, const QString& platform = currentPlatform());
    static QString newDeviceId();

    bool operator==(const DeviceIdentity&) const = default;
};

class DeviceIdentityService {
public:
    static constexpr const char* kFileName = "device.json";
    static constexpr int kMinimumIdLength = 16;
    // The file holds three short texts; a larger one (or one nested past json::kMaxDepth)
    // is unreadable and a new identity is made.
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    // The stored identity, or a new one written to "device.json". Reading problems lead
    // to a new identity; a failure to write it fails with platform::FileError.
    QCoro::Task<DeviceIdentity> getOrCreate() const;
};

}  // namespace corvane
