#include "kivo_api/resources/relief_resource.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/response.h"

namespace kivo::api {

namespace {

QCoro::Task<ReliefResponse> readNextPage(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    const std::string label = "POST /api/v1/relief/:reliefId/next_page";
    if (response.statusCode != 200) throw statusError(label, response);
    co_return readResult(label, response, [](const ordered_json& result) {
        return ReliefResponse::fromJson(json::requireObject(result));
    });
}

}  // namespace

std::string ReliefResource::nextPageBody(const ReliefAnswers& assessmentValues,
                                         std::int64_t currentNode) {
    ordered_json values = ordered_json::object();
    for (const auto& [key, value] : assessmentValues) values[key] = value;
    ordered_json body = ordered_json::object();
    body["current_node"] = currentNode;
    body["assessment_values"] = std::move(values);
    return body.dump();
}

QCoro::Task<ReliefResponse> ReliefResource::nextPage(const ReliefAnswers& assessmentValues,
                                                     std::int64_t currentNode,
                                                     std::int64_t reliefId) const {
    return readNextPage(_apiClient.post("/api/v1/relief/" + std::to_string(reliefId) + "/next_page",
                                        nextPageBody(assessmentValues, currentNode)));
}

}  // namespace kivo::api
