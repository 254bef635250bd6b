#pragma once
// The app's one navigation stack. A route is a QML component (URL, type name of the Corvane
// module, or a Component object) with initial properties. Page routes are opaque: the route
// beneath is hidden. Overlay routes fade in over the route beneath, which stays visible,
// unless the overlay's item says `coversRouteBeneath: true` (it paints the whole area, e.g.
// with a blurred copy of the page): then the routes beneath are hidden once its fade-in is
// done, so their animations stop and they are no longer drawn. Items live in the host's
// container item (NavigatorHost.qml sets it).

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace corvane {

// Finishes once, with the route's result, when the route leaves the stack.
class RouteHandle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void finished(const QVariant& result);
};

class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* container READ container WRITE setContainer NOTIFY containerChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem* currentItem READ currentItem NOTIFY currentItemChanged)
    Q_PROPERTY(int fadeDuration READ fadeDuration WRITE setFadeDuration NOTIFY fadeDurationChanged)

public:
    enum class RouteKind { Page, Overlay };
    Q_ENUM(RouteKind)

    struct Route {
        QVariant component;  // QUrl, "TypeName" or "qrc:/...qml", or a QQmlComponent*
        QVariantMap properties;
        RouteKind kind = RouteKind::Page;
    };

    explicit Navigator(QObject* parent = nullptr);
    ~Navigator() override;

    QQuickItem* container() const { return m_container; }
    void setContainer(QQuickItem* container);
    int depth() const { return static_cast<int>(m_stack.size()); }
    QQuickItem* currentItem() const;
    int fadeDuration() const { return m_fadeDuration; }
    void setFadeDuration(int ms);

    // Pushes a route; the task ends with the value the route is popped with (an invalid
    // QVariant when it is replaced, removed by replaceAll/popToFirst, or cannot be built).
    // Callers that are QObjects guard themselves after the co_await.
    QCoro::Task<QVariant> push(Route route);

    // QML forms of push: onResult (optional) is called with the route's result.
    Q_INVOKABLE QQuickItem* pushPage(const QVariant& component, const QVariantMap& properties = {},
                                     const QJSValue& onResult = QJSValue());
    Q_INVOKABLE QQuickItem* pushOverlay(const QVariant& component,
                                        const QVariantMap& properties = {},
                                        const QJSValue& onResult = QJSValue());
    // Pops the top route with result; the first route is never popped (returns false).
    Q_INVOKABLE bool pop(const QVariant& result = QVariant());
    // Replaces the top route by a page route.
    Q_INVOKABLE QQuickItem* replace(const QVariant& component, const QVariantMap& properties = {});
    // Replaces the whole stack by one page route.
    Q_INVOKABLE QQuickItem* replaceAll(const QVariant& component,
                                       const QVariantMap& properties = {});
    // Pops every route above the first one.
    Q_INVOKABLE void popToFirst();
    // Escape or back: the top route's handleEscape() (when it has one) may take it; otherwise
    // the top route is popped. Returns whether anything happened.
    Q_INVOKABLE bool handleEscape();

    // Compiles a route's component ahead of its first push (it is kept for every push), so
    // the push only makes the item. False when it cannot be built.
    bool preload(const QVariant& component);

    Q_INVOKABLE QQuickItem* itemAt(int index) const;
    Q_INVOKABLE bool isOverlayAt(int index) const;

Q_SIGNALS:
    void containerChanged();
    void depthChanged();
    void currentItemChanged();
    void fadeDurationChanged();
    void routeFailed(const QString& error);

private:
    struct Entry {
        QPointer<QQuickItem> item;
        RouteKind kind = RouteKind::Page;
        RouteHandle* handle = nullptr;
        // An overlay still fading in shows the route beneath through it.
        bool fadingIn = false;
    };

    RouteHandle* open(const Route& route);
    QQuickItem* pushWithCallback(const Route& route, const QJSValue& onResult);
    QQuickItem* createItem(const Route& route);
    QQmlComponent* resolveComponent(const QVariant& component, QString* error);
    QQmlEngine* engine() const;
    void finish(Entry entry, const QVariant& result, bool fadeOut);
    void stackChanged();
    void updateVisibility();
    void fadeInDone(QQuickItem* item);
    void fail(const QString& error);

    QPointer<QQuickItem> m_container;
    std::vector<Entry> m_stack;
    QHash<QString, QQmlComponent*> m_components;
    QPointer<QQuickItem> m_lastTop;
    int m_fadeDuration = 200;
};

}  // namespace corvane
