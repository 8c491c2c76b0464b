#pragma once
// The relief endpoints of KivoApi; they arrive with the relief feature.

namespace kivo::api {

class KivoApi;

class ReliefResource {
public:
    explicit ReliefResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

private:
    [[maybe_unused]] const KivoApi& _apiClient;
};

}  // namespace kivo::api
