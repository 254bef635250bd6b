#pragma once
// Trakt as the development gateway plays it, per profile: the link by device code, the
// watched-history import run step by step, and the reconciliation list of local watched
// entries that "Trakt" lacks. Nothing leaves the machine: the verification address is
// under a reserved test domain, and a code is authorised by the loopback page
// /dev/trakt/authorize?code=... or, when set, by itself after a delay.

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

namespace devgw {

using Json = nlohmann::ordered_json;

class DemoCatalog;

struct TraktDeviceAuth {
    qint64 id = 0;
    QString userCode;
    QString username;
    qint64 createdAtMs = 0;  // on the store's monotonic clock
    bool authorised = false;
};

struct TraktImportJob {
    qint64 id = 0;
    QString status = QStringLiteral("pending");
    qint64 totalReceived = 0;
    qint64 matched = 0;
    qint64 alreadyKnown = 0;
    qint64 notFound = 0;
    QString currentType = QStringLiteral("movies");
    qint64 currentPage = 1;
    std::optional<qint64> pageCount;
    QString startedAt;
    std::optional<QString> finishedAt;
    QString updatedAt;
};

struct TraktReconciliationEntry {
    qint64 id = 0;
    Json local;
    Json candidate;
    bool failsOnce = false;  // the first page send of this entry fails
};

struct TraktProfileState {
    bool connected = false;
    QString username;
    QString connectedAt;
    QList<TraktDeviceAuth> pending;
    std::optional<TraktImportJob> job;
    bool reconciliationBuilt = false;
    QList<TraktReconciliationEntry> reconciliation;
};

class TraktStore {
public:
    static constexpr int kCodeLifetimeSeconds = 600;
    static constexpr int kPollIntervalSeconds = 5;
    static constexpr int kImportPageSize = 10;
    static constexpr int kSeededEntries = 45;
    static constexpr const char* kVerificationUrl = "https://trakt.example/activate";

    TraktStore();

    // Off: every status says "not configured".
    bool configured = true;
    // Above 0: a code authorises itself this long after it was handed out.
    qint64 autoAuthoriseMs = 0;

    TraktProfileState& profile(qint64 accountId, qint64 profileId);

    TraktDeviceAuth& startAuth(TraktProfileState& state, const QString& username);
    // Marks a pending code (any profile) authorised; false when no live code matches.
    bool authorise(const QString& userCode);
    bool expired(const TraktDeviceAuth& auth) const;
    bool authorisedNow(const TraktDeviceAuth& auth) const;

    Json statusJson(const TraktProfileState& state) const;
    Json deviceAuthJson(const TraktDeviceAuth& auth) const;
    Json jobJson(const TraktImportJob& job, qint64 accountId, qint64 profileId) const;

    // One step of the job: one page of movies, then of shows; false when nothing was left.
    bool processStep(TraktProfileState& state, DemoCatalog& catalog, qint64 accountId,
                     qint64 profileId);
    // The profile's watched titles that Trakt lacks, plus seeded entries, built once the
    // first import is done.
    void buildReconciliation(TraktProfileState& state, DemoCatalog& catalog, qint64 accountId,
                             qint64 profileId);
    Json entryJson(const TraktReconciliationEntry& entry) const;

    qint64 nowMs() const { return m_clock.elapsed(); }
    qint64 takeJobId() { return m_nextJobId++; }

private:
    QElapsedTimer m_clock;
    QHash<QPair<qint64, qint64>, TraktProfileState> m_profiles;
    qint64 m_nextAuthId = 1;
    qint64 m_nextJobId = 1;
    qint64 m_nextEntryId = 1;
    quint32 m_codeSeed = 0x5eed;
};

}  // namespace devgw
