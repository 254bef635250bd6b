#pragma once
// The server-side import of a Trakt account's watched history: one job, and the answers of
// its start and of each processing step. Every key the gateway sends is checked, also
// those not kept: a present value of another kind throws JsonTypeError.

#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

class TraktImportJobModel {
public:
    static constexpr const char* kPending = "pending";
    static constexpr const char* kProcessing = "processing";
    static constexpr const char* kDone = "done";
    static constexpr const char* kFailed = "failed";
    static constexpr const char* kMovies = "movies";
    static constexpr const char* kShows = "shows";

    QString status;
    qint64 totalReceived = 0;
    qint64 matchedCount = 0;
    qint64 alreadyKnownCount = 0;
    qint64 notFoundCount = 0;
    QString currentType = QString::fromLatin1(kMovies);
    qint64 currentPage = 1;
    std::optional<qint64> pageCount;
    std::optional<QString> errorMessage;

    static TraktImportJobModel fromJson(const Json& json);

    // Only "pending" and "processing" run; any other status, the empty one included, not.
    bool running() const {
        return status == QLatin1String(kPending) || status == QLatin1String(kProcessing);
    }
    bool done() const { return status == QLatin1String(kDone); }
    bool failed() const { return status == QLatin1String(kFailed); }

    bool operator==(const TraktImportJobModel&) const = default;
};

class TraktImportStartModel {
public:
    TraktImportJobModel job;

    // The answer without a "job" object is unreadable.
    static TraktImportStartModel fromJson(const Json& json);
    bool operator==(const TraktImportStartModel&) const = default;
};

class TraktImportProcessModel {
public:
    bool processed = false;
    std::optional<TraktImportJobModel> job;

    // A "job" that is not an object gives none, without failing.
    static TraktImportProcessModel fromJson(const Json& json);
    bool operator==(const TraktImportProcessModel&) const = default;
};

}  // namespace corvane
