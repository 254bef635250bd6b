#pragma once
// The three ways the picture can fill the player, as the user reads them: a label, a line
// of description and the icon of the message shown when one is chosen.

#include <QString>
#include <optional>

#include "controller/player_session_controller.h"

namespace corvane {

// In the order the choice is offered.
inline constexpr PlayerAspectRatioMode kAspectRatioModes[] = {
    PlayerAspectRatioMode::Original, PlayerAspectRatioMode::Contain, PlayerAspectRatioMode::Cover};

// The mode a number stands for (as QML hands it over); nothing for any other number.
std::optional<PlayerAspectRatioMode> aspectRatioModeFromInt(int value);

QString aspectRatioModeLabel(PlayerAspectRatioMode mode);
QString aspectRatioModeDescription(PlayerAspectRatioMode mode);
// A Material icon name.
QString aspectRatioModeIcon(PlayerAspectRatioMode mode);

}  // namespace corvane
