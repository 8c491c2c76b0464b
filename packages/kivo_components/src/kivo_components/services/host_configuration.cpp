#include "kivo_components/services/host_configuration.h"

#include "platform/json_limits.h"

namespace kivo::components {

namespace {

enum class Kind { text, integer, boolean, object, array };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::text: return "a text";
        case Kind::integer: return "an integer";
        case Kind::boolean: return "a boolean";
        case Kind::object: return "an object";
        case Kind::array: return "an array";
    }
    return "?";
}

bool hasKind(const ordered_json& v, Kind k) {
    switch (k) {
        case Kind::text: return v.is_string();
        case Kind::integer: return v.is_number_integer();  // 12.0 is not an integer
        case Kind::boolean: return v.is_boolean();
        case Kind::object: return v.is_object();
        case Kind::array: return v.is_array();
    }
    return false;
}

std::string describe(const ordered_json& v) {
    if (v.is_number_float()) return "a number with a fraction (" + v.dump() + ")";
    if (v.is_number()) return "a number (" + v.dump() + ")";
    if (v.is_string()) return "a text (" + v.dump() + ")";
    if (v.is_boolean()) return std::string("a boolean (") + (v.get<bool>() ? "true" : "false") + ")";
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    return v.type_name();
}

// The member, or nullptr when missing or null; throws when present with another type.
const ordered_json* member(const ordered_json& obj, const char* key, Kind kind,
                           const std::string& where) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!hasKind(*it, kind))
        throw ConfigurationError(where + "\"" + key + "\" must be " + kindName(kind) + ", got " +
                                 describe(*it));
    return &*it;
}

std::optional<std::string> optText(const ordered_json& o, const char* key, const std::string& w) {
    const auto* v = member(o, key, Kind::text, w);
    return v ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

std::optional<std::int64_t> optInt(const ordered_json& o, const char* key, const std::string& w) {
    const auto* v = member(o, key, Kind::integer, w);
    return v ? std::optional<std::int64_t>(v->get<std::int64_t>()) : std::nullopt;
}

std::optional<bool> optBool(const ordered_json& o, const char* key, const std::string& w) {
    const auto* v = member(o, key, Kind::boolean, w);
    return v ? std::optional<bool>(v->get<bool>()) : std::nullopt;
}

// Text styles and colours: empty objects without a theme; with one, a missing member keeps the
// current value.
void readTheme(const ordered_json& o, ModuleKeysUpdate& u, const std::string& w) {
    u.textTheme = ordered_json::object();
    u.colorTheme = ordered_json::object();
    if (const auto* theme = member(o, "theme", Kind::object, w)) {
        const std::string tw = w + "\"theme\": ";
        const auto* styles = member(*theme, "text_styles", Kind::object, tw);
        const auto* colors = member(*theme, "colors", Kind::object, tw);
        u.textTheme = styles ? std::optional<ordered_json>(*styles) : std::nullopt;
        u.colorTheme = colors ? std::optional<ordered_json>(*colors) : std::nullopt;
    }
}

void checkDashboardItems(const ordered_json& list, const std::string& w) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].is_string())
            throw ConfigurationError(w + "\"dashboard_items\" element " + std::to_string(i) +
                                     " must be a text, got " + describe(list[i]));
}

const std::string kMessage = "invalid configuration message: ";
const std::string kRecord = "invalid backend configuration: ";

}  // namespace

HostMessage parseHostMessage(const std::string& text) {
    ordered_json msg;
    try {
        msg = platform::parseJson(text);
    } catch (const ordered_json::parse_error& e) {
        throw ConfigurationError(kMessage + "not valid JSON (" + e.what() + ")");
    }
    if (!msg.is_object())
        throw ConfigurationError(kMessage + "expected a JSON object, got " + describe(msg));

    HostMessage out;
    out.fetchConfiguration = optBool(msg, "fetchConfiguration", kMessage).value_or(false);

    if (out.fetchConfiguration) {
        // The fetch branch needs both, as texts, before it can ask the backend.
        const auto* base = member(msg, "apiBaseUrl", Kind::text, kMessage);
        const auto* key = member(msg, "apiKey", Kind::text, kMessage);
        if (!base) throw ConfigurationError(kMessage + "\"apiBaseUrl\" is required to fetch the configuration");
        if (!key) throw ConfigurationError(kMessage + "\"apiKey\" is required to fetch the configuration");
        out.apiBaseUrl = base->get<std::string>();
        out.apiKey = key->get<std::string>();
        out.userId = optText(msg, "userId", kMessage).value_or("");
        return out;
    }

    ModuleKeysUpdate& u = out.update;
    readTheme(msg, u, kMessage);
    u.apiKey = optText(msg, "apiKey", kMessage).value_or("");
    u.userId = optText(msg, "userId", kMessage).value_or("");
    u.assessmentId = optInt(msg, "assessmentId", kMessage);
    u.primaryColor = optText(msg, "primaryColor", kMessage);
    u.isAppBarTransparent = optBool(msg, "isAppBarTransparent", kMessage);
    u.fontFamily = optText(msg, "fontFamily", kMessage);
    u.startingPage = optText(msg, "startingPage", kMessage);
    u.apiBaseUrl = optText(msg, "apiBaseUrl", kMessage);
    const auto* categories = member(msg, "workout_categories", Kind::array, kMessage);
    u.workoutCategories = categories ? *categories : ordered_json::array();
    u.reliefId = optInt(msg, "reliefId", kMessage);
    if (const auto* items = member(msg, "dashboard_items", Kind::array, kMessage)) {
        checkDashboardItems(*items, kMessage);
        u.dashboardItems = *items;
    }
    u.workoutId = optInt(msg, "workoutId", kMessage);
    return out;
}

ModuleKeysUpdate updateFromConfigurationRecord(const ordered_json* record,
                                               const std::string& apiBaseUrl,
                                               const std::string& apiKey,
                                               const std::string& userId) {
    static const ordered_json kEmpty = ordered_json::object();
    const ordered_json& r = record ? *record : kEmpty;
    if (!r.is_object()) throw ConfigurationError(kRecord + "expected a JSON object");

    ModuleKeysUpdate u;
    readTheme(r, u, kRecord);
    u.apiBaseUrl = apiBaseUrl;
    u.apiKey = apiKey;
    u.userId = userId;
    u.assessmentId = optInt(r, "assessmentId", kRecord);
    u.primaryColor = optText(r, "primaryColor", kRecord);
    u.fontFamily = optText(r, "fontFamily", kRecord);
    u.startingPage = optText(r, "startingPage", kRecord);
    const auto* categories = member(r, "workout_categories", Kind::array, kRecord);
    u.workoutCategories = categories ? *categories : ordered_json::array();
    u.reliefId = optInt(r, "reliefId", kRecord);
    // Unlike the host message, a record without dashboard items shows none.
    const auto* items = member(r, "dashboard_items", Kind::array, kRecord);
    if (items) checkDashboardItems(*items, kRecord);
    u.dashboardItems = items ? *items : ordered_json::array();
    u.workoutId = optInt(r, "workoutId", kRecord);
    return u;
}

}  // namespace kivo::components
