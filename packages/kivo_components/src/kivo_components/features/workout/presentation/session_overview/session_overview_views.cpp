#include "kivo_components/features/workout/presentation/session_overview/session_overview_views.h"

#include "workout_repository/workout_limits.h"

#include "kivo_components/utils/text_helpers.h"

namespace kivo::components {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

SessionOverviewView sessionOverviewView(const workout::Workout& workout, std::int64_t exerciseCount) {
    const auto& body = workout.workoutTemplateBody;
    QStringList equipment;
    for (const auto& label : body.requiredEquipmentLabels) equipment << q(label);
    QVariantList blocks, rows;
    for (std::size_t b = 0; b < body.workoutBlocks.size(); ++b) {
        const auto& block = body.workoutBlocks[b];
        QVariantList exercises;
        rows << QVariant::fromValue(OverviewRowView{.isHeading = true, .blockName = q(block.blockName),
                                                    .blockIndex = static_cast<int>(b)});
        for (std::size_t e = 0; e < block.workoutExercises.size(); ++e) {
            const auto& data = block.workoutExercises[e].exerciseData;
            OverviewExerciseView exercise{q(data.name), q(data.exerciseImageUrl), static_cast<int>(b),
                                          static_cast<int>(e)};
            rows << QVariant::fromValue(OverviewRowView{.isHeading = false,
                                                        .blockName = {},
                                                        .title = exercise.title,
                                                        .imageUrl = exercise.imageUrl,
                                                        .blockIndex = exercise.blockIndex,
                                                        .exerciseIndex = exercise.exerciseIndex});
            exercises << QVariant::fromValue(std::move(exercise));
        }
        blocks << QVariant::fromValue(OverviewBlockView{q(block.blockName), exercises});
    }
    return SessionOverviewView{
        .hasWorkout = true,
        .areaOfBody = toTitleCase(q(body.workoutAreaOfBody)),
        .workoutName = toTitleCase(q(body.workoutName)),
        .durationText = QStringLiteral("%1 minutes").arg(workout::shownMinutes(body.workoutDuration)),
        .exercisesText = QStringLiteral("%1 exercises").arg(exerciseCount),
        .modality = q(body.workoutModality),
        .equipmentText = addBreakLinesToList(equipment),
        .description = q(body.workoutDescription),
        .blocks = blocks,
        .rows = rows,
    };
}

QStringList workoutVideoUrls(const workout::Workout& workout) {
    QStringList urls;
    for (const auto& block : workout.workoutTemplateBody.workoutBlocks)
        for (const auto& e : block.workoutExercises) {
            const QString url = q(e.exerciseData.exerciseVideoUrl);
            if (!url.isEmpty() && !urls.contains(url)) urls << url;
        }
    return urls;
}

}  // namespace kivo::components
