#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_views.h"

#include "workout_repository/workout_limits.h"

namespace kivo::components {

WorkoutTileView workoutTileView(const workout::WorkoutTemplate& t) {
    WorkoutTileView v;
    v.templateId = QString::number(t.id);
    v.name = QString::fromStdString(t.name);
    v.description = QString::fromStdString(t.description);
    v.imageUrl = QString::fromStdString(t.linkToImage);
    v.durationText = QString::number(workout::shownMinutes(t.duration)) + QStringLiteral(" min");
    return v;
}

namespace {
QVariantList tiles(const std::vector<workout::WorkoutTemplate>& templates) {
    QVariantList out;
    for (const auto& t : templates) out.push_back(QVariant::fromValue(workoutTileView(t)));
    return out;
}
}  // namespace

WorkoutPregeneratedView workoutPregeneratedView(const workout::WorkoutPregeneratedState& state) {
    WorkoutPregeneratedView v;
    if (state.recommendedWorkouts.empty() && state.categoriesWithWorkouts.empty() && state.workouts.empty()) {
        v.content = PregeneratedContent::Empty;
        return v;
    }
    if (!state.workouts.empty()) {
        v.content = PregeneratedContent::AllWorkouts;
        v.workouts = tiles(state.workouts);
        return v;
    }
    v.content = PregeneratedContent::Sections;
    v.recommended = tiles(state.recommendedWorkouts);
    for (const auto& c : state.categoriesWithWorkouts) {
        WorkoutSectionView section;
        section.name = QString::fromStdString(c.name);
        section.workouts = tiles(c.workoutTemplates);
        v.categories.push_back(QVariant::fromValue(section));
    }
    return v;
}

}  // namespace kivo::components
