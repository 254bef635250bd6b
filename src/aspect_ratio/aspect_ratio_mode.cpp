/*
 * Turns numbers into aspect-ratio modes, and modes into the Portuguese texts and the icon names
 * shown for them. The number lookup walks kAspectRatioModes, while each text comes from a switch
 * with no default branch. A mode added to the enum therefore has to go into that array and into
 * all three switches, or its number is not recognised and its texts stay empty.
 */
#include "aspect_ratio/aspect_ratio_mode.h"

namespace corvane {

std::optional<PlayerAspectRatioMode> aspectRatioModeFromInt(int value) {
    // Comparing with the listed modes, instead of casting the number to the enum, keeps an
    // unlisted value from becoming a mode that no switch handles.
    for (PlayerAspectRatioMode mode : kAspectRatioModes) {
        if (static_cast<int>(mode) == value) {
            return mode;
        }
    }
    return std::nullopt;
}

QString aspectRatioModeLabel(PlayerAspectRatioMode mode) {
    switch (mode) {
        case PlayerAspectRatioMode::Original:
            return QStringLiteral("Original");
        case PlayerAspectRatioMode::Contain:
            return QStringLiteral("Ajustar sem cortar");
        case PlayerAspectRatioMode::Cover:
            return QStringLiteral("Preencher tela");
    }
    // Reached only by an enum value without a case above; the caller then gets a null QString.
    return {};
}

QString aspectRatioModeDescription(PlayerAspectRatioMode mode) {
    switch (mode) {
        case PlayerAspectRatioMode::Original:
            return QStringLiteral("Mantem a proporcao informada pelo video.");
        case PlayerAspectRatioMode::Contain:
            return QStringLiteral("Mostra tudo e aceita faixas quando necessario.");
        case PlayerAspectRatioMode::Cover:
            return QStringLiteral("Ocupa toda a tela e pode cortar partes da imagem.");
    }
    return {};
}

QString aspectRatioModeIcon(PlayerAspectRatioMode mode) {
    switch (mode) {
        case PlayerAspectRatioMode::Original:
            return QStringLiteral("aspect_ratio");
        case PlayerAspectRatioMode::Contain:
            return QStringLiteral("fit_screen");
        case PlayerAspectRatioMode::Cover:
            return QStringLiteral("fullscreen");
    }
    return {};
}

}  // namespace corvane
