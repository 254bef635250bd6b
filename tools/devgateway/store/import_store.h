#pragma once
// M3U import jobs of the development gateway (gateway.state<ImportStore>()). A job really
// fetches its list link and parses it, one stage per step: pending (in a queue served one
// job at a time), checking_link, downloading, importing (a quarter of the entries per
// step), then finished or failed. Steps run on a timer when one is set, or by hand (tests).
// Only loopback hosts are fetched; any other link fails its job. A small list server on
// 127.0.0.1 serves a demo list built from the demo catalogue.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "store/m3u_list.h"

namespace devgw {

class DevGateway;
class HttpServer;
struct HttpRequest;
struct HttpResponse;

struct DevImportJob {
    qint64 id = 0;
    qint64 accountId = 0;
    QString originContext;
    QString status = QStringLiteral("pending");
    QString sourceUrl;
    QString progressMessage;
    QString errorMessage;
    QString failureKind;
    qint64 readCount = 0;
    qint64 importedCount = 0;
    qint64 movieCount = 0;
    qint64 seriesCount = 0;
    qint64 liveCount = 0;
    qint64 newMovieCount = 0;
    qint64 newSeriesCount = 0;
    qint64 newLiveCount = 0;
    qint64 totalLines = 0;
    qint64 estimatedItems = 0;
    QString createdAt;
    QString startedAt;
    QString finishedAt;
    QString updatedAt;
    // A demo job that runs on its own clock, outside the queue.
    bool scripted = false;

    bool running() const {
        return status != QLatin1String("finished") && status != QLatin1String("failed");
    }
    bool isOnboarding() const { return originContext.startsWith(QLatin1String("onboarding_")); }
};

class ImportStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kManualIntervalDays = 7;
    // The demo list's credentials, carried in its link as a list server expects them.
    static constexpr const char* kListUser = "demo";
    static constexpr const char* kListPassword = "lista123";
    // More list users with the same password: one whose access has expired, and one whose
    // list fails the first time each link is fetched (then serves it).
    static constexpr const char* kExpiredListUser = "vencido";
    static constexpr const char* kUnstableListUser = "instavel";
    // Where the list server listens when set (the port is free otherwise).
    static constexpr const char* kListPortSetting = "CORVANE_DEVGATEWAY_LIST_PORT";

    ImportStore();
    ~ImportStore() override;

    // Starts the list server and seeds the demo accounts' jobs (once).
    void attach(DevGateway& gateway);

    // Every step advances the queue by one stage; 0 stops the timer (steps by hand).
    void setStepInterval(int ms);
    void step();

    // The demo list's link on the list server; its port, 0 when it could not listen.
    QString demoListUrl() const;
    QString listUrlFor(const QString& user) const;
    quint16 listPort() const;
    // The seeded account whose onboarding import failed and can be recovered.
    qint64 recoveryAccountId() const { return m_recoveryAccountId; }
    static QString recoveryLogin() { return QStringLiteral("recupera"); }

    // Queues a job; fails (returns nullopt) with reason when the account may not queue one.
    std::optional<qint64> schedule(qint64 accountId, const QString& originContext,
                                   const QString& url, QString* reason);
    std::optional<qint64> recoverLast(qint64 accountId, const QString& originContext,
                                      QString* reason);
    DevImportJob* job(qint64 id);
    // The job at work (out of the queue, not ended), if any.
    DevImportJob* activeJob();
    DevImportJob* lastJob(qint64 accountId);
    DevImportJob* lastOnboardingJob(qint64 accountId);

    nlohmann::ordered_json jobJson(const DevImportJob& job) const;
    nlohmann::ordered_json manualReimportJson(qint64 accountId) const;

    // A demo onboarding recovery for the demo account that is still pending: it starts
    // importing when it is first reported, and finishes (or fails) durationMs later; then
    // it is no longer pending.
    void startScriptedRecovery(bool finishes, int durationMs = 20000);
    // The pending onboarding import the gateway reports, if any.
    DevImportJob* pendingOnboardingJob(qint64 accountId);

    // Whether a fetch of the job's list is still on its way (tests wait on it).
    bool fetching(qint64 jobId) const { return m_fetches.contains(jobId); }

    static QString timeText(const QDateTime& time);

private:
    struct Fetch;
    void advance(DevImportJob& job);
    void startFetch(DevImportJob& job);
    void finishFetch(qint64 jobId);
    void fail(DevImportJob& job, const QString& kind, const QString& message);
    void importChunk(DevImportJob& job);
    void finish(DevImportJob& job);
    HttpResponse listRoute(const HttpRequest& request) const;
    // The panel's account interface: the account and its category lists.
    HttpResponse playerApi(const HttpRequest& request) const;
    QByteArray demoList() const;
    std::optional<QDateTime> nextManualAllowedAt(qint64 accountId) const;
    DevImportJob& newJob(qint64 accountId, const QString& originContext, const QString& url);
    void seed();
    void scriptedTick();

    QPointer<DevGateway> m_gateway;
    std::unique_ptr<HttpServer> m_listServer;
    QNetworkAccessManager m_network;
    QTimer m_stepTimer;
    QTimer m_scriptedTimer;
    qint64 m_scriptedJobId = 0;
    bool m_scriptedFinishes = true;
    int m_scriptedDurationMs = 0;
    QDateTime m_scriptedStartedAt;
    QList<DevImportJob> m_jobs;  // in creation order
    QHash<qint64, std::shared_ptr<Fetch>> m_fetches;
    QHash<qint64, QList<M3uEntry>> m_entries;  // by job, once downloaded
    QHash<qint64, QSet<QString>> m_known;      // by account: entries of earlier imports
    qint64 m_nextId = 1;
    qint64 m_recoveryAccountId = 0;
    bool m_attached = false;
    mutable QSet<QByteArray> m_failedOnce;  // links of the unstable user already failed
};

}  // namespace devgw
