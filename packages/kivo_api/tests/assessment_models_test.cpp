#include "kivo_api/models/assessments/assessment_models.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kivo::api;

namespace {
ordered_json assessmentJson() {
    return ordered_json::parse(R"({
        "id": 12, "partner_id": 3, "label": "Squat", "assessment_thumbnail": "t.png",
        "assessment_video": "v.mp4", "assessment_type": "Discrete slider",
        "assessment_series_id": 5, "assessment_category_id": 9, "cues": ["a", "b"],
        "description": "Deep squat", "available_assessment_values": [
            {"id": 1, "description": "Low", "assessment_id": 12, "value": "1",
             "assessment_value_image": "i.png"}],
        "is_bilateral": true, "assessment_question": "How deep?", "answering_directions": "Pick",
        "sub_assessment_order": 2, "primary_assessment_id": 11})");
}

std::string readFailure(const std::function<void()>& read) {
    try {
        read();
        return "";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}
}  // namespace

TEST(AssessmentJson, ReadsEveryField) {
    const Assessment a = Assessment::fromJson(assessmentJson());
    EXPECT_EQ(a, (Assessment{.id = 12,
                             .partnerId = 3,
                             .label = "Squat",
                             .assessmentThumbnail = "t.png",
                             .assessmentVideo = "v.mp4",
                             .assessmentType = AssessmentType::discreteSlider,
                             .assessmentSeriesId = 5,
                             .assessmentCategoryId = 9,
                             .cues = {"a", "b"},
                             .description = "Deep squat",
                             .availableAssessmentValues = {{1, "Low", 12, "1", "i.png"}},
                             .isBilateral = true,
                             .hasUserData = false,
                             .assessmentQuestion = "How deep?",
                             .answeringDirections = "Pick",
                             .subAssessmentOrder = 2,
                             .primaryAssessmentId = 11}));
}

// One change to the valid object and what the reader makes of it.
struct ReaderCase {
    const char* name;
    std::function<void(ordered_json&)> change;
    std::string failure;                     // "" when the read succeeds
    std::function<bool(const Assessment&)> check = nullptr;
};
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name << " -> " << (c.failure.empty() ? "read" : c.failure);
}

class AssessmentReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(AssessmentReader, Case) {
    const auto& c = GetParam();
    ordered_json j = assessmentJson();
    c.change(j);
    Assessment read;
    EXPECT_EQ(readFailure([&] { read = Assessment::fromJson(j); }), c.failure);
    if (c.check) {
        EXPECT_TRUE(c.check(read)) << kivo::platform::toText(read);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssessmentReader,
    testing::Values(
        ReaderCase{"thumbnail_null", [](auto& j) { j["assessment_thumbnail"] = nullptr; }, "",
                   [](const Assessment& a) { return a.assessmentThumbnail.empty(); }},
        ReaderCase{"optional_texts_missing",
                   [](auto& j) {
                       for (auto k : {"assessment_video", "assessment_question",
                                      "answering_directions"})
                           j.erase(k);
                   },
                   "",
                   [](const Assessment& a) {
                       return a.assessmentVideo.empty() && a.assessmentQuestion.empty() &&
                              a.answeringDirections.empty();
                   }},
        ReaderCase{"order_missing", [](auto& j) { j.erase("sub_assessment_order"); }, "",
                   [](const Assessment& a) { return a.subAssessmentOrder == 0; }},
        ReaderCase{"ids_null",
                   [](auto& j) {
                       j["assessment_series_id"] = nullptr;
                       j.erase("assessment_category_id");
                       j["primary_assessment_id"] = nullptr;
                   },
                   "",
                   [](const Assessment& a) {
                       return !a.assessmentSeriesId && !a.assessmentCategoryId &&
                              !a.primaryAssessmentId;
                   }},
        ReaderCase{"id_missing", [](auto& j) { j.erase("id"); },
                   "Missing required key \"id\""},
        ReaderCase{"id_null", [](auto& j) { j["id"] = nullptr; }, "Missing required key \"id\""},
        ReaderCase{"id_float", [](auto& j) { j["id"] = 12.0; },
                   "Key \"id\" must be an integer, found float"},
        ReaderCase{"id_text", [](auto& j) { j["id"] = "12"; },
                   "Key \"id\" must be an integer, found string"},
        ReaderCase{"order_float", [](auto& j) { j["sub_assessment_order"] = 1.5; },
                   "Key \"sub_assessment_order\" must be an integer, found float"},
        ReaderCase{"series_text", [](auto& j) { j["assessment_series_id"] = "5"; },
                   "Key \"assessment_series_id\" must be an integer, found string"},
        ReaderCase{"label_number", [](auto& j) { j["label"] = 7; },
                   "Key \"label\" must be a string, found integer"},
        ReaderCase{"thumbnail_number", [](auto& j) { j["assessment_thumbnail"] = 7; },
                   "Key \"assessment_thumbnail\" must be a string, found integer"},
        ReaderCase{"bilateral_text", [](auto& j) { j["is_bilateral"] = "true"; },
                   "Key \"is_bilateral\" must be a boolean, found string"},
        ReaderCase{"description_missing", [](auto& j) { j.erase("description"); },
                   "Missing required key \"description\""},
        ReaderCase{"cues_with_number", [](auto& j) { j["cues"] = {"a", 1}; },
                   "Key \"cues[1]\" must be a string, found integer"},
        ReaderCase{"cues_object", [](auto& j) { j["cues"] = ordered_json::object(); },
                   "Key \"cues\" must be an array, found object"},
        ReaderCase{"values_missing", [](auto& j) { j.erase("available_assessment_values"); },
                   "Missing required key \"available_assessment_values\""},
        ReaderCase{"value_element_bad",
                   [](auto& j) { j["available_assessment_values"][0]["assessment_id"] = "12"; },
                   "Key \"available_assessment_values[0].assessment_id\" must be an integer, "
                   "found string"},
        ReaderCase{"value_element_not_object",
                   [](auto& j) { j["available_assessment_values"] = {1}; },
                   "available_assessment_values[0]: Expected a JSON object, found integer"},
        ReaderCase{"type_letter_case", [](auto& j) { j["assessment_type"] = "Discrete Slider"; },
                   "Key \"assessment_type\" has an unknown value \"Discrete Slider\""},
        ReaderCase{"type_blank", [](auto& j) { j["assessment_type"] = "Discrete slider "; },
                   "Key \"assessment_type\" has an unknown value \"Discrete slider \""},
        ReaderCase{"type_missing", [](auto& j) { j.erase("assessment_type"); },
                   "Missing required key \"assessment_type\""},
        ReaderCase{"type_number", [](auto& j) { j["assessment_type"] = 1; },
                   "Key \"assessment_type\" must be a string, found integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssessmentJson, TypeTextsAreExact) {
    const std::pair<const char*, AssessmentType> table[] = {
        {"Drop-down", AssessmentType::dropdown},
        {"Video-Slider", AssessmentType::videoSlider},
        {"Multiple Choice", AssessmentType::multipleChoice},
        {"Discrete slider", AssessmentType::discreteSlider}};
    for (const auto& [text, type] : table) {
        EXPECT_EQ(assessmentTypeFromJson(text), type) << text;
        EXPECT_STREQ(assessmentTypeJsonValue(type), text);
    }
    EXPECT_THROW(assessmentTypeFromJson("video-slider"), JsonReadError);
}

TEST(AssessmentJson, WriterKeepsTableOrderAndLeavesHasUserDataOut) {
    Assessment a = Assessment::fromJson(assessmentJson()).copyWith(true);
    a.assessmentType = AssessmentType::videoSlider;
    a.primaryAssessmentId.reset();
    EXPECT_EQ(a.toJson().dump(),
              R"({"id":12,"partner_id":3,"label":"Squat","assessment_thumbnail":"t.png",)"
              R"("assessment_video":"v.mp4","assessment_type":"Video-Slider",)"
              R"("assessment_series_id":5,"assessment_category_id":9,"cues":["a","b"],)"
              R"("description":"Deep squat","available_assessment_values":[{"id":1,)"
              R"("description":"Low","assessment_id":12,"value":"1",)"
              R"("assessment_value_image":"i.png"}],"is_bilateral":true,)"
              R"("assessment_question":"How deep?","answering_directions":"Pick",)"
              R"("sub_assessment_order":2,"primary_assessment_id":null})");
    EXPECT_TRUE(a.hasUserData);
    EXPECT_FALSE(Assessment::fromJson(a.toJson()).hasUserData);
}

TEST(AssessmentJson, EqualityCoversHasUserData) {
    const Assessment a = Assessment::fromJson(assessmentJson());
    EXPECT_NE(a, a.copyWith(true));
    EXPECT_EQ(a, a.copyWith(true).copyWith(false));
}

TEST(AvailableAssessmentValueJson, ImageDefaultsAndRequiredKeys) {
    const auto v = AvailableAssessmentValue::fromJson(
        ordered_json::parse(R"({"id":1,"description":"d","assessment_id":2,"value":"3"})"));
    EXPECT_EQ(v.assessmentValueImage, "");
    EXPECT_EQ(v.toJson().dump(),
              R"({"id":1,"description":"d","assessment_id":2,"value":"3","assessment_value_image":""})");
    EXPECT_EQ(readFailure([] {
                  AvailableAssessmentValue::fromJson(
                      ordered_json::parse(R"({"id":1,"description":"d","assessment_id":2,"value":3})"));
              }),
              "Key \"value\" must be a string, found integer");
}

TEST(UserAssessmentValueJson, SidesAreOptional) {
    const auto single = UserAssessmentValue::fromJson(ordered_json::parse(
        R"({"id":1,"user_id":"u","kivo_user_id":2,"partner_id":3,"assessment_id":4,"value":"5"})"));
    EXPECT_EQ(single.value, "5");
    EXPECT_FALSE(single.leftValue);
    EXPECT_FALSE(single.rightValue);
    const auto sided = UserAssessmentValue::fromJson(ordered_json::parse(
        R"({"id":1,"user_id":"u","kivo_user_id":2,"partner_id":3,"assessment_id":4,)"
        R"("value":null,"left_value":"L","right_value":"R"})"));
    EXPECT_FALSE(sided.value);
    EXPECT_EQ(sided.leftValue, "L");
    EXPECT_EQ(sided.rightValue, "R");
    EXPECT_EQ(sided.toJson().dump(),
              R"({"id":1,"user_id":"u","kivo_user_id":2,"partner_id":3,"assessment_id":4,)"
              R"("value":null,"left_value":"L","right_value":"R"})");
    EXPECT_EQ(readFailure([] {
                  UserAssessmentValue::fromJson(ordered_json::parse(
                      R"({"id":1,"user_id":7,"kivo_user_id":2,"partner_id":3,"assessment_id":4})"));
              }),
              "Key \"user_id\" must be a string, found integer");
    EXPECT_EQ(readFailure([] {
                  UserAssessmentValue::fromJson(ordered_json::parse(
                      R"({"id":1,"user_id":"u","partner_id":3,"assessment_id":4})"));
              }),
              "Missing required key \"kivo_user_id\"");
}

TEST(DimensionsJson, ReadsAndWritesInOrder) {
    const std::string text =
        R"({"assessment_series":[{"id":1,"name":"S","order":2,"description":"d","thumbnail_url":"u"}],)"
        R"("assessment_categories":[{"id":4,"name":"C","order":0,"assessment_series":[]}]})";
    const auto d = AssessmentsDimensions::fromJson(ordered_json::parse(text));
    EXPECT_EQ(d.assessmentSeries.at(0), (AssessmentSerie{1, "S", 2, "d", "u"}));
    EXPECT_EQ(d.assessmentCategories.at(0), (AssessmentCategory{4, "C", 0, {}}));
    EXPECT_EQ(d.toJson().dump(), text);
}

TEST(DimensionsJson, DefaultsAndFailures) {
    const auto s = AssessmentSerie::fromJson(ordered_json::parse(
        R"({"id":1,"name":"S","order":null,"description":"d","thumbnail_url":"u"})"));
    EXPECT_EQ(s.order, 0);
    const auto c = AssessmentCategory::fromJson(
        ordered_json::parse(R"({"id":1,"name":"C","assessment_series":[]})"));
    EXPECT_EQ(c.order, 0);
    const std::pair<const char*, const char*> failures[] = {
        {R"({"id":1,"name":"S","description":"d"})", "Missing required key \"thumbnail_url\""},
        {R"({"id":1,"name":"C"})", "Missing required key \"assessment_series\""},
        {R"({"id":1,"name":"C","assessment_series":[{"id":"1"}]})",
         "Key \"assessment_series[0].id\" must be an integer, found string"},
        {R"({"id":1,"name":"C","order":1.0,"assessment_series":[]})",
         "Key \"order\" must be an integer, found float"},
    };
    EXPECT_EQ(readFailure([&] { AssessmentSerie::fromJson(ordered_json::parse(failures[0].first)); }),
              failures[0].second);
    for (std::size_t i = 1; i < std::size(failures); ++i)
        EXPECT_EQ(readFailure([&] {
                      AssessmentCategory::fromJson(ordered_json::parse(failures[i].first));
                  }),
                  failures[i].second);
    EXPECT_EQ(readFailure([] {
                  AssessmentsDimensions::fromJson(
                      ordered_json::parse(R"({"assessment_series":[],"assessment_categories":{}})"));
              }),
              "Key \"assessment_categories\" must be an array, found object");
}

TEST(AssessmentValuesJson, OneAnswerOrOnePerSide) {
    const AssessmentValues values{{7, std::string("3")},
                                  {12, SidedAssessmentValue{.leftValue = "2", .rightValue = "4"}}};
    EXPECT_EQ(assessmentValuesToJson(values).dump(),
              R"({"7":"3","12":{"left_value":"2","right_value":"4"}})");
}
