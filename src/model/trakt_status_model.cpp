/*
 * Reads a Trakt connection, the status that may contain one, and the data for a device sign-in.
 * The status reader hands a connection object, when there is one, to the connection reader.
 * Members that are not kept still go through checkText, so a wrong type there fails the read as
 * well.
 */
#include "model/trakt_status_model.h"

namespace corvane {

namespace {

// Members that are only checked: a present value of another kind fails the read.
void checkText(const Json& obj, std::string_view key) {
    (void)json::optText(obj, key);
}

}  // namespace

TraktConnectionModel TraktConnectionModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "connection");
    TraktConnectionModel connection;
    connection.username = json::text(obj, "username");
    checkText(obj, "connected_at");
    checkText(obj, "last_checked_at");
    checkText(obj, "expires_at");
    return connection;
}

TraktStatusModel TraktStatusModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "dados");
    TraktStatusModel status;
    status.configured = json::flag(obj, "configured");
    status.connected = json::flag(obj, "connected");
    checkText(obj, "verification_url");
    // connected and connection are read independently: without the object, status.connection stays
    // as constructed even if connected is true.
    if (const Json* connection = json::optObject(obj, "connection")) {
        status.connection = TraktConnectionModel::fromJson(*connection);
    }
    return status;
}

TraktDeviceAuthModel TraktDeviceAuthModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "dados");
    TraktDeviceAuthModel auth;
    auth.authId = json::integer(obj, "auth_id", 0);
    checkText(obj, "username");
    auth.userCode = json::text(obj, "user_code");
    auth.verificationUrl =
        json::text(obj, "verification_url", QString::fromLatin1(kDefaultVerificationUrl));
    // The fallback here is 0 seconds, while the interval below falls back to a named default.
    auth.expiresInSeconds = json::integer(obj, "expires_in", 0);
    auth.intervalSeconds = json::integer(obj, "interval_seconds", kDefaultIntervalSeconds);
    return auth;
}

}  // namespace corvane
