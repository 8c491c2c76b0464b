#pragma once
// The backend configuration of the module (GET /api/v1/sdk_configuration).

#include "kivo_api/json_read.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kivo::api {

class KivoApi;

class ConfigurationResource {
public:
    explicit ConfigurationResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

    // The "result" object unchanged; absent on 404. Errors are labelled "GET /theme/".
    QCoro::Task<std::optional<ordered_json>> getConfiguration() const;

private:
    const KivoApi& _apiClient;
};

}  // namespace kivo::api
