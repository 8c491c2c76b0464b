#include "kivo_api/resources/configuration_resource.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/response.h"

namespace kivo::api {

namespace {
QCoro::Task<std::optional<ordered_json>> readConfiguration(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    const std::string label = "GET /theme/";
    if (response.statusCode == 404) co_return std::nullopt;
    if (response.statusCode != 200) throw statusError(label, response);
    co_return readResult(label, response, [](const ordered_json& result) {
        return std::optional<ordered_json>(json::requireObject(result));
    });
}
}  // namespace

QCoro::Task<std::optional<ordered_json>> ConfigurationResource::getConfiguration() const {
    return readConfiguration(_apiClient.get("/api/v1/sdk_configuration"));
}

}  // namespace kivo::api
