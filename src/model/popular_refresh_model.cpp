/*
 * Runs the type checks on a refresh object and returns an empty value, so returning without an
 * exception is the whole result.
 */
#include "model/popular_refresh_model.h"

namespace corvane {

PopularRefreshModel PopularRefreshModel::fromJson(const Json& json) {
    json::expectObject(json, "refresh");
    json::optText(json, "last_checked_at");
    json::optText(json, "last_success_at");
    json::optInt(json, "matched_count");
    json::optText(json, "status");
    json::optText(json, "error_message");
    return PopularRefreshModel();
}

}  // namespace corvane
