#include "kivo_components/theme/color_theme.h"

#include <boost/mp11.hpp>

#include <map>

namespace kivo::components {

namespace {

using nlohmann::ordered_json;

// Field name -> host key, in field order.
const std::vector<std::pair<std::string, std::string>> kKeys = {
    {"kivoBeige", "kivo_beige"},
    {"kivoNavy", "kivo_navy"},
    {"kivoBlack", "kivo_black"},
    {"kivoGrey", "kivo_grey"},
    {"prescriptions", "prescriptions"},
    {"prescriptionsLight", "prescriptions_light"},
    {"assessments", "assessments"},
    {"assessmentsLight", "assessments_light"},
    {"session", "session_builder"},
    {"sessionLight", "session_builder_light"},
    {"iconsColor", "icons_color"},
    {"hideDropShadow", "hide_drop_shadow"},
    {"showAssessmentPreviewCloseIcon", "show_assessment_preview_close_icon"},
    {"dashboard", "dashboard"},
    {"dashboardLight", "dashboard_light"},
    {"healthScore", "health_score"},
    {"healthScoreLight", "health_score_light"},
    {"successState", "success_state"},
    {"healthScoreBackground", "health_score_background"},
    {"prescriptionsBackground", "prescriptions_background"},
    {"dashboardBackground", "dashboard_background"},
    {"dashboardItemsBackground", "dashboard_items_background"},
    {"dashboardIconsColor", "dashboard_icons_color"},
    {"sliderInputColor", "slider_input_color"},
    {"sliderInputBackgroundColor", "slider_input_background_color"},
    {"sliderInputIconColor", "slider_input_icon_color"},
    {"ctaButtonRadius", "cta_button_radius"},
    {"ctaButtonDeactivated", "cta_button_deactivated"},
    {"ctaButtonActivated", "cta_button_activated"},
    {"assessmentsItemsBackground", "assessments_items_background"},
    {"assessmentsBackground", "assessments_background"},
    {"assessmentInputButtonActivated", "assessment_input_button_activated"},
    {"assessmentInputButtonDeactivated", "assessment_input_button_deactivated"},
    {"assessmentInputDropdownActivated", "assessment_input_dropdown_activated"},
    {"assessmentInputDropdownDeactivated", "assessment_input_dropdown_deactivated"},
    {"assessmentCompleteBackground", "assessment_complete_background"},
    {"assessmentLabelMedium", "assessment_label_medium"},
    {"sessionsBackground", "sessions_background"},
    {"sessionsItemsBackground", "sessions_items_background"},
    {"sessionPreviewInfoBoxBackground", "session_preview_info_box_background"},
    {"sessionWorkoutBackground", "session_workout_background"},
    {"sessionWorkoutCountdown", "session_workout_countdown"},
};

struct Fault {};

Color readColor(const ordered_json& v) {
    if (!v.is_string()) throw Fault{};
    try {
        return toMaterialColor(fromHex(v.get<std::string>())).value;
    } catch (const HexFormatError&) {
        throw Fault{};
    }
}

void readInto(Color& field, const ordered_json& v) { field = readColor(v); }
void readInto(std::optional<Color>& field, const ordered_json& v) { field = readColor(v); }
void readInto(bool& field, const ordered_json& v) {
    if (!v.is_boolean()) throw Fault{};
    field = v.get<bool>();
}
void readInto(std::optional<double>& field, const ordered_json& v) {
    if (v.is_number_integer() || v.is_number_unsigned() || v.is_number_float())
        field = v.get<double>();
    else
        throw Fault{};
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& ColorTheme::fieldKeys() { return kKeys; }

ColorTheme ColorTheme::fromJson(const ordered_json& colors, std::vector<std::string>* faultyKeys) {
    ColorTheme theme;
    if (colors.is_null()) return theme;
    if (!colors.is_object()) {
        if (faultyKeys) faultyKeys->push_back("colors");
        return theme;
    }
    std::map<std::string, std::string> keyOf(kKeys.begin(), kKeys.end());
    boost::mp11::mp_for_each<boost::describe::describe_members<ColorTheme, boost::describe::mod_public>>(
        [&](auto d) {
            const std::string& key = keyOf.at(d.name);
            const auto it = colors.find(key);
            if (it == colors.end() || it->is_null()) return;  // the default stays
            auto& field = theme.*d.pointer;
            auto previous = field;
            try {
                readInto(field, *it);
            } catch (const Fault&) {
                field = previous;
                if (faultyKeys) faultyKeys->push_back(key);
            }
        });
    return theme;
}

}  // namespace kivo::components
