/*
 * Packs what the caller knows of a person into a property map and pushes the page with it, judging
 * success by the navigator's depth.
 */
#include "view/person/person_page_launcher.h"

#include "view/shell/navigator.h"

namespace corvane {

QVariantMap personRouteProperties(const AuthSessionModel& session, qint64 tmdbPersonId,
                                  const QString& name, const std::optional<QString>& profileUrl) {
    // A missing picture travels as an empty string, which the view state reads as no picture.
    return {{QStringLiteral("session"), QVariant::fromValue(session)},
            {QStringLiteral("tmdbPersonId"), tmdbPersonId},
            {QStringLiteral("name"), name},
            {QStringLiteral("profileUrl"), profileUrl.value_or(QString())}};
}

bool openPersonPage(Navigator& navigator, const AuthSessionModel& session, qint64 tmdbPersonId,
                    const QString& name, const std::optional<QString>& profileUrl) {
    const int depth = navigator.depth();
    navigator.pushPage(QString::fromLatin1(kPersonDetailViewComponent),
                       personRouteProperties(session, tmdbPersonId, name, profileUrl));
    // From depth 2, a push that worked gives 3 and true; one that added nothing leaves 2 and
    // false.
    return navigator.depth() > depth;
}

}  // namespace corvane
