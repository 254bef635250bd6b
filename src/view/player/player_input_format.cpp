/*
 * Turns milliseconds and speeds into the player's texts, with one clock shared by the messages and
 * the QML.
 */
#include "view/player/player_input_format.h"

#include <cmath>

#include "view/player/player_input_actions.h"

namespace corvane {

namespace {

QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

QString PlayerFormat::clock(qint64 ms) {
    const qint64 s = ms / 1000;  // whole seconds, toward zero
    // In C++ the remainder of a negative number is not positive; adding b keeps the result from 0
    // to b - 1.
    auto mod = [](qint64 a, qint64 b) { return ((a % b) + b) % b; };
    const qint64 h = s / 3600;
    const qint64 m = mod(s, 3600) / 60;
    const qint64 r = mod(s, 60);
    // 3,725,000 ms gives 1:02:05, and 65,999 ms gives 1:05.
    if (h > 0) {
        return QString::number(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') +
               twoDigits(r);
    }
    return QString::number(m) + QLatin1Char(':') + twoDigits(r);
}

QString PlayerFormat::time(double ms) {
    // NaN and infinity become zero, as llround has no usable result for them.
    return clock(static_cast<qint64>(std::isfinite(ms) ? std::llround(ms) : 0));
}

QString PlayerFormat::speed(double speed) {
    return PlayerInputActions::speedLabel(speed);
}

}  // namespace corvane
