#include "kivo_components/features/dashboard/dashboard_items.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/theme/theme_providers.h"
#include "kivo_components/theme/kivo_theme.h"

#include <algorithm>

namespace kivo::components {

const std::vector<DashboardItem>& dashboardItemTable() {
    static const std::vector<DashboardItem> table = {
        {"assessments", "assets/icon_assessments.svg", "Assessments",
         "Assess your movement health with a short series of functional tests.", assessmentsRoute},
        {"prescriptions", "assets/icon_prescriptions.svg", "Prescriptions",
         "See the best exercises for your body, based on your assessment results.", prescriptionsRoute},
        {"session-builder", "assets/icon_buildr.svg", "Session Builder",
         "Create a session custom-tailored to challenge you at the right level.", sessionBuilderRoute},
        {"minis", "assets/icon_minis.svg", "Your Sessions",
         "Choose a short pre-made session to improve how you feel, fast.", sessionsRoute},
        {"health-score", "assets/icon-health-score.svg", "kivo Health Score",
         "Check in on your movement health to see where to focus next.", healthScoreRoute},
    };
    return table;
}

std::vector<DashboardItem> shownDashboardItems(const std::vector<std::string>& ids) {
    std::vector<DashboardItem> shown;
    for (const auto& item : dashboardItemTable())
        if (std::find(ids.begin(), ids.end(), item.id) != ids.end()) shown.push_back(item);
    return shown;
}

const DashboardItem* findDashboardItem(const std::string& id) {
    for (const auto& item : dashboardItemTable())
        if (item.id == id) return &item;
    return nullptr;
}

DashboardView dashboardView(const std::vector<std::string>& ids, std::optional<Color> iconsColor) {
    DashboardView view;
    for (const auto& item : shownDashboardItems(ids)) {
        DashboardCardView card;
        card.itemId = QString::fromStdString(item.id);
        card.title = QString::fromStdString(item.title);
        card.description = QString::fromStdString(item.description);
        const QString asset = QString::fromStdString(item.icon);
        card.iconUrl = iconsColor ? KivoTheme::iconUrl(asset, toQColor(*iconsColor))
                                  : KivoTheme::assetUrl(asset);
        view.cards.push_back(std::move(card));
    }
    return view;
}

DashboardView buildDashboardView(state::Ref& ref) {
    const auto ids = ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::dashboardItems));
    const auto color = ref.watch(colorThemeNotifierProvider.select(&ColorTheme::dashboardIconsColor));
    return dashboardView(ids, color);
}

}  // namespace kivo::components
