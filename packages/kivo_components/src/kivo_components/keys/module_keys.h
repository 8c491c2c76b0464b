#pragma once
// The host's configuration as the module keeps it for its whole life.

#include "platform/record.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

using ordered_json = nlohmann::ordered_json;

std::vector<std::string> defaultDashboardItems();

struct ModuleKeys;

// Arguments of ModuleKeys::copyWith: the four replacing fields are required, every other one
// keeps the current value when absent.
struct ModuleKeysChanges {
    std::string apiKey;
    std::string userId;
    std::vector<std::string> dashboardItems;
    std::optional<ordered_json> workoutCategories;
    std::optional<std::int64_t> assessmentId = std::nullopt;
    std::optional<bool> isAppBarTransparent = std::nullopt;
    std::optional<std::string> fontFamily = std::nullopt;
    std::optional<std::string> primaryColor = std::nullopt;
    std::optional<std::string> startingPage = std::nullopt;
    std::optional<std::string> apiBaseUrl = std::nullopt;
    std::optional<ordered_json> textTheme = std::nullopt;
    std::optional<ordered_json> colorTheme = std::nullopt;
    std::optional<std::int64_t> reliefId = std::nullopt;
    std::optional<std::int64_t> workoutId = std::nullopt;
};

struct ModuleKeys {
    KIVO_RECORD(ModuleKeys)
    std::string apiKey;
    std::string userId;
    std::optional<std::int64_t> assessmentId;
    bool isAppBarTransparent = false;
    std::string fontFamily = "Montserrat";
    std::string primaryColor = "#3E66B9";
    std::string startingPage = "splash-page";
    std::string apiBaseUrl;
    std::optional<ordered_json> textTheme;
    std::optional<ordered_json> colorTheme;
    std::optional<ordered_json> workoutCategories;
    std::optional<std::int64_t> reliefId;
    std::vector<std::string> dashboardItems = defaultDashboardItems();
    std::optional<std::int64_t> workoutId;

    bool operator==(const ModuleKeys&) const = default;

    ModuleKeys copyWith(const ModuleKeysChanges& c) const;
};
BOOST_DESCRIBE_STRUCT(ModuleKeys, (),
                      (apiKey, userId, assessmentId, isAppBarTransparent, fontFamily, primaryColor,
                       startingPage, apiBaseUrl, textTheme, colorTheme, workoutCategories,
                       reliefId, dashboardItems, workoutId))

// What one configuration hands to ModuleKeysManager.updateModuleKeys. The dashboard list is
// still JSON here: its elements are checked when the update runs, before anything changes.
struct ModuleKeysUpdate {
    std::string apiKey{};
    std::string userId{};
    std::optional<ordered_json> dashboardItems{};  // absent: the default five
    ordered_json workoutCategories = ordered_json::array();
    std::optional<std::int64_t> assessmentId{};
    std::optional<bool> isAppBarTransparent{};
    std::optional<std::string> fontFamily{};
    std::optional<std::string> primaryColor{};
    std::optional<std::string> startingPage{};
    std::optional<std::string> apiBaseUrl{};
    std::optional<ordered_json> textTheme{};
    std::optional<ordered_json> colorTheme{};
    std::optional<std::int64_t> reliefId{};
    std::optional<std::int64_t> workoutId{};  // goes to the selected workout id, not the keys
};

// Thrown when an update or a configuration message cannot be applied.
class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Steps 1 and 2 of updateModuleKeys: the new record (throws ConfigurationError when a
// dashboard item is not text, before anything changes).
ModuleKeys applyUpdate(const ModuleKeys& current, const ModuleKeysUpdate& update);

}  // namespace kivo::components
