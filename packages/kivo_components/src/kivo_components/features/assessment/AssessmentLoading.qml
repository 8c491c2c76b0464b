import QtQuick
import Kivo

// The single assessment while it loads: the loading page without its texts.
LoadingWidget {
    objectName: "assessmentLoading"
    showDescriptionTexts: false
}
