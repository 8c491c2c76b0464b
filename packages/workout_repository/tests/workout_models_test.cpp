// The workout wire records: what reads, what fails (and names the key), what the writers
// write back, in which key order, and the date-time texts.

#include "workout_repository/workout_models.h"

#include "case_names.h"

#include <gtest/gtest.h>

using namespace kivo::workout;
using kivo::api::JsonReadError;

namespace {

// Malformed text throws, so a typing slip in a literal fails the test that uses it instead of
// passing as an empty object.
ordered_json parse(const char* text) { return ordered_json::parse(text); }

// ordered_json iterates in insertion order, so the result is the order in which a writer added its
// keys. The key-order tests rest on this.
std::vector<std::string> keysOf(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The text of the read failure, or "" when the read succeeds.
template <typename T>
std::string readFailure(const ordered_json& json) {
    // Just JsonReadError is turned into text. An exception of another type escapes and fails the
    // test, which pins the error's type as well as its wording.
    try {
        (void)T::fromJson(json);
        return "";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}

// Base document for the exercise tests, which parse it afresh and change one key. exercise_data
// leaves out most of its optional keys, and the cue stamps come both with and without a fraction,
// so a plain read already covers defaults and both forms.
const char* kExercise = R"({
  "reps": 10, "rest": 30, "sets": 3, "duration": 40, "is_amrap": false, "is_timed": true,
  "exercise_id": 12, "exercise_type": "timed",
  "exercise_data": {"id": 12, "name": "Goblet Squat", "exercise_cues": [
    {"id": 1, "exercise_id": 12, "label": "Chest up", "created_at": "2024-03-01T09:30:00.250Z",
     "updated_at": "2024-03-01T09:30:00.250Z"},
    {"id": 2, "exercise_id": 12, "label": "Knees out", "created_at": "2024-03-01T09:30:00Z",
     "updated_at": "2024-03-02T10:00:00Z"}]},
  "block_name": "Main Set"})";

// Built anew on each call, so a test may erase or overwrite keys without touching another.
// block_description and required_equipment_labels are left out on purpose of the defaults: a read
// must fill them. The two stamps are the same instant, since 11:30 at +02:00 is 09:30 UTC.
ordered_json workoutJson() {
    ordered_json exercise = parse(kExercise);
    // A brace list whose items are all pairs starting with a string becomes a JSON object, other
    // lists become arrays. The arrays are spelled with ordered_json::array so that their type
    // doesn't depend on that deduction.
    return ordered_json{
        {"id", 7},
        {"workout_template_body",
         {{"workout_name", "Lower Body Strength Session"},
          {"workout_blocks",
           ordered_json::array({{{"exercises", ordered_json::array({exercise})},
                                 {"block_name", "Main Set"},
                                 {"number_of_repetitions", 2}}})},
          {"workout_duration", 20},
          {"workout_modality", "Strength"},
          {"workout_description", "Legs."},
          {"workout_area_of_body", "Lower Body"}}},
        {"partner_id", 1},
        {"created_at", "2024-03-01T09:30:00.000Z"},
        {"updated_at", "2024-03-01T11:30:00+02:00"}};
}

}  // namespace

// The value is held as JSON so that one table can mix numbers and texts.
struct ExerciseIdCase {
    const char* name;
    ordered_json value;
    std::int64_t expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const ExerciseIdCase& c, std::ostream* os) {
    *os << c.name << ": " << c.value.dump() << " -> " << c.expected;
}

class ExerciseIdReading : public testing::TestWithParam<ExerciseIdCase> {};

TEST_P(ExerciseIdReading, ReadsAndWritesBackAsText) {
    ordered_json j = parse(kExercise);
    j["exercise_id"] = GetParam().value;
    const auto e = WorkoutExercise::fromJson(j);
    EXPECT_EQ(e.exerciseId, GetParam().expected);
    // Compared with a string, so writing the number -12 instead of the text "-12" would fail even
    // though the value is right.
    EXPECT_EQ(e.toJson()["exercise_id"], std::to_string(GetParam().expected));
}

