/*
 * Holds what one catalogue card shows and runs its four actions. The invokable methods each pass a
 * run coroutine to swallow(), which ends failures in a debug line, while direct callers of the run
 * methods get the exception. Each coroutine checks its guard after waiting, because the card can
 * be destroyed meanwhile. The two toggles share m_busy and so exclude each other; play and removal
 * have a flag each.
 */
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

void CatalogCardState::setContinueActions(CatalogCardContinueActions* actions) {
    if (m_continueActions != actions) {
        m_continueActions = actions;
        Q_EMIT continueActionsChanged();
    }
}

void CatalogCardState::setItem(const QVariant& value) {
    // A value of another type is ignored, and the card keeps the item it had.
    if (!value.canConvert<CatalogItemModel>()) {
        return;
    }
    const auto next = value.value<CatalogItemModel>();
    // The toggles change m_favorite and m_watched but not m_item. After a toggle to favourite
    // m_item still says false, so the same row arriving again with false counts as unchanged and
    // the new flag survives. m_hasItem makes the first item count as changed even if it equals the
    // default one.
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

// A stored 45 gives 0.45, 130 is held at 1.0, and a missing percentage gives 0. Live and watched
// titles show no progress at all.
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

// The invokable methods drop the task this returns, so failures have to be handled in here.
// ApiException comes first so that its own message() is logged.
QCoro::Task<void> CatalogCardState::swallow(QCoro::Task<void> task) {
    // A failed toggle shows no message; it only leaves a debug line.
    try {
        co_await std::move(task);
    } catch (const ApiException& e) {
        qCDebug(lcUiState) << "[CatalogCard] action failed:" << e.message();
    } catch (const std::exception& e) {
        qCDebug(lcUiState) << "[CatalogCard] action failed:" << e.what();
    }
}

void CatalogCardState::toggleFavorite() {
    swallow(runToggleFavorite());
}

void CatalogCardState::toggleWatched() {
    swallow(runToggleWatched());
}

void CatalogCardState::handlePlayTap() {
    swallow(runPlay());
}

void CatalogCardState::handleRemoveFromContinue() {
    swallow(runRemove());
}

QCoro::Task<void> CatalogCardState::runPlay() {
    QPointer<CatalogCardContinueActions> actions = m_continueActions;
    if (m_playing || !actions) {
        co_return;
    }
    auto alive = guard(this);
    m_playing = true;
    Q_EMIT stateChanged();
    // A copy, because setItem() may replace m_item while the action is running.
    const CatalogItemModel item = m_item;
    try {
        co_await actions->playFromCard(item);
    } catch (...) {
        // The flag is cleared before the rethrow; otherwise one failed play would block all later
        // ones on this card.
        if (alive) {
            m_playing = false;
            Q_EMIT stateChanged();
        }
        throw;
    }
    // The row may have let this card go meanwhile (a new list after the player closed).
    if (alive) {
        m_playing = false;
        Q_EMIT stateChanged();
    }
}

// Works like runPlay() but with its own flag, so a removal is not refused because a play is still
// running.
QCoro::Task<void> CatalogCardState::runRemove() {
    QPointer<CatalogCardContinueActions> actions = m_continueActions;
    if (m_removing || !actions) {
        co_return;
    }
    auto alive = guard(this);
    m_removing = true;
    Q_EMIT stateChanged();
    const CatalogItemModel item = m_item;
    try {
        co_await actions->removeFromCard(item);
    } catch (...) {
        if (alive) {
            m_removing = false;
            Q_EMIT stateChanged();
        }
        throw;
    }
    if (alive) {
        m_removing = false;
        Q_EMIT stateChanged();
    }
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
    // A slot connected to the signals above may have destroyed the card, so the guard is asked
    // again before m_busy is touched.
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
    // The old value is kept for the failure path, which puts it back.
    const bool before = m_watched;
    const bool next = !before;
    // The badge flips before the gateway answers. m_busy is set directly, not through setBusy(),
    // so one stateChanged() announces both changes.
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
