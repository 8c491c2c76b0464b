#include "kivo_components/keys/module_keys.h"

namespace kivo::components {

std::vector<std::string> defaultDashboardItems() {
    return {"assessments", "prescriptions", "session-builder", "minis", "health-score"};
}

ModuleKeys ModuleKeys::copyWith(const ModuleKeysChanges& c) const {
    ModuleKeys k = *this;
    k.apiKey = c.apiKey;
    k.userId = c.userId;
    k.dashboardItems = c.dashboardItems;
    k.workoutCategories = c.workoutCategories;
    if (c.assessmentId) k.assessmentId = c.assessmentId;
    if (c.isAppBarTransparent) k.isAppBarTransparent = *c.isAppBarTransparent;
    if (c.fontFamily) k.fontFamily = *c.fontFamily;
    if (c.primaryColor) k.primaryColor = *c.primaryColor;
    if (c.startingPage) k.startingPage = *c.startingPage;
    if (c.apiBaseUrl) k.apiBaseUrl = *c.apiBaseUrl;
    if (c.textTheme) k.textTheme = c.textTheme;
    if (c.colorTheme) k.colorTheme = c.colorTheme;
    if (c.reliefId) k.reliefId = c.reliefId;
    if (c.workoutId) k.workoutId = c.workoutId;
    return k;
}

ModuleKeys applyUpdate(const ModuleKeys& current, const ModuleKeysUpdate& u) {
    std::vector<std::string> items;
    if (!u.dashboardItems) {
        items = defaultDashboardItems();
    } else {
        for (std::size_t i = 0; i < u.dashboardItems->size(); ++i) {
            const auto& e = (*u.dashboardItems)[i];
            if (!e.is_string())
                throw ConfigurationError("\"dashboard_items\" element " + std::to_string(i) +
                                         " must be a text, got " + std::string(e.type_name()));
            items.push_back(e.get<std::string>());
        }
    }
    return current.copyWith(ModuleKeysChanges{
        .apiKey = u.apiKey,
        .userId = u.userId,
        .dashboardItems = std::move(items),
        .workoutCategories = u.workoutCategories,
        .assessmentId = u.assessmentId,
        .isAppBarTransparent = u.isAppBarTransparent,
        .fontFamily = u.fontFamily,
        .primaryColor = u.primaryColor,
        .startingPage = u.startingPage,
        .apiBaseUrl = u.apiBaseUrl,
        .textTheme = u.textTheme,
        .colorTheme = u.colorTheme,
        .reliefId = u.reliefId,
        // The host's workout id goes to the selected workout id, never into the keys.
        .workoutId = std::nullopt,
    });
}

}  // namespace kivo::components
