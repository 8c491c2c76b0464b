import QtQuick
import Kivo

// The small spinner where part of a screen waits: iconsColor, 50 across, 1200 ms a turn.
FadingCircle {
    objectName: "loadingFadingCircle"
    color: KivoTheme.colors.iconsColor
    size: 50
    duration: 1200
}
