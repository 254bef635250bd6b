/*
 * Shows QML items as a stack of pages and overlays inside one container item and hands each
 * route's result back to whoever opened it. A route's component is resolved, the item is built in
 * the container and pushed with its own handle; leaving the stack ends in that handle's finished
 * signal, which a waiting task or a script callback hears. The stack is the shared state, and its
 * changes lead to a refresh of visibility, input, order and focus before removed routes are told.
 * The container must be set before a route can be created.
 */
#include "navigator.h"

#include <QCoroSignal>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QRegularExpression>

#include "utils/log.h"

namespace corvane {

namespace {

// A waiting push() gets its route's result by a queued call with the handle as its
// context: the handle goes only after that call, even when deferred deletes are handled
// ahead of it (a nested event loop, a wait in a test).
void releaseAfterDelivery(RouteHandle* handle) {
    // This must be called after finished() was emitted: queued calls to one object run in the
    // order they were posted, so the delivery comes first.
    QMetaObject::invokeMethod(
        handle, [handle] { handle->deleteLater(); }, Qt::QueuedConnection);
}

}  // namespace

Navigator::Navigator(QObject* parent) : QObject(parent) {}

Navigator::~Navigator() {
    // Whoever waits on a route still in the stack hears that it is gone.
    std::vector<Entry> stack;
    // Emptied first, so code reached by the signals below finds no routes left.
    stack.swap(m_stack);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // QML callbacks belong to the scene being torn down; only awaiting tasks are told.
        disconnect(it->handle, nullptr, this, nullptr);
        Q_EMIT it->handle->finished(QVariant());
        // As a child of the navigator the handle would be deleted with it, before the queued
        // result reached the waiting task.
        it->handle->setParent(nullptr);
        releaseAfterDelivery(it->handle);
        delete it->item.data();
    }
}

// Affects routes created from now on; items already in the stack stay in their old container.
void Navigator::setContainer(QQuickItem* container) {
    if (m_container == container) {
        return;
    }
    m_container = container;
    Q_EMIT containerChanged();
}

QQuickItem* Navigator::currentItem() const {
    return m_stack.empty() ? nullptr : m_stack.back().item.data();
}

void Navigator::setFadeDuration(int ms) {
    if (ms == m_fadeDuration) {
        return;
    }
    // Zero or less turns fading off; fades already running keep their duration.
    m_fadeDuration = qMax(0, ms);
    Q_EMIT fadeDurationChanged();
}

QCoro::Task<QVariant> Navigator::push(Route route) {
    RouteHandle* handle = open(route);
    if (!handle) {
        // An invalid result also comes from a route that was replaced or torn down, so callers
        // cannot take it as proof that the route opened.
        co_return QVariant();
    }
    co_return co_await qCoro(handle, &RouteHandle::finished);
}

QQuickItem* Navigator::pushPage(const QVariant& component, const QVariantMap& properties,
                                const QJSValue& onResult) {
    return pushWithCallback({component, properties, RouteKind::Page}, onResult);
}

QQuickItem* Navigator::pushOverlay(const QVariant& component, const QVariantMap& properties,
                                   const QJSValue& onResult) {
    return pushWithCallback({component, properties, RouteKind::Overlay}, onResult);
}

QQuickItem* Navigator::pushWithCallback(const Route& route, const QJSValue& onResult) {
    RouteHandle* handle = open(route);
    if (handle && onResult.isCallable()) {
        connect(handle, &RouteHandle::finished, this, [this, onResult](const QVariant& result) {
            QJSValue callback = onResult;
            // The engine is needed to turn the result into a script value; without one the
            // callback is not called.
            if (QQmlEngine* qml = engine()) {
                callback.call({qml->toScriptValue(result)});
            }
        });
    }
    return handle ? currentItem() : nullptr;
}

// The first route stays: with one route or none this returns false and changes nothing.
bool Navigator::pop(const QVariant& result) {
    if (m_stack.size() <= 1) {
        return false;
    }
    Entry top = m_stack.back();
    m_stack.pop_back();
    stackChanged();
    // The entry has already left the stack, so a listener that opens another route on this result
    // builds on the updated stack.
    finish(top, result, true);
    return true;
}

QQuickItem* Navigator::replace(const QVariant& component, const QVariantMap& properties) {
    // Built before the stack is touched, so a failure leaves the current route in place. On an
    // empty stack the new page simply becomes the first.
    QQuickItem* item = createItem({component, properties, RouteKind::Page});
    if (!item) {
        return nullptr;
    }
    std::optional<Entry> old;
    if (!m_stack.empty()) {
        old = m_stack.back();
        m_stack.pop_back();
    }
    m_stack.push_back({item, RouteKind::Page, new RouteHandle(this)});
    stackChanged();
    if (old) {
        finish(*old, QVariant(), false);
    }
    return item;
}

