/*
 * Checks how JSON from the host becomes a colour palette and a set of text styles, and how these,
 * with a primary colour string and a font family, become the app theme. Both readers start from
 * defaults and replace what the JSON gives in usable form. An unusable value leaves its default in
 * place, per colour field or per whole text role, and its JSON key goes into the optional faults
 * list. deriveAppTheme then works on the finished values and reports an unreadable primary colour
 * through a flag. The tests share no state, so their order does not matter.
 */
#include "kivo_components/theme/app_theme.h"
#include "kivo_components/theme/color_theme.h"
#include "kivo_components/theme/text_theme.h"

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <gtest/gtest.h>

#include <type_traits>

using namespace kivo::components;
using nlohmann::ordered_json;

namespace {

TEST(ColorThemeRead, NoMapGivesTheDefaults) {
    const ColorTheme t = ColorTheme::fromJson(nullptr);
    EXPECT_EQ(t, ColorTheme{});
    EXPECT_EQ(t.kivoNavy, Color{0xFF172957});
    EXPECT_EQ(t.kivoGrey, t.kivoBlack);
    EXPECT_FALSE(t.hideDropShadow);
    EXPECT_FALSE(t.healthScoreBackground.has_value());
    EXPECT_FALSE(t.ctaButtonRadius.has_value());
    EXPECT_EQ(ColorTheme::fromJson(ordered_json::object()), ColorTheme{});
    // EveryKeyReachesItsField walks this table, so a field left out of it would go unchecked
    // there; the fixed count makes such a gap show.
    EXPECT_EQ(ColorTheme::fieldKeys().size(), 42u);
}

// Colour text may have a leading # or not. Six digits get full opacity, so "172957" becomes
// 0xFF172957; eight digits carry alpha first, so "#803E66B9" keeps 0x80. Keys match in their
// snake_case form alone: "kivoNavy" is ignored like "unknown", or the navy would turn black.
TEST(ColorThemeRead, HostValues) {
    const ColorTheme t = ColorTheme::fromJson(ordered_json::parse(R"({
        "kivo_navy": "172957", "assessments": "#803E66B9", "session_builder": "#112233",
        "hide_drop_shadow": true, "cta_button_radius": 12, "cta_button_activated": "#00FF00",
        "session_workout_countdown": "abcdef", "kivoNavy": "#000000", "unknown": 3})"));
    EXPECT_EQ(t.kivoNavy, Color{0xFF172957});
    EXPECT_EQ(t.assessments, Color{0x803E66B9});
    // The JSON key and the member differ in name here: session_builder fills session.
    EXPECT_EQ(t.session, Color{0xFF112233});
    EXPECT_TRUE(t.hideDropShadow);
    ASSERT_TRUE(t.ctaButtonRadius);
    EXPECT_EQ(*t.ctaButtonRadius, 12.0);
    EXPECT_EQ(t.ctaButtonActivated, Color{0xFF00FF00});
    EXPECT_EQ(t.sessionWorkoutCountdown, Color{0xFFABCDEF});
    EXPECT_EQ(ColorTheme::fromJson(ordered_json::parse(R"({"cta_button_radius": 12.5})")).ctaButtonRadius, 12.5);
    // A null counts as absent, so the default false remains.
    EXPECT_FALSE(ColorTheme::fromJson(ordered_json::parse(R"({"hide_drop_shadow": null})")).hideDropShadow);
}

TEST(ColorThemeRead, EveryKeyReachesItsField) {
    // Each key in turn set to a distinct value: its own field holds that value, every other
    // field keeps its default.
    const ColorTheme defaults;
    // Each entry pairs the C++ member name with its JSON key.
    for (const auto& [field, key] : ColorTheme::fieldKeys()) {
        ordered_json j = ordered_json::object();
        // The keys that do not hold colours are listed by hand. A new field of another type needs
        // its own branch, or it would be given a colour string it cannot read.
        if (key == "hide_drop_shadow" || key == "show_assessment_preview_close_icon")
            j[key] = true;
        else if (key == "cta_button_radius")
            j[key] = 3;
        else
            j[key] = "#010203";
        const ColorTheme t = ColorTheme::fromJson(j);
        int matched = 0;
        // Visits every described member of ColorTheme; d.name is its name and d.pointer its member
        // pointer. A member missing from the description would not be visited.
        boost::mp11::mp_for_each<boost::describe::describe_members<ColorTheme, boost::describe::mod_any_access>>(
            [&](auto d) {
                const auto& value = t.*d.pointer;
                using V = std::decay_t<decltype(value)>;
                if (field != d.name) {
                    EXPECT_TRUE(value == defaults.*d.pointer) << key << " changed " << d.name;
                    return;
                }
                ++matched;
                // The branches are chosen at compile time because the comparisons do not fit every
                // member type. The last one serves both Color and optional Color, as V(...) builds
                // whichever the member is.
                if constexpr (std::is_same_v<V, bool>)
                    EXPECT_TRUE(value) << key;
                else if constexpr (std::is_same_v<V, std::optional<double>>)
                    EXPECT_EQ(value, std::optional<double>(3.0)) << key;
                else
                    EXPECT_TRUE(value == V(Color{0xFF010203})) << key;
            });
        // Stays 0 when the table gives a member name that ColorTheme does not describe, a mistake
        // the comparisons above would not notice.
        EXPECT_EQ(matched, 1) << key << " names no field (" << field << ")";
    }
}

TEST(ColorThemeRead, FaultyValuesFallBackPerField) {
    std::vector<std::string> faults;
    const ColorTheme t = ColorTheme::fromJson(ordered_json::parse(R"({
        "kivo_navy": 12, "kivo_beige": "", "assessments": "#zzzzzz", "hide_drop_shadow": "yes",
        "cta_button_radius": "12", "prescriptions": "#101010", "assessments_background": [1],
        "success_state": "#202020"})"), &faults);
    const ColorTheme d;
    EXPECT_EQ(t.kivoNavy, d.kivoNavy);
    EXPECT_EQ(t.kivoBeige, d.kivoBeige);
    EXPECT_EQ(t.assessments, d.assessments);
    EXPECT_EQ(t.hideDropShadow, false);
    EXPECT_FALSE(t.ctaButtonRadius);
    EXPECT_FALSE(t.assessmentsBackground);
    EXPECT_EQ(t.prescriptions, Color{0xFF101010});
    EXPECT_EQ(t.successState, Color{0xFF202020});
    // The order is that of the reader, not of the JSON: kivo_beige is listed before kivo_navy
    // although the input has them the other way round.
    EXPECT_EQ(faults, (std::vector<std::string>{"kivo_beige", "kivo_navy", "assessments",
                                                "hide_drop_shadow", "cta_button_radius",
                                                "assessments_background"}));
    faults.clear();
    // JSON that is not an object yields one entry, "colors", for the whole palette, and every
    // field keeps its default.
    EXPECT_EQ(ColorTheme::fromJson(ordered_json::array({1}), &faults), ColorTheme{});
    EXPECT_EQ(faults, std::vector<std::string>{"colors"});
}

TEST(ColorThemeRead, TextForm) {
    const std::string text = ColorTheme{}.toString();
    // rfind from position 0 tests for a prefix. Colours print as eight hex digits with alpha
    // first, and an unset optional prints as null.
    EXPECT_EQ(text.rfind("ColorTheme(kivoBeige: FFF9F7F4, kivoNavy: FF172957, ", 0), 0u);
    EXPECT_NE(text.find("hideDropShadow: false, "), std::string::npos);
    EXPECT_NE(text.find("sessionWorkoutCountdown: null)"), std::string::npos);
}

TEST(TextThemeRead, Defaults) {
    const TextTheme t = TextTheme::fromJson(nullptr);
    EXPECT_EQ(t, TextTheme{});
    EXPECT_EQ(t.titleMedium.fontSize, 12.0);
    EXPECT_EQ(t.titleSmall.fontWeight, 800);
    EXPECT_EQ(t.displayLarge.fontFamily, "packages/kivo_components/Montserrat");
    // fontFamily carries the package prefix; loadedFamily() gives the bare name without it.
    EXPECT_EQ(t.displayLarge.loadedFamily(), "Montserrat");
    EXPECT_EQ(TextTheme::roleKeys().size(), 15u);
}

// An entry is not merged with the default of its role: what it leaves out stays unset. The family
// comes from the argument, so "Other" has no effect, and a null entry counts as absent.
TEST(TextThemeRead, HostEntryReplacesTheDefaultWhole) {
    const TextTheme t = TextTheme::fromJson(ordered_json::parse(R"({
        "title_large": {"weight": 900, "size": 20, "font": "Other"},
        "body_small": {"weight": 700}, "label_small": null})"), "Montserrat");
    EXPECT_EQ(t.titleLarge, (TextStyle{20.0, 900, "packages/kivo_components/Montserrat"}));
    EXPECT_FALSE(t.bodySmall.fontSize);  // not taken from the default
    EXPECT_EQ(t.bodySmall.fontWeight, 700);
    EXPECT_EQ(t.labelSmall, TextTheme{}.labelSmall);
}

TEST(TextThemeRead, WeightsMapAndFamilyApplies) {
    // A weight that is not one of the accepted steps becomes 400 instead of being rounded: 450 and
    // 1000 both end there, as does a missing weight.
    const std::vector<std::pair<int, int>> weights = {
        {100, 100}, {200, 200}, {300, 300}, {400, 400}, {450, 400}, {500, 500}, {900, 900}, {1000, 400}};
    for (const auto& [in, out] : weights)
        EXPECT_EQ(getTextStyle(ordered_json{{"weight", in}}).fontWeight, out) << in;
    EXPECT_EQ(getTextStyle(ordered_json::object()).fontWeight, 400);
    const TextTheme roboto = TextTheme::fromJson(nullptr, "Roboto");
    EXPECT_EQ(roboto.bodyLarge.fontFamily, "packages/kivo_components/Roboto");
    EXPECT_EQ(roboto.displayLarge.fontFamily, "packages/kivo_components/Roboto");
}

TEST(TextThemeRead, FaultyEntriesFallBackPerRole) {
    std::vector<std::string> faults;
    const TextTheme t = TextTheme::fromJson(ordered_json::parse(R"({
        "display_large": "big", "body_large": {"size": 14.5}, "body_medium": {"font": 3},
        "label_large": {"weight": "bold"}, "title_large": {"size": 20}})"), "Montserrat", &faults);
    const TextTheme d;
    EXPECT_EQ(t.displayLarge, d.displayLarge);
    EXPECT_EQ(t.bodyLarge, d.bodyLarge);
    EXPECT_EQ(t.bodyMedium, d.bodyMedium);
    EXPECT_EQ(t.labelLarge, d.labelLarge);
    EXPECT_EQ(t.titleLarge.fontSize, 20.0);
    EXPECT_EQ(faults, (std::vector<std::string>{"display_large", "body_large", "body_medium", "label_large"}));
    // Called directly, getTextStyle has no role default to return to, so the fractional size
    // throws; fromJson turns the same case into a listed key and the default style.
    EXPECT_THROW(getTextStyle(ordered_json{{"size", 14.5}}), TextStyleError);
}

// The boolean picks the app bar. With false the bar is filled with the primary colour and its text
// is white; with true the bar is transparent and the primary colour moves to the text.
TEST(AppThemeDerive, DefaultsAndAppBar) {
    const AppTheme opaque = deriveAppTheme(ColorTheme{}, TextTheme{}, "#3E66B9", false, "Montserrat");
    EXPECT_EQ(opaque.primary, Color{0xFF3E66B9});
    EXPECT_EQ(opaque.appBarBackground, Color{0xFF3E66B9});
    EXPECT_EQ(opaque.appBarForeground, Color{0xFFFFFFFF});
    EXPECT_EQ(opaque.radius, 50.0);
    EXPECT_EQ(opaque.buttonElevation, 6.0);
    EXPECT_EQ(opaque.buttonWidth, 300.0);
    EXPECT_EQ(opaque.buttonHeight, 50.0);
    EXPECT_EQ(opaque.textColor, ColorTheme{}.kivoBlack);
    const AppTheme clear = deriveAppTheme(ColorTheme{}, TextTheme{}, "112233", true, "Roboto");
    EXPECT_EQ(clear.appBarBackground.alpha(), 0u);
    EXPECT_EQ(clear.appBarForeground, Color{0xFF112233});
    EXPECT_EQ(clear.appBarTitleStyle.fontFamily, "packages/kivo_components/Roboto");
    EXPECT_EQ(clear.appBarTitleStyle.fontSize, 12.0);
}

// Each palette value set here displaces a derived default: the radius goes from 50 to 8, and
// hiding the shadow takes the elevation from 6 to 0.
TEST(AppThemeDerive, ButtonsFollowThePalette) {
    ColorTheme c;
    c.ctaButtonRadius = 8;
    c.hideDropShadow = true;
    c.ctaButtonActivated = Color{0xFF00AA00};
    c.ctaButtonDeactivated = Color{0xFFAAAAAA};
    const AppTheme t = deriveAppTheme(c, TextTheme{}, "#3E66B9", false, "Montserrat");
    EXPECT_EQ(t.radius, 8.0);
    EXPECT_EQ(t.buttonElevation, 0.0);
    EXPECT_EQ(t.buttonBackground, Color{0xFF00AA00});
    EXPECT_EQ(t.buttonDisabledBackground, Color{0xFFAAAAAA});
    EXPECT_EQ(t.buttonForeground, Color{0xFFFFFFFF});
    EXPECT_EQ(t.buttonTextStyle, TextTheme{}.labelLarge);
}

// Colour names are not read. The fallback is a valid colour a host could also have passed, so the
// flag is what tells the two cases apart.
TEST(AppThemeDerive, UnreadablePrimaryFallsBack) {
    bool faulty = false;
    const AppTheme t = deriveAppTheme(ColorTheme{}, TextTheme{}, "blue", false, "Montserrat", &faulty);
    EXPECT_TRUE(faulty);
    EXPECT_EQ(t.primary, Color{0xFF3E66B9});
}

}  // namespace
