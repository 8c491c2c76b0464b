#include "kivo_components/common_widgets/expansion_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kivo::components;

namespace {

using Calls = std::vector<PanelRadioState::Callback>;

TEST(PanelToggle, CallbackSequences) {
    struct Step {
        int tap;
        Calls expected;
        std::optional<int> openAfter;
    };
    const std::vector<int> values = {10, 11, 12};
    const std::vector<Step> script = {
        {0, {{0, true}}, 10},                // open panel 0
        {2, {{0, false}, {2, true}}, 12},    // opening 2 closes 0 first
        {2, {{2, false}}, std::nullopt},     // tapping the open panel closes it
        {1, {{1, true}}, 11},
        {5, {}, 11},                         // out of range: nothing
    };
    PanelRadioState state;
    for (const Step& s : script) {
        EXPECT_EQ(state.toggle(s.tap, values), s.expected) << "tap " << s.tap;
        EXPECT_EQ(state.openValue(), s.openAfter) << "tap " << s.tap;
    }
}

TEST(PanelToggle, PanelsSharingTheOpenValueAllClose) {
    PanelRadioState state;
    state.toggle(0, {7, 7, 8});
    EXPECT_EQ(state.toggle(2, {7, 7, 8}), (Calls{{0, false}, {1, false}, {2, true}}));
}

TEST(PanelToggle, QObjectEmitsInOrder) {
    KivoExpansionPanelListState state;
    QSignalSpy spy(&state, &KivoExpansionPanelListState::expansionCallback);
    state.toggle(0, {0, 1, 2});
    state.toggle(2, {0, 1, 2});
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy[0], (QVariantList{0, true}));
    EXPECT_EQ(spy[1], (QVariantList{0, false}));
    EXPECT_EQ(spy[2], (QVariantList{2, true}));
    EXPECT_EQ(state.openValue(), QVariant(2));
}

TEST(TileList, OneTileOpenAtATime) {
    ExpandedTileListState list;
    list.setItemCount(3);
    auto tap = [&](int i) {  // what an enabled tile does: toggle, then the list's step
        list.controller(i)->toggle();
        list.tileTapped(i);
    };
    tap(0);
    EXPECT_TRUE(list.controller(0)->isExpanded());
    tap(1);
    EXPECT_FALSE(list.controller(0)->isExpanded());
    EXPECT_TRUE(list.controller(1)->isExpanded());
    EXPECT_EQ(list.openTiles(), QList<int>{1});
    tap(1);
    EXPECT_FALSE(list.controller(1)->isExpanded());
    EXPECT_TRUE(list.openTiles().isEmpty());
}

TEST(TileList, ControllersAreMadeOnce) {
    ExpandedTileListState list;
    list.setItemCount(2);
    ExpandedTileController* first = list.controller(0);
    list.setItemCount(5);
    EXPECT_EQ(list.itemCount(), 2);
    EXPECT_EQ(list.controller(0), first);
    EXPECT_EQ(list.controller(2), nullptr);
    list.tileTapped(7);  // out of range: ignored
}

TEST(TileController, NotifiesEveryChange) {
    ExpandedTileController c;
    QSignalSpy spy(&c, &ExpandedTileController::isExpandedChanged);
    c.toggle();
    c.collapse();
    c.collapse();
    EXPECT_EQ(spy.size(), 2);
    EXPECT_FALSE(c.isExpanded());
}

}  // namespace
