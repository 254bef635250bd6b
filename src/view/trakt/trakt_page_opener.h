#pragma once
// The one way to open the Trakt page: pushes TraktView(session) as an overlay route over
// the current page, which stays visible, blurred, beneath it. The page hands nothing back.
//   C++:  pushTraktPage(navigator, session);            (or co_await openTraktPage(...))
//   QML:  TraktPageLauncher.open(navigator, session)

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QVariant>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "view/shell/navigator.h"

class QQmlEngine;
class QJSEngine;

namespace corvane {

// The Trakt page's type in the Corvane module.
inline constexpr const char* kTraktViewComponent = "TraktView";

Navigator::Route traktPageRoute(const AuthSessionModel& session);

// Pushes the page and waits until it closes.
QCoro::Task<void> openTraktPage(Navigator& navigator, AuthSessionModel session);
// Pushes the page without waiting for it.
void pushTraktPage(Navigator& navigator, const AuthSessionModel& session);

class TraktPageLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TraktPageLauncher* create(QQmlEngine*, QJSEngine*);

    // Pushes the page on navigator; gives the page's item, or null when it could not open.
    Q_INVOKABLE QQuickItem* open(corvane::Navigator* navigator, const QVariant& session);

private:
    TraktPageLauncher() = default;
};

}  // namespace corvane
