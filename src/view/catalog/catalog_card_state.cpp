#include "view/catalog/catalog_card_state.h"

#include <algorithm>
#include <exception>

#include "service/gateway/api_exception.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

CatalogCardState::CatalogCardState(QObject* parent) : QObject(parent) {}

void CatalogCardState::setController(CatalogController* controller) {
    if (m_controller != controller) {
        m_controller = controller;
        Q_EMIT controllerChanged();
    }
}

void CatalogCardState::setItem(const QVariant& value) {
    if (!value.canConvert<CatalogItemModel>()) {
        return;
    }
    const auto next = value.value<CatalogItemModel>();
    const bool dataChanged = !m_hasItem || next.id != m_item.id ||
                             next.isFavorite != m_item.isFavorite ||
                             next.isWatched != m_item.isWatched;
    m_item = next;
    m_hasItem = true;
    if (dataChanged) {
        m_favorite = next.isFavorite;
        m_watched = next.isWatched;
        Q_EMIT stateChanged();
    }
    Q_EMIT itemChanged();
}

qreal CatalogCardState::progress() const {
    if (live() || m_watched) {
        return 0;
    }
    return std::clamp(m_item.progressPercent.value_or(0) / 100.0, 0.0, 1.0);
}

QString CatalogCardState::subtitle() const {
    if (m_item.categoryName && !m_item.categoryName->isEmpty()) {
        return *m_item.categoryName;
    }
    return m_item.contentType;
}

QString CatalogCardState::ratingTextFor(std::optional<double> rating) {
    if (!rating) {
        return {};
    }
    return QString::number(*rating, 'f', 1);
}

void CatalogCardState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT stateChanged();
    }
}

QCoro::Task<void> CatalogCardState::swallow(QCoro::Task<void> task) {
    // A failed toggle shows no message; it only leaves a debug line.
    try {
        co_await std::move(task);
    } catch (const ApiException& e) {
        qCDebug(lcUiState) << "[CatalogCard] toggle failed:" << e.message();
    } catch (const std::exception& e) {
        qCDebug(lcUiState) << "[CatalogCard] toggle failed:" << e.what();
    }
}

void CatalogCardState::toggleFavorite() {
    swallow(runToggleFavorite());
}

void CatalogCardState::toggleWatched() {
    swallow(runToggleWatched());
}

QCoro::Task<void> CatalogCardState::runToggleFavorite() {
    if (m_busy || !m_controller) {
        co_return;
    }
    auto alive = guard(this);
    QPointer<CatalogController> controller = m_controller;
    setBusy(true);
    bool answer = false;
    try {
        answer = co_await controller->toggleFavorite(m_accessToken, m_item);
    } catch (...) {
        if (alive) {
            setBusy(false);
        }
        throw;
    }
    if (!alive) {
        co_return;
    }
    // The gateway's answer wins over the state that was asked for.
    m_favorite = answer;
    Q_EMIT stateChanged();
    Q_EMIT favoriteToggled(answer);
    if (alive) {
        setBusy(false);
    }
}

QCoro::Task<void> CatalogCardState::runToggleWatched() {
    if (m_busy || live() || !m_controller) {
        co_return;
    }
    auto alive = guard(this);
    QPointer<CatalogController> controller = m_controller;
    const bool before = m_watched;
    const bool next = !before;
    m_watched = next;
    m_busy = true;
    Q_EMIT stateChanged();
    Q_EMIT itemChanged();  // the progress bar hides while watched
    try {
        co_await controller->toggleWatched(m_accessToken, m_item.id, next);
    } catch (...) {
        if (alive) {
            // The gateway kept the title as it was, and so does the badge.
            m_watched = before;
            m_busy = false;
            Q_EMIT stateChanged();
            Q_EMIT itemChanged();
        }
        throw;
    }
    if (!alive) {
        co_return;
    }
    Q_EMIT watchedToggled(next);
    if (alive) {
        setBusy(false);
    }
}

}  // namespace corvane
