/*
 * Loads the popular sections in one coroutine and signals changed() when a load begins and again
 * when it ends. load() replaces m_sections only on success, and sectionsValue() wraps each section
 * in a QVariant so that QML can read the list.
 */
#include "controller/popular_controller.h"

#include "controller/attempt.h"
#include "service/gateway/popular_service.h"
#include "utils/guarded.h"

namespace corvane {

PopularController::PopularController(QObject* parent) : QObject(parent) {}

QVariantList PopularController::sectionsValue() const {
    QVariantList out;
    out.reserve(m_sections.size());
    for (const auto& section : m_sections) {
        out.append(QVariant::fromValue(section));
    }
    return out;
}

bool PopularController::hasItems() const {
    for (const auto& section : m_sections) {
        if (!section.items.isEmpty()) {
            return true;
        }
    }
    return false;
}

QCoro::Task<void> PopularController::load(QString accessToken) {
    if (m_loading) {
        co_return;
    }
    auto alive = guard(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    const PopularService service;
    Outcome<QList<PopularSectionModel>> sections = co_await attempt(service.list(accessToken));
    // The await may outlast this object, so the guard taken before it is tested before any member
    // is touched.
    if (!alive) {
        co_return;
    }
    if (sections) {
        m_sections = std::move(*sections);
    } else {
        m_error = sections.errorText();
    }
    m_loading = false;
    Q_EMIT changed();
}

}  // namespace corvane
