#pragma once
// The prescriptions endpoints of KivoApi; they arrive with the prescriptions feature.

namespace kivo::api {

class KivoApi;

class PrescriptionsResource {
public:
    explicit PrescriptionsResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

private:
    [[maybe_unused]] const KivoApi& _apiClient;
};

}  // namespace kivo::api
