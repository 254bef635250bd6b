#include "view/settings/settings_page_opener.h"

namespace corvane {

Navigator::Route settingsPageRoute(const AuthSessionModel& session,
                                   const QJSValue& sessionCallback) {
    Navigator::Route route{QString::fromLatin1(kSettingsViewComponent),
                           {{QStringLiteral("session"), QVariant::fromValue(session)}},
                           Navigator::RouteKind::Overlay};
    if (sessionCallback.isCallable()) {
        route.properties.insert(QStringLiteral("sessionCallback"),
                                QVariant::fromValue(sessionCallback));
    }
    return route;
}

}  // namespace corvane
