/*
 * Turns a key press into a command by walking one static table. The first row holding the key
 * decides alone: its modifier and repeat rules can still end the search with an empty command. A
 * key without a row is tried as a main-row digit last.
 */
#include "view/player/player_key_map.h"

namespace corvane {

const QList<PlayerKeyBinding>& PlayerKeyMap::bindings() {
    using A = PlayerKeyAction;
    using M = PlayerKeyModifiers;
    // Built on the first call and shared by later ones, so the reference returned stays valid.
    static const QList<PlayerKeyBinding> table = {
        {Qt::Key_Space, M::Any, A::TogglePlay},
        {Qt::Key_F, M::Any, A::ToggleFullscreen},
        {Qt::Key_Return, M::AltRequired, A::ToggleFullscreen},
        {Qt::Key_Enter, M::AltRequired, A::ToggleFullscreen},
        {Qt::Key_M, M::Any, A::ToggleMute},
        {Qt::Key_Escape, M::Any, A::Escape},
        {Qt::Key_Left, M::SeekSteps, A::SeekBackward, true, true},
        {Qt::Key_Right, M::SeekSteps, A::SeekForward, true, true},
        {Qt::Key_Up, M::Any, A::VolumeUp},
        {Qt::Key_Down, M::Any, A::VolumeDown},
        {Qt::Key_BracketLeft, M::Any, A::SpeedDown},
        {Qt::Key_BracketRight, M::Any, A::SpeedUp},
        {Qt::Key_D, M::Any, A::DiagnosticPanel},
        {Qt::Key_Q, M::Any, A::QualityPanel},
    };
    return table;
}

std::optional<int> PlayerKeyMap::digitForKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keypad digits carry the same key codes and differ only by this modifier.
    if (key < Qt::Key_0 || key > Qt::Key_9 || modifiers.testFlag(Qt::KeypadModifier)) {
        return std::nullopt;
    }
    // The ten codes are consecutive: Key_7 - Key_0 is 7.
    return key - Qt::Key_0;
}

std::chrono::milliseconds PlayerKeyMap::seekStepFor(Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::ControlModifier)) {
        return kCtrlSeekStep;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        return kShiftSeekStep;
    }
    return kSeekStep;
}

PlayerKeyCommand PlayerKeyMap::lookup(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    for (const PlayerKeyBinding& row : bindings()) {
        if (row.key != key) {
            continue;
        }
        // Returns instead of trying further rows, so plain Enter does nothing and a second row for
        // that key would never be reached.
        if (row.modifiers == PlayerKeyModifiers::AltRequired &&
            !modifiers.testFlag(Qt::AltModifier)) {
            return {};
        }
        if (autoRepeat && !row.actsOnRepeat) {
            return {};
        }
        PlayerKeyCommand command;
        command.action = row.action;
        command.queuesBurst = row.queuesBurst;
        if (row.modifiers == PlayerKeyModifiers::SeekSteps) {
            const auto step = seekStepFor(modifiers);
            // Shift+Left gives -30000 ms, Ctrl+Right +300000 ms.
            command.seekStep = row.action == PlayerKeyAction::SeekBackward ? -step : step;
        }
        return command;
    }
    // Digits skip the repeat rule: a held digit gives the same command again.
    if (const std::optional<int> digit = digitForKey(key, modifiers)) {
        PlayerKeyCommand command;
        command.action = PlayerKeyAction::SeekToFraction;
        command.digit = *digit;
        return command;
    }
    return {};
}

}  // namespace corvane
