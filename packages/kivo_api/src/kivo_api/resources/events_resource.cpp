#include "kivo_api/resources/events_resource.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/response.h"

namespace kivo::api {

namespace {
QCoro::Task<> checkEvent(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    requireOk("POST /api/v1/events", response);
}
}  // namespace

QCoro::Task<> EventsResource::submitEvent(const UserEvent& event) const {
    return checkEvent(_apiClient.post("/api/v1/events", event.toJson().dump()));
}

}  // namespace kivo::api
