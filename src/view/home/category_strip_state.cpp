/*
 * Decides which category order the strip shows and carries a drag from start to drop. Starting a
 * drag takes a snapshot of the visible order, and that snapshot marks the drag as running until
 * the drop clears it. A drop shows the new order at once as a local order and stores it in the
 * background, while a refusal brings the old one back. The local order is tied to the catalogue
 * type it was made for. It gives way when the type changes or the controller shows the same names
 * in the same order.
 */
#include "view/home/category_strip_state.h"

#include <algorithm>
#include <exception>

#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

CategoryStripState::CategoryStripState(QObject* parent) : QObject(parent) {}

void CategoryStripState::setController(CatalogController* controller) {
    if (m_controller == controller) {
        return;
    }
    // Disconnects the old controller first, so its later changes no longer reach this strip.
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &CatalogController::changed, this,
                &CategoryStripState::onControllerChanged);
    }
    Q_EMIT controllerChanged();
    Q_EMIT categoriesChanged();
}

void CategoryStripState::setHome(HomeController* home) {
    if (m_home != home) {
        m_home = home;
        Q_EMIT homeChanged();
    }
}

void CategoryStripState::dropLocalOrder() {
    m_localOrder.reset();
    m_localOrderType.reset();
}

QList<CatalogCategoryModel> CategoryStripState::visibleCategories() {
    if (!m_controller) {
        return {};
    }
    // Reading the categories can itself discard the local order: one made for another type is
    // dropped here, even before the controller's change signal is handled.
    if (m_localOrderType != m_controller->type()) {
        dropLocalOrder();
    }
    return m_localOrder ? *m_localOrder : m_controller->categories();
}

QVariantList CategoryStripState::categoriesValue() {
    QVariantList out;
    for (const auto& category : visibleCategories()) {
        out.append(QVariant::fromValue(category));
    }
    return out;
}

bool CategoryStripState::sameCategoryOrder(const std::optional<QList<CatalogCategoryModel>>& first,
                                           const QList<CatalogCategoryModel>& second) {
    // The size test must come first, because std::equal below walks the second list for as long as
    // the first one lasts.
    if (!first || first->size() != second.size()) {
        return false;
    }
    return std::equal(first->begin(), first->end(), second.begin(),
                      [](const auto& a, const auto& b) { return a.name == b.name; });
}

void CategoryStripState::onControllerChanged() {
    // During a drag the local order is left alone. Otherwise it stays while it differs from the
    // controller's: with B, A here and A, B there it is kept, and once the controller shows B, A
    // it is dropped.
    if (!m_snapshot && m_controller) {
        const bool keep = m_localOrderType == m_controller->type() &&
                          !sameCategoryOrder(m_localOrder, m_controller->categories());
        if (!keep) {
            dropLocalOrder();
        }
    }
    Q_EMIT categoriesChanged();
}

void CategoryStripState::startReorder(int index) {
    // The fixed entries at positions 0 to 2 cannot be dragged.
    if (index < kFixedEntries) {
        return;
    }
    Q_EMIT focusRequested();
    m_cancelled = false;
    m_snapshot = visibleCategories();
    Q_EMIT categoriesChanged();
}

void CategoryStripState::reorder(int oldIndex, int newIndex) {
    if (!m_snapshot || oldIndex < kFixedEntries || !m_controller) {
        return;
    }
    // The drop keeps its own copy of the old order: the snapshot is cleared below.
    const QList<CatalogCategoryModel> previous = *m_snapshot;
    // The drop after an Escape only ends the drag: it restores the old order in the home
    // controller and stores nothing.
    if (m_cancelled) {
        m_cancelled = false;
        m_snapshot.reset();
        if (m_home) {
            m_home->restoreCategoryOrder(previous);
        }
        Q_EMIT categoriesChanged();
        return;
    }
    const int count = static_cast<int>(previous.size());
    const int from = oldIndex - kFixedEntries;
    // With A, B, C at positions 3, 4, 5, dropping A before C gives oldIndex 3 and newIndex 5, so
    // the target is 5 - 1 - 3 = 1 and the order becomes B, A, C. Dropping C at 3 gives target 0. A
    // drop among the fixed entries turns negative and is clamped to 0.
    int target = (oldIndex < newIndex ? newIndex - 1 : newIndex) - kFixedEntries;
    target = std::clamp(target, 0, std::max(0, count - 1));
    m_snapshot.reset();
    // A drop in the same place sends no request; the signal still goes out because reordering has
    // turned false.
    if (target == from || from >= count) {
        Q_EMIT categoriesChanged();
        return;
    }
    QList<CatalogCategoryModel> next = previous;
    next.move(from, target);
    const QString type = m_controller->type();
    m_localOrder = next;
    m_localOrderType = type;
    Q_EMIT categoriesChanged();
    // The type is passed along because the controller may show another one by the time a refusal
    // arrives.
    storeOrder(next, previous, type);
}

QCoro::Task<void> CategoryStripState::storeOrder(QList<CatalogCategoryModel> order,
                                                 QList<CatalogCategoryModel> previous,
                                                 QString type) {
    auto alive = guard(this);
    // Without a home controller nothing is sent, and the local order stays as dropped.
    QPointer<HomeController> home = m_home;
    if (!home) {
        co_return;
    }
    try {
        co_await home->reorderCategories(order);
    } catch (const std::exception& e) {
        qCDebug(lcUiState) << "[CategoryStrip] reorder refused:" << e.what();
        if (alive) {
            // Recorded for the type of the drop, as the controller's own rollback is: after
            // a type switch meanwhile, the new type's strip is left alone.
            m_localOrder = previous;
            m_localOrderType = type;
            Q_EMIT categoriesChanged();
        }
        // Told in every case: a strip that has gone meanwhile still made the drop.
        if (home) {
            home->reportReorderFailed(
                QStringLiteral("Nao foi possivel salvar a nova ordem das categorias."));
        }
    }
}

void CategoryStripState::handleEscape() {
    if (!m_snapshot || !m_controller) {
        return;
    }
    // The snapshot is kept on purpose: reordering stays true, and the drop still to come finds it
    // and takes the cancelled path.
    m_cancelled = true;
    m_localOrder = *m_snapshot;
    m_localOrderType = m_controller->type();
    ++m_listGeneration;
    Q_EMIT listGenerationChanged();
    Q_EMIT categoriesChanged();
    if (m_home) {
        m_home->restoreCategoryOrder(*m_snapshot);
    }
}

}  // namespace corvane
