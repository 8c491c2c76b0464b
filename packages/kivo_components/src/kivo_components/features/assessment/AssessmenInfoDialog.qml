import QtQuick
import Kivo

// Route "assessment-info" (a modal bottom sheet): the assessment's video and its cues on a
// white sheet over a dimmed screen. A tap outside the sheet or dragging it down closes it;
// with the theme's showAssessmentPreviewCloseIcon a close button sits over its top edge.
// (The file's name is spelt so on purpose: the name must stay as it is.)
Item {
    id: root
    objectName: "assessmentInfoDialog"
    // The route's argument: a 64-bit id as decimal text.
    property string assessmentId
    readonly property real screenHeight: Window.height > 0 ? Window.height : height
    readonly property int videoSize: AssessmentLayout.infoVideoSize(screenHeight)
    readonly property int cuesHeight: AssessmentLayout.infoCuesHeight(screenHeight)

    AssessmentInfoModel {
        id: info
        assessmentId: root.assessmentId
    }

    function close() { info.close() }

    Rectangle {
        objectName: "assessmentInfoBackdrop"
        anchors.fill: parent
        color: "#8A000000"
        opacity: 1 - Math.min(1, sheet.dragOffset / Math.max(1, column.height))
        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
        }
    }

    Rectangle {
        id: sheet
        objectName: "assessmentInfoSheet"
        // A sheet without a drawn title: a screen reader announces it by this name.
        Accessible.role: Accessible.Dialog
        Accessible.name: "Instructions"
        Accessible.ignored: KivoAccessible.hidden
        property real dragOffset: 0
        width: parent.width
        height: column.height + radius  // the rounding below the bottom edge is off screen
        y: root.height - column.height + dragOffset
        radius: 20
        color: "white"

        NumberAnimation {
            id: settleBack
            target: sheet; property: "dragOffset"; to: 0
            duration: 150; easing.type: Easing.OutCubic
        }

        // Dragging the sheet down far enough closes it; a shorter drag lets it settle back.
        // Taps on the sheet stay on the sheet.
        MouseArea {
            id: dragArea
            objectName: "assessmentInfoDragArea"
            anchors.fill: parent
            property real pressY: 0
            onPressed: (mouse) => { settleBack.stop(); pressY = mapToItem(root, mouse.x, mouse.y).y }
            onPositionChanged: (mouse) => {
                sheet.dragOffset = Math.max(0, mapToItem(root, mouse.x, mouse.y).y - pressY)
            }
            onReleased: {
                if (sheet.dragOffset > Math.min(120, column.height / 3))
                    root.close()
                else
                    settleBack.start()
            }
        }

        Column {
            id: column
            width: parent.width

            Item { width: 1; height: 12 }
            Rectangle {
                objectName: "assessmentInfoGrabLine"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 1.5
                color: KivoTheme.colors.kivoGrey
                opacity: 0.5
            }
            Item { width: 1; height: 16 }
            Item {
                objectName: "assessmentInfoVideo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.videoSize
                height: root.videoSize
                CachedVideoPlayer {
                    anchors.fill: parent
                    url: info.view.videoUrl
                }
            }
            Item { width: 1; height: 16 }
            InstructionsList {
                objectName: "assessmentInfoCues"
                x: 24
                width: parent.width - 48
                height: root.cuesHeight
                instructions: info.view.cues
                indicatorColor: KivoTheme.colors.assessments
            }
            PoweredByBottom {
                width: parent.width
                showShadow: false
            }
        }

        RoundedButton {
            objectName: "assessmentInfoClose"
            visible: KivoTheme.colors.showAssessmentPreviewCloseIcon === true
            anchors.right: parent.right
            anchors.rightMargin: 32
            y: -16
            icon: "assets/icon_close.svg"
            accessibleName: "Close"
            onTapped: root.close()
        }
    }
}
