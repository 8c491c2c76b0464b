#pragma once
// The domain view of the assessments: the catalogue marked with what the user answered, and
// the categories whose entries are whole series or single assessments.

#include "kivo_api/models/assessments/assessment_models.h"
#include "platform/record.h"

#include <QCoro/QCoroTask>

#include <boost/describe.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::api {
class KivoApi;
}

namespace kivo::assessments {

// Failures of the repository's operations. Each carries the client error that caused it as
// a nested exception (std::rethrow_if_nested) when there was one.
struct GetAssessmentFailure : std::exception {
    const char* what() const noexcept override { return "GetAssessmentFailure"; }
};
struct GetAssessmentsFailure : std::exception {
    const char* what() const noexcept override { return "GetAssessmentsFailure"; }
};
struct GetAssessmentCategoriesFailure : std::exception {
    const char* what() const noexcept override { return "GetAssessmentCategoriesFailure"; }
};
struct SubmitAssessmentValue : std::exception {
    const char* what() const noexcept override { return "SubmitAssessmentValue"; }
};

// One entry of the list screen: a whole series or a single assessment.
struct AssessmentInfo {
    KIVO_RECORD(AssessmentInfo)
    std::int64_t id = 0;
    std::string name{};
    std::int64_t order = 0;
    std::string description{};
    std::string thumbnailUrl{};
    bool isComplete = false;
    std::optional<std::int64_t> serieId{};
    std::optional<std::int64_t> assessmentId{};
    std::vector<api::Assessment> assessments{};  // a series' assessments; not compared

    bool operator==(const AssessmentInfo& o) const {
        return id == o.id && name == o.name && order == o.order && description == o.description &&
               thumbnailUrl == o.thumbnailUrl && isComplete == o.isComplete &&
               serieId == o.serieId && assessmentId == o.assessmentId;
    }
};
// Described over the compared fields, so that text form, hash and equality agree.
BOOST_DESCRIBE_STRUCT(AssessmentInfo, (),
                      (id, name, order, description, thumbnailUrl, isComplete, serieId,
                       assessmentId))

// Domain form of a category (id 0 and name "" for the fallback category).
struct AssessmentCategory {
    KIVO_RECORD(AssessmentCategory)
    std::int64_t id = 0;
    std::string name{};
    std::int64_t order = 0;
    std::vector<AssessmentInfo> assessmentInfos{};
    bool operator==(const AssessmentCategory&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentCategory, (), (id, name, order, assessmentInfos))

// Marks each assessment answered when some user value names its id. Linear time.
std::vector<api::Assessment> markAnswered(std::vector<api::Assessment> assessments,
                                          const std::vector<api::UserAssessmentValue>& values);

// The categories of the list screen, in the order received (never sorted):
// - no categories: one fallback category listing every assessment as a single entry;
// - a category with series: one series entry per series, in the category's order, holding
//   the assessments whose series id matches, in catalogue order; complete when one of them
//   is answered;
// - a category without series: a single entry for every assessment with a thumbnail.
// Groups the catalogue by series id once, so the cost is linear in its size.
std::vector<AssessmentCategory> buildAssessmentCategories(
    std::vector<api::Assessment> assessments,
    const std::vector<api::AssessmentCategory>& categories);

class AssessmentsRepository {
public:
    explicit AssessmentsRepository(std::shared_ptr<const api::KivoApi> apiClient);

    // Absent (404) and client errors become GetAssessmentFailure; others pass through.
    QCoro::Task<api::Assessment> getAssessment(std::int64_t id) const;
    // The catalogue, then the user's values; client errors become GetAssessmentsFailure.
    QCoro::Task<std::vector<api::Assessment>> getAssessments(const std::string& userId) const;
    // Four requests: catalogue, user values, dimensions, user values again.
    QCoro::Task<std::vector<AssessmentCategory>> getAssessmentCategories(
        const std::string& userId) const;
    // Client errors become SubmitAssessmentValue.
    QCoro::Task<> submitAssessmentValue(const std::string& userId,
                                        const api::AssessmentValues& values) const;

    const std::shared_ptr<const api::KivoApi>& apiClient() const { return _apiClient; }

private:
    std::shared_ptr<const api::KivoApi> _apiClient;
};

}  // namespace kivo::assessments
