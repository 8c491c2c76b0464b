#pragma once
// The app-wide visual theme derived from the palette, the text theme and three module keys.

#include "kivo_components/theme/color_theme.h"
#include "kivo_components/theme/text_theme.h"

#include <string>

namespace kivo::components {

inline const std::string kDefaultPrimaryColor = "#3E66B9";

struct AppTheme {
    KIVO_RECORD(AppTheme)
    Color primary{0xFF3E66B9};           // P
    double radius = 50;                  // R: ctaButtonRadius, else 50
    TextTheme textTheme;                 // the module text theme ...
    Color textColor{0xFF4F4F4F};         // ... coloured with kivoBlack
    // Colour scheme (light).
    Color onPrimary{0xFFFFFFFF};
    Color secondary{0xFF03DAC6};
    Color onSecondary{0xFF000000};
    Color error{0xFFB00020};
    Color onError{0xFFFFFFFF};
    Color background{0xFFFFFFFF};
    Color surface{0xFFFFFFFF};
    Color onBackground{0xFF000000};
    Color onSurface{0xFF000000};
    Color scaffoldBackground{0xFFFFFFFF};
    // App bar.
    Color appBarBackground{0xFF3E66B9};  // transparent when isAppBarTransparent
    Color appBarForeground{0xFFFFFFFF};  // title and icons: P on a transparent bar, else white
    TextStyle appBarTitleStyle;          // labelMedium in the module font family
    // Buttons (filled, outlined and text): 300 by 50, radius R.
    double buttonWidth = 300;
    double buttonHeight = 50;
    double buttonElevation = 6;          // 0 with hideDropShadow
    TextStyle buttonTextStyle;           // labelLarge
    Color buttonForeground{0xFFFFFFFF};
    Color buttonBackground{0xFF3E66B9};          // ctaButtonActivated, else P
    Color buttonDisabledForeground{0xFFFFFFFF};
    Color buttonDisabledBackground{0x1F000000};  // ctaButtonDeactivated, else 12 % black
    Color outlinedBorder{0xFF3E66B9};            // P, width 1

    bool operator==(const AppTheme&) const = default;
    std::string toString() const { return platform::toText(*this); }
};
BOOST_DESCRIBE_STRUCT(AppTheme, (),
    (primary, radius, textTheme, textColor, onPrimary, secondary, onSecondary, error, onError,
     background, surface, onBackground, onSurface, scaffoldBackground, appBarBackground,
     appBarForeground, appBarTitleStyle, buttonWidth, buttonHeight, buttonElevation,
     buttonTextStyle, buttonForeground, buttonBackground, buttonDisabledForeground,
     buttonDisabledBackground, outlinedBorder))

// primaryColor is a hexadecimal text; an unreadable one falls back to the default "#3E66B9"
// and sets *primaryFaulty.
AppTheme deriveAppTheme(const ColorTheme& colors, const TextTheme& text,
                        const std::string& primaryColor, bool isAppBarTransparent,
                        const std::string& fontFamily, bool* primaryFaulty = nullptr);

}  // namespace kivo::components
