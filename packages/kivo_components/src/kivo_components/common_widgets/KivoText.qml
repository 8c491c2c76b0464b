import QtQuick
import Kivo

// Text in one of the fifteen roles of the text theme, in the app-wide text colour unless
// the caller colours it. Given a width, it wraps at words, and breaks a word only when it is
// longer than a line (a name from the wire may have no spaces at all). A screen reader reads
// it as static text (a title sets Heading; a text that a control around it already says sets
// Accessible.ignored).
Text {
    property string role: "bodyMedium"
    font: KivoTheme.fonts[role]
    color: KivoTheme.textColor
    wrapMode: Text.Wrap
    // The design caps this text's lines (maximumLineCount, or one line without wrapping) and
    // ends a longer one in an ellipsis, as large text may make it; a screen reader still
    // gets it whole from the control that says it.
    property bool elidesByDesign: false
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    // A text under a dialog or of a covered page is drawn but out of reach.
    Accessible.ignored: KivoAccessible.hidden
}
