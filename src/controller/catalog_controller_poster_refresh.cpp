// The poster side of CatalogController: asks again for posters the gateway had not found
// when the listing came, first after a short delay and then periodically, a bounded number
// of times, and only while some listed title still lacks one.

#include <QMap>

#include "controller/catalog_controller.h"
#include "utils/guarded.h"

namespace corvane {

namespace {
constexpr int kPosterIdsPerRequest = 100;
}

void CatalogController::startPosterRefresh(const QString& accessToken) {
    stopPosterRefresh();
    if (m_disposed || !hasMissingPosters()) {
        return;
    }
    m_posterToken = accessToken;
    m_posterDelayTimer.start(m_timings.posterFirstDelay);
}

void CatalogController::stopPosterRefresh() {
    m_posterDelayTimer.stop();
    m_posterTimer.stop();
    m_posterTicks = 0;
}

bool CatalogController::hasMissingPosters() const {
    return m_items.missingPosterCount() > 0;
}

void CatalogController::onPosterDelayElapsed() {
    refreshMissingPosters(m_posterToken);
    // Judged before the answer arrives: the listing as it is now.
    if (hasMissingPosters()) {
        m_posterTimer.start(m_timings.posterInterval);
    }
}

void CatalogController::onPosterTick() {
    ++m_posterTicks;
    if (m_posterTicks <= m_timings.posterMaxTicks && hasMissingPosters()) {
        refreshMissingPosters(m_posterToken);
    } else {
        m_posterTimer.stop();
    }
}

QCoro::Task<void> CatalogController::refreshMissingPosters(QString accessToken) {
    auto alive = guard(this);
    QList<qint64> ids;
    for (const auto& item : m_items.items()) {
        if (CatalogItemListModel::lacksPoster(item)) {
            ids.append(item.id);
            if (ids.size() == kPosterIdsPerRequest) {
                break;
            }
        }
    }
    if (ids.isEmpty()) {
        co_return;
    }
    const CatalogService service(m_service);
    try {
        const QMap<qint64, QString> posters = co_await service.posterStatus(accessToken, ids);
        if (!alive || posters.isEmpty()) {
            co_return;
        }
        bool changedAny = false;
        for (int row = 0; row < m_items.count(); ++row) {
            const CatalogItemModel& item = m_items.items().at(row);
            const auto found = posters.constFind(item.id);
            if (found == posters.constEnd() || item.posterUrl == *found) {
                continue;
            }
            m_items.replaceAt(row, item.copyWith({.posterUrl = *found}));
            changedAny = true;
        }
        if (changedAny) {
            storeCurrentState();
            Q_EMIT changed();
        }
    } catch (...) {
        // The next tick asks again.
    }
}

}  // namespace corvane
