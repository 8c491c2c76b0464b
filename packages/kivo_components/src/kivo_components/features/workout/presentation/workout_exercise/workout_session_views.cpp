#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_views.h"

#include "workout_repository/workout_limits.h"

#include "kivo_components/utils/text_helpers.h"

#include "exercise/exercise_machine.h"

namespace kivo::components {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

PhaseScreenView phaseScreenView(const workout::ShowPhase& s) {
    return PhaseScreenView{
        .seconds = static_cast<int>(s.seconds),
        .caption = QStringLiteral("starting in").toUpper(),
        .phaseText = toTitleCase(QStringLiteral("Phase %1 / %2").arg(s.currentBlock).arg(s.totalBlocks)),
        .blockName = toTitleCase(q(s.block.blockName)),
    };
}

ComingUpScreenView comingUpScreenView(const workout::ComingUp& s) {
    const bool first = s.currentNumberExercise == 1;
    return ComingUpScreenView{
        .seconds = static_cast<int>(s.seconds),
        .caption = (first ? QStringLiteral("get ready") : QStringLiteral("take a rest")).toUpper(),
        .heading = toTitleCase(QStringLiteral("NEXT EXERCISE")),
        .name = q(s.workoutExercise.exerciseData.name),
        .videoUrl = q(s.workoutExercise.exerciseData.exerciseVideoUrl),
    };
}

ExerciseScreenView exerciseScreenView(const workout::ShowExercise& s) {
    const auto& data = s.workoutExercise.exerciseData;
    QStringList cues;
    for (const auto& cue : workout::getExerciseCues(data)) cues << q(cue);
    return ExerciseScreenView{
        .name = q(data.name),
        .blockTitle = q(s.currentBlocName).toUpper(),
        .modality = q(s.workout.workoutTemplateBody.workoutModality),
        .moveText = s.movesToGo != 0
                        ? QStringLiteral("Move %1 of %2").arg(s.currentNumberExercise).arg(s.totalExercises)
                        : QStringLiteral("Last move"),
        .cues = cues,
        .firstExercise = s.currentNumberExercise == 1,
        // Held within a day in 64 bits before it becomes a QML number.
        .durationSeconds = static_cast<int>(exercise::playedSeconds(s.workoutExercise.duration)),
        .videoUrl = q(data.exerciseVideoUrl),
        .nameAudioUrl = q(data.exerciseAudioNameUrl),
        .formTipAudioUrl = q(data.exerciseAudioCueUrl),
    };
}

CompleteScreenView completeScreenView(const workout::SessionComplete& s) {
    const auto& body = s.workout.workoutTemplateBody;
    auto row = [](const char* title, const QString& value, const char* icon) {
        return QVariant::fromValue(SummaryRowView{QString::fromLatin1(title), value, QString::fromLatin1(icon)});
    };
    return CompleteScreenView{
        .workoutName = toTitleCase(q(body.workoutName)),
        .title = QStringLiteral("Complete"),
        .rows = {row("Time", QStringLiteral("%1 min").arg(workout::shownMinutes(body.workoutDuration)), "assets/clock_icon.svg"),
                 row("Exercises", QString::number(s.totalExercises), "assets/stat_icon.svg"),
                 row("Body Area", q(body.workoutAreaOfBody), "assets/icon_body.svg"),
                 row("Focus", q(body.workoutModality), "assets/type_icon.svg")},
    };
}

WorkoutSessionPageView sessionPageView(const workout::WorkoutSessionState& state, int screenKey) {
    WorkoutSessionPageView v;
    v.screenKey = screenKey;
    state.when(
        [&](std::int64_t seconds, std::int64_t block, std::int64_t blocks, const workout::WorkoutBlock& b) {
            v.screen = SessionScreen::Phase;
            v.phase = phaseScreenView(workout::ShowPhase{seconds, block, blocks, b});
        },
        [&](auto&&...) {
            v.screen = SessionScreen::ComingUp;
            v.comingUp = comingUpScreenView(*state.as<workout::ComingUp>());
        },
        [&](auto&&...) {
            v.screen = SessionScreen::Exercise;
            v.exercise = exerciseScreenView(*state.as<workout::ShowExercise>());
        },
        [&](auto&&...) {
            v.screen = SessionScreen::Complete;
            v.complete = completeScreenView(*state.as<workout::SessionComplete>());
        });
    return v;
}

int exerciseVideoBoxSize(qreal screenHeight) { return screenHeight < 670 ? 200 : 375; }

}  // namespace kivo::components
