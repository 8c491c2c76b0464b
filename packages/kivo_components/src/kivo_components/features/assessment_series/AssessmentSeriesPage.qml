import QtQuick
import Kivo
import Kivo.State

// The route "assessment-series" (argument serieId): one question of the series at a time
// with its answer control, QUESTION n/m between back and close, "Continue" / "Complete" at
// the bottom. Back on question 1 closes the screen; close asks first (the leave dialog).
// When the submission succeeds the full-screen completion dialog opens. A series without
// questions says so and offers the way back.
Item {
    id: root
    objectName: "assessmentSeriesPage"
    // The route's argument: a 64-bit id as decimal text.
    property string serieId

    HolderWatch {
        id: series
        objectName: "assessmentSeriesWatch"
        holder: "assessmentSeriesProvider"
        args: [root.serieId]
    }
    readonly property var run: series.data ?? ({})
    readonly property int number: run.currentNumberQuestion ?? 1
    readonly property int total: run.totalQuestions ?? 0
    readonly property string answer: run.currentAnswerQuestion ?? ""
    readonly property int status: KivoSeries.formStatus(run.status ?? "initial")
    readonly property var assessment: run.currentAssessment ?? ({})

    function back() { series.invoke("back") }

    KivoScaffold {
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.assessmentsLight
        foregroundColor: KivoTheme.colors.assessmentsBackground
        heightTop: 72
        contentTopPadding: 80
        appBar: Component {
            Item {
                implicitHeight: 40
                RoundedButton {
                    objectName: "seriesBackButton"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "assets/icon_arrow_back.svg"
                    iconColor: KivoTheme.colors.iconsColor
                    onTapped: root.back()
                }
                Rectangle {
                    anchors.centerIn: parent
                    visible: !KivoSeries.isEmpty(root.total)
                    width: title.implicitWidth + 32
                    height: 36
                    radius: 10
                    color: "white"
                    KivoText {
                        id: title
                        objectName: "seriesQuestionTitle"
                        anchors.centerIn: parent
                        role: "titleMedium"
                        color: KivoTheme.colors.assessmentLabelMedium ?? KivoTheme.colors.assessments
                        text: KivoSeries.questionTitle(root.number, root.total)
                    }
                }
                RoundedButton {
                    objectName: "seriesCloseButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "assets/icon_close.svg"
                    // Nothing to leave unfinished without questions: back is the way out.
                    visible: !KivoSeries.isEmpty(root.total)
                    onTapped: leaveDialog.show()
                }
            }
        }

        AssessmentInputContent {
            objectName: "seriesInputContent"
            anchors.fill: parent
            visible: !KivoSeries.isEmpty(root.total)
            assessment: root.assessment
            identity: root.assessment.id !== undefined ? String(root.assessment.id) : ""
            question: Component {
                KivoText {
                    objectName: "seriesQuestion"
                    role: "displaySmall"
                    color: KivoTheme.colors.kivoBlack
                    horizontalAlignment: Text.AlignHCenter
                    text: root.assessment.label ?? ""
                }
            }
            selectedValue: root.answer
            actionText: KivoSeries.actionText(root.number, root.total)
            hasAction: true
            actionEnabled: KivoSeries.actionEnabled(root.answer)
            status: root.status
            onValueChanged: (value) => series.invoke("addAnswer", value)
            onPressed: series.invoke("pressAction")
        }

        // A series without questions: nothing to answer, a clear way back.
        Column {
            objectName: "seriesEmpty"
            visible: series.status === "data" && KivoSeries.isEmpty(root.total)
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 24
            KivoText {
                width: parent.width
                role: "titleLarge"
                color: KivoTheme.colors.kivoBlack
                horizontalAlignment: Text.AlignHCenter
                text: "No questions yet"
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
                onClicked: series.invoke("leave")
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
            colorActions: KivoTheme.colors.ctaButtonActivated ?? KivoTheme.colors.assessments
            colorTexts: KivoTheme.colors.kivoNavy
            onConfirmed: leaveDialog.closeWith(false)
            onCancelled: {
                leaveDialog.closeWith(true)
                series.invoke("leave")
            }
        }
    }
}
