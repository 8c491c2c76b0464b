#include "kivo_api/resources/assessments_resource.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/response.h"

namespace kivo::api {

namespace {

const std::string kUserValuesLabel = "GET /api/v1/assessment_values";

QCoro::Task<std::vector<Assessment>> readAssessments(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    const std::string label = "GET /assessments";
    if (response.statusCode != 200) throw statusError(label, response);
    co_return readResult(label, response, [](const ordered_json& result) {
        return json::readArray<Assessment>(result);
    });
}

QCoro::Task<std::optional<Assessment>> readAssessment(QCoro::Task<HttpResponse> request,
                                                      std::int64_t id) {
    const HttpResponse response = co_await std::move(request);
    const std::string label = "GET /assessments/" + std::to_string(id);
    if (response.statusCode == 404) co_return std::nullopt;
    if (response.statusCode != 200) throw statusError(label, response);
    co_return readResult(label, response, [](const ordered_json& result) {
        return std::optional<Assessment>(Assessment::fromJson(result));
    });
}

QCoro::Task<AssessmentsDimensions> readDimensions(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    if (response.statusCode != 200) throw statusError(kUserValuesLabel, response);
    co_return readResult(kUserValuesLabel, response, [](const ordered_json& result) {
        return AssessmentsDimensions::fromJson(result);
    });
}

QCoro::Task<std::vector<UserAssessmentValue>> readUserValues(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    if (response.statusCode != 200) throw statusError(kUserValuesLabel, response);
    co_return readResult(kUserValuesLabel, response, [](const ordered_json& result) {
        return json::readArray<UserAssessmentValue>(result);
    });
}

QCoro::Task<> checkSubmission(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    requireOk("POST /api/v1/assessment_values", response);
}

}  // namespace

QCoro::Task<std::vector<Assessment>> AssessmentsResource::getAssessments() const {
    return readAssessments(_apiClient.get("/api/v1/assessments"));
}

QCoro::Task<std::optional<Assessment>> AssessmentsResource::getAssessment(std::int64_t id) const {
    return readAssessment(_apiClient.get("/api/v1/assessments/" + std::to_string(id)), id);
}

QCoro::Task<AssessmentsDimensions> AssessmentsResource::getAssessmenstDimensions() const {
    return readDimensions(_apiClient.get("/api/v1/assessments_dimensions"));
}

QCoro::Task<std::vector<UserAssessmentValue>> AssessmentsResource::getUserAssessmentsValues(
    const std::string& userId) const {
    return readUserValues(
        _apiClient.get("/api/v1/assessment_values", QueryParameters{{"user_id", userId}}));
}

std::string AssessmentsResource::submissionBody(const AssessmentValues& values,
                                                const std::string& userId) {
    ordered_json entry = ordered_json::object();
    entry["user_id"] = userId;
    entry["assessment_values"] = assessmentValuesToJson(values);
    return ordered_json::array({entry}).dump();
}

QCoro::Task<> AssessmentsResource::submitAssessmentValue(const AssessmentValues& values,
                                                         const std::string& userId) const {
    return checkSubmission(
        _apiClient.post("/api/v1/assessment_values", submissionBody(values, userId)));
}

}  // namespace kivo::api
