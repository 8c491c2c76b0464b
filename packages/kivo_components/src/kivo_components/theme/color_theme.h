#pragma once
// The module's named palette, built from the host's "colors" map.

#include "kivo_components/utils/hex_color.h"
#include "platform/record.h"

#include <boost/describe.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

struct ColorTheme {
    KIVO_RECORD(ColorTheme)
    Color kivoBeige{0xFFF9F7F4};
    Color kivoNavy{0xFF172957};
    Color kivoBlack{0xFF4F4F4F};
    Color kivoGrey{0xFF4F4F4F};
    Color prescriptions{0xFF38BFA7};
    Color prescriptionsLight{0xFFEAF9F6};
    Color assessments{0xFF3E66B9};
    Color assessmentsLight{0xFFE7EBF4};
    Color session{0xFFF58E65};
    Color sessionLight{0xFFFEF3EF};
    Color iconsColor{0xFF172957};
    bool hideDropShadow = false;
    bool showAssessmentPreviewCloseIcon = false;
    Color dashboard{0xFFF1EBE3};
    Color dashboardLight{0xFFF5F1EB};
    Color healthScore{0xFF172957};
    Color healthScoreLight{0xFFE7E9EE};
    Color successState{0xFF43BE4D};
    std::optional<Color> healthScoreBackground;
    std::optional<Color> prescriptionsBackground;
    std::optional<Color> dashboardBackground;
    std::optional<Color> dashboardItemsBackground;
    std::optional<Color> dashboardIconsColor;
    std::optional<Color> sliderInputColor;
    std::optional<Color> sliderInputBackgroundColor;
    std::optional<Color> sliderInputIconColor;
    std::optional<double> ctaButtonRadius;
    std::optional<Color> ctaButtonDeactivated;
    std::optional<Color> ctaButtonActivated;
    std::optional<Color> assessmentsItemsBackground;
    std::optional<Color> assessmentsBackground;
    std::optional<Color> assessmentInputButtonActivated;
    std::optional<Color> assessmentInputButtonDeactivated;
    std::optional<Color> assessmentInputDropdownActivated;
    std::optional<Color> assessmentInputDropdownDeactivated;
    std::optional<Color> assessmentCompleteBackground;
    std::optional<Color> assessmentLabelMedium;
    std::optional<Color> sessionsBackground;
    std::optional<Color> sessionsItemsBackground;
    std::optional<Color> sessionPreviewInfoBoxBackground;
    std::optional<Color> sessionWorkoutBackground;
    std::optional<Color> sessionWorkoutCountdown;

    bool operator==(const ColorTheme&) const = default;

    // Reads the host's colour map (null or absent: every field takes its default). Host keys
    // not in the palette are ignored; lookups are exact. A faulty value (not a text, not
    // hexadecimal, a flag that is not a boolean, a radius that is not a number) leaves that
    // one field at its default and its key is appended to faultyKeys; a map that is not an
    // object gives the whole default palette and reports "colors".
    static ColorTheme fromJson(const nlohmann::ordered_json& colors,
                               std::vector<std::string>* faultyKeys = nullptr);

    // The host key of every field, in field order (42 entries).
    static const std::vector<std::pair<std::string, std::string>>& fieldKeys();

    std::string toString() const { return platform::toText(*this); }
};

BOOST_DESCRIBE_STRUCT(ColorTheme, (),
    (kivoBeige, kivoNavy, kivoBlack, kivoGrey, prescriptions, prescriptionsLight, assessments,
     assessmentsLight, session, sessionLight, iconsColor, hideDropShadow,
     showAssessmentPreviewCloseIcon, dashboard, dashboardLight, healthScore, healthScoreLight,
     successState, healthScoreBackground, prescriptionsBackground, dashboardBackground,
     dashboardItemsBackground, dashboardIconsColor, sliderInputColor, sliderInputBackgroundColor,
     sliderInputIconColor, ctaButtonRadius, ctaButtonDeactivated, ctaButtonActivated,
     assessmentsItemsBackground, assessmentsBackground, assessmentInputButtonActivated,
     assessmentInputButtonDeactivated, assessmentInputDropdownActivated,
     assessmentInputDropdownDeactivated, assessmentCompleteBackground, assessmentLabelMedium,
     sessionsBackground, sessionsItemsBackground, sessionPreviewInfoBoxBackground,
     sessionWorkoutBackground, sessionWorkoutCountdown))

}  // namespace kivo::components

template <>
struct std::hash<kivo::components::ColorTheme> {
    std::size_t operator()(const kivo::components::ColorTheme& t) const noexcept {
        return kivo::platform::hashValue(t);
    }
};
