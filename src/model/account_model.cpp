/*
 * Turns an account into JSON and back under the same keys, and makes copies with a changed setup
 * status. The session model calls both directions for its nested account.
 */
#include "model/account_model.h"

namespace corvane {
namespace {

// An absent text becomes an explicit null, so its key still appears in the object.
Json optionalText(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

}  // namespace

AccountModel AccountModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "account");
    AccountModel a;
    a.id = json::requiredInt(obj, "id");
    a.login = json::text(obj, "login");
    a.ownerName = json::optText(obj, "owner_name");
    a.email = json::optText(obj, "email");
    a.emailVerified = json::flag(obj, "email_verified");
    // An account sent without a status counts as still waiting for its list, so
    // isCatalogPendingM3u() is true for it.
    a.catalogSetupStatus =
        json::text(obj, "catalog_setup_status", QString::fromLatin1(kPendingM3u));
    return a;
}

Json AccountModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["login"] = login.toStdString();
    out["owner_name"] = optionalText(ownerName);
    out["email"] = optionalText(email);
    out["email_verified"] = emailVerified;
    out["catalog_setup_status"] = catalogSetupStatus.toStdString();
    return out;
}

AccountModel AccountModel::copyWith(const Changes& changes) const {
    AccountModel copy = *this;
    // An empty change keeps the current status.
    if (changes.catalogSetupStatus) {
        copy.catalogSetupStatus = *changes.catalogSetupStatus;
    }
    return copy;
}

}  // namespace corvane
