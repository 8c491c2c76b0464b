#include "kivo_module/holders.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/services/method_channel_service.h"
#include "kivo_components/services/platform_services_provider.h"

namespace kivo::module {

std::vector<state::Override> moduleOverrides(platform::MethodChannel& channel,
                                             platform::PlatformServices& services,
                                             const ModuleOptions& options) {
    std::vector<state::Override> overrides{
        components::methodChannelProvider.overrideWithValue(&channel),
        components::platformServicesProvider.overrideWithValue(&services),
    };
    if (!options.cacheDirectory.isEmpty())
        overrides.push_back(
            components::mediaCacheDirectoryProvider.overrideWithValue(options.cacheDirectory));
    return overrides;
}

}  // namespace kivo::module
