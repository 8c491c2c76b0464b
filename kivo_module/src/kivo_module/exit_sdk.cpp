#include "kivo_module/exit_sdk.h"

#include "kivo_components/services/keep_screen_on_provider.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/services/method_channel_service.h"
#include "kivo_components/services/platform_services_provider.h"

namespace kivo::module {

void exitSDK(state::Container& container) {
    try {
        const std::string report = container.read(components::usageDataManagerProvider).toJson();
        auto service = container.read(components::invokeMethodChannelProvider);
        service->sendData(QString::fromStdString(report));
    } catch (...) {
    }
    try {
        // The screen goes back to its own timeout whatever is still on screen.
        container.read(components::keepScreenOnProvider)->releaseAll();
    } catch (...) {
    }
    try {
        if (auto* services = container.read(components::platformServicesProvider))
            services->requestClose();
    } catch (...) {
    }
}

}  // namespace kivo::module
