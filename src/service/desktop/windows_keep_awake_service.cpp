/*
 * Folds the playing and cast flags of many owners into one execution-state value for the platform.
 * A service setter changes its own flags and hands them to the shared state, which stores them by
 * owner number, works out the value they call for together and passes it on only when it differs
 * from the last. While a flag is set anywhere, a timer also repeats a short pulse. Shutdown clears
 * the standing request and drops the backend, after which flag changes are still stored but apply
 * nothing.
 */
#include "service/desktop/windows_keep_awake_service.h"

#include <QCoreApplication>

namespace corvane {

using namespace platform::ExecutionState;

namespace {
constexpr quint32 kCastValue = kContinuous | kAwayModeRequired | kDisplayRequired | kSystemRequired;
constexpr quint32 kLocalValue = kContinuous | kDisplayRequired | kSystemRequired;
constexpr quint32 kNoneValue = kContinuous;
// Leaves out kContinuous, unlike the three values above: a pulse is a single nudge, so it is not
// recorded in m_lastAppliedState.
constexpr quint32 kPulseValue = kSystemRequired | kDisplayRequired;
}  // namespace

KeepAwakeState& KeepAwakeState::instance() {
    static QPointer<KeepAwakeState> shared;
    // The QPointer turns null once the application object has deleted its child, so a later call
    // builds a new state instead of returning a dangling one.
    if (!shared) {
        // Parented to the application so its timer and bus connections end with the event loop.
        shared = new KeepAwakeState(&platform::createPlatformKeepAwakeBackend, KeepAwakeTiming{},
                                    QCoreApplication::instance());
        if (auto* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, shared.data(),
                             &KeepAwakeState::shutdown);
        }
    }
    return *shared;
}

KeepAwakeState::KeepAwakeState(BackendFactory factory, KeepAwakeTiming timing, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_timing(timing) {
    m_pulseTimer.setInterval(m_timing.pulseInterval);
    connect(&m_pulseTimer, &QTimer::timeout, this, &KeepAwakeState::pulse);
}

KeepAwakeState::~KeepAwakeState() {
    shutdown();
}

void KeepAwakeState::shutdown() {
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    // Uses m_backend directly, since backend() would create a platform layer just to end a request
    // that was never made.
    m_pulseTimer.stop();
    // A request left standing would outlive every owner.
    if (m_backend && m_lastAppliedState && *m_lastAppliedState != kNoneValue) {
        m_backend->setExecutionState(kNoneValue);
        m_lastAppliedState = kNoneValue;
    }
    m_backend.reset();
}

bool KeepAwakeState::localPlaybackActive() const {
    for (const auto& flags : m_owners) {
        if (flags.localPlayback) {
            return true;
        }
    }
    return false;
}

bool KeepAwakeState::castActive() const {
    for (const auto& flags : m_owners) {
        if (flags.cast) {
            return true;
        }
    }
    return false;
}

int KeepAwakeState::activeOwnerCount() const {
    int count = 0;
    for (const auto& flags : m_owners) {
        count += (flags.localPlayback || flags.cast) ? 1 : 0;
    }
    return count;
}

quint64 KeepAwakeState::addOwner() {
    const quint64 owner = m_nextOwner++;
    m_owners.insert(owner, {});
    return owner;
}

void KeepAwakeState::setOwnerFlags(quint64 owner, OwnerFlags flags) {
    m_owners.insert(owner, flags);
    apply();
}

void KeepAwakeState::removeOwner(quint64 owner) {
    // take() gives default flags for an unknown owner. An owner with both flags off adds nothing
    // to the combined value, so its removal needs no apply().
    const OwnerFlags flags = m_owners.take(owner);
    if (flags.localPlayback || flags.cast) {
        apply();
    }
}

platform::KeepAwakeBackend& KeepAwakeState::backend() {
    if (!m_backend) {
        m_backend = m_factory ? m_factory() : nullptr;
        if (!m_backend) {
            m_backend = std::make_unique<platform::NullKeepAwakeBackend>();
        }
    }
    return *m_backend;
}

void KeepAwakeState::apply() {
    if (m_shutDown) {
        return;
    }
    const bool cast = castActive();
    const bool local = localPlaybackActive();
    // Cast outranks local playback: with one owner playing and another casting the value is
    // kCastValue, and when the cast ends it falls back to kLocalValue.
    const quint32 wanted = cast ? kCastValue : (local ? kLocalValue : kNoneValue);
    // An empty optional differs from every value, so the first call reaches the backend even with
    // kNoneValue.
    if (m_lastAppliedState != wanted) {
        backend().setExecutionState(wanted);
        m_lastAppliedState = wanted;
    }
    if (cast || local) {
        ensurePulseTimer();
    } else {
        stopPulseTimer();
    }
}

void KeepAwakeState::ensurePulseTimer() {
    if (m_pulseTimer.isActive()) {
        return;
    }
    // The timer first fires after a full interval (20 s by default), so one pulse goes out at
    // once.
    backend().setExecutionState(kPulseValue);
    m_pulseTimer.start();
}

void KeepAwakeState::stopPulseTimer() {
    m_pulseTimer.stop();
}

void KeepAwakeState::pulse() {
    if (castActive() || localPlaybackActive()) {
        backend().setExecutionState(kPulseValue);
    } else {
        stopPulseTimer();
    }
}

WindowsKeepAwakeService::WindowsKeepAwakeService()
    : WindowsKeepAwakeService(KeepAwakeState::instance()) {}

WindowsKeepAwakeService::WindowsKeepAwakeService(KeepAwakeState& state)
    : m_state(&state), m_owner(state.addOwner()) {}

// The state may be destroyed before its owners; m_state is then null and there is nothing left to
// deregister from.
WindowsKeepAwakeService::~WindowsKeepAwakeService() {
    if (m_state) {
        m_state->removeOwner(m_owner);
    }
}

void WindowsKeepAwakeService::setLocalPlaybackActive(bool active) {
    m_flags.localPlayback = active;
    update();
}

void WindowsKeepAwakeService::setCastActive(bool active) {
    m_flags.cast = active;
    update();
}

void WindowsKeepAwakeService::releaseAll() {
    m_flags = {};
    update();
}

void WindowsKeepAwakeService::update() {
    if (m_state) {
        m_state->setOwnerFlags(m_owner, m_flags);
    }
}

}  // namespace corvane
