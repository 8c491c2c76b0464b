#include "kivo_components/theme/theme_providers.h"

#include "kivo_components/keys/module_keys_manager.h"

namespace kivo::components {

ColorTheme ColorThemeNotifier::build() {
    const auto colors = ref().watch(moduleKeysManagerProvider.select(&ModuleKeys::colorTheme));
    return ColorTheme::fromJson(colors ? *colors : ordered_json());
}

TextTheme TextThemeNotifier::build() {
    const state::Ref r = ref();
    const auto styles = r.watch(moduleKeysManagerProvider.select(&ModuleKeys::textTheme));
    const auto family = r.watch(moduleKeysManagerProvider.select(&ModuleKeys::fontFamily));
    return TextTheme::fromJson(styles ? *styles : ordered_json(), family);
}

}  // namespace kivo::components
