#pragma once
// What the title page shows: the title's detail, shown as soon as it arrives, and its
// similar titles, added when they follow. While the gateway is still completing the title's
// metadata it asks for the title again after the wait the gateway names, at most three times
// per load. Only the newest load publishes; after dispose() nothing is published or told.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/catalog_detail_model.h"
#include "model/catalog_item_model.h"
#include "model/on_demand_enrichment_model.h"
#include "service/gateway/catalog_service.h"

namespace corvane {

struct CatalogDetailTimings {
    // How long one second of the gateway's retry time lasts; tests shorten it.
    std::chrono::milliseconds retrySecond{1000};
};

// One published state of the page: the detail with its similar titles (empty until they
// arrive, and empty when they could not be had).
class CatalogDetailPayload {
    Q_GADGET
    Q_PROPERTY(corvane::CatalogDetailModel detail MEMBER detail CONSTANT)
    Q_PROPERTY(QList<corvane::CatalogItemModel> similar MEMBER similar CONSTANT)

public:
    CatalogDetailModel detail;
    QList<CatalogItemModel> similar;

    bool operator==(const CatalogDetailPayload&) const = default;
};

class CatalogDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasPayload READ hasPayload NOTIFY changed)
    Q_PROPERTY(QVariant payload READ payloadValue NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool refreshWaiting READ refreshWaiting NOTIFY changed)
    Q_PROPERTY(int refreshAttempts READ refreshAttempts NOTIFY changed)

public:
    // What the page's body shows. Loading: the current load runs and nothing was published
    // yet. Failed: the current load (of loadInitial or retry) failed. Loaded: a payload.
    enum class Phase { Loading, Failed, Loaded };
    Q_ENUM(Phase)

    static constexpr int kMaxRefreshes = 3;
    static constexpr qint64 kMinRetrySeconds = 4;
    static constexpr qint64 kMaxRetrySeconds = 20;

    explicit CatalogDetailController(CatalogDetailTimings timings = {}, QObject* parent = nullptr);
    ~CatalogDetailController() override;

    // The gateway's retry time bounded to 4..20 s: a too eager or too lazy answer cannot make
    // the page hammer the gateway or wait for ever.
    static qint64 clampRetrySeconds(qint64 retrySeconds);

    // Keeps the token and the id and starts the load; the page calls it once. No
    // notification until the detail arrives or the load fails.
    Q_INVOKABLE void loadInitial(const QString& accessToken, qint64 itemId);
    // Starts the load again (the error state's action): cancels a waiting refresh and allows
    // three refreshes again. payload and refreshing stay as they are. Notifies.
    Q_INVOKABLE void retry();
    // Starts the one-shot refresh wait when onDemand says the gateway is still working, no
    // wait is pending and fewer than three refreshes ran; else nothing. The page calls it
    // on every build of the loaded page.
    void scheduleOnDemandRefresh(const std::optional<OnDemandEnrichmentModel>& onDemand);
    // The same for QML: an OnDemandEnrichmentModel, or null / undefined for none.
    Q_INVOKABLE void scheduleOnDemandRefreshValue(const QVariant& onDemand);
    // Ends the controller with its page: no timer, no publication, no notification after.
    Q_INVOKABLE void dispose();

    Phase phase() const;
    // True while the current load (of loadInitial or retry) runs.
    bool loading() const { return m_loading; }
    // The current load's failure; a later retry clears it once that load succeeds or fails
    // anew.
    bool failed() const { return m_failure.has_value(); }
    QString errorText() const { return m_failure.value_or(QString()); }
    bool hasPayload() const { return m_payload.has_value(); }
    // The payload published last; it survives failed refreshes and a failed retry.
    const std::optional<CatalogDetailPayload>& payload() const { return m_payload; }
    bool refreshing() const { return m_refreshing; }
    bool refreshWaiting() const { return m_refreshTimer.isActive(); }
    // The wait of the pending refresh, in the gateway's seconds (already clamped).
    std::optional<qint64> refreshWaitSeconds() const;
    // What is left of the pending refresh wait.
    std::optional<std::chrono::milliseconds> refreshWaitRemaining() const;
    int refreshAttempts() const { return m_refreshAttempts; }
    // Serial numbers of loads, in the order they were asked for: of the newest one started,
    // and of the one whose detail the payload holds. A change the page made while load N
    // was the newest is not in the detail of any load up to N.
    quint64 latestLoadSerial() const { return m_loadSerial; }
    quint64 payloadLoadSerial() const { return m_payloadSerial; }
    // Applies to waits scheduled from now on (the page's tests shorten them).
    void setTimings(CatalogDetailTimings timings) { m_timings = timings; }
    bool disposed() const { return m_disposed; }
    qint64 itemId() const { return m_itemId; }

Q_SIGNALS:
    void changed();

private:
    enum class LoadKind { Main, Refresh };
    // One load: the detail, published at once, then the similar titles. Never throws: a
    // main load keeps its failure for the page, a refresh drops it.
    QCoro::Task<void> loadDetail(LoadKind kind);
    void startMainLoad();
    void onRefreshTimer();
    void notify();
    QVariant payloadValue() const;

    CatalogDetailTimings m_timings;
    CatalogService m_catalogService;
    QTimer m_refreshTimer;
    std::optional<qint64> m_refreshWaitSeconds;
    int m_refreshAttempts = 0;
    bool m_disposed = false;
    QString m_accessToken;
    qint64 m_itemId = 0;
    std::optional<CatalogDetailPayload> m_payload;
    quint64 m_payloadSerial = 0;
    bool m_refreshing = false;
    bool m_loading = false;
    std::optional<QString> m_failure;
    // Serial numbers: of every load (only the newest publishes), of the current main load
    // (only it decides loading / failed), of the newest refresh (only it clears refreshing).
    quint64 m_loadSerial = 0;
    quint64 m_mainSerial = 0;
    quint64 m_refreshSerial = 0;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::CatalogDetailPayload)
