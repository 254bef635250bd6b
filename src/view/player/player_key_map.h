#pragma once
// The player's keyboard shortcuts as one table: a key and its modifier rule give an action.
// The screen looks every key press (and auto-repeat) up here; key releases never act.

#include <QList>
#include <Qt>
#include <chrono>
#include <optional>

namespace corvane {

enum class PlayerKeyAction {
    None,
    TogglePlay,
    ToggleFullscreen,
    ToggleMute,
    Escape,
    SeekBackward,
    SeekForward,
    VolumeUp,
    VolumeDown,
    SpeedDown,
    SpeedUp,
    DiagnosticPanel,
    QualityPanel,
    SeekToFraction,  // a main-row digit: that many tenths of the duration
};

// How a row reads the modifiers held with its key.
enum class PlayerKeyModifiers {
    Any,          // whatever is held
    AltRequired,  // only with Alt held
    SeekSteps,    // none / Shift / Ctrl choose the step; Ctrl wins over Shift
};

struct PlayerKeyBinding {
    int key;  // a Qt::Key; letters are Qt's upper-case codes, so the case never matters
    PlayerKeyModifiers modifiers;
    PlayerKeyAction action;
    // A held key acts again on each auto-repeat; arrow seeks queue into one burst instead.
    bool actsOnRepeat = true;
    bool queuesBurst = false;
};

struct PlayerKeyCommand {
    PlayerKeyAction action = PlayerKeyAction::None;
    std::chrono::milliseconds seekStep{0};  // signed; SeekBackward/SeekForward only
    int digit = -1;                         // SeekToFraction only
    bool queuesBurst = false;

    bool isNone() const { return action == PlayerKeyAction::None; }
};

class PlayerKeyMap {
public:
    static constexpr std::chrono::milliseconds kSeekStep{10'000};
    static constexpr std::chrono::milliseconds kShiftSeekStep{30'000};
    static constexpr std::chrono::milliseconds kCtrlSeekStep{300'000};

    // The rows in the order they are tried; one key matches one row at most.
    static const QList<PlayerKeyBinding>& bindings();

    // What a key press does. autoRepeat: the press is a repeat of a held key.
    static PlayerKeyCommand lookup(int key, Qt::KeyboardModifiers modifiers,
                                   bool autoRepeat = false);

    // The digit of a main-row digit key (never one of the numeric keypad).
    static std::optional<int> digitForKey(int key, Qt::KeyboardModifiers modifiers);
    // The step of an arrow seek for the modifiers held.
    static std::chrono::milliseconds seekStepFor(Qt::KeyboardModifiers modifiers);
};

}  // namespace corvane
