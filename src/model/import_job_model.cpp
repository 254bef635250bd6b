/*
 * Reads an import job into a flat record and classifies its origin. Members of the nested
 * "manual_reimport" object are lifted into the job's own fields, with defaults when that object is
 * missing. Members not kept are still type-checked, so a malformed one fails the read.
 */
#include "model/import_job_model.h"

namespace corvane {

namespace {

// Members that are only checked: a present value of another type fails the read.
void checkText(const Json& obj, std::string_view key) {
    (void)json::optText(obj, key);
}
void checkNumber(const Json& obj, std::string_view key) {
    (void)json::optInt(obj, key);
}

}  // namespace

ImportJobModel ImportJobModel::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "job");
    // Static, so the reference below can bind to it without a copy and stays valid; being const,
    // it can be shared by all calls.
    static const Json kNoObject = Json::object();
    const Json* manualObject = json::optObject(obj, "manual_reimport");
    const Json& manual = manualObject ? *manualObject : kNoObject;

    ImportJobModel job;
    job.id = json::requiredInt(obj, "id");
    (void)json::requiredInt(obj, "account_id");
    checkText(obj, "job_type");
    // A job without an origin counts as a manual reimport, matching the field's default in the
    // class.
    job.originContext = json::text(obj, "origin_context", QString::fromLatin1(kManualReimport));
    job.status = json::text(obj, "status");
    checkText(obj, "file_path");
    job.sourceUrl = json::optText(obj, "source_url");
    checkNumber(obj, "limit_rows");
    checkNumber(obj, "read_count");
    job.importedCount = json::integer(obj, "imported_count", 0);
    job.movieCount = json::integer(obj, "movie_count", 0);
    job.seriesCount = json::integer(obj, "series_count", 0);
    job.liveCount = json::integer(obj, "live_count", 0);
    job.newMovieCount = json::integer(obj, "new_movie_count", 0);
    job.newSeriesCount = json::integer(obj, "new_series_count", 0);
    job.newLiveCount = json::integer(obj, "new_live_count", 0);
    checkNumber(obj, "total_lines");
    job.estimatedItems = json::integer(obj, "estimated_items", 0);
    // Stays optional so that an unknown position is not mistaken for position 0.
    job.queuePosition = json::optInt(obj, "queue_position");
    job.progressMessage = json::optText(obj, "progress_message");
    checkText(obj, "error_message");
    checkText(obj, "started_at");
    job.finishedAt = json::optText(obj, "finished_at");
    checkText(obj, "created_at");
    job.updatedAt = json::optText(obj, "updated_at");
    // "can_retry" and "onboarding_recoverable" may hold anything and are not kept.
    job.recoverable = json::flag(obj, "recoverable");
    checkText(obj, "failure_kind");

    const Json* allowed = json::member(manual, "allowed");
    // Just a JSON false forbids the reimport; absent, null, 0 or "false" leave it allowed. The
    // is_boolean test must come first, because get<bool> throws on other types.
    job.manualReimportAllowed = !(allowed && allowed->is_boolean() && !allowed->get<bool>());
    // The fallback of 7 repeats the field's initializer in the class; change both together.
    job.manualReimportIntervalDays = json::integer(manual, "interval_days", 7);
    job.manualReimportNextAllowedAt = json::optText(manual, "next_allowed_at");
    checkNumber(manual, "remaining_seconds");
    return job;
}

bool ImportJobModel::isOnboardingOrigin(const QString& originContext) {
    // The two manual contexts, kManualReimport and kManualRecovery, give false, as does an empty
    // text.
    return originContext == QLatin1String(kOnboardingInitial) ||
           originContext == QLatin1String(kOnboardingRecovery) ||
           originContext == QLatin1String(kOnboardingAutoRecovery);
}

}  // namespace corvane
