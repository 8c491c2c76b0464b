#include "kivo_module/holders.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/assessment/assessment_holders.h"
#include "kivo_components/features/assessment_series/assessment_series.h"
#include "kivo_components/features/assessments/assessments_providers.h"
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

void registerModuleHolders() {
    static const bool done = [] {
        components::registerMediaHolders();
        components::registerAssessmentsHolders();
        components::registerAssessmentSeriesHolders();
        components::registerSingleAssessmentHolders();
        return true;
    }();
    Q_UNUSED(done);
}

}  // namespace kivo::module
