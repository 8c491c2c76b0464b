import QtQuick
import Kivo
import Kivo.Assessments

// The route "assessment-series" (argument serieId): one question of the series at a time
// with its answer control, QUESTION n/m between back and close, "Continue" / "Complete" at
// the bottom. Back on question 1 closes the screen; close asks first (the leave dialog).
// When the submission succeeds the full-screen completion dialog opens. A series without
// questions says so and offers the way back. AssessmentSeriesPageModel decides all of it.
Item {
    id: root
    objectName: "assessmentSeriesPage"
    // The route's argument: a 64-bit id as decimal text.
    property string serieId

    AssessmentSeriesPageModel {
        id: series
        serieId: root.serieId
    }

    KivoScaffold {
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.assessmentsLight
        foregroundColor: KivoTheme.colors.assessmentsBackground
        heightTop: 72
        contentTopPadding: 80
        flickable: seriesInput.flickable
        appBarContent: Item {
            width: parent ? parent.width : 0
            implicitHeight: 40
            height: implicitHeight
            RoundedButton {
                objectName: "seriesBackButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                icon: "assets/icon_arrow_back.svg"
                iconColor: KivoTheme.colors.iconsColor
                accessibleName: "Back"
                onTapped: series.back()
            }
            Rectangle {
                anchors.centerIn: parent
                visible: !series.view.isEmpty
                width: title.implicitWidth + 32
                height: 36
                radius: 10
                color: "white"
                KivoText {
                    id: title
                    objectName: "seriesQuestionTitle"
                    anchors.centerIn: parent
                    role: "titleMedium"
                    color: KivoTheme.colorOr(KivoTheme.colors.assessmentLabelMedium, KivoTheme.colors.assessments)
                    text: series.view.questionTitle
                    Accessible.role: Accessible.Heading
                }
            }
            RoundedButton {
                objectName: "seriesCloseButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "assets/icon_close.svg"
                // Nothing to leave unfinished without questions: back is the way out.
                visible: !series.view.isEmpty
                accessibleName: "Close"
                onTapped: leaveDialog.show()
            }
        }

        AssessmentInputContent {
            id: seriesInput
            objectName: "seriesInputContent"
            anchors.fill: parent
            visible: !series.view.isEmpty
            assessment: series.assessment
            identity: series.view.identity
            question: KivoText {
                objectName: "seriesQuestion"
                width: parent ? parent.width : 0
                role: "displaySmall"
                color: KivoTheme.colors.kivoBlack
                horizontalAlignment: Text.AlignHCenter
                text: series.view.question
            }
            selectedValue: series.view.answer
            actionText: series.view.actionText
            hasAction: true
            actionEnabled: series.view.actionEnabled
            status: series.view.status
            onValueChanged: (value) => series.addAnswer(value)
            onPressed: series.pressAction()
        }

        // A series without questions: nothing to answer, a clear way back.
        Column {
            objectName: "seriesEmpty"
            visible: series.view.isEmpty
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 24
            KivoText {
                width: parent.width
                role: "titleLarge"
                color: KivoTheme.colors.kivoBlack
                horizontalAlignment: Text.AlignHCenter
                text: "No questions yet"
                Accessible.role: Accessible.Heading
            }
            KivoText {
                width: parent.width
                role: "bodyLarge"
                color: KivoTheme.colors.kivoGrey
                horizontalAlignment: Text.AlignHCenter
                text: "This series has no questions to answer at the moment. Please come back later."
            }
            KivoRaisedButton {
                objectName: "seriesEmptyBack"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "GO BACK"
                onClicked: series.leave()
            }
        }
    }

    KivoDialog {
        id: leaveDialog
        objectName: "seriesLeaveDialog"
        AlertDialogView {
            title: "Leave without finishing?"
            content: "If you leave now, your responses won't be saved."
            confirmText: "Stay and Finish"
            cancelText: "Leave Anyway"
            colorActions: KivoTheme.colorOr(KivoTheme.colors.ctaButtonActivated, KivoTheme.colors.assessments)
            colorTexts: KivoTheme.colors.kivoNavy
            onConfirmed: leaveDialog.closeWith(false)
            onCancelled: {
                leaveDialog.closeWith(true)
                series.leave()
            }
        }
    }
}