QQuickItem* Navigator::replaceAll(const QVariant& component, const QVariantMap& properties) {
    QQuickItem* item = createItem({component, properties, RouteKind::Page});
    if (!item) {
        return nullptr;
    }
    std::vector<Entry> old;
    old.swap(m_stack);
    m_stack.push_back({item, RouteKind::Page, new RouteHandle(this)});
    stackChanged();
    // Old routes end from the top down, each with an invalid result and without a fade.
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        finish(*it, QVariant(), false);
    }
    return item;
}

void Navigator::popToFirst() {
    if (m_stack.size() <= 1) {
        return;
    }
    std::vector<Entry> removed(m_stack.begin() + 1, m_stack.end());
    m_stack.resize(1);
    stackChanged();
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        finish(*it, QVariant(), false);
    }
}

bool Navigator::handleEscape() {
    QQuickItem* top = currentItem();
    if (!top) {
        return false;
    }
    // A route can take the key itself by declaring handleEscape() and returning something true;
    // any other answer falls through to pop(), which returns false on the last route.
    if (top->metaObject()->indexOfMethod("handleEscape()") >= 0) {
        QVariant handled;
        QMetaObject::invokeMethod(top, "handleEscape", Q_RETURN_ARG(QVariant, handled));
        if (handled.toBool()) {
            return true;
        }
    }
    return pop();
}

QQuickItem* Navigator::itemAt(int index) const {
    if (index < 0 || index >= depth()) {
        return nullptr;
    }
    return m_stack.at(static_cast<size_t>(index)).item.data();
}

bool Navigator::isOverlayAt(int index) const {
    return index >= 0 && index < depth() &&
           m_stack.at(static_cast<size_t>(index)).kind == RouteKind::Overlay;
}

RouteHandle* Navigator::open(const Route& route) {
    QQuickItem* item = createItem(route);
    if (!item) {
        return nullptr;
    }
    auto* handle = new RouteHandle(this);
    const bool fade = route.kind == RouteKind::Overlay && m_fadeDuration > 0;
    // The fading flag has to be stored before stackChanged(), so that the routes beneath stay
    // drawn while the overlay is still transparent.
    m_stack.push_back({item, route.kind, handle, fade});
    if (fade) {
        item->setOpacity(0.0);
        // No start value is set, so the animation begins at the current opacity, the 0.0 set
        // above. The item owns it, so it ends with the item.
        auto* fadeIn = new QPropertyAnimation(item, "opacity", item);
        fadeIn->setDuration(m_fadeDuration);
        fadeIn->setEndValue(1.0);
        connect(fadeIn, &QAbstractAnimation::finished, this, [this, item] { fadeInDone(item); });
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    }
    stackChanged();
    return handle;
}

QQmlEngine* Navigator::engine() const {
    if (QQmlEngine* fromContainer = m_container ? qmlEngine(m_container) : nullptr) {
        return fromContainer;
    }
    return qmlEngine(this);
}

// Fills the component cache without creating an item. A failure is only returned: nothing is
// logged and routeFailed is not emitted.
bool Navigator::preload(const QVariant& component) {
    QString error;
    return resolveComponent(component, &error) != nullptr;
}

// Accepts a ready component, a URL or path, or a bare type name. A ready component is returned as
// it is and not cached; the error pointer must not be null.
QQmlComponent* Navigator::resolveComponent(const QVariant& component, QString* error) {
    if (auto* given = qobject_cast<QQmlComponent*>(component.value<QObject*>())) {
        return given;
    }
    QQmlEngine* qml = engine();
    if (!qml) {
        *error = QStringLiteral("navigator has no QML engine");
        return nullptr;
    }
    const QString key = component.metaType().id() == QMetaType::QUrl ? component.toUrl().toString()
                                                                     : component.toString();
    if (key.isEmpty()) {
        *error = QStringLiteral("route without a component");
        return nullptr;
    }
    if (QQmlComponent* cached = m_components.value(key)) {
        return cached;
    }
    auto* created = new QQmlComponent(qml, this);
    if (key.contains(QLatin1Char(':')) || key.endsWith(QStringLiteral(".qml"))) {
        created->loadUrl(QUrl(key));
    } else {
        // A type of the app's module, by name. Only plain identifiers are accepted.
        static const QRegularExpression typeName(QStringLiteral("^[A-Z][A-Za-z0-9_]*$"));
        // The name is pasted into QML source below, so text such as "Page { }" is turned away
        // here.
        if (!typeName.match(key).hasMatch()) {
            delete created;
            *error = QStringLiteral("not a component name: ") + key;
            return nullptr;
        }
        // For "HomePage" the source ends in "HomePage {}" and gets the URL
        // qrc:/navigator/HomePage.qml.
        created->setData("import QtQuick\nimport Corvane\n" + key.toUtf8() + " {}\n",
                         QUrl(QStringLiteral("qrc:/navigator/") + key + QStringLiteral(".qml")));
    }
    if (created->isError()) {
        *error = created->errorString();
        delete created;
        return nullptr;
    }
    // Only components without an error are kept, so a failed key is tried afresh next time.
    m_components.insert(key, created);
    return created;
}

