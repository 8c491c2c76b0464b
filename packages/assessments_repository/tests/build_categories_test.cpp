#include "assessments_repository/assessments_repository.h"

#include <gtest/gtest.h>

using namespace kivo::assessments;
using kivo::api::Assessment;
using kivo::api::AssessmentSerie;

namespace {
Assessment make(std::int64_t id, std::optional<std::int64_t> series, bool answered = false,
                std::string thumbnail = "t.png") {
    Assessment a;
    a.id = id;
    a.label = "A" + std::to_string(id);
    a.description = "d" + std::to_string(id);
    a.assessmentThumbnail = std::move(thumbnail);
    a.assessmentSeriesId = series;
    a.assessmentCategoryId = 99;  // plays no part
    a.hasUserData = answered;
    return a;
}

AssessmentSerie serie(std::int64_t id) { return {id, "S" + std::to_string(id), id, "sd", "s.png"}; }

kivo::api::AssessmentCategory category(std::int64_t id, std::vector<AssessmentSerie> series) {
    return {id, "C" + std::to_string(id), 10 - id, std::move(series)};
}

std::vector<std::int64_t> idsOf(const std::vector<AssessmentInfo>& infos) {
    std::vector<std::int64_t> ids;
    for (const auto& i : infos) ids.push_back(i.id);
    return ids;
}
std::vector<std::int64_t> idsOf(const std::vector<Assessment>& list) {
    std::vector<std::int64_t> ids;
    for (const auto& a : list) ids.push_back(a.id);
    return ids;
}
}  // namespace

TEST(BuildAssessmentCategories, NoCategoriesListsEveryAssessmentUnderTheFallback) {
    const auto out =
        buildAssessmentCategories({make(3, 1), make(1, std::nullopt, true, "")}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0);
    EXPECT_EQ(out[0].name, "");
    EXPECT_EQ(out[0].order, 0);
    EXPECT_EQ(out[0].assessmentInfos,
              (std::vector<AssessmentInfo>{
                  {.id = 3, .name = "A3", .order = 0, .description = "d3", .thumbnailUrl = "t.png",
                   .isComplete = false, .serieId = std::nullopt, .assessmentId = 3},
                  {.id = 1, .name = "A1", .order = 0, .description = "d1", .thumbnailUrl = "",
                   .isComplete = true, .serieId = std::nullopt, .assessmentId = 1}}));
}

TEST(BuildAssessmentCategories, SeriesEntriesFollowTheCategoryOrderAndCatalogueOrder) {
    const auto out = buildAssessmentCategories(
        {make(1, 7), make(2, 5), make(3, 7, true), make(4, std::nullopt), make(5, 5)},
        {category(2, {serie(7), serie(5), serie(8)})});
    ASSERT_EQ(out.size(), 1u);
    const auto& infos = out[0].assessmentInfos;
    EXPECT_EQ(idsOf(infos), (std::vector<std::int64_t>{7, 5, 8}));
    EXPECT_EQ(idsOf(infos[0].assessments), (std::vector<std::int64_t>{1, 3}));
    EXPECT_TRUE(infos[0].isComplete);  // one of three answered is enough
    EXPECT_EQ(idsOf(infos[1].assessments), (std::vector<std::int64_t>{2, 5}));
    EXPECT_FALSE(infos[1].isComplete);
    // A series without assessments still shows, incomplete and empty.
    EXPECT_TRUE(infos[2].assessments.empty());
    EXPECT_FALSE(infos[2].isComplete);
    EXPECT_EQ(infos[2].serieId, 8);
    EXPECT_FALSE(infos[2].assessmentId);
    EXPECT_EQ(infos[2].order, 8);
}

TEST(BuildAssessmentCategories, CategoriesWithoutSeriesListTheSameThumbnailEntries) {
    const auto out = buildAssessmentCategories(
        {make(1, 5, true), make(2, std::nullopt, false, ""), make(3, std::nullopt)},
        {category(4, {}), category(1, {serie(5)}), category(2, {})});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ((std::vector<std::int64_t>{out[0].id, out[1].id, out[2].id}),
              (std::vector<std::int64_t>{4, 1, 2}));  // never sorted by order
    EXPECT_EQ(idsOf(out[0].assessmentInfos), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(out[0].assessmentInfos, out[2].assessmentInfos);
    EXPECT_TRUE(out[0].assessmentInfos[0].isComplete);
    EXPECT_EQ(out[0].assessmentInfos[0].assessmentId, 1);
    EXPECT_TRUE(out[0].assessmentInfos[0].assessments.empty());
    EXPECT_EQ(idsOf(out[1].assessmentInfos[0].assessments), (std::vector<std::int64_t>{1}));
}

TEST(BuildAssessmentCategories, SeriesListedTwiceKeepsItsAssessmentsInBoth) {
    const auto out = buildAssessmentCategories({make(1, 5), make(2, 5, true)},
                                               {category(1, {serie(5)}), category(2, {serie(5)})});
    ASSERT_EQ(out.size(), 2u);
    for (const auto& c : out) {
        EXPECT_EQ(idsOf(c.assessmentInfos[0].assessments), (std::vector<std::int64_t>{1, 2}));
        EXPECT_TRUE(c.assessmentInfos[0].isComplete);
    }
}

TEST(MarkAnswered, SetsAndClearsTheFlag) {
    kivo::api::UserAssessmentValue value;
    value.assessmentId = 2;
    const auto out = markAnswered({make(1, 1, true), make(2, 1)}, {value});
    EXPECT_FALSE(out[0].hasUserData);
    EXPECT_TRUE(out[1].hasUserData);
}
