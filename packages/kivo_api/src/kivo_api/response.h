#pragma once
// The response convention of the platform client's resources: only 200 is success; a result
// is read from the body's "result" member; failures become ApiClientError with the
// endpoint's label and the body in double quotes.

#include "kivo_api/api_client_error.h"
#include "kivo_api/http.h"
#include "kivo_api/json_read.h"
#include "kivo_api/parallel_read.h"

#include <string>
#include <utility>

namespace kivo::api {

// "<label> returned status <code> with the following response: "<body>""
ApiClientError statusError(const std::string& label, const HttpResponse& response);
// "<label> returned invalid response "<body>""
ApiClientError invalidResponseError(const std::string& label, const HttpResponse& response);

// Decodes the body, takes its "result" member and converts it; any failure on the way is the
// endpoint's invalid-response error.
template <typename Convert>
auto readResult(const std::string& label, const HttpResponse& response, Convert&& convert)
    -> decltype(convert(std::declval<const ordered_json&>())) {
    try {
        const ordered_json body = json::parse(response.body);
        json::requireObject(body);
        const auto result = body.find("result");
        if (result == body.end()) json::failMissing("result");
        return convert(*result);
    } catch (const std::exception&) {
        throw invalidResponseError(label, response);
    }
}

// readResult with readArray<T>: a large body's elements are read on several threads at once
// (parallel_read.h); the result, and the error of a body that fails, are the same.
template <typename T>
std::vector<T> readResultArray(const std::string& label, const HttpResponse& response) {
    if (response.body.size() >= json::kParallelReadBytes)
        if (auto read = json::readResultArrayInParallel<T>(response.body)) return std::move(*read);
    return readResult(label, response, [](const ordered_json& result) { return json::readArray<T>(result); });
}

// Status check for endpoints without a result.
inline void requireOk(const std::string& label, const HttpResponse& response) {
    if (response.statusCode != 200) throw statusError(label, response);
}

}  // namespace kivo::api