QQuickItem* Navigator::createItem(const Route& route) {
    if (!m_container) {
        fail(QStringLiteral("navigator has no container"));
        return nullptr;
    }
    QString error;
    QQmlComponent* component = resolveComponent(route.component, &error);
    if (!component) {
        fail(error);
        return nullptr;
    }
    QQmlContext* context = qmlContext(m_container);
    QObject* object = component->beginCreate(context ? context : engine()->rootContext());
    if (!object) {
        fail(component->errorString());
        return nullptr;
    }
    // Set between beginCreate and completeCreate, so bindings and Component.onCompleted already
    // see these values. The same holds for the navigator and the parent item below.
    component->setInitialProperties(object, route.properties);
    // Only a declared property is set; it comes after the initial properties and so wins over a
    // "navigator" passed among them.
    if (object->metaObject()->indexOfProperty("navigator") >= 0) {
        object->setProperty("navigator", QVariant::fromValue(this));
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item) {
        item->setParentItem(m_container);
    }
    component->completeCreate();
    if (!item) {
        delete object;
        fail(QStringLiteral("a route must be an Item"));
        return nullptr;
    }
    // The item is handed to scripts, and without this the JavaScript garbage collector could
    // destroy it while it is still in the stack.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(m_container);
    QQmlProperty(item, QStringLiteral("anchors.fill"))
        .write(QVariant::fromValue(m_container.data()));
    return item;
}

// Expects an entry already taken out of the stack.
void Navigator::finish(Entry entry, const QVariant& result, bool fadeOut) {
    if (QQuickItem* item = entry.item.data()) {
        item->setEnabled(false);
        // The leaving overlay keeps its old z, above the routes that remain, so it fades out over
        // them. It starts from its present opacity, even if the fade-in was cut short.
        if (fadeOut && entry.kind == RouteKind::Overlay && m_fadeDuration > 0 &&
            item->isVisible()) {
            auto* fade = new QPropertyAnimation(item, "opacity", item);
            fade->setDuration(m_fadeDuration);
            fade->setEndValue(0.0);
            connect(fade, &QAbstractAnimation::finished, item, &QObject::deleteLater);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            item->setVisible(false);
            // Later, not now: the route may be popping itself from one of its own handlers.
            item->deleteLater();
        }
    }
    Q_EMIT entry.handle->finished(result);
    // A waiting push() gets the result by a queued call with the handle as its context:
    // the handle goes only after that call, even when deferred deletes are handled first.
    releaseAfterDelivery(entry.handle);
}

void Navigator::fadeInDone(QQuickItem* item) {
    for (Entry& entry : m_stack) {
        // The pointer is only compared; if the route has left the stack meanwhile, nothing matches
        // and nothing happens.
        if (entry.item == item && entry.fadingIn) {
            entry.fadingIn = false;
            updateVisibility();
            return;
        }
    }
}

void Navigator::updateVisibility() {
    // From the top down, everything is drawn until the first route that hides what lies
    // beneath: a page, or an overlay that covers the whole area once it is fully in.
    bool covered = false;
    // With page A, page B and overlay C on top, C is visible and enabled, B is visible but
    // disabled, and A is hidden; z is 3, 2 and 1 from the top down.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        QQuickItem* item = it->item.data();
        if (item) {
            item->setVisible(!covered);
            item->setEnabled(it == m_stack.rbegin());
            item->setZ(static_cast<qreal>(std::distance(it, m_stack.rend())));
        }
        if (it->kind == RouteKind::Page ||
            (item && !it->fadingIn && item->property("coversRouteBeneath").toBool())) {
            covered = true;
        }
    }
}

void Navigator::stackChanged() {
    updateVisibility();
    QQuickItem* top = currentItem();
    if (top) {
        top->forceActiveFocus();
    }
    Q_EMIT depthChanged();
    if (top != m_lastTop) {
        // Stored before the signal, so a handler that changes the stack again compares against the
        // right item.
        m_lastTop = top;
        Q_EMIT currentItemChanged();
    }
}

void Navigator::fail(const QString& error) {
    qCWarning(lcUiState).noquote() << "navigation failed:" << error;
    Q_EMIT routeFailed(error);
}

}  // namespace corvane
