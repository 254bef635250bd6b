/*
 * Keeps the banner's slides in step with the home controller and turns timer ticks, manual steps
 * and clicks into requests. Each change of the controller runs sync, which copies the entries and
 * notifies the view. A step does not move the current index itself: goTo emits scrollRequested,
 * and the index follows once setCurrentIndex is called.
 */
#include "view/home/trending_banner_state.h"

#include <algorithm>

#include "view/home/title_page_opener.h"

namespace corvane {

TrendingBannerState::TrendingBannerState(QObject* parent) : QObject(parent) {
    // Runs from the start, also while the pointer is over the banner; a manual step does
    // not restart it.
    m_rotation.setObjectName(QStringLiteral("trendingRotation"));
    m_rotation.setInterval(kRotationMs);
    connect(&m_rotation, &QTimer::timeout, this, &TrendingBannerState::onRotationTick);
    m_rotation.start();
}

void TrendingBannerState::setHome(HomeController* home) {
    if (m_home == home) {
        return;
    }
    if (m_home) {
        // Without this, the previous controller's changes would go on running sync after the
        // switch.
        disconnect(m_home, nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        connect(m_home, &HomeController::changed, this, &TrendingBannerState::sync);
    }
    Q_EMIT homeChanged();
    // Takes in the new controller's present state at once, or empties the list when it is null,
    // instead of waiting for its next change.
    sync();
}

void TrendingBannerState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

void TrendingBannerState::setSession(const QVariant& session) {
    if (session.canConvert<AuthSessionModel>()) {
        m_session = session.value<AuthSessionModel>();
        Q_EMIT sessionChanged();
    }
}

bool TrendingBannerState::loading() const {
    return !m_home || m_home->trendingLoading();
}

void TrendingBannerState::sync() {
    const QList<TrendingItemModel> next =
        m_home && !m_home->trendingLoading() ? m_home->trendingItems() : QList<TrendingItemModel>();
    // The loading flag is compared too: a load that ends with no entries leaves the list as it
    // was, but the view must still learn that loading is over.
    if (next == m_items && loading() == m_wasLoading) {
        return;
    }
    m_items = next;
    m_wasLoading = loading();
    // A shorter list can leave the index past its end: index 4 with 3 entries goes back to 0.
    if (m_current >= count()) {
        m_current = 0;
        Q_EMIT currentIndexChanged();
    }
    Q_EMIT itemsChanged();
}

QVariantList TrendingBannerState::itemsValue() const {
    QVariantList out;
    for (const auto& item : m_items) {
        out.append(QVariant::fromValue(item));
    }
    return out;
}

void TrendingBannerState::setCurrentIndex(int index) {
    if (index != m_current && index >= 0 && index < std::max(1, count())) {
        m_current = index;
        Q_EMIT currentIndexChanged();
    }
}

void TrendingBannerState::setOnScreen(bool onScreen) {
    if (onScreen == m_onScreen) {
        return;
    }
    m_onScreen = onScreen;
    if (m_onScreen) {
        m_rotation.start();
    } else {
        m_rotation.stop();
    }
    Q_EMIT onScreenChanged();
}

void TrendingBannerState::setRotationInterval(int ms) {
    if (ms > 0 && ms != m_rotation.interval()) {
        m_rotation.setInterval(ms);
        Q_EMIT rotationIntervalChanged();
    }
}

void TrendingBannerState::goTo(int index) {
    if (!m_attached || count() == 0) {
        return;
    }
    Q_EMIT scrollRequested(std::clamp(index, 0, count() - 1));
}

void TrendingBannerState::goNext() {
    if (count() <= 1) {
        return;
    }
    goTo((m_current + 1) % count());
}

void TrendingBannerState::goPrevious() {
    if (count() <= 1) {
        return;
    }
    // Adding count() first keeps the operand from going negative: from slide 0 of 5, (0 + 5 - 1) %
    // 5 gives 4, while -1 % 5 is -1 in C++.
    goTo((m_current + count() - 1) % count());
}

void TrendingBannerState::onRotationTick() {
    if (shown() && count() > 1 && m_attached) {
        goNext();
    }
}

void TrendingBannerState::open(int index) {
    if (!m_navigator || index < 0 || index >= count()) {
        return;
    }
    pushTitlePage(*m_navigator, m_session, m_items.at(index).toCatalogItem());
}

}  // namespace corvane
