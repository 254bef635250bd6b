#pragma once
// The category strip's logic: the categories it shows (its own order after a drop or an
// Escape, until the controller shows the same), and the drag to reorder: a drop stores the
// new order through the home controller and puts the old one back when the gateway refuses;
// Escape during a drag restores the order at once and the drop after it sends nothing.
// Each copy of the strip (in the page and pinned under the app bar) has its own state.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_controller.h"
#include "controller/home_controller.h"
#include "model/catalog_category_model.h"

namespace corvane {

class CategoryStripState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        CatalogController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(HomeController* home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(QVariantList categories READ categoriesValue NOTIFY categoriesChanged)
    Q_PROPERTY(int listGeneration READ listGeneration NOTIFY listGenerationChanged)
    Q_PROPERTY(bool reordering READ reordering NOTIFY categoriesChanged)

public:
    // Entries before the categories: "Tudo", "Favoritos", "Novidades".
    static constexpr int kFixedEntries = 3;

    explicit CategoryStripState(QObject* parent = nullptr);

    CatalogController* controller() const { return m_controller; }
    void setController(CatalogController* controller);
    HomeController* home() const { return m_home; }
    void setHome(HomeController* home);

    // The categories shown: the strip's own order for the current type, else the
    // controller's.
    QList<CatalogCategoryModel> visibleCategories();
    QVariantList categoriesValue();
    int listGeneration() const { return m_listGeneration; }
    // A drag of a category is under way (or was cancelled and awaits its drop).
    bool reordering() const { return m_snapshot.has_value(); }

    // The list's start, drop and end of a drag; positions count the fixed entries, and the
    // drop's newIndex is the place before the dragged entry is taken out.
    Q_INVOKABLE void startReorder(int index);
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    Q_INVOKABLE void endReorder(int index) { Q_UNUSED(index); }
    // Escape pressed (not a repeat); the key is not consumed.
    Q_INVOKABLE void handleEscape();

    // Names equal position by position; totals are not compared.
    static bool sameCategoryOrder(const std::optional<QList<CatalogCategoryModel>>& first,
                                  const QList<CatalogCategoryModel>& second);

Q_SIGNALS:
    void controllerChanged();
    void homeChanged();
    void categoriesChanged();
    void listGenerationChanged();
    // The strip wants the keyboard, for Escape during the drag.
    void focusRequested();

private:
    // Keeps the strip's own order in step with the controller, on each of its changes.
    void onControllerChanged();
    QCoro::Task<void> storeOrder(QList<CatalogCategoryModel> order,
                                 QList<CatalogCategoryModel> previous, QString type);
    void dropLocalOrder();

    QPointer<CatalogController> m_controller;
    QPointer<HomeController> m_home;
    std::optional<QList<CatalogCategoryModel>> m_snapshot;
    std::optional<QList<CatalogCategoryModel>> m_localOrder;
    std::optional<QString> m_localOrderType;
    bool m_cancelled = false;
    int m_listGeneration = 0;
};

}  // namespace corvane
