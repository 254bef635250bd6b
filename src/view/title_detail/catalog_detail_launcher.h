#pragma once
// The one way to open the title page: pushes CatalogDetailView(session, item) as a page
// route and hands back what it closed with.
//   C++:  QVariant r = co_await openCatalogDetail(navigator, session, item);
//         catalogDetailResultFrom(r) is the favourite flag when the page was left by its
//         back action, nothing otherwise.
//   QML:  CatalogDetailLauncher.open(navigator, session, item, result => { ... })
//         where result is null or { favorite: bool }.

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/catalog_item_model.h"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class Navigator;

// The title page's type in the Corvane module.
inline constexpr const char* kCatalogDetailViewComponent = "CatalogDetailView";

// What the title page pops with when it is closed by its back action.
class CatalogDetailResult {
    Q_GADGET
    Q_PROPERTY(bool favorite MEMBER favorite CONSTANT)

public:
    bool favorite = false;
    bool operator==(const CatalogDetailResult&) const = default;
};

QVariantMap catalogDetailRouteProperties(const AuthSessionModel& session,
                                         const CatalogItemModel& item);
// The result's favourite flag; nothing for any other route result (closed by "Início",
// while loading, replaced, removed).
std::optional<bool> catalogDetailResultFrom(const QVariant& routeResult);

// Pushes the page and waits for it to close; gives the route's result as it came. The
// caller, if a QObject, guards itself after the co_await.
QCoro::Task<QVariant> openCatalogDetail(Navigator& navigator, AuthSessionModel session,
                                        CatalogItemModel item);

class CatalogDetailLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CatalogDetailLauncher* create(QQmlEngine* qml, QJSEngine*);

    // Pushes the page on navigator; onResult (optional) gets null or { favorite: bool }.
    Q_INVOKABLE QQuickItem* open(corvane::Navigator* navigator, const QVariant& session,
                                 const QVariant& item, const QJSValue& onResult = QJSValue());

private:
    explicit CatalogDetailLauncher(QQmlEngine* qml);
    QQmlEngine* m_qml = nullptr;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::CatalogDetailResult)
