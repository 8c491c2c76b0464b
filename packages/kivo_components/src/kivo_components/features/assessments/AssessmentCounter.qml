import QtQuick
import Kivo

// "3/7 complete": completed and total entries of the list (0/0 while it loads or refreshes);
// the text comes from AssessmentsPageModel.view.counterText.
KivoText {
    id: root
    objectName: "assessmentCounter"
    role: "bodyLarge"
    color: KivoTheme.colors.kivoGrey
    horizontalAlignment: Text.AlignHCenter
}
