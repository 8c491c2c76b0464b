#pragma once
// The module's fifteen text roles, built from the host's "text_styles" map and font family.

#include "platform/record.h"

#include <boost/describe.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivo::components {

// Fonts of this package are named "packages/kivo_components/<family>".
inline const std::string kPackageFontPrefix = "packages/kivo_components/";
inline const std::string kDefaultFontFamily = "Montserrat";

struct TextStyle {
    KIVO_RECORD(TextStyle)
    std::optional<double> fontSize;  // absent: the base text theme decides
    int fontWeight = 400;            // 100 ... 900
    std::string fontFamily;          // full name, "packages/kivo_components/Montserrat"

    bool operator==(const TextStyle&) const = default;

    // The family name the font database knows: the full name without the package prefix.
    std::string loadedFamily() const;
};
BOOST_DESCRIBE_STRUCT(TextStyle, (), (fontSize, fontWeight, fontFamily))

// Raised by getTextStyle for an entry whose values have the wrong kind.
class TextStyleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One host entry {"font", "weight", "size"} as a style. Throws TextStyleError.
TextStyle getTextStyle(const nlohmann::ordered_json& entry);

struct TextTheme {
    KIVO_RECORD(TextTheme)
    TextStyle displayLarge{45, 800, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle displayMedium{45, 700, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle displaySmall{24, 800, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle headlineLarge{28, 800, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle headlineMedium{24, 800, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle headlineSmall{18, 700, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle titleLarge{16, 700, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle titleMedium{12, 600, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle titleSmall{14, 800, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle bodyLarge{14, 400, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle bodyMedium{12, 400, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle bodySmall{10, 400, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle labelLarge{14, 600, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle labelMedium{12, 600, kPackageFontPrefix + kDefaultFontFamily};
    TextStyle labelSmall{10, 600, kPackageFontPrefix + kDefaultFontFamily};

    bool operator==(const TextTheme&) const = default;

    // Builds the theme from the host's style map (null: all defaults) and the module-wide font
    // family, which replaces every role's family. An entry of the wrong kind leaves that role
    // at its default (with the module family) and its key is appended to faultyKeys; a map that
    // is not an object gives the default theme and reports "text_styles".
    static TextTheme fromJson(const nlohmann::ordered_json& styles,
                              const std::string& fontFamily = kDefaultFontFamily,
                              std::vector<std::string>* faultyKeys = nullptr);

    // Role name -> host key, in role order (15 entries).
    static const std::vector<std::pair<std::string, std::string>>& roleKeys();

    // The role by name, nullptr for an unknown name.
    const TextStyle* role(const std::string& name) const;

    std::string toString() const { return platform::toText(*this); }
};
BOOST_DESCRIBE_STRUCT(TextTheme, (),
    (displayLarge, displayMedium, displaySmall, headlineLarge, headlineMedium, headlineSmall,
     titleLarge, titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall, labelLarge,
     labelMedium, labelSmall))

// Pixel size of a role when its style leaves the size unset (the base text theme).
double baseFontSize(const std::string& role);

}  // namespace kivo::components
