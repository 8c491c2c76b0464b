#pragma once
// The assessments endpoints of KivoApi. Each call copies what it needs when it starts, so
// the resource (and its client) may go while the request runs.

#include "kivo_api/models/assessments/assessment_models.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::api {

class KivoApi;

class AssessmentsResource {
public:
    explicit AssessmentsResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

    // GET /api/v1/assessments; label "GET /assessments".
    QCoro::Task<std::vector<Assessment>> getAssessments() const;
    // GET /api/v1/assessments/<id>; 404 gives absent; label "GET /assessments/<id>".
    QCoro::Task<std::optional<Assessment>> getAssessment(std::int64_t id) const;
    // GET /api/v1/assessments_dimensions; its errors carry the user-values label.
    QCoro::Task<AssessmentsDimensions> getAssessmenstDimensions() const;
    // GET /api/v1/assessment_values?user_id=<userId>.
    QCoro::Task<std::vector<UserAssessmentValue>> getUserAssessmentsValues(
        const std::string& userId) const;
    // POST /api/v1/assessment_values with [{"user_id":…,"assessment_values":{…}}].
    QCoro::Task<> submitAssessmentValue(const AssessmentValues& values,
                                        const std::string& userId) const;

    // The submission body, as sent.
    static std::string submissionBody(const AssessmentValues& values, const std::string& userId);

private:
    const KivoApi& _apiClient;
};

}  // namespace kivo::api
