/*
 * Reads a page of reconciliation entries and the counts of a send, and works out which entries of
 * the total are on screen. The page reader calls the item reader for each object in its list, and
 * that one builds a local side and a candidate side. The range methods use page, pageSize and
 * total as received, so their multiplications are checked for overflow.
 */
#include "model/trakt_reconciliation_models.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

namespace {

void checkText(const Json& obj, std::string_view key) {
    (void)json::optText(obj, key);
}
void checkNumber(const Json& obj, std::string_view key) {
    (void)json::optInt(obj, key);
}

// One static object, so the returned reference stays valid after the call.
const Json& emptyObject() {
    static const Json kEmpty = Json::object();
    return kEmpty;
}

}  // namespace

TraktReconciliationLocalModel TraktReconciliationLocalModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "local");
    TraktReconciliationLocalModel local;
    checkNumber(obj, "history_id");
    checkNumber(obj, "item_id");
    checkNumber(obj, "source_id");
    local.title = json::text(obj, "title");
    local.contentType = json::text(obj, "content_type");
    local.releaseYear = json::optInt(obj, "release_year");
    local.seasonNumber = json::optInt(obj, "season_number");
    local.episodeNumber = json::optInt(obj, "episode_number");
    checkText(obj, "episode_title");
    local.watchedAt = json::optText(obj, "watched_at");
    local.origin = json::text(obj, "origin");
    return local;
}

TraktReconciliationCandidateModel TraktReconciliationCandidateModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "candidate");
    TraktReconciliationCandidateModel candidate;
    checkText(obj, "provider");
    candidate.title = json::text(obj, "title");
    candidate.contentType = json::text(obj, "content_type");
    candidate.releaseYear = json::optInt(obj, "release_year");
    candidate.tmdbId = json::optInt(obj, "tmdb_id");
    candidate.imdbId = json::optText(obj, "imdb_id");
    candidate.matchConfidence = json::text(obj, "match_confidence");
    return candidate;
}

TraktReconciliationItemModel TraktReconciliationItemModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "items");
    TraktReconciliationItemModel item;
    item.id = json::integer(obj, "id", 0);
    const Json* local = json::optObject(obj, "local");
    // Without a local object the reader runs on an empty one, so the entry is kept with default
    // values instead of failing; candidate below is treated the same way.
    item.local = TraktReconciliationLocalModel::fromJson(local ? *local : emptyObject());
    const Json* candidate = json::optObject(obj, "candidate");
    item.candidate =
        TraktReconciliationCandidateModel::fromJson(candidate ? *candidate : emptyObject());
    checkText(obj, "status");
    return item;
}

TraktReconciliationPageModel TraktReconciliationPageModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "dados");
    TraktReconciliationPageModel page;
    page.page = json::integer(obj, "page", 1);
    page.pageSize = json::integer(obj, "page_size", kPageSize);
    page.total = json::integer(obj, "total", 0);
    const Json* items = json::member(obj, "items");
    // A missing or null list leaves items empty. Another kind of value fails the whole page,
    // whereas a single entry that is not an object is just skipped.
    if (items && !items->is_null()) {
        if (!items->is_array()) {
            throw JsonTypeError("\"items\" is " + json::typeName(*items) + ", expected array");
        }
        for (const Json& entry : *items) {
            if (entry.is_object()) {
                page.items.append(TraktReconciliationItemModel::fromJson(entry));
            }
        }
    }
    return page;
}

qint64 TraktReconciliationPageModel::lastShown() const {
    qint64 product = 0;
    // Numbers are the gateway's: a product past 64 bits counts as past the total.
    if (__builtin_mul_overflow(page, pageSize, &product)) {
        return total;
    }
    // With pageSize 20 and total 45, page 2 gives 40 and page 3 gives min(60, 45) = 45.
    return std::min(product, total);
}

qint64 TraktReconciliationPageModel::firstShown() const {
    qint64 product = 0;
    // Page 3 of size 20 starts at 2 x 20 + 1 = 41. The INT64_MAX test keeps product + 1 from
    // overflowing; both cases return total + 1, one past the last entry.
    if (__builtin_mul_overflow(page - 1, pageSize, &product) || product == INT64_MAX) {
        return total + 1;
    }
    return product + 1;
}

bool TraktReconciliationPageModel::hasNext() const {
    // With total 45 and size 20, page 2 has a next page (40 < 45) and page 3 has none. An
    // overflowing product also gives false, since lastShown then equals total.
    return lastShown() < total;
}

bool TraktReconciliationPageModel::hasHighConfidence() const {
    // False for an empty page; entries on other pages are not considered.
    return std::any_of(items.cbegin(), items.cend(), [](const TraktReconciliationItemModel& item) {
        return item.candidate.highConfidence();
    });
}

TraktReconciliationSendPageResultModel TraktReconciliationSendPageResultModel::fromJson(
    const Json& json) {
    const Json& obj = json::expectObject(json, "dados");
    TraktReconciliationSendPageResultModel result;
    result.sent = json::integer(obj, "sent", 0);
    result.failed = json::integer(obj, "failed", 0);
    return result;
}

}  // namespace corvane
