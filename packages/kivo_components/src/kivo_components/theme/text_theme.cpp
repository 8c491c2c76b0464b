#include "kivo_components/theme/text_theme.h"

#include <boost/mp11.hpp>

#include <map>

namespace kivo::components {

namespace {

using nlohmann::ordered_json;

const std::vector<std::pair<std::string, std::string>> kRoles = {
    {"displayLarge", "display_large"},   {"displayMedium", "display_medium"},
    {"displaySmall", "display_small"},   {"headlineLarge", "headline_large"},
    {"headlineMedium", "headline_medium"}, {"headlineSmall", "headline_small"},
    {"titleLarge", "title_large"},       {"titleMedium", "title_medium"},
    {"titleSmall", "title_small"},       {"bodyLarge", "body_large"},
    {"bodyMedium", "body_medium"},       {"bodySmall", "body_small"},
    {"labelLarge", "label_large"},       {"labelMedium", "label_medium"},
    {"labelSmall", "label_small"},
};

// The base type scale under the host's styles: what a role gets when its style has no size.
const std::map<std::string, double> kBaseSizes = {
    {"displayLarge", 57}, {"displayMedium", 45}, {"displaySmall", 36}, {"headlineLarge", 32},
    {"headlineMedium", 28}, {"headlineSmall", 24}, {"titleLarge", 22}, {"titleMedium", 16},
    {"titleSmall", 14}, {"bodyLarge", 16}, {"bodyMedium", 14}, {"bodySmall", 12},
    {"labelLarge", 14}, {"labelMedium", 12}, {"labelSmall", 11},
};

bool isWholeNumber(const ordered_json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

}  // namespace

std::string TextStyle::loadedFamily() const {
    if (fontFamily.rfind(kPackageFontPrefix, 0) == 0) return fontFamily.substr(kPackageFontPrefix.size());
    return fontFamily;
}

TextStyle getTextStyle(const ordered_json& entry) {
    if (!entry.is_object()) throw TextStyleError("a text style must be a map");
    TextStyle style;
    std::string font;
    if (auto it = entry.find("font"); it != entry.end() && !it->is_null()) {
        if (!it->is_string()) throw TextStyleError("\"font\" must be a text");
        font = it->get<std::string>();
    }
    if (auto it = entry.find("weight"); it != entry.end() && !it->is_null()) {
        if (!isWholeNumber(*it)) throw TextStyleError("\"weight\" must be a whole number");
        const auto w = it->get<std::int64_t>();
        switch (w) {
            case 100: case 200: case 300: case 500: case 600: case 700: case 800: case 900:
                style.fontWeight = static_cast<int>(w);
                break;
            default:
                style.fontWeight = 400;
        }
    }
    if (auto it = entry.find("size"); it != entry.end() && !it->is_null()) {
        if (!isWholeNumber(*it)) throw TextStyleError("\"size\" must be a whole number");
        style.fontSize = it->get<double>();
    }
    style.fontFamily = kPackageFontPrefix + font;
    return style;
}

const std::vector<std::pair<std::string, std::string>>& TextTheme::roleKeys() { return kRoles; }

const TextStyle* TextTheme::role(const std::string& name) const {
    const TextStyle* out = nullptr;
    boost::mp11::mp_for_each<boost::describe::describe_members<TextTheme, boost::describe::mod_public>>(
        [&](auto d) {
            if (name == d.name) out = &(this->*d.pointer);
        });
    return out;
}

TextTheme TextTheme::fromJson(const ordered_json& styles, const std::string& fontFamily,
                              std::vector<std::string>* faultyKeys) {
    TextTheme theme;
    const bool usable = styles.is_object();
    if (!styles.is_null() && !usable && faultyKeys) faultyKeys->push_back("text_styles");
    std::map<std::string, std::string> keyOf(kRoles.begin(), kRoles.end());
    boost::mp11::mp_for_each<boost::describe::describe_members<TextTheme, boost::describe::mod_public>>(
        [&](auto d) {
            TextStyle& style = theme.*d.pointer;
            if (usable) {
                const std::string& key = keyOf.at(d.name);
                if (auto it = styles.find(key); it != styles.end() && !it->is_null()) {
                    try {
                        style = getTextStyle(*it);
                    } catch (const TextStyleError&) {
                        if (faultyKeys) faultyKeys->push_back(key);
                    }
                }
            }
            style.fontFamily = kPackageFontPrefix + fontFamily;
        });
    return theme;
}

double baseFontSize(const std::string& role) {
    const auto it = kBaseSizes.find(role);
    return it == kBaseSizes.end() ? 14 : it->second;
}

}  // namespace kivo::components
