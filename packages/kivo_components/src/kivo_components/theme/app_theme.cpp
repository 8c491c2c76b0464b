#include "kivo_components/theme/app_theme.h"

namespace kivo::components {

AppTheme deriveAppTheme(const ColorTheme& colors, const TextTheme& text,
                        const std::string& primaryColor, bool isAppBarTransparent,
                        const std::string& fontFamily, bool* primaryFaulty) {
    AppTheme t;
    if (primaryFaulty) *primaryFaulty = false;
    try {
        t.primary = fromHex(primaryColor);
    } catch (const HexFormatError&) {
        t.primary = fromHex(kDefaultPrimaryColor);
        if (primaryFaulty) *primaryFaulty = true;
    }
    t.radius = colors.ctaButtonRadius.value_or(50.0);
    t.textTheme = text;
    t.textColor = colors.kivoBlack;
    t.appBarBackground = isAppBarTransparent ? Color{0x00000000} : t.primary;
    t.appBarForeground = isAppBarTransparent ? t.primary : Color{0xFFFFFFFF};
    t.appBarTitleStyle = text.labelMedium;
    t.appBarTitleStyle.fontFamily = kPackageFontPrefix + fontFamily;
    t.buttonElevation = colors.hideDropShadow ? 0 : 6;
    t.buttonTextStyle = text.labelLarge;
    t.buttonBackground = colors.ctaButtonActivated.value_or(t.primary);
    t.buttonDisabledBackground = colors.ctaButtonDeactivated.value_or(Color{0x1F000000});
    t.outlinedBorder = t.primary;
    return t;
}

}  // namespace kivo::components
