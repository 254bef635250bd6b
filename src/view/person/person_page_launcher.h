#pragma once
// The one way to open the person page: pushes PersonDetailView as a page route with the
// session and what the caller knows of the person (id, name, picture). Nobody waits for
// the page: it returns nothing.

#include <QString>
#include <QVariantMap>
#include <optional>

#include "model/auth_session_model.h"

namespace corvane {

class Navigator;

inline constexpr const char* kPersonDetailViewComponent = "PersonDetailView";

QVariantMap personRouteProperties(const AuthSessionModel& session, qint64 tmdbPersonId,
                                  const QString& name, const std::optional<QString>& profileUrl);

// Pushes the page above the current route; false when it could not be built.
bool openPersonPage(Navigator& navigator, const AuthSessionModel& session, qint64 tmdbPersonId,
                    const QString& name, const std::optional<QString>& profileUrl);

}  // namespace corvane