// Numbers and texts follow different rules. The number -12.9 loses its fraction and gives -12, but
// the text "12.5" gives 0, not 12, because a text must be a whole integer from end to end. For the
// same reason the leading blank in " 12" gives 0, while a plus sign is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, ExerciseIdReading,
    testing::Values(ExerciseIdCase{"integer", 12, 12}, ExerciseIdCase{"text", "12", 12},
                    ExerciseIdCase{"whole_float", 12.0, 12},
                    ExerciseIdCase{"fraction_cut_toward_zero", -12.9, -12},
                    ExerciseIdCase{"text_not_a_number", "x", 0},
                    ExerciseIdCase{"text_with_fraction", "12.5", 0},
                    ExerciseIdCase{"text_with_blank", " 12", 0},
                    ExerciseIdCase{"signed_text", "+12", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkoutExercise, ExerciseIdThatIsNoNumberNorTextFailsTheRead) {
    // Null is refused here, unlike for an optional key, where it means the default.
    for (const ordered_json& value : {ordered_json(nullptr), ordered_json(true), parse("{}")}) {
        ordered_json j = parse(kExercise);
        j["exercise_id"] = value;
        EXPECT_NE(readFailure<WorkoutExercise>(j), "") << value.dump();
    }
    ordered_json j = parse(kExercise);
    j.erase("exercise_id");
    EXPECT_EQ(readFailure<WorkoutExercise>(j), "Missing required key \"exercise_id\"");
    j = parse(kExercise);
    // 1e30 lies far beyond the int64 limit of about 9.22e18. Casting such a double to an integer
    // is undefined behaviour in C++, so the range has to be tested before the fraction is cut.
    j["exercise_id"] = 1e30;
    EXPECT_EQ(readFailure<WorkoutExercise>(j), "Key \"exercise_id\" is out of range");
}

TEST(WorkoutExercise, BlockNameIsOptionalAndWrittenAsNullWhenAbsent) {
    ordered_json j = parse(kExercise);
    j.erase("block_name");
    const auto e = WorkoutExercise::fromJson(j);
    EXPECT_EQ(e.blockName, std::nullopt);
    // Indexing a non-const JSON object with a missing key inserts null, so this line alone can't
    // tell a null from an omitted key. The key list at the end of the test proves that block_name
    // is really written.
    EXPECT_TRUE(e.toJson()["block_name"].is_null());
    // withBlockName returns a changed copy; e is const and keeps its nullopt.
    EXPECT_EQ(e.withBlockName("Warm Up").blockName, "Warm Up");
    EXPECT_EQ(keysOf(e.toJson()),
              (std::vector<std::string>{"reps", "rest", "sets", "duration", "is_amrap", "is_timed",
                                        "exercise_id", "exercise_type", "exercise_data",
                                        "block_name"}));
}

TEST(ExerciseData, EmptyObjectGivesTheDefaultsAndWritesAllElevenKeys) {
    const auto d = ExerciseData::fromJson(parse("{}"));
    // Ties the reader's defaults to the struct's own member initialisers: changing one without the
    // other fails here. The next check does the same for explicit nulls.
    EXPECT_EQ(d, ExerciseData{});
    EXPECT_EQ(ExerciseData::fromJson(parse(R"({"id": null, "tags": null, "name": null})")),
              ExerciseData{});
    EXPECT_EQ(d.toJson(), parse(R"({"id": 0, "name": "", "is_bilateral": false, "tags": [],
        "recommended_duration": 0, "exercise_video_url": "", "exercise_image_url": "",
        "exercise_equipment": [], "exercise_cues": [], "exercise_audio_cue_url": "",
        "exercise_audio_name_url": ""})"));
    EXPECT_EQ(keysOf(d.toJson()).front(), "id");
    EXPECT_EQ(keysOf(d.toJson()).back(), "exercise_audio_name_url");
}

TEST(ExerciseData, PresentValueOfAnotherTypeFails) {
    // Optional covers absence and null, not another type. The text "12" fails here although a
    // workout exercise's exercise_id would accept it.
    EXPECT_EQ(readFailure<ExerciseData>(parse(R"({"id": "12"})")),
              "Key \"id\" must be an integer, found string");
    // An optional list doesn't make its elements optional. The cue also lacks its label and
    // stamps, but the error names the first gap in field order, with the element's index in the
    // path.
    EXPECT_EQ(readFailure<ExerciseData>(parse(R"({"exercise_cues": [{"id": 1}]})")),
              "Missing required key \"exercise_cues[0].exercise_id\"");
}

TEST(ExerciseData, CueLabelsInOrder) {
    const auto e = WorkoutExercise::fromJson(parse(kExercise));
    EXPECT_EQ(getExerciseCues(e.exerciseData), (std::vector<std::string>{"Chest up", "Knees out"}));
    EXPECT_EQ(getExerciseCues(ExerciseData{}), std::vector<std::string>{});
}

// Successes and failures share one string comparison. A case meant to succeed returns "" when the
// values are right and a short word such as "kept" when they are not, so a wrong default shows up
// as a mismatch. An unexpected throw in such a case fails the test as an exception.
struct ReadCase {
    const char* name;
    std::string failure;  // "" when the read succeeds
    std::function<std::string()> read;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name << " -> " << (c.failure.empty() ? "read" : c.failure);
}

class RecordReading : public testing::TestWithParam<ReadCase> {};

TEST_P(RecordReading, FailsOnlyWhereTheWireSaysSo) { EXPECT_EQ(GetParam().read(), GetParam().failure); }

// The lambdas are stored uncalled and run inside the test body, so a throw while reading fails its
// own case and not the building of the table.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordReading,
    testing::Values(
        ReadCase{"block_without_exercises", "",
                 [] {
                     const auto b = WorkoutBlock::fromJson(
                         parse(R"({"block_name": "Warm Up", "number_of_repetitions": 1})"));
                     return b.workoutExercises.empty() && b.blockDescription.empty() ? "" : "kept";
                 }},
        ReadCase{"block_without_name", "Missing required key \"block_name\"",
                 [] { return readFailure<WorkoutBlock>(parse(R"({"number_of_repetitions": 1})")); }},
        ReadCase{"body_without_equipment_labels", "",
                 [] {
                     // auto copies the body out of the temporary document. A reference would
                     // dangle once this statement ends.
                     auto j = workoutJson()["workout_template_body"];
                     // The fixture has no such key, so this removes nothing today; it keeps the
                     // case valid if the fixture gains one.
                     j.erase("required_equipment_labels");
                     return WorkoutTemplateBody::fromJson(j).requiredEquipmentLabels.empty() ? "" : "kept";
                 }},
        ReadCase{"body_without_description", "Missing required key \"workout_description\"",
                 [] {
                     auto j = workoutJson()["workout_template_body"];
                     j.erase("workout_description");
                     // The body is read on its own, so the error holds the bare key. The next case
                     // reads through Workout and gets the prefix "workout_template_body." for the
                     // same kind of gap.
                     return readFailure<WorkoutTemplateBody>(j);
                 }},
        ReadCase{"workout_body_without_name",
                 "Missing required key \"workout_template_body.workout_name\"",
                 [] {
                     auto j = workoutJson();
                     j["workout_template_body"].erase("workout_name");
                     return readFailure<Workout>(j);
                 }},
        ReadCase{"workout_unparsable_date",
                 "Key \"created_at\" must be an ISO-8601 date-time, found \"yesterday\"",
                 [] {
                     auto j = workoutJson();
                     j["created_at"] = "yesterday";
                     return readFailure<Workout>(j);
                 }},
        ReadCase{"workout_exercise_in_block_fails",
                 "Missing required key \"workout_template_body.workout_blocks[0].exercises[0].reps\"",
                 [] {
                     auto j = workoutJson();
                     // The expected path uses wire names, hence "exercises" and not the field name
                     // workoutExercises, with a zero-based index for each array passed on the way
                     // down.
                     j["workout_template_body"]["workout_blocks"][0]["exercises"][0].erase("reps");
                     return readFailure<Workout>(j);
                 }},
        ReadCase{"attributes_capital_keys", "",
                 [] {
                     const auto a = TemplateAttributes::fromJson(parse(
                         R"({"Modality": ["Strength"], "Duration": [15, 30], "Area_of_body": ["Core"]})"));
                     return a == TemplateAttributes{{"Strength"}, {15, 30}, {"Core"}} ? "" : "differs";
                 }},
        ReadCase{"attributes_lower_case_modality", "Missing required key \"Modality\"",
                 [] {
                     // The other two keys are spelled correctly, so the failure can come only from
                     // the case of "modality": keys are matched exactly.
                     return readFailure<TemplateAttributes>(parse(
                         R"({"modality": ["Strength"], "Duration": [15], "Area_of_body": []})"));
                 }},
        ReadCase{"attributes_duration_as_text", "Key \"Duration[1]\" must be an integer, found string",
                 [] {
                     // The first element reads as 15; the second is the text "30", hence index 1.
                     // The strict integer rule holds inside lists too.
                     return readFailure<TemplateAttributes>(parse(
                         R"({"Modality": [], "Duration": [15, "30"], "Area_of_body": []})"));
                 }},
        ReadCase{"template_optional_keys", "",
                 [] {
                     // Covers both ways to a default: link_to_image is null, the other four
                     // optional keys are missing.
                     const auto t = WorkoutTemplate::fromJson(parse(
                         R"({"id": 301, "name": "Core", "num_exercises": 5, "modality": "Strength",
                             "duration": 10, "link_to_image": null})"));
                     return t.linkToImage.empty() && t.areaOfBody.empty() && t.equipmentNeeded.empty() &&
                                    t.tags.empty() && t.description.empty()
                                ? ""
                                : "not defaults";
                 }},
        ReadCase{"template_without_modality", "Missing required key \"modality\"",
                 [] {
                     return readFailure<WorkoutTemplate>(
                         parse(R"({"id": 301, "name": "Core", "num_exercises": 5, "duration": 10})"));
                 }},
        ReadCase{"category_name_only", "",
                 [] {
                     return WorkoutCategory::fromJson(parse(R"({"name": "Core"})")) ==
                                    WorkoutCategory{"Core", {}, {}}
                                ? ""
                                : "differs";
                 }},
        ReadCase{"equipment_label_missing", "Missing required key \"label\"",
                 [] { return readFailure<Equipment>(parse(R"({"id": 3})")); }},
        ReadCase{"cue_exercise_id_as_text", "Key \"exercise_id\" must be an integer, found string",
                 [] {
                     // The lenient number-or-text reading belongs to WorkoutExercise, not to the
                     // key name: a cue's exercise_id has to be a JSON integer.
                     return readFailure<ExerciseCue>(parse(
                         R"({"id": 1, "exercise_id": "12", "label": "x",
                             "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"})"));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Workout, RoundTripKeepsEveryFieldAndTheKeyOrder) {
    const Workout w = Workout::fromJson(workoutJson());
    const ordered_json written = w.toJson();
    // The written form differs from the input, with exercise_id as the text "12", filled-in
    // defaults and UTC stamps, yet must read back to an equal record.
    EXPECT_EQ(Workout::fromJson(written), w);
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"id", "workout_template_body", "partner_id", "created_at",
                                        "updated_at"}));
    // required_equipment_labels is listed although the input lacked it, and so is
    // block_description below: a default is written out, not dropped.
    EXPECT_EQ(keysOf(written["workout_template_body"]),
              (std::vector<std::string>{"workout_name", "workout_blocks", "workout_duration",
                                        "workout_modality", "workout_description",
                                        "workout_area_of_body", "required_equipment_labels"}));
    EXPECT_EQ(keysOf(written["workout_template_body"]["workout_blocks"][0]),
              (std::vector<std::string>{"exercises", "block_name", "number_of_repetitions",
                                        "block_description"}));
    EXPECT_EQ(written["created_at"], "2024-03-01T09:30:00.000Z");
    EXPECT_EQ(written["updated_at"], "2024-03-01T09:30:00.000Z");  // +02:00 held in UTC
    EXPECT_EQ(keysOf(w.workoutTemplateBody.workoutBlocks[0].workoutExercises[0].exerciseData.exerciseCues[0].toJson()),
              (std::vector<std::string>{"id", "exercise_id", "label", "created_at", "updated_at"}));
}

