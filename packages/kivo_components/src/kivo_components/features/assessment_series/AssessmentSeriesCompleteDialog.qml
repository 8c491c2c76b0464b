import QtQuick
import Kivo

// The route "assessment-series-complete" (argument serieId): a
// full-screen dialog on assessmentCompleteBackground (assessmentsLight when unset) with the
// series name and "Complete", the series picture with the completed badge between two white
// tabs, and "See All Assessments", which closes the dialog and the series screen.
Rectangle {
    id: root
    objectName: "assessmentSeriesCompleteDialog"
    // The route's argument: a 64-bit id as decimal text.
    property string serieId

    AssessmentSeriesCompleteModel {
        id: complete
        serieId: root.serieId
    }

    color: KivoTheme.colorOr(KivoTheme.colors.assessmentCompleteBackground, KivoTheme.colors.assessmentsLight)
    // Nothing below reacts while the dialog is up.
    MouseArea { anchors.fill: parent }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 72
        width: parent.width
        spacing: 40

        RoundedContainer {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 335
            height: heading.height + 48
            Column {
                id: heading
                y: 24
                width: parent.width
                spacing: 4
                KivoText {
                    objectName: "seriesCompleteName"
                    Accessible.role: Accessible.Heading
                    width: parent.width - 32
                    x: 16
                    role: "titleMedium"
                    color: KivoTheme.colorOr(KivoTheme.colors.assessmentLabelMedium, KivoTheme.colors.assessments)
                    horizontalAlignment: Text.AlignHCenter
                    text: complete.view.title
                }
                KivoText {
                    objectName: "seriesCompleteTitle"
                    width: parent.width
                    role: "headlineLarge"
                    color: KivoTheme.colors.kivoBlack
                    horizontalAlignment: Text.AlignHCenter
                    text: "Complete"
                }
            }
        }

        Item {
            width: parent.width
            height: 260
            // The white tabs at the edges.
            RoundedContainer {
                x: -20
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 180
            }
            RoundedContainer {
                x: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 180
            }
            RoundedContainer {
                id: card
                anchors.centerIn: parent
                width: parent.width - 104
                height: 260
                Item {
                    anchors.fill: parent
                    clip: true
                    CachedImage {
                        objectName: "seriesCompleteImage"
                        anchors.fill: parent
                        anchors.margins: 12
                        fit: Image.PreserveAspectCrop
                        imageUrl: complete.view.imageUrl
                    }
                }
            }
            IconStatus {
                objectName: "seriesCompleteBadge"
                size: 35
                x: card.x + card.width - width / 2 - 6
                y: card.y - height / 2 + 6
                isComplete: true
            }
        }
    }

    KivoTextButton {
        objectName: "seriesSeeAll"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        text: "See All Assessments"
        onClicked: complete.seeAll()
    }
}
