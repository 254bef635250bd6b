/*
 * Loads one title's detail, then its similar titles, and publishes both as one payload through
 * changed(). First loads, retries and timed refreshes all run through loadDetail, where serial
 * numbers decide whose answer may still be shown and which load clears which flag. A refresh
 * happens only after scheduleOnDemandRefresh has accepted a request for one, and it reuses the
 * token and id kept by loadInitial. After dispose() nothing more is published and no timer starts.
 */
#include "controller/catalog_detail_controller.h"

#include <algorithm>

#include "controller/attempt.h"
#include "utils/guarded.h"

namespace corvane {

CatalogDetailController::CatalogDetailController(CatalogDetailTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    // One wait gives one refresh; another needs a new call to scheduleOnDemandRefresh.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CatalogDetailController::onRefreshTimer);
}

CatalogDetailController::~CatalogDetailController() {
    dispose();
}

qint64 CatalogDetailController::clampRetrySeconds(qint64 retrySeconds) {
    return std::clamp(retrySeconds, kMinRetrySeconds, kMaxRetrySeconds);
}

void CatalogDetailController::loadInitial(const QString& accessToken, qint64 itemId) {
    if (m_disposed) {
        return;
    }
    m_accessToken = accessToken;
    m_itemId = itemId;
    startMainLoad();
}

// Restores the full refresh allowance. An earlier payload stays, so phase() then reports Loaded
// rather than Loading while the new load runs.
void CatalogDetailController::retry() {
    if (m_disposed) {
        return;
    }
    m_refreshTimer.stop();
    m_refreshWaitSeconds.reset();
    m_refreshAttempts = 0;
    startMainLoad();
    notify();
}

void CatalogDetailController::startMainLoad() {
    m_loading = true;
    m_failure.reset();
    // Nobody waits for it: the task runs on and frees itself.
    loadDetail(LoadKind::Main);
}

// A call made while the timer runs is ignored, so repeated calls cannot push the refresh back.
// Attempts are counted when the timer fires, not here.
void CatalogDetailController::scheduleOnDemandRefresh(
    const std::optional<OnDemandEnrichmentModel>& onDemand) {
    if (m_disposed || !onDemand || !onDemand->needed || m_refreshTimer.isActive() ||
        m_refreshAttempts >= kMaxRefreshes) {
        return;
    }
    const qint64 seconds = clampRetrySeconds(onDemand->retrySeconds);
    m_refreshWaitSeconds = seconds;
    // With retrySecond at 1000 ms, a clamped value of 5 waits 5000 ms.
    m_refreshTimer.start(m_timings.retrySecond * seconds);
}

void CatalogDetailController::scheduleOnDemandRefreshValue(const QVariant& onDemand) {
    // canConvert alone would also accept types that merely have a conversion, so the exact type is
    // required too; other values are ignored.
    if (onDemand.canConvert<OnDemandEnrichmentModel>() &&
        onDemand.metaType() == QMetaType::fromType<OnDemandEnrichmentModel>()) {
        scheduleOnDemandRefresh(onDemand.value<OnDemandEnrichmentModel>());
    }
}

std::optional<qint64> CatalogDetailController::refreshWaitSeconds() const {
    return m_refreshTimer.isActive() ? m_refreshWaitSeconds : std::nullopt;
}

std::optional<std::chrono::milliseconds> CatalogDetailController::refreshWaitRemaining() const {
    if (!m_refreshTimer.isActive()) {
        return std::nullopt;
    }
    return m_refreshTimer.remainingTimeAsDuration();
}

void CatalogDetailController::dispose() {
    m_disposed = true;
    m_refreshTimer.stop();
    m_refreshWaitSeconds.reset();
}

// A failure outranks a payload that is still held from an earlier load.
CatalogDetailController::Phase CatalogDetailController::phase() const {
    if (m_failure) {
        return Phase::Failed;
    }
    return m_payload ? Phase::Loaded : Phase::Loading;
}

void CatalogDetailController::onRefreshTimer() {
    if (m_disposed) {
        return;
    }
    m_refreshWaitSeconds.reset();
    ++m_refreshAttempts;
    m_refreshing = true;
    notify();
    loadDetail(LoadKind::Refresh);
}

QCoro::Task<void> CatalogDetailController::loadDetail(LoadKind kind) {
    auto alive = guard(this);
    const quint64 serial = ++m_loadSerial;
    if (kind == LoadKind::Main) {
        m_mainSerial = serial;
    } else {
        m_refreshSerial = serial;
    }
    // Copied because loadInitial may replace both members during a wait, and the two requests
    // below must name the same title.
    const QString token = m_accessToken;
    const qint64 itemId = m_itemId;
    // Whether this load may still publish: a newer load, or the page's end, makes it stale.
    auto current = [this, serial] { return !m_disposed && serial == m_loadSerial; };

    const Outcome<CatalogDetailModel> detail =
        co_await attempt(m_catalogService.detail(token, itemId));
    // The controller may be destroyed during the wait, so no member, nor current(), may be used
    // before this check.
    if (!alive) {
        co_return;
    }

    if (detail && current()) {
        m_payload = CatalogDetailPayload{*detail, {}};
        m_payloadSerial = serial;
        notify();
        const Outcome<QList<CatalogItemModel>> similar =
            co_await attempt(m_catalogService.similar(token, itemId));
        if (!alive) {
            co_return;
        }
        if (current()) {
            // Similar titles are a garnish: without them the page is still whole.
            QList<CatalogItemModel> similarItems;
            if (similar) {
                similarItems = *similar;
            }
            m_payload = CatalogDetailPayload{*detail, similarItems};
        }
    }

    if (m_disposed) {
        co_return;
    }
    bool ended = serial == m_loadSerial;  // the similar titles were published
    // Flags follow the newest load of their own kind. If a main load has serial 1 and a refresh
    // then takes 2, load 1 can no longer publish its detail but still clears m_loading, which load
    // 2 never touches.
    if (kind == LoadKind::Main && serial == m_mainSerial) {
        m_loading = false;
        if (!detail) {
            m_failure = detail.errorText();
        }
        ended = true;
    } else if (kind == LoadKind::Refresh && serial == m_refreshSerial) {
        // A failed refresh says nothing: the page keeps what it shows.
        m_refreshing = false;
        ended = true;
    }
    if (ended) {
        notify();
    }
}

void CatalogDetailController::notify() {
    if (!m_disposed) {
        Q_EMIT changed();
    }
}

QVariant CatalogDetailController::payloadValue() const {
    // A null pointer value reaches QML as null, where an empty QVariant would be undefined.
    return m_payload ? QVariant::fromValue(*m_payload) : QVariant::fromValue(nullptr);
}

}  // namespace corvane
