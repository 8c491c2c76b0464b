import QtQuick
import Kivo

// Text in one of the fifteen roles of the text theme, in the app-wide text colour unless
// the caller colours it. Given a width, it wraps at words, and breaks a word only when it is
// longer than a line (a name from the wire may have no spaces at all).
Text {
    property string role: "bodyMedium"
    font: KivoTheme.fonts[role]
    color: KivoTheme.textColor
    wrapMode: Text.Wrap
}
