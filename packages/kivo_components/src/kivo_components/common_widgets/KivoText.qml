import QtQuick
import Kivo

// Text in one of the fifteen roles of the text theme, in the app-wide text colour unless
// the caller colours it.
Text {
    property string role: "bodyMedium"
    font: KivoTheme.fonts[role]
    color: KivoTheme.textColor
    wrapMode: Text.WordWrap
}
