import QtQuick
import Kivo

// The route "workout-session-screen": the workout session, one screen per state of the
// session (phase, coming up, exercise, complete); every new state shows a fresh screen.
Item {
    id: root
    objectName: "sessionExercisesPage"

    SessionExercisesModel {
        id: session
        objectName: "sessionExercisesModel"
    }

    // One element per state: a new state replaces the delegate, and with it the screen, its
    // countdown and its players; each screen keeps the view it was made with.
    Repeater {
        model: [session.view]
        delegate: Loader {
            id: screen
            required property workoutSessionPageView modelData
            readonly property workoutSessionPageView page: modelData
            objectName: "sessionScreenLoader"
            width: root.width
            height: root.height
            sourceComponent: page.screen === SessionScreen.Phase ? phaseScreen
                           : page.screen === SessionScreen.ComingUp ? comingUpScreen
                           : page.screen === SessionScreen.Exercise ? exerciseScreen
                           : page.screen === SessionScreen.Complete ? completeScreen
                           : emptyScreen

            Component {
                id: phaseScreen
                WorkoutSessionShowPhaseScreen { view: screen.page.phase }
            }
            Component {
                id: comingUpScreen
                WorkoutSessionComingUpScreen { view: screen.page.comingUp }
            }
            Component {
                id: exerciseScreen
                WorkoutSessionShowExerciseScreen { view: screen.page.exercise }
            }
            Component {
                id: completeScreen
                WorkoutSessionCompleteScreen { view: screen.page.complete }
            }
        }
    }
    Component {
        id: emptyScreen
        WorkoutSessionFrame {
            objectName: "workoutSessionEmpty"
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 16
                KivoText {
                    objectName: "workoutSessionEmptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    role: "titleLarge"
                    color: KivoTheme.colors.kivoNavy
                    text: "This session has no exercises to play."
                    Accessible.role: Accessible.StaticText
                    Accessible.ignored: KivoAccessible.hidden
                    Accessible.name: text
                }
                KivoRaisedButton {
                    objectName: "workoutSessionEmptyBack"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "GO BACK"
                    onClicked: session.goBack()
                }
            }
        }
    }
}
