#pragma once
// The three ways the picture can fill the player, as the user reads them: a label, a line
// of description and the icon of the message shown when one is chosen.

#include <QString>

#include "controller/player_session_controller.h"

namespace corvane {

// In the order the choice is offered.
inline constexpr PlayerAspectRatioMode kAspectRatioModes[] = {
    PlayerAspectRatioMode::Original, PlayerAspectRatioMode::Contain, PlayerAspectRatioMode::Cover};

QString aspectRatioModeLabel(PlayerAspectRatioMode mode);
QString aspectRatioModeDescription(PlayerAspectRatioMode mode);
// A Material icon name.
QString aspectRatioModeIcon(PlayerAspectRatioMode mode);

}  // namespace corvane
