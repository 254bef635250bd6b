/*
 * Builds the session from the gateway's JSON, writes it back under the same keys and makes changed
 * copies. Account and profiles are handed to their own models, so a session is read and written as
 * one nested object. QML gets the profiles through a separate variant list.
 */
#include "model/auth_session_model.h"

namespace corvane {

AuthSessionModel AuthSessionModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "session");
    AuthSessionModel s;
    // Must be read before the session kind, whose default depends on it.
    s.refreshToken = json::text(obj, "refresh_token");
    s.accessToken = json::text(obj, "access_token");
    s.expiresIn = json::integer(obj, "expires_in", 0);
    s.account = AccountModel::fromJson(json::requiredObject(obj, "account"));
    s.profiles = json::list(obj, "profiles", &ProfileModel::fromJson);
    // Without a kind in the JSON the refresh token decides: an empty one gives "convidado", any
    // other gives "assinante".
    s.sessionKind = json::text(
        obj, "session_kind", QString::fromLatin1(s.refreshToken.isEmpty() ? kGuest : kSubscriber));
    // The profile is read from its own object and is not looked up in the profiles list.
    if (const Json* selected = json::optObject(obj, "selected_profile")) {
        s.selectedProfile = ProfileModel::fromJson(*selected);
    }
    return s;
}

Json AuthSessionModel::toJson() const {
    Json out = Json::object();
    out["access_token"] = accessToken.toStdString();
    out["refresh_token"] = refreshToken.toStdString();
    out["expires_in"] = expiresIn;
    out["account"] = account.toJson();
    Json list = Json::array();
    for (const ProfileModel& p : profiles) {
        list.push_back(p.toJson());
    }
    out["profiles"] = std::move(list);
    out["session_kind"] = sessionKind.toStdString();
    // No selected profile is written as null, so the key is present either way.
    out["selected_profile"] = selectedProfile ? selectedProfile->toJson() : Json(nullptr);
    return out;
}

AuthSessionModel AuthSessionModel::copyWith(const Changes& changes) const {
    AuthSessionModel copy = *this;
    if (changes.accessToken)
        copy.accessToken = *changes.accessToken;
    if (changes.refreshToken)
        copy.refreshToken = *changes.refreshToken;
    if (changes.expiresIn)
        copy.expiresIn = *changes.expiresIn;
    if (changes.account)
        copy.account = *changes.account;
    if (changes.profiles)
        copy.profiles = *changes.profiles;
    if (changes.sessionKind)
        copy.sessionKind = *changes.sessionKind;
    if (changes.selectedProfile)
        copy.selectedProfile = changes.selectedProfile;
    // Runs last, so it also drops a profile that the step above has just set.
    if (changes.clearSelectedProfile)
        copy.selectedProfile.reset();
    return copy;
}

// Wraps a copy of each profile, in list order.
QVariantList AuthSessionModel::profilesVariant() const {
    QVariantList out;
    out.reserve(profiles.size());
    for (const ProfileModel& p : profiles) {
        out.append(QVariant::fromValue(p));
    }
    return out;
}

}  // namespace corvane
