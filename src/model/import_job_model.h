#pragma once
// One server-side M3U import job, as the import service reports it.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

class ImportJobModel {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString originContext MEMBER originContext CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString sourceUrl READ sourceUrlText CONSTANT)
    Q_PROPERTY(qint64 importedCount MEMBER importedCount CONSTANT)
    Q_PROPERTY(bool isFailed READ isFailed CONSTANT)
    Q_PROPERTY(bool isFinished READ isFinished CONSTANT)
    Q_PROPERTY(bool isRunning READ isRunning CONSTANT)
    Q_PROPERTY(bool isManualReimport READ isManualReimport CONSTANT)
    Q_PROPERTY(bool recoverable MEMBER recoverable CONSTANT)
    Q_PROPERTY(bool manualReimportAllowed MEMBER manualReimportAllowed CONSTANT)

public:
    // The origin contexts a client sends when it queues a job.
    static constexpr const char* kManualReimport = "manual_reimport";
    static constexpr const char* kManualRecovery = "manual_recovery";
    static constexpr const char* kOnboardingInitial = "onboarding_initial";
    static constexpr const char* kOnboardingRecovery = "onboarding_recovery";
    static constexpr const char* kOnboardingAutoRecovery = "onboarding_auto_recovery";

    static constexpr const char* kPending = "pending";
    static constexpr const char* kCheckingLink = "checking_link";
    static constexpr const char* kDownloading = "downloading";
    static constexpr const char* kImporting = "importing";
    static constexpr const char* kFinished = "finished";
    static constexpr const char* kFailed = "failed";

    qint64 id = 0;
    QString originContext = QString::fromLatin1(kManualReimport);
    QString status;
    std::optional<QString> sourceUrl;
    qint64 importedCount = 0;
    qint64 movieCount = 0;
    qint64 seriesCount = 0;
    qint64 liveCount = 0;
    qint64 newMovieCount = 0;
    qint64 newSeriesCount = 0;
    qint64 newLiveCount = 0;
    qint64 estimatedItems = 0;
    std::optional<qint64> queuePosition;
    std::optional<QString> progressMessage;
    std::optional<QString> finishedAt;
    std::optional<QString> updatedAt;
    bool recoverable = false;
    bool manualReimportAllowed = true;
    qint64 manualReimportIntervalDays = 7;
    std::optional<QString> manualReimportNextAllowedAt;

    // Checks the type of every key the gateway sends, also of those not kept; a wrong
    // type, a missing "id" or a missing "account_id" throws JsonTypeError.
    static ImportJobModel fromJson(const Json& json);

    // Whether an origin context is one of the onboarding's three (exact comparison).
    static bool isOnboardingOrigin(const QString& originContext);

    bool isFailed() const { return status == QLatin1String(kFailed); }
    bool isFinished() const { return status == QLatin1String(kFinished); }
    // Neither finished nor failed: an empty or unknown status counts as running.
    bool isRunning() const { return !isFailed() && !isFinished(); }
    bool isManualReimport() const { return originContext == QLatin1String(kManualReimport); }
    bool isOnboardingJob() const { return isOnboardingOrigin(originContext); }
    QString sourceUrlText() const { return sourceUrl.value_or(QString()); }

    bool operator==(const ImportJobModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::ImportJobModel)
