#pragma once
// The Trakt link of the session's profile as the gateway reports it: the link state, the
// linked account, and a pending device-code authorisation. Every key the gateway sends is
// checked, also those not kept: a present value of another kind throws JsonTypeError.

#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

class TraktConnectionModel {
public:
    QString username;

    static TraktConnectionModel fromJson(const Json& json);
    bool operator==(const TraktConnectionModel&) const = default;
};

class TraktStatusModel {
public:
    bool configured = false;
    bool connected = false;
    std::optional<TraktConnectionModel> connection;

    static TraktStatusModel fromJson(const Json& json);
    bool operator==(const TraktStatusModel&) const = default;
};

class TraktDeviceAuthModel {
public:
    // Trakt's own device activation page, for an answer that names none.
    static constexpr const char* kDefaultVerificationUrl = "https://trakt.tv/activate";
    static constexpr qint64 kDefaultIntervalSeconds = 5;

    qint64 authId = 0;
    QString userCode;
    QString verificationUrl = QString::fromLatin1(kDefaultVerificationUrl);
    qint64 expiresInSeconds = 0;
    qint64 intervalSeconds = kDefaultIntervalSeconds;

    static TraktDeviceAuthModel fromJson(const Json& json);
    bool operator==(const TraktDeviceAuthModel&) const = default;
};

}  // namespace corvane
