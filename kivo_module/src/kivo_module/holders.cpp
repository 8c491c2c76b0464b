#include "kivo_module/holders.h"

#include "kivo_components/features/assessment/assessment_holders.h"
#include "kivo_components/features/assessment_series/assessment_series.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/services/method_channel_service.h"
#include "kivo_components/services/platform_services_provider.h"

namespace kivo::module {

std::vector<state::Override> moduleOverrides(platform::MethodChannel& channel,
                                             platform::PlatformServices& services,
                                             const ModuleOptions& options) {
    Q_UNUSED(options);
    return {
        components::methodChannelProvider.overrideWithValue(&channel),
        components::platformServicesProvider.overrideWithValue(&services),
    };
}

void registerModuleHolders() {
    static const bool done = [] { return true; }();
    Q_UNUSED(done);
    components::registerAssessmentsHolders();
    components::registerSingleAssessmentHolders();
    components::registerAssessmentSeriesHolders();
}

}  // namespace kivo::module
