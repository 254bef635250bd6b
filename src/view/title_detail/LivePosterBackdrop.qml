import QtQuick
import Qt5Compat.GraphicalEffects

// A channel's poster backdrop: accent, white and dark tones spreading from the upper left.
RadialGradient {
    horizontalOffset: -width * 0.35
    verticalOffset: -height * 0.35
    horizontalRadius: width * 1.3
    verticalRadius: height * 1.1
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.rgba(1, 0x47 / 255, 0x5B / 255, 0.55) }
        GradientStop { position: 0.35; color: Qt.rgba(1, 1, 1, 0.10) }
        GradientStop { position: 1.0; color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.9) }
    }
}
