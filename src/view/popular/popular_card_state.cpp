/*
 * Keeps one card's hover and busy flags and passes its play and open requests on to the view state
 * it was given. A play sets busy before the detail is fetched and clears it once the awaited
 * playItem ends, so further presses of the button are ignored meanwhile.
 */
#include "view/popular/popular_card_state.h"

#include "utils/guarded.h"

namespace corvane {

void PopularCardState::setActions(PopularViewState* actions) {
    if (m_actions != actions) {
        m_actions = actions;
        Q_EMIT actionsChanged();
    }
}

void PopularCardState::setItem(const QVariant& item) {
    m_item = item;
    Q_EMIT itemChanged();
}

void PopularCardState::setHovered(bool hovered) {
    // A leave with the card flag already down still goes on when the play button's flag is up, so
    // that flag is cleared as well.
    if (m_hovered == hovered && (hovered || !m_playHovered)) {
        return;
    }
    m_hovered = hovered;
    if (!hovered) {
        m_playHovered = false;
    }
    Q_EMIT changed();
}

void PopularCardState::setPlayHovered(bool hovered) {
    if (m_playHovered != hovered) {
        m_playHovered = hovered;
        Q_EMIT changed();
    }
}

void PopularCardState::play() {
    if (m_busy || !m_actions || !m_item.canConvert<PopularItemModel>()) {
        return;
    }
    (void)runPlay(m_item.value<PopularItemModel>());
}

void PopularCardState::open() {
    if (m_actions && m_item.canConvert<PopularItemModel>()) {
        m_actions->openItem(m_item.value<PopularItemModel>());
    }
}

QCoro::Task<void> PopularCardState::runPlay(PopularItemModel item) {
    // The card can be destroyed while the play is awaited; its members may be touched afterwards
    // only if the guard still holds.
    auto alive = guard(this);
    m_busy = true;
    Q_EMIT changed();
    QPointer<PopularViewState> actions = m_actions;
    co_await actions->playItem(std::move(item));
    if (!alive) {
        co_return;
    }
    m_busy = false;
    Q_EMIT changed();
}

}  // namespace corvane
