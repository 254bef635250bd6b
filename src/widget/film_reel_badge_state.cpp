/*
 * Drives the badge through a chain of single-shot timers, each started by the one before it. Only
 * the first frame starts the chain, once; every change of a flag is announced by one shared
 * signal. With the standard delays the badge shows at 180 ms, turns compact at 8180 ms and settles
 * at 8800 ms.
 */
#include "widget/film_reel_badge_state.h"

namespace corvane {

FilmReelBadgeState::FilmReelBadgeState(QObject* parent)
    : FilmReelBadgeState(FilmReelBadgeTimings::standard(), parent) {}

FilmReelBadgeState::FilmReelBadgeState(FilmReelBadgeTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    for (QTimer* timer : {&m_showTimer, &m_compactTimer, &m_settleTimer}) {
        timer->setSingleShot(true);
    }
    m_showTimer.setInterval(m_timings.showDelay);
    m_compactTimer.setInterval(m_timings.compactDelay);
    m_settleTimer.setInterval(m_timings.settleDelay);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        m_visible = true;
        Q_EMIT changed();
        m_compactTimer.start();
    });
    connect(&m_compactTimer, &QTimer::timeout, this, [this] {
        m_compact = true;
        // Settled starts out true, so it is false just while the compacting runs.
        m_settled = false;
        Q_EMIT changed();
        m_settleTimer.start();
    });
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        m_settled = true;
        Q_EMIT changed();
    });
}

FilmReelBadgeState::~FilmReelBadgeState() {
    dispose();
}

bool FilmReelBadgeState::pending() const {
    return m_showTimer.isActive() || m_compactTimer.isActive() || m_settleTimer.isActive();
}

void FilmReelBadgeState::firstFrameShown() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_showTimer.start();
    Q_EMIT changed();
}

void FilmReelBadgeState::setHovered(bool hovered) {
    // Entering before the badge is compact is dropped, not remembered: the pointer must be
    // reported again afterwards.
    const bool next = hovered && m_compact;
    if (next == m_hovered) {
        return;
    }
    m_hovered = next;
    Q_EMIT changed();
}

// Stopping all three breaks the chain at whatever step it had reached; the flags keep their
// values.
void FilmReelBadgeState::dispose() {
    m_showTimer.stop();
    m_compactTimer.stop();
    m_settleTimer.stop();
}

}  // namespace corvane
