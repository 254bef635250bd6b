/*
 * Runs a batch of field writes, then emits one change signal, even when the function is empty.
 */
#include "controller/player_session_controller.h"

namespace corvane {

PlayerSessionController::PlayerSessionController(QObject* parent) : QObject(parent) {}

void PlayerSessionController::update(const std::function<void(PlayerSessionController&)>& fn) {
    if (fn) {
        fn(*this);
    }
    Q_EMIT changed();
}

}  // namespace corvane
