#include "kivo_components/utils/hex_color.h"
#include "kivo_components/utils/text_helpers.h"

#include "case_names.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace kivo::components;

namespace {

struct HexCase {
    const char* text;
    std::uint32_t argb;
};
void PrintTo(const HexCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" -> 0x" << std::hex << std::uppercase << c.argb << std::dec;
}

class FromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(FromHex, GivesTheColour) {
    EXPECT_EQ(fromHex(GetParam().text), Color{GetParam().argb}) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, FromHex, ::testing::Values(
    HexCase{"#3E66B9", 0xFF3E66B9}, HexCase{"3E66B9", 0xFF3E66B9}, HexCase{"#3e66b9", 0xFF3E66B9},
    HexCase{"#803E66B9", 0x803E66B9}, HexCase{"803E66B9", 0x803E66B9},
    HexCase{"3E66B9FF", 0x3E66B9FF}, HexCase{"#FFF", 0x00000FFF}, HexCase{"#12345", 0x0FF12345},
    HexCase{"12#3456", 0xFF123456},        // the first '#' anywhere goes
    HexCase{"1FF3E66B9", 0xFF3E66B9}),     // bits above 32 are dropped
    kivo::test::namedBy([](const HexCase& c) { return c.text; }));

TEST(FromHexErrors, NonHexadecimalTextFails) {
    for (const char* bad : {"", "#", "#GGGGGG", "red", "#3E66B9#", "0x3E66B9"})
        EXPECT_THROW(fromHex(bad), HexFormatError) << bad;
}

TEST(ToMaterialColor, WorkedExample) {
    const MaterialColor m = toMaterialColor(Color{0xFF3E66B9});
    const std::vector<std::pair<int, std::uint32_t>> expected = {
        {50, 0xFF95ABD9}, {100, 0xFF8BA3D5}, {200, 0xFF7894CE}, {300, 0xFF6585C7},
        {400, 0xFF5175C0}, {500, 0xFF3E66B9}, {600, 0xFF385CA6}, {700, 0xFF325294},
        {800, 0xFF2B4781}, {900, 0xFF253D6F}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.shades[i].first, expected[i].first);
        EXPECT_EQ(m.shades[i].second, Color{expected[i].second}) << expected[i].first;
    }
    EXPECT_EQ(m.value, Color{0xFF3E66B9});
}

TEST(ToMaterialColor, BlackAndOwnAlpha) {
    const MaterialColor black = toMaterialColor(Color{0xFF000000});
    EXPECT_EQ(black.shade(400), Color{0xFF191919});  // 25, not 26
    for (int key : {500, 600, 700, 800, 900}) EXPECT_EQ(black.shade(key), Color{0xFF000000});
    const MaterialColor translucent = toMaterialColor(Color{0x803E66B9});
    EXPECT_EQ(translucent.value, Color{0x803E66B9});
    EXPECT_EQ(translucent.shade(500), Color{0xFF3E66B9});
    EXPECT_THROW((void)translucent.shade(450), std::out_of_range);
}

TEST(Helpers, MinutesFormat) {
    const std::vector<std::pair<int, const char*>> table = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {61, "1:01"}, {65, "1:05"},
        {600, "10:00"}, {3600, "60:00"}};
    for (const auto& [s, text] : table) EXPECT_EQ(toMinutesFormat(s), QString(text)) << s;
}

TEST(Helpers, Capitalisation) {
    const std::vector<std::pair<const char*, const char*>> cap = {
        {"", ""}, {"hELLO", "Hello"}, {"mcDonald", "Mcdonald"}, {"a", "A"}};
    for (const auto& [in, out] : cap) EXPECT_EQ(toCapitalized(in), QString(out)) << in;
    const std::vector<std::pair<const char*, const char*>> title = {
        {"", ""}, {"a", "A"}, {"full   BODY  stretch", "Full Body Stretch"}, {" hip", " Hip"},
        {"hip ", "Hip "}, {"upper\tBODY", "Upper\tbody"}};
    for (const auto& [in, out] : title) EXPECT_EQ(toTitleCase(in), QString(out)) << in;
}

TEST(Helpers, ControlledSplit) {
    EXPECT_EQ(controlledSplit("no marker"), QStringList{"no marker"});
    EXPECT_EQ(controlledSplit("{side} arm"), (QStringList{"", "{side}", " arm"}));
    EXPECT_EQ(controlledSplit("{side}"), (QStringList{"", "{side}", ""}));
    EXPECT_EQ(controlledSplit("a {side} b {side} c"), (QStringList{"a ", "{side}", " b {side} c"}));
}

TEST(Helpers, GenerateListText) {
    using Runs = std::vector<TextRun>;
    EXPECT_EQ(generateListText("Left", true, "Raise your {side} arm"),
              (Runs{{"Raise your ", false}, {" Left", true}, {" Side", false}, {" arm", false}}));
    EXPECT_EQ(generateListText("Left", true, "How far can you reach?"),
              (Runs{{"How far can you reach?", false}, {" Left", true}, {" Side", false}}));
    EXPECT_EQ(generateListText("Left", false, "How far can you reach?"),
              (Runs{{"How far can you reach?", false}}));
    EXPECT_EQ(generateListText("Right", false, "{side}"), (Runs{{" Right", true}, {" Side", false}}));
}

TEST(Helpers, Lists) {
    EXPECT_EQ(addBreakLinesToList({}), QString("None"));
    EXPECT_EQ(addBreakLinesToList({"Mat"}), QString("Mat"));
    EXPECT_EQ(addBreakLinesToList({"Mat", "Band"}), QString("Mat\nBand"));
    EXPECT_FALSE(elementsAppearInBothList(QStringList{}, QStringList{"a"}));
    EXPECT_FALSE(elementsAppearInBothList(QStringList{"a", "b"}, QStringList{"c"}));
    EXPECT_TRUE(elementsAppearInBothList(QStringList{"a", "b"}, QStringList{"c", "b"}));
    // Whole elements only: neither one containing the other matches.
    EXPECT_FALSE(elementsAppearInBothList(QStringList{"hardcore"}, QStringList{"core"}));
    EXPECT_FALSE(elementsAppearInBothList(QStringList{"core"}, QStringList{"hardcore"}));
}

}  // namespace
