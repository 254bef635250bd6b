/*
 * Pushes the popular page by its component name, with the session wrapped in a QVariant under the
 * "session" key.
 */
#include "view/popular/popular_launcher.h"

#include "view/shell/navigator.h"

namespace corvane {

void openPopularScreen(Navigator& navigator, const AuthSessionModel& session) {
    navigator.pushPage(QString::fromLatin1(kPopularViewComponent),
                       {{QStringLiteral("session"), QVariant::fromValue(session)}});
}

}  // namespace corvane