TEST(Workout, EqualityIsDeepAndOrderSensitive) {
    const Workout a = Workout::fromJson(workoutJson());
    Workout b = Workout::fromJson(workoutJson());
    EXPECT_EQ(a, b);
    // Equal records must hash alike. The reverse isn't checked for the unequal ones below, since a
    // collision is allowed.
    EXPECT_EQ(kivo::platform::hashValue(a), kivo::platform::hashValue(b));

    auto& exercises = b.workoutTemplateBody.workoutBlocks[0].workoutExercises;
    // push_back of the vector's own element is well defined even when it reallocates, and
    // exercises refers to the vector, not to an element, so it stays valid.
    exercises.push_back(exercises[0]);
    exercises[1].exerciseData.name = "Lunge";
    Workout swapped = b;
    // b holds Goblet Squat then Lunge, swapped holds Lunge then Goblet Squat. The contents are the
    // same, so only the order can make them unequal.
    std::swap(swapped.workoutTemplateBody.workoutBlocks[0].workoutExercises[0],
              swapped.workoutTemplateBody.workoutBlocks[0].workoutExercises[1]);
    EXPECT_NE(b, swapped);
    EXPECT_NE(a, b);
}

TEST(Records, TextFormNamesEachField) {
    // The text form uses the C++ field names, not the wire keys, and leaves strings unquoted.
    // Renaming a field changes this text.
    EXPECT_EQ(kivo::platform::toText(Equipment{3, "Kettlebell"}), "Equipment(id: 3, label: Kettlebell)");
    EXPECT_EQ(kivo::platform::toText(QuestionAnswer{1, 0, "30 min", "30", true}),
              "QuestionAnswer(id: 1, questionId: 0, description: 30 min, value: 30, selected: true)");
    const auto cue = ExerciseCue::fromJson(parse(
        R"({"id": 1, "exercise_id": 12, "label": "Chest up", "created_at": "2024-03-01T09:30:00.250Z",
            "updated_at": "2024-03-01T09:30:00Z"})"));
    EXPECT_EQ(kivo::platform::toText(cue),
              "ExerciseCue(id: 1, exerciseId: 12, label: Chest up, createdAt: 2024-03-01T09:30:00.250Z, "
              "updatedAt: 2024-03-01T09:30:00.000Z)");
}

