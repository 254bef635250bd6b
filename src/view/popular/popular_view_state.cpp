/*
 * Runs the popular screen: loads the shelves with the session's token, scrolls the list once as a
 * hint, and opens or plays titles through the navigator. start begins the load and the hint timer
 * side by side, so the session must be set before it. When the timer fires, runHint scrolls only
 * if the user hasn't moved the list and there are items to show. playItem waits for the detail and
 * then for the player, and this object or the navigator may be gone by the time it resumes.
 */
#include "view/popular/popular_view_state.h"

#include <QEasingCurve>
#include <algorithm>
#include <exception>

#include "model/absolute_url.h"
#include "platform/window_shell.h"
#include "service/gateway/catalog_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/player/player_launcher.h"
#include "view/popular/popular_layout.h"
#include "view/popular/popular_playback_source.h"
#include "view/title_detail/catalog_detail_launcher.h"

namespace corvane {

PopularViewState::PopularViewState(QObject* parent)
    : QObject(parent),
      m_controller(new PopularController(this)),
      m_hintAnimation(new QPropertyAnimation(this)) {
    m_hintTimer.setSingleShot(true);
    connect(&m_hintTimer, &QTimer::timeout, this, &PopularViewState::runHint);
    m_hintAnimation->setPropertyName("contentY");
    m_hintAnimation->setDuration(kHintDurationMs);
    m_hintAnimation->setEasingCurve(QEasingCurve::OutCubic);
}

PopularViewState::~PopularViewState() {
    // The controller and the animation are children, destroyed only later by QObject's destructor.
    // Stopping the timers and cutting the controller's connections here keeps them from calling
    // into an object already partly torn down.
    m_hintTimer.stop();
    m_hintAnimation->stop();
    disconnect(m_controller, nullptr, this, nullptr);
}

void PopularViewState::setSession(const QVariant& session) {
    // A value of another type is ignored and the former session stays.
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    m_session = session.value<AuthSessionModel>();
    Q_EMIT sessionChanged();
}

void PopularViewState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

void PopularViewState::setList(QQuickItem* list) {
    if (m_list != list) {
        m_list = list;
        Q_EMIT listChanged();
    }
}

// The delay is read when start runs the timer; a later change doesn't move a hint already pending.
void PopularViewState::setHintDelay(int ms) {
    if (m_hintDelay != ms) {
        m_hintDelay = ms;
        Q_EMIT hintDelayChanged();
    }
}

QString PopularViewState::profileLabel() const {
    if (m_session.selectedProfile) {
        return m_session.selectedProfile->name;
    }
    return m_session.account.login;
}

QString PopularViewState::avatarUrl() const {
    if (!m_session.selectedProfile) {
        return QString();
    }
    const auto url = absoluteUrl(m_session.selectedProfile->avatarUrl);
    return url ? popularLoadableUrl(*url) : QString();
}

void PopularViewState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    (void)m_controller->load(m_session.accessToken);
    m_hintTimer.start(m_hintDelay);
    // This also announces hintPending, which became true with the timer's start.
    Q_EMIT flagsChanged();
}

void PopularViewState::retry() {
    (void)m_controller->load(m_session.accessToken);
}

void PopularViewState::noteUserScroll() {
    // Once the hint has scrolled, no movement counts as the user's any more, so the two flags are
    // never both true.
    if (!m_autoScrolled && !m_userScrolled) {
        m_userScrolled = true;
        Q_EMIT flagsChanged();
    }
}

void PopularViewState::noteOffset(qreal offset) {
    // Small shifts are tolerated: an offset of exactly 8 is ignored, 8.5 counts as a scroll.
    if (offset > kUserOffset) {
        noteUserScroll();
    }
}

void PopularViewState::runHint() {
    // A single-shot timer is already inactive when its timeout arrives, so this lets hintPending
    // be read again as false, even if one of the returns below follows.
    Q_EMIT flagsChanged();
    if (m_userScrolled || m_autoScrolled) {
        return;
    }
    // The timer is not restarted: a load that ends after it gets no hint.
    if (!m_controller->hasItems()) {
        return;
    }
    if (!m_list) {
        return;
    }
    // Must be set before the animation moves the list; otherwise the offsets it passes through
    // would reach noteOffset and be taken for the user's scrolling.
    m_autoScrolled = true;
    Q_EMIT flagsChanged();
    // Rows that arrived since the last frame are not laid out yet: measured before that, the
    // list would be empty and the hint clamped to nothing.
    m_list->ensurePolished();
    const qreal viewport = m_list->height();
    const qreal origin = m_list->property("originY").toReal();
    const qreal extent = std::max<qreal>(0, m_list->property("contentHeight").toReal() - viewport);
    // The hint covers 21% of the viewport but never more than the list can scroll. A viewport of
    // 800 gives 168; with a content height of 900 only 100 can be scrolled, so the target is 100.
    // Content that fits gives 0 and no animation.
    const qreal target = std::clamp(viewport * kHintShare, qreal(0), extent);
    if (target <= 0) {
        return;
    }
    m_hintAnimation->setTargetObject(m_list);
    m_hintAnimation->setStartValue(m_list->property("contentY").toReal());
    // A list's contentY counts from originY, which need not be 0: with an origin of -50 and a
    // target of 100 the animation ends at 50.
    m_hintAnimation->setEndValue(origin + target);
    m_hintAnimation->start();
}

void PopularViewState::openItem(const QVariant& item) {
    if (item.canConvert<PopularItemModel>()) {
        openItem(item.value<PopularItemModel>());
    }
}

void PopularViewState::openItem(const PopularItemModel& item) {
    if (m_navigator) {
        (void)openCatalogDetail(*m_navigator, m_session, item.toCatalogItem());
    }
}

// The item is taken by value because it is used again after the fetch, when the caller's own copy
// may be gone.
QCoro::Task<void> PopularViewState::playItem(PopularItemModel item) {
    auto alive = guard(this);
    const CatalogService catalog;
    std::optional<CatalogDetailModel> detail;
    try {
        CatalogDetailModel fetched = co_await catalog.detail(m_session.accessToken, item.itemId);
        detail = std::move(fetched);
    } catch (const std::exception& e) {
        // The card's busy state ends; the user can try again.
        qCDebug(lcApp).noquote() << "[CORVANE Popular] play.detail.error" << e.what();
    }
    // A failed fetch leaves detail empty and ends here quietly. The guard is tested first, since
    // the lines below use members.
    if (!alive || !detail) {
        co_return;
    }
    const std::optional<CatalogSourceModel> source = popularPlaybackSource(*detail);
    if (!source) {
        // Without an active source the title page opens instead, and the task ends without waiting
        // for it.
        openItem(item);
        co_return;
    }
    // Read only after the fetch, so a navigator replaced or destroyed in the meantime is noticed.
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator) {
        co_return;
    }
    const CatalogItemModel title = detail->item;
    const CatalogSourceModel chosen = *source;
    co_await corvane::openPlayer(*navigator, title, chosen, false);
}

void PopularViewState::minimizeWindow() {
    if (auto* shell = WindowShell::instance()) {
        shell->minimize();
    }
}

void PopularViewState::toggleMaximizeWindow() {
    auto* shell = WindowShell::instance();
    if (!shell) {
        return;
    }
    // The flag follows this button only: it reads "Maximizar" at every opening.
    m_windowMaximized = shell->toggleMaximize();
    Q_EMIT flagsChanged();
}

void PopularViewState::close() {
    if (m_navigator) {
        m_navigator->pop();
    }
}

}  // namespace corvane
