#include "version_update/version_update_gate_state.h"

#include "service/gateway/version_update_service.h"
#include "utils/guarded.h"
#include "utils/start_timing.h"
#include "version_update/version_update_state.h"

namespace corvane {

VersionUpdateGateState::VersionUpdateGateState(QObject* parent) : QObject(parent) {}

QVariant VersionUpdateGateState::manifestValue() const {
    if (!m_result || !m_result->manifest) {
        return {};
    }
    return QVariant::fromValue(*m_result->manifest);
}

void VersionUpdateGateState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    timing::mark("update-check-started");
    checkUpdate();
}

QCoro::Task<void> VersionUpdateGateState::checkUpdate() {
    auto alive = guard(this);
    const VersionUpdateResult result = co_await VersionUpdateService::instance().check();
    timing::mark("update-check-ended");
    VersionUpdateState::instance().store(result);
    if (!alive) {
        co_return;
    }
    m_result = result;
    m_status =
        result.decision == VersionUpdateDecision::critical && result.manifest ? Critical : Ready;
    emit changed();
}

}  // namespace corvane
