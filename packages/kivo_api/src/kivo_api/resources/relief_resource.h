#pragma once
// The relief endpoint of KivoApi. Each call copies what it needs when it starts, so the
// resource (and its client) may go while the request runs.

#include "kivo_api/models/relief/relief_models.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <string>

namespace kivo::api {

class KivoApi;

// Every answer of a relief flow so far, keyed by assessment id in decimal.
using ReliefAnswers = std::map<std::string, std::string>;

class ReliefResource {
public:
    explicit ReliefResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

    // POST /api/v1/relief/<reliefId>/next_page with {"current_node":…,"assessment_values":{…}};
    // label "POST /api/v1/relief/:reliefId/next_page" (the placeholder, not the id).
    QCoro::Task<ReliefResponse> nextPage(const ReliefAnswers& assessmentValues,
                                         std::int64_t currentNode, std::int64_t reliefId) const;

    // The request body, as sent.
    static std::string nextPageBody(const ReliefAnswers& assessmentValues, std::int64_t currentNode);

private:
    const KivoApi& _apiClient;
};

}  // namespace kivo::api
