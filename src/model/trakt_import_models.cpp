/*
 * Reads the import job and the two answers that carry it. Both answer readers hand the job object
 * to the job's own reader, so a wrong type inside it fails the outer answer too. The start answer
 * requires a job, while the processing answer can go without one.
 */
#include "model/trakt_import_models.h"

namespace corvane {

namespace {

// The value is cast away because only the type check is wanted.
void checkText(const Json& obj, std::string_view key) {
    (void)json::optText(obj, key);
}
void checkNumber(const Json& obj, std::string_view key) {
    (void)json::optInt(obj, key);
}

}  // namespace

TraktImportJobModel TraktImportJobModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "job");
    TraktImportJobModel job;
    checkNumber(obj, "id");
    checkNumber(obj, "account_id");
    checkNumber(obj, "profile_id");
    job.status = json::text(obj, "status");
    job.totalReceived = json::integer(obj, "total_received", 0);
    job.matchedCount = json::integer(obj, "matched_count", 0);
    job.alreadyKnownCount = json::integer(obj, "already_known_count", 0);
    job.notFoundCount = json::integer(obj, "not_found_count", 0);
    // This default and the page 1 below match the member initialisers, so both must change
    // together.
    job.currentType = json::text(obj, "current_type", QString::fromLatin1(kMovies));
    job.currentPage = json::integer(obj, "current_page", 1);
    // Kept optional so that an unknown page count stays distinct from zero.
    job.pageCount = json::optInt(obj, "page_count");
    checkText(obj, "heartbeat_at");
    job.errorMessage = json::optText(obj, "error_message");
    checkText(obj, "started_at");
    checkText(obj, "finished_at");
    checkText(obj, "created_at");
    checkText(obj, "updated_at");
    return job;
}

TraktImportStartModel TraktImportStartModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "dados");
    TraktImportStartModel start;
    start.job = TraktImportJobModel::fromJson(json::requiredObject(obj, "job"));
    // "worker_started" is a flag: any value reads, none is kept.
    return start;
}

TraktImportProcessModel TraktImportProcessModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "dados");
    TraktImportProcessModel process;
    process.processed = json::flag(obj, "processed");
    const Json* job = json::member(obj, "job");
    // Null, a string or an array leaves process.job empty; an object is read in full and can still
    // throw.
    if (job && job->is_object()) {
        process.job = TraktImportJobModel::fromJson(*job);
    }
    return process;
}

}  // namespace corvane
