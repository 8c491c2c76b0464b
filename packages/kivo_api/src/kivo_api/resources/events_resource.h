#pragma once
// User events (POST /api/v1/events).

#include "kivo_api/models/events/user_event.h"

#include <QCoro/QCoroTask>

namespace kivo::api {

class KivoApi;

class EventsResource {
public:
    explicit EventsResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

    // Completes on 200; otherwise ApiClientError "POST /api/v1/events returned status ...".
    QCoro::Task<> submitEvent(const UserEvent& event) const;

private:
    const KivoApi& _apiClient;
};

}  // namespace kivo::api
