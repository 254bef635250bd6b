/*
 * Times the optional-update notice and keeps the user's postponement. Construction starts a
 * one-shot timer, and its timeout asks the shared VersionUpdateState whether a notice is due.
 * dismiss() records the postponement there and not in this object, so it outlasts the object.
 */
#include "version_update/version_update_notice_state.h"

#include "version_update/version_update_state.h"

namespace corvane {

VersionUpdateNoticeState::VersionUpdateNoticeState(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &VersionUpdateNoticeState::showIfStillApplicable);
    m_timer.start(VersionUpdateUiTimings::defaults().noticeDelay);
}

// The stored result can be replaced while the notice is up, so its manifest is checked on each
// read.
bool VersionUpdateNoticeState::noticeVisible() const {
    const auto& last = VersionUpdateState::instance().lastResult;
    return m_visible && last && last->manifest;
}

QVariant VersionUpdateNoticeState::manifestValue() const {
    const auto& last = VersionUpdateState::instance().lastResult;
    if (!last || !last->manifest) {
        return {};
    }
    return QVariant::fromValue(*last->manifest);
}

void VersionUpdateNoticeState::showIfStillApplicable() {
    m_visible = VersionUpdateState::instance().shouldShowOptionalNotice();
    emit changed();
}

void VersionUpdateNoticeState::dismiss() {
    VersionUpdateState::instance().optionalNoticeDismissed = true;
    m_visible = false;
    emit changed();
}

}  // namespace corvane
