#include "kivo_components/services/host_configuration.h"

#include "platform/json_limits.h"

#include "case_names.h"

#include <gtest/gtest.h>

using namespace kivo::components;

namespace {

ModuleKeys applyHost(const ModuleKeys& current, const std::string& text) {
    return applyUpdate(current, parseHostMessage(text).update);
}

ModuleKeys configured() {
    return applyHost(ModuleKeys{}, R"({
        "apiKey": "k", "userId": "u", "assessmentId": 7, "reliefId": 3,
        "primaryColor": "#112233", "isAppBarTransparent": true, "fontFamily": "Inter",
        "startingPage": "assessments", "apiBaseUrl": "http://h",
        "theme": {"colors": {"kivo_navy": "#000000"}, "text_styles": {"labelSmall": {}}},
        "workout_categories": [{"name": "a"}], "dashboard_items": ["minis"], "workoutId": 9})");
}

}  // namespace

TEST(ModuleKeysDefaults, NameTheSplashPage) {
    const ModuleKeys k;
    EXPECT_EQ(k.startingPage, "splash-page");
    EXPECT_EQ(k.primaryColor, "#3E66B9");
    EXPECT_EQ(k.fontFamily, "Montserrat");
    EXPECT_EQ(k.dashboardItems, defaultDashboardItems());
    EXPECT_EQ(kivo::platform::toText(k),
              "ModuleKeys(apiKey: , userId: , assessmentId: null, isAppBarTransparent: false, "
              "fontFamily: Montserrat, primaryColor: #3E66B9, startingPage: splash-page, "
              "apiBaseUrl: , textTheme: null, colorTheme: null, workoutCategories: null, "
              "reliefId: null, dashboardItems: [assessments, prescriptions, session-builder, "
              "minis, health-score], workoutId: null)");
}

