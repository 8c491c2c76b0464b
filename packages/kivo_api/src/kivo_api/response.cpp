#include "kivo_api/response.h"

namespace kivo::api {

ApiClientError statusError(const std::string& label, const HttpResponse& response) {
    return ApiClientError(label + " returned status " + std::to_string(response.statusCode) +
                          " with the following response: \"" + response.body + "\"");
}

ApiClientError invalidResponseError(const std::string& label, const HttpResponse& response) {
    return ApiClientError(label + " returned invalid response \"" + response.body + "\"");
}

}  // namespace kivo::api
