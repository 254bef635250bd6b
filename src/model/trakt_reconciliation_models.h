#pragma once
// The reconciliation list: local watched entries that the linked Trakt account lacks, each
// with the Trakt title proposed for it, read a page at a time; and the answer of sending a
// page. Every key the gateway sends is checked, also those not kept: a present value of
// another kind throws JsonTypeError.

#include <QList>
#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

class TraktReconciliationLocalModel {
public:
    QString title;
    QString contentType;
    std::optional<qint64> releaseYear;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<QString> watchedAt;
    QString origin;

    static TraktReconciliationLocalModel fromJson(const Json& json);
    bool operator==(const TraktReconciliationLocalModel&) const = default;
};

class TraktReconciliationCandidateModel {
public:
    static constexpr const char* kHighConfidence = "high";

    QString title;
    QString contentType;
    std::optional<qint64> releaseYear;
    std::optional<qint64> tmdbId;
    std::optional<QString> imdbId;
    QString matchConfidence;

    static TraktReconciliationCandidateModel fromJson(const Json& json);
    // The comparison is exact: "High" needs review like any other value.
    bool highConfidence() const { return matchConfidence == QLatin1String(kHighConfidence); }
    bool operator==(const TraktReconciliationCandidateModel&) const = default;
};

class TraktReconciliationItemModel {
public:
    qint64 id = 0;
    TraktReconciliationLocalModel local;
    TraktReconciliationCandidateModel candidate;

    static TraktReconciliationItemModel fromJson(const Json& json);
    bool operator==(const TraktReconciliationItemModel&) const = default;
};

class TraktReconciliationPageModel {
public:
    static constexpr qint64 kPageSize = 20;

    qint64 page = 1;
    qint64 pageSize = kPageSize;
    qint64 total = 0;
    QList<TraktReconciliationItemModel> items;

    // Entries of "items" that are not objects are skipped.
    static TraktReconciliationPageModel fromJson(const Json& json);

    // The range on screen: (page - 1) x page size + 1 up to the smaller of page x page size
    // and the total.
    qint64 firstShown() const;
    qint64 lastShown() const;
    bool hasNext() const;
    bool hasHighConfidence() const;
    bool operator==(const TraktReconciliationPageModel&) const = default;
};

class TraktReconciliationSendPageResultModel {
public:
    qint64 sent = 0;
    qint64 failed = 0;

    static TraktReconciliationSendPageResultModel fromJson(const Json& json);
    bool operator==(const TraktReconciliationSendPageResultModel&) const = default;
};

}  // namespace corvane
