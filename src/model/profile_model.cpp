/*
 * Converts a profile from JSON and back, using the same four keys both ways.
 */
#include "model/profile_model.h"

namespace corvane {

ProfileModel ProfileModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "profile");
    ProfileModel p;
    p.id = json::requiredInt(obj, "id");
    p.accountId = json::requiredInt(obj, "account_id");
    p.name = json::text(obj, "name");
    p.avatarUrl = json::optText(obj, "avatar_url");
    return p;
}

Json ProfileModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["account_id"] = accountId;
    out["name"] = name.toStdString();
    // A profile without an avatar is written with an explicit null, so the key is in the output
    // either way.
    out["avatar_url"] = avatarUrl ? Json(avatarUrl->toStdString()) : Json(nullptr);
    return out;
}

}  // namespace corvane