TEST(HostConfiguration, EveryKeyLandsInItsField) {
    const ModuleKeys k = configured();
    EXPECT_EQ(k.apiKey, "k");
    EXPECT_EQ(k.userId, "u");
    EXPECT_EQ(k.assessmentId, 7);
    EXPECT_EQ(k.reliefId, 3);
    EXPECT_EQ(k.primaryColor, "#112233");
    EXPECT_TRUE(k.isAppBarTransparent);
    EXPECT_EQ(k.fontFamily, "Inter");
    EXPECT_EQ(k.startingPage, "assessments");
    EXPECT_EQ(k.apiBaseUrl, "http://h");
    EXPECT_EQ(k.colorTheme->dump(), R"({"kivo_navy":"#000000"})");
    EXPECT_EQ(k.textTheme->dump(), R"({"labelSmall":{}})");
    EXPECT_EQ(k.workoutCategories->dump(), R"([{"name":"a"}])");
    EXPECT_EQ(k.dashboardItems, std::vector<std::string>{"minis"});
    // The host's workout id is for the selected workout, not the keys.
    EXPECT_FALSE(k.workoutId.has_value());
    EXPECT_EQ(parseHostMessage(R"({"workoutId": 9})").update.workoutId, 9);
}

// What a second message does to a configured record, per key: missing and null behave alike.
struct KeyCase {
    const char* name;
    const char* message;
    std::function<void(const ModuleKeys&)> check;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name << ": " << c.message; }

class HostConfigurationKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostConfigurationKeys, MissingOrNull) {
    GetParam().check(applyHost(configured(), GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfigurationKeys,
    ::testing::Values(
        KeyCase{"replacing_keys_missing", "{}",
                [](const ModuleKeys& k) {
                    EXPECT_EQ(k.apiKey, "");
                    EXPECT_EQ(k.userId, "");
                    EXPECT_EQ(k.workoutCategories->dump(), "[]");
                    EXPECT_EQ(k.dashboardItems, defaultDashboardItems());
                    // No theme: both maps become empty objects.
                    EXPECT_EQ(k.colorTheme->dump(), "{}");
                    EXPECT_EQ(k.textTheme->dump(), "{}");
                }},
        KeyCase{"kept_keys_missing", "{}",
                [](const ModuleKeys& k) {
                    EXPECT_EQ(k.assessmentId, 7);
                    EXPECT_EQ(k.reliefId, 3);
                    EXPECT_EQ(k.primaryColor, "#112233");
                    EXPECT_TRUE(k.isAppBarTransparent);
                    EXPECT_EQ(k.fontFamily, "Inter");
                    EXPECT_EQ(k.startingPage, "assessments");
                    EXPECT_EQ(k.apiBaseUrl, "http://h");
                }},
        KeyCase{"kept_keys_null",
                R"({"assessmentId":null,"reliefId":null,"primaryColor":null,
                    "isAppBarTransparent":null,"fontFamily":null,"startingPage":null,
                    "apiBaseUrl":null,"theme":null,"dashboard_items":null,
                    "workout_categories":null,"apiKey":null,"userId":null})",
                [](const ModuleKeys& k) {
                    EXPECT_EQ(k.assessmentId, 7);
                    EXPECT_EQ(k.startingPage, "assessments");
                    EXPECT_EQ(k.apiKey, "");
                    EXPECT_EQ(k.dashboardItems, defaultDashboardItems());
                    EXPECT_EQ(k.colorTheme->dump(), "{}");
                }},
        KeyCase{"theme_without_colors_keeps_colors", R"({"theme":{"text_styles":{"a":1}}})",
                [](const ModuleKeys& k) {
                    EXPECT_EQ(k.colorTheme->dump(), R"({"kivo_navy":"#000000"})");
                    EXPECT_EQ(k.textTheme->dump(), R"({"a":1})");
                }},
        KeyCase{"theme_members_null_keep_both", R"({"theme":{"colors":null}})",
                [](const ModuleKeys& k) {
                    EXPECT_EQ(k.colorTheme->dump(), R"({"kivo_navy":"#000000"})");
                    EXPECT_EQ(k.textTheme->dump(), R"({"labelSmall":{}})");
                }},
        KeyCase{"empty_dashboard_list_stays_empty", R"({"dashboard_items":[]})",
                [](const ModuleKeys& k) { EXPECT_TRUE(k.dashboardItems.empty()); }},
        KeyCase{"unknown_keys_ignored", R"({"somethingElse":[1,2]})",
                [](const ModuleKeys& k) { EXPECT_EQ(k.assessmentId, 7); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A present value of another JSON type fails the whole message; the message names the key.
struct BadCase {
    const char* message;
    const char* mentions;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.message << " (names " << c.mentions << ")"; }

class HostConfigurationErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(HostConfigurationErrors, NameTheKeyAndWhatWasWrong) {
    try {
        applyHost(configured(), GetParam().message);
        FAIL() << "accepted " << GetParam().message;
    } catch (const ConfigurationError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfigurationErrors,
    ::testing::Values(BadCase{"not json", "not valid JSON"}, BadCase{"[1]", "JSON object"},
                      BadCase{R"({"assessmentId":33666e3236})", "number overflow parsing"},
                      BadCase{"\"text\"", "JSON object"},
                      BadCase{R"({"assessmentId":"12"})", "\"assessmentId\" must be an integer"},
                      BadCase{R"({"assessmentId":12.0})", "\"assessmentId\" must be an integer"},
                      BadCase{R"({"reliefId":true})", "\"reliefId\""},
                      BadCase{R"({"workoutId":"1"})", "\"workoutId\""},
                      BadCase{R"({"apiKey":5})", "\"apiKey\" must be a text"},
                      BadCase{R"({"userId":[]})", "\"userId\""},
                      BadCase{R"({"primaryColor":1})", "\"primaryColor\""},
                      BadCase{R"({"isAppBarTransparent":"yes"})", "\"isAppBarTransparent\""},
                      BadCase{R"({"fontFamily":{}})", "\"fontFamily\""},
                      BadCase{R"({"startingPage":3})", "\"startingPage\""},
                      BadCase{R"({"apiBaseUrl":false})", "\"apiBaseUrl\""},
                      BadCase{R"({"theme":"dark"})", "\"theme\" must be an object"},
                      BadCase{R"({"theme":{"colors":[]}})", "\"colors\" must be an object"},
                      BadCase{R"({"theme":{"text_styles":1}})", "\"text_styles\""},
                      BadCase{R"({"workout_categories":{}})", "\"workout_categories\""},
                      BadCase{R"({"dashboard_items":"minis"})", "\"dashboard_items\""},
                      BadCase{R"({"dashboard_items":["a",2]})", "element 1 must be a text"},
                      BadCase{R"({"fetchConfiguration":"true"})", "\"fetchConfiguration\""}),
    kivo::test::namedBy([](const BadCase& c) { return c.message; }));

// Copying a parsed value recurses per level: a message nested 100 000 levels deep would
// overflow the stack when its theme or categories are kept. It is refused as invalid JSON.
TEST(HostConfigurationErrors, DeeplyNestedMessagesAreRefusedAsInvalidJson) {
    const auto deep = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const std::size_t d = 100000;
    const std::string cases[] = {
        R"({"theme":{"colors":{"kivo_navy":)" + deep(d) + "}}}",
        R"({"theme":{"text_styles":{"labelSmall":)" + deep(d) + "}}}",
        R"({"workout_categories":)" + deep(d) + "}",
        R"({"dashboard_items":)" + deep(d) + "}",
        R"({"fetchConfiguration":true,"apiBaseUrl":"http://b","apiKey":"k","x":)" + deep(d) + "}",
        R"({"theme":{"colors":{"a":)" + deep(kivo::platform::kMaxJsonDepth) + "}}}",
    };
    const ModuleKeys before = configured();
    for (const std::string& text : cases) {
        try {
            applyHost(before, text);
            FAIL() << "accepted " << text.substr(0, 60);
        } catch (const ConfigurationError& e) {
            EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
        }
    }
    // Up to the limit a theme value is kept as it came.
    const std::string fits = deep(kivo::platform::kMaxJsonDepth - 3);
    const ModuleKeys k = applyHost(before, R"({"theme":{"colors":{"a":)" + fits + "}}}");
    EXPECT_EQ((*k.colorTheme)["a"].dump(), fits);
}

TEST(HostConfigurationFetch, NeedsBaseUrlAndKeyAsTexts) {
    const auto ok = parseHostMessage(
        R"({"fetchConfiguration":true,"apiBaseUrl":"http://b","apiKey":"k","startingPage":"x"})");
    EXPECT_TRUE(ok.fetchConfiguration);
    EXPECT_EQ(ok.apiBaseUrl, "http://b");
    EXPECT_EQ(ok.apiKey, "k");
    EXPECT_EQ(ok.userId, "");
    EXPECT_THROW(parseHostMessage(R"({"fetchConfiguration":true,"apiKey":"k"})"),
                 ConfigurationError);
    EXPECT_THROW(parseHostMessage(R"({"fetchConfiguration":true,"apiBaseUrl":"b"})"),
                 ConfigurationError);
    EXPECT_THROW(parseHostMessage(R"({"fetchConfiguration":true,"apiBaseUrl":1,"apiKey":"k"})"),
                 ConfigurationError);
}

TEST(HostConfigurationFetch, AbsentRecordKeepsAllButHostValuesAndEmptiesLists) {
    const ModuleKeys before = configured();
    const ModuleKeys k =
        applyUpdate(before, updateFromConfigurationRecord(nullptr, "http://new", "key2", "u2"));
    EXPECT_EQ(k.apiBaseUrl, "http://new");
    EXPECT_EQ(k.apiKey, "key2");
    EXPECT_EQ(k.userId, "u2");
    EXPECT_EQ(k.colorTheme->dump(), "{}");
    EXPECT_EQ(k.textTheme->dump(), "{}");
    EXPECT_TRUE(k.dashboardItems.empty());
    EXPECT_EQ(k.workoutCategories->dump(), "[]");
    EXPECT_EQ(k.startingPage, before.startingPage);
    EXPECT_EQ(k.isAppBarTransparent, before.isAppBarTransparent);
    EXPECT_EQ(k.assessmentId, before.assessmentId);
}

TEST(HostConfigurationFetch, RecordValuesAndTypeFaults) {
    const ordered_json rec = ordered_json::parse(
        R"({"startingPage":"minis","isAppBarTransparent":true,"dashboard_items":["a"],
            "theme":{"colors":{"x":"#fff"}},"assessmentId":4})");
    const ModuleKeys k =
        applyUpdate(ModuleKeys{}, updateFromConfigurationRecord(&rec, "http://b", "k", "u"));
    EXPECT_EQ(k.startingPage, "minis");
    EXPECT_FALSE(k.isAppBarTransparent);  // never taken from the record
    EXPECT_EQ(k.dashboardItems, std::vector<std::string>{"a"});
    EXPECT_EQ(k.assessmentId, 4);
    const ordered_json bad = ordered_json::parse(R"({"reliefId":"2"})");
    EXPECT_THROW(updateFromConfigurationRecord(&bad, "b", "k", "u"), ConfigurationError);
}

TEST(ModuleKeysUpdate, SameValuesGiveAnEqualRecord) {
    const ModuleKeys k = configured();
    EXPECT_EQ(applyHost(k, R"({
        "apiKey": "k", "userId": "u", "theme": {"colors": {"kivo_navy": "#000000"},
        "text_styles": {"labelSmall": {}}}, "workout_categories": [{"name": "a"}],
        "dashboard_items": ["minis"]})"),
              k);
}
