/*
 * Turns a screen's outcome into either a call to its owner or a change on the navigator. The route
 * functions only build a component name with its initial properties; the push and replace
 * functions build one and apply it at once. callOwner is tried first by the screens' states, and
 * its result decides whether they navigate: true means the owner has taken over, false means that
 * the screen must route by itself.
 */
#include "view/prehome/pre_home_routes.h"

#include <QJSEngine>

#include "utils/log.h"

namespace corvane::prehome {

namespace {

// An exception thrown in the script does not reach C++ as one: call returns it as an error value,
// which would go unnoticed without this test.
void warnIfFailed(const QJSValue& result) {
    if (result.isError()) {
        qCWarning(lcUiState).noquote() << "pre-home owner callback failed:" << result.toString();
    }
}

}  // namespace

Navigator::Route registrationRoute(const QJSValue& sessionAccepted) {
    Navigator::Route route;
    route.component = QString::fromLatin1(kRegisterViewComponent);
    // Without a callable the property is left out altogether, so the new page keeps its own
    // default for it.
    if (sessionAccepted.isCallable()) {
        route.properties.insert(QStringLiteral("onSessionAccepted"),
                                QVariant::fromValue(sessionAccepted));
    }
    return route;
}

Navigator::Route profileSelectionRoute(const QVariant& session) {
    Navigator::Route route;
    route.component = QString::fromLatin1(kProfileSelectionViewComponent);
    route.properties.insert(QStringLiteral("session"), session);
    return route;
}

Navigator::Route interimRoute(const QString& screenName) {
    Navigator::Route route;
    route.component = QString::fromLatin1(kInterimPageComponent);
    route.properties.insert(QStringLiteral("screenName"), screenName);
    return route;
}

Navigator::Route homeRoute(const QVariant& session) {
    Navigator::Route route;
    route.component = QString::fromLatin1(kHomeViewComponent);
    route.properties.insert(QStringLiteral("session"), session);
    return route;
}

Navigator::Route onboardingRoute(const QVariant& session) {
    Navigator::Route route;
    route.component = QString::fromLatin1(kOnboardingFlowViewComponent);
    route.properties.insert(QStringLiteral("session"), session);
    route.properties.insert(QStringLiteral("startAtList"), false);
    return route;
}

void pushRegistration(Navigator& navigator, const QJSValue& sessionAccepted) {
    const Navigator::Route route = registrationRoute(sessionAccepted);
    navigator.pushPage(route.component, route.properties);
}

// The route replaced may be the screen whose state is calling, so callers touch none of their
// members after this.
void replaceWithProfileSelection(Navigator& navigator, const QVariant& session) {
    const Navigator::Route route = profileSelectionRoute(session);
    navigator.replace(route.component, route.properties);
}

void replaceWithInterim(Navigator& navigator, const QString& screenName) {
    const Navigator::Route route = interimRoute(screenName);
    navigator.replace(route.component, route.properties);
}

void replaceWithHome(Navigator& navigator, const QVariant& session) {
    const Navigator::Route route = homeRoute(session);
    navigator.replace(route.component, route.properties);
}

void replaceWithOnboarding(Navigator& navigator, const QVariant& session) {
    const Navigator::Route route = onboardingRoute(session);
    navigator.replace(route.component, route.properties);
}

bool callOwner(QJSValue callback, const QVariant& argument, const QObject* context,
               const QObject* fallback) {
    if (!callback.isCallable()) {
        return false;
    }
    // qjsEngine gives null for an object that no QML engine knows, such as a state created
    // directly in C++. The fallback, in practice the navigator, may still have one.
    QJSEngine* engine = context ? qjsEngine(context) : nullptr;
    if (!engine && fallback) {
        engine = qjsEngine(fallback);
    }
    if (!engine) {
        // Without an engine the session cannot reach a script; it still counts as handed
        // over, so the screen does not route it as well.
        qCWarning(lcUiState) << "pre-home owner callback without a QML engine";
        return true;
    }
    // A callback that fails is logged and still answers true: the owner had its turn, and routing
    // as well could handle one session twice.
    warnIfFailed(callback.call({engine->toScriptValue(argument)}));
    return true;
}

// No engine is looked up here, since there is no argument to convert.
bool callOwner(QJSValue callback) {
    if (!callback.isCallable()) {
        return false;
    }
    warnIfFailed(callback.call());
    return true;
}

}  // namespace corvane::prehome
