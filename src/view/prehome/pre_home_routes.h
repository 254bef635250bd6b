#pragma once
// Where the pre-home screens go. Under an owner (the session gate) a screen reports to the
// callback the owner gave; standing bare on the navigator it opens the next route itself.
//   C++:  prehome::pushRegistration(navigator, sessionAcceptedCallback);
//         prehome::callOwner(callback, QVariant::fromValue(session), this, navigator);

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include "view/shell/navigator.h"

namespace corvane {

// The screens' types in the Corvane module.
inline constexpr const char* kRegisterViewComponent = "RegisterView";
inline constexpr const char* kProfileSelectionViewComponent = "ProfileSelectionView";
inline constexpr const char* kInterimPageComponent = "InterimPage";
inline constexpr const char* kHomeViewComponent = "HomeView";
inline constexpr const char* kOnboardingFlowViewComponent = "OnboardingFlowView";

namespace prehome {

// The registration form; a callable sessionAccepted goes with it, so that the form reports
// to the same owner as the one that opened it.
Navigator::Route registrationRoute(const QJSValue& sessionAccepted);
Navigator::Route profileSelectionRoute(const QVariant& session);
Navigator::Route interimRoute(const QString& screenName);
Navigator::Route homeRoute(const QVariant& session);
// The onboarding flow from its first step, without callbacks.
Navigator::Route onboardingRoute(const QVariant& session);

void pushRegistration(Navigator& navigator, const QJSValue& sessionAccepted);
// These replace the top route, the screen that asks.
void replaceWithProfileSelection(Navigator& navigator, const QVariant& session);
void replaceWithInterim(Navigator& navigator, const QString& screenName);
void replaceWithHome(Navigator& navigator, const QVariant& session);
void replaceWithOnboarding(Navigator& navigator, const QVariant& session);

// Calls an owner's callback with argument; false when it is not callable (no owner). The
// argument is converted with context's QML engine, or else fallback's. The callback is held by
// value: the owner may close the screen that holds it while it runs.
bool callOwner(QJSValue callback, const QVariant& argument, const QObject* context,
               const QObject* fallback = nullptr);
// The same for a callback without argument.
bool callOwner(QJSValue callback);

}  // namespace prehome

}  // namespace corvane