TEST(Records, ReachQmlAsMapsKeyedByFieldName) {
    // QML sees field names as well: "workoutTemplateBody" and "workoutExercises", where the wire
    // has "workout_template_body" and "exercises". A renamed field therefore breaks QML bindings
    // even if the JSON stays the same.
    const QVariantMap map = kivo::platform::toVariant(Workout::fromJson(workoutJson())).toMap();
    EXPECT_EQ(map.value("id").toLongLong(), 7);
    const QVariantMap body = map.value("workoutTemplateBody").toMap();
    EXPECT_EQ(body.value("workoutName").toString(), "Lower Body Strength Session");
    const QVariantList blocks = body.value("workoutBlocks").toList();
    // ASSERT stops the test here, because the next line indexes blocks[0].
    ASSERT_EQ(blocks.size(), 1);
    const QVariantList exercises = blocks[0].toMap().value("workoutExercises").toList();
    // The optional arrives as its plain string when set, with no wrapper to unpack.
    EXPECT_EQ(exercises[0].toMap().value("blockName").toString(), "Main Set");
    EXPECT_TRUE(map.contains("createdAt"));
}

TEST(Records, BuilderRecordsWriteTheirKeysInOrder) {
    WorkoutQuestion q;
    // One default answer is enough to check the nested record's keys as well. Default records
    // serve throughout this test because a writer emits its keys even for empty values.
    q.answers = {QuestionAnswer{}};
    EXPECT_EQ(keysOf(q.toJson()),
              (std::vector<std::string>{"id", "question", "answers", "expanded", "multiple_choice",
                                        "type", "icon", "answers_selected"}));
    EXPECT_EQ(keysOf(q.answers[0].toJson()),
              (std::vector<std::string>{"id", "question_id", "description", "value", "selected"}));
    EXPECT_EQ(keysOf(TemplateAttributes{}.toJson()),
              (std::vector<std::string>{"Modality", "Duration", "Area_of_body"}));
    EXPECT_EQ(keysOf(WorkoutTemplate{}.toJson()),
              (std::vector<std::string>{"id", "name", "num_exercises", "link_to_image", "modality",
                                        "duration", "area_of_body", "equipment_needed", "tags",
                                        "description"}));
    EXPECT_EQ(keysOf(WorkoutCategory{}.toJson()),
              (std::vector<std::string>{"name", "tags", "workout_templates"}));
}

