#include "kivo_api/models/prescriptions/prescription_models.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kivo::api;
using namespace kivo::api::prescriptions;

namespace {
ordered_json exerciseJson() {
    return ordered_json::parse(R"({
        "id": 207, "name": "Child's Pose", "is_bilateral": false, "recommended_duration": 45,
        "exercise_video": "v.mp4", "exercise_image": "i.jpg", "exercise_audio_cue": "tip.mp3",
        "exercise_audio_name": "name.mp3",
        "exercise_cues": [{"id": 1, "exercise_id": 207, "label": "Sit back"},
                          {"id": 2, "exercise_id": 207, "label": "Reach"}]})");
}

ordered_json segmentJson() {
    ordered_json s = {{"body_segment_id", 4}, {"status", "RED"}, {"label", "Lower Back"}};
    s["prescribed_execises"] = ordered_json::array({exerciseJson()});
    return s;
}

std::string readFailure(const std::function<void()>& read) {
    try {
        read();
        return "";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}

const PrescribedExercise kPose{.id = 207,
                               .name = "Child's Pose",
                               .isBilateral = false,
                               .recommendedDuration = 45,
                               .exerciseVideo = "v.mp4",
                               .exerciseImage = "i.jpg",
                               .exerciseAudioCue = "tip.mp3",
                               .exerciseAudioName = "name.mp3",
                               .exerciseCues = {{1, 207, "Sit back"}, {2, 207, "Reach"}}};
}  // namespace

TEST(PrescriptionJson, ReadsEveryFieldOfTheNestedRecords) {
    EXPECT_EQ(PrescribedExercise::fromJson(exerciseJson()), kPose);
    EXPECT_EQ(BodySegmentExercise::fromJson(segmentJson()),
              (BodySegmentExercise{.bodySegmentId = 4,
                                   .status = "RED",
                                   .label = "Lower Back",
                                   .prescribedExercises = {kPose}}));
}

TEST(PrescriptionJson, MissingOrNullOptionalsReadAsDefaultsAndAreWrittenAsValues) {
    ordered_json j = exerciseJson();
    j.erase("recommended_duration");
    j["exercise_video"] = nullptr;
    j.erase("exercise_image");
    j["exercise_audio_cue"] = nullptr;
    j.erase("exercise_audio_name");
    const PrescribedExercise e = PrescribedExercise::fromJson(j);
    EXPECT_EQ(e.recommendedDuration, 0);
    EXPECT_EQ(e.exerciseVideo, "");
    EXPECT_EQ(e.exerciseImage, "");
    EXPECT_EQ(e.exerciseAudioCue, "");
    EXPECT_EQ(e.exerciseAudioName, "");
    const ordered_json written = e.toJson();
    EXPECT_EQ(written.at("recommended_duration"), 0);
    EXPECT_EQ(written.at("exercise_video"), "");
    EXPECT_EQ(written.at("exercise_audio_name"), "");
}

TEST(PrescriptionJson, WritersKeepTheKeyOrderAndTheWireSpelling) {
    EXPECT_EQ(kPose.toJson().dump(),
              R"({"id":207,"name":"Child's Pose","is_bilateral":false,"recommended_duration":45,)"
              R"("exercise_video":"v.mp4","exercise_image":"i.jpg","exercise_audio_cue":"tip.mp3",)"
              R"("exercise_audio_name":"name.mp3","exercise_cues":[{"id":1,"exercise_id":207,)"
              R"("label":"Sit back"},{"id":2,"exercise_id":207,"label":"Reach"}]})");
    const BodySegmentExercise segment = BodySegmentExercise::fromJson(segmentJson());
    const ordered_json written = segment.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // "execises" is the wire's own spelling.
    EXPECT_EQ(keys, (std::vector<std::string>{"body_segment_id", "status", "label",
                                              "prescribed_execises"}));
    EXPECT_EQ(BodySegmentExercise::fromJson(segment.toJson()), segment);
}

// One change to a valid object and the failure it gives.
struct ExerciseReadCase {
    const char* name;
    std::function<ordered_json()> make;
    std::function<void(const ordered_json&)> read;
    std::string failure;
};

void PrintTo(const ExerciseReadCase& c, std::ostream* os) { *os << c.name; }

class PrescriptionReaderFailure : public testing::TestWithParam<ExerciseReadCase> {};

TEST_P(PrescriptionReaderFailure, FailsTheWholeRecord) {
    const auto& c = GetParam();
    EXPECT_EQ(readFailure([&] { c.read(c.make()); }), c.failure);
}

namespace {
auto readExercise = [](const ordered_json& j) { PrescribedExercise::fromJson(j); };
auto readSegment = [](const ordered_json& j) { BodySegmentExercise::fromJson(j); };
template <typename F>
std::function<ordered_json()> exerciseWith(F change) {
    return [change] {
        ordered_json j = exerciseJson();
        change(j);
        return j;
    };
}
template <typename F>
std::function<ordered_json()> segmentWith(F change) {
    return [change] {
        ordered_json j = segmentJson();
        change(j);
        return j;
    };
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, PrescriptionReaderFailure,
    testing::Values(
        ExerciseReadCase{"cues_missing", exerciseWith([](auto& j) { j.erase("exercise_cues"); }),
                    readExercise, "Missing required key \"exercise_cues\""},
        ExerciseReadCase{"id_text", exerciseWith([](auto& j) { j["id"] = "12"; }), readExercise,
                    "Key \"id\" must be an integer, found string"},
        ExerciseReadCase{"duration_float", exerciseWith([](auto& j) { j["recommended_duration"] = 4.5; }),
                    readExercise, "Key \"recommended_duration\" must be an integer, found float"},
        ExerciseReadCase{"bilateral_text", exerciseWith([](auto& j) { j["is_bilateral"] = "no"; }),
                    readExercise, "Key \"is_bilateral\" must be a boolean, found string"},
        ExerciseReadCase{"cue_not_object",
                    exerciseWith([](auto& j) { j["exercise_cues"] = ordered_json::array({"tip"}); }),
                    readExercise, "exercise_cues[0]: Expected a JSON object, found string"},
        ExerciseReadCase{"cue_label_missing",
                    exerciseWith([](auto& j) { j["exercise_cues"][1].erase("label"); }),
                    readExercise, "Missing required key \"exercise_cues[1].label\""},
        ExerciseReadCase{"exercises_under_another_key",
                    segmentWith([](auto& j) {
                        j["prescribed_exercises"] = j["prescribed_execises"];
                        j.erase("prescribed_execises");
                    }),
                    readSegment, "Missing required key \"prescribed_execises\""},
        ExerciseReadCase{"status_missing", segmentWith([](auto& j) { j.erase("status"); }), readSegment,
                    "Missing required key \"status\""},
        ExerciseReadCase{"exercise_failing",
                    segmentWith([](auto& j) { j["prescribed_execises"][0]["name"] = 3; }),
                    readSegment, "Key \"prescribed_execises[0].name\" must be a string, found integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrescriptionJson, EqualityAndHashCoverNestedLists) {
    PrescribedExercise other = PrescribedExercise::fromJson(exerciseJson());
    EXPECT_EQ(other, kPose);
    EXPECT_EQ(kivo::platform::hashValue(other), kivo::platform::hashValue(kPose));
    other.exerciseCues[1].label = "Reach far";
    EXPECT_NE(other, kPose);
}

TEST(PrescriptionJson, TextFormNamesTheRecordAndEachField) {
    EXPECT_EQ(kivo::platform::toText(ExerciseCue{1, 207, "Sit back"}),
              "ExerciseCue(id: 1, exerciseId: 207, label: Sit back)");
}
