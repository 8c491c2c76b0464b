import QtQuick
import Kivo
import Kivo.State

// "3/7 complete": completed and total entries of the list (0/0 while it loads or refreshes).
KivoText {
    id: root
    objectName: "assessmentCounter"
    role: "bodyLarge"
    color: KivoTheme.colors.kivoGrey
    horizontalAlignment: Text.AlignHCenter
    readonly property var count: counter.data || ({ completed: 0, total: 0 })
    text: count.completed + "/" + count.total + " complete"

    HolderWatch {
        id: counter
        holder: "assessmentsCounterProvider"
    }
}