struct DateCase {
    const char* text;
    const char* written;  // nullptr: the text does not parse
};
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" -> " << (c.written ? c.written : "(does not parse)");
}

class DateTimeText : public testing::TestWithParam<DateCase> {};

TEST_P(DateTimeText, ParsesAndWritesIso8601) {
    const auto parsed = DateTime::parse(GetParam().text);
    if (!GetParam().written) {
        // The message is evaluated just when the expectation fails, which is when parsed holds a
        // value to dereference.
        EXPECT_FALSE(parsed) << parsed->toIso8601();
        return;
    }
    ASSERT_TRUE(parsed) << GetParam().text;
    EXPECT_EQ(parsed->toIso8601(), GetParam().written);
    // The written form must be stable: parsing it again gives the same value, with or without a
    // zone.
    EXPECT_EQ(DateTime::parse(parsed->toIso8601()), parsed);
}

// An offset is subtracted to reach UTC: 00:30 at +01:00 becomes 23:30 on 29 February, 2024 being a
// leap year, and 09:30 at -0530 becomes 15:00. A text without a zone is written without Z.
// Fractions have three digits, or six when microseconds need them, and a seventh is cut, not
// rounded: .1234567 gives .123456. The 1969 case lies half a second before the epoch, where a
// negative count must round down to keep second 59. Impossible dates and hours, an unknown zone
// letter and a dot without digits don't parse.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTimeText,
    testing::Values(DateCase{"2024-03-01T09:30:00.250Z", "2024-03-01T09:30:00.250Z"},
                    DateCase{"2024-03-01T09:30:00Z", "2024-03-01T09:30:00.000Z"},
                    DateCase{"2024-03-01T09:30:00.123456Z", "2024-03-01T09:30:00.123456Z"},
                    DateCase{"2024-03-01T09:30:00.1234567Z", "2024-03-01T09:30:00.123456Z"},
                    DateCase{"2024-03-01T00:30:00+01:00", "2024-02-29T23:30:00.000Z"},
                    DateCase{"2024-03-01T09:30:00-0530", "2024-03-01T15:00:00.000Z"},
                    DateCase{"2024-03-01 09:30", "2024-03-01T09:30:00.000"},
                    DateCase{"2024-03-01", "2024-03-01T00:00:00.000"},
                    DateCase{"1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.500Z"},
                    DateCase{"2023-02-29T00:00:00Z", nullptr}, DateCase{"2024-13-01", nullptr},
                    DateCase{"2024-03-01T25:00:00Z", nullptr}, DateCase{"2024-03-01T09:30:00Q", nullptr},
                    DateCase{"2024-03-01T09:30:00.Z", nullptr}, DateCase{"", nullptr},
                    DateCase{"yesterday", nullptr}),
    kivo::test::namedBy([](const DateCase& c) { return c.text; }));
