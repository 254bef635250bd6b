/*
 * Turns player times and speeds into display text; a time that is infinite or NaN counts as 0
 * before rounding.
 */
#include "view/player_input_format.h"

#include <cmath>

#include "view/player_input_actions.h"
#include "view/player_view_state.h"

namespace corvane {

QString PlayerFormat::time(double ms) {
    return PlayerViewState::format(static_cast<qint64>(std::isfinite(ms) ? std::llround(ms) : 0));
}

QString PlayerFormat::speed(double speed) {
    return PlayerInputActions::speedLabel(speed);
}

}  // namespace corvane
