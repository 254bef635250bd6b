/*
 * Gives QML the modes as plain integers and answers text requests for such an integer. Each
 * request first passes through modeOf, and only a recognised mode reaches the matching
 * aspectRatioMode function. No state is kept, so the methods are static and can be called in any
 * order.
 */
#include "aspect_ratio/aspect_ratio_mode_info.h"

#include <QDebug>
#include <optional>

#include "aspect_ratio/aspect_ratio_mode.h"

namespace corvane {

namespace {

std::optional<PlayerAspectRatioMode> modeOf(int value) {
    if (const auto mode = aspectRatioModeFromInt(value)) {
        return mode;
    }
    qWarning().noquote() << "AspectRatioModeInfo: no aspect-ratio mode" << value;
    return std::nullopt;
}

}  // namespace

QVariantList AspectRatioModeInfo::modes() {
    QVariantList list;
    for (PlayerAspectRatioMode mode : kAspectRatioModes) {
        // This is the same integer aspectRatioModeFromInt compares with, so an element of the list
        // is recognised when QML passes it back.
        list.append(static_cast<int>(mode));
    }
    return list;
}

QString AspectRatioModeInfo::label(int mode) {
    const auto known = modeOf(mode);
    return known ? aspectRatioModeLabel(*known) : QString();
}

QString AspectRatioModeInfo::description(int mode) {
    const auto known = modeOf(mode);
    return known ? aspectRatioModeDescription(*known) : QString();
}

QString AspectRatioModeInfo::icon(int mode) {
    const auto known = modeOf(mode);
    return known ? aspectRatioModeIcon(*known) : QString();
}

}  // namespace corvane
