import QtQuick
import Kivo
import Kivo.Workout

// The session is over: the workout's name, "Complete", and four summary rows; the close
// button returns to the screen that opened the overview. The completion sound plays once.
WorkoutSessionFrame {
    id: root
    objectName: "workoutSessionCompleteScreen"
    required property completeScreenView view

    WorkoutCompleteScreenModel {
        id: complete
        objectName: "sessionCompleteModel"
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 96
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 48
            width: parent.width - 48
            spacing: 16
            Item {
                width: parent.width
                height: 35
                RoundedButton {
                    objectName: "sessionCompleteClose"
                    anchors.right: parent.right
                    icon: "assets/icon_close.svg"
                    accessibleName: "Close"
                    onTapped: complete.close()
                }
            }
            RoundedContainer {
                width: parent.width
                height: heading.implicitHeight + 48
                color: KivoTheme.colors.sessionsItemsBackground ?? "white"
                Column {
                    id: heading
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 4
                    KivoText {
                        objectName: "sessionCompleteWorkoutName"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        role: "labelMedium"
                        color: KivoTheme.colors.kivoNavy
                        text: root.view.workoutName
                    }
                    KivoText {
                        objectName: "sessionCompleteTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        role: "headlineLarge"
                        color: KivoTheme.colors.kivoNavy
                        text: root.view.title
                        Accessible.role: Accessible.Heading
                        Accessible.ignored: KivoAccessible.hidden
                        Accessible.name: text
                    }
                }
            }
            Repeater {
                model: root.view.rows
                delegate: CardListTile {
                    required property var modelData
                    objectName: "sessionCompleteRow-" + modelData.title
                    width: column.width
                    iconPath: modelData.icon
                    title: modelData.title
                    subtitle: modelData.value
                }
            }
        }
    }
}
