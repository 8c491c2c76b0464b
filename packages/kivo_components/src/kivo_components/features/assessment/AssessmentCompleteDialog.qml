import QtQuick
import Kivo

// Route "assessment-complete" (full screen): the assessment's heading and "Complete", its
// video with the completed badge, and the way on. Opened on this assessment (starting page
// "assessment"): only "All Done", which closes the module. Otherwise "Continue" to the next
// assessment when there is one, and "See All Assessments" back to the list.
Rectangle {
    id: root
    objectName: "assessmentCompleteDialog"
    // The route's argument: a 64-bit id as decimal text.
    property string assessmentId
    readonly property color tabColor: "white"

    color: KivoTheme.colorOr(KivoTheme.colors.assessmentCompleteBackground, KivoTheme.colors.assessmentsLight)

    AssessmentCompleteModel {
        id: complete
        assessmentId: root.assessmentId
    }

    // Swallows taps so that nothing below the dialog reacts.
    MouseArea { anchors.fill: parent }

    Column {
        id: top
        anchors.top: parent.top
        anchors.topMargin: 72
        width: parent.width
        spacing: 32

        RoundedContainer {
            objectName: "assessmentCompleteCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(335, root.width - 40)
            height: titles.height + 40
            Column {
                id: titles
                y: 20
                x: 16
                width: parent.width - 32
                spacing: 4
                KivoText {
                    objectName: "assessmentCompleteHeading"
                    Accessible.role: Accessible.Heading
                    width: parent.width
                    role: "titleMedium"
                    color: KivoTheme.colorOr(KivoTheme.colors.assessmentLabelMedium, KivoTheme.colors.assessments)
                    horizontalAlignment: Text.AlignHCenter
                    text: complete.view.heading
                }
                KivoText {
                    objectName: "assessmentCompleteTitle"
                    width: parent.width
                    role: "headlineLarge"
                    color: KivoTheme.colors.kivoBlack
                    horizontalAlignment: Text.AlignHCenter
                    text: "Complete"
                }
            }
        }

        Item {
            objectName: "assessmentCompleteVideoRow"
            width: parent.width
            height: videoCard.height + 18

            Rectangle {
                objectName: "assessmentCompleteLeftTab"
                x: -radius
                width: 24 + radius
                height: videoCard.height * 0.7
                anchors.verticalCenter: videoCard.verticalCenter
                radius: KivoTheme.mediumRadius
                color: root.tabColor
            }
            Rectangle {
                objectName: "assessmentCompleteRightTab"
                x: parent.width - 24
                width: 24 + radius
                height: videoCard.height * 0.7
                anchors.verticalCenter: videoCard.verticalCenter
                radius: KivoTheme.mediumRadius
                color: root.tabColor
            }
            RoundedContainer {
                id: videoCard
                objectName: "assessmentCompleteVideoCard"
                y: 18
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(280, root.width - 96)
                height: width
                Item {
                    anchors.fill: parent
                    anchors.margins: complete.view.hasVideo ? 10 : 0
                    clip: true
                    CachedVideoPlayer {
                        anchors.fill: parent
                        visible: complete.view.hasVideo
                        url: complete.view.videoUrl
                    }
                    EmptyVideo {
                        anchors.fill: parent
                        visible: !complete.view.hasVideo
                    }
                }
            }
            Item {
                objectName: "assessmentCompleteBadge"
                x: videoCard.x + videoCard.width - width / 2 - 8
                y: videoCard.y - height / 2 + 8
                width: 35
                height: 35
                KivoShadow {
                    anchors.fill: parent
                    radius: width / 2
                    shadow: KivoTheme.shadow("#29000000", 0, 3, 6, 0)
                }
                IconStatus {
                    anchors.fill: parent
                    size: 35
                    isComplete: true
                }
            }
        }
    }

    Column {
        objectName: "assessmentCompleteActions"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        KivoRaisedButton {
            objectName: "assessmentAllDone"
            visible: complete.view.showAllDone
            text: "All Done"
            onClicked: complete.allDone()
        }
        NextAssessmentButton {
            objectName: "assessmentCompleteNext"
            model: complete
        }
        KivoTextButton {
            objectName: "assessmentSeeAll"
            visible: complete.view.showSeeAll
            text: "See All Assessments"
            onClicked: complete.seeAll()
        }
    }
}
