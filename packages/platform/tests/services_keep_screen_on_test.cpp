#include "platform/services/keep_screen_on.h"

#include "recording_services.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using kivo::platform::KeepScreenOn;
using kivo::platform::PlatformServices;
using kivo::test::RecordingServices;

namespace {

}  // namespace

TEST(KeepScreenOn, TellsThePlatformOnlyAtTheFirstAndLastHold) {
    RecordingServices services;
    KeepScreenOn keep(&services);
    auto a = keep.acquire();
    auto b = keep.acquire();
    EXPECT_EQ(keep.holders(), 2);
    a.reset();
    a.reset();  // twice: once
    EXPECT_EQ(services.screenOn, (std::vector<bool>{true}));
    KeepScreenOn::Hold moved = std::move(b);
    EXPECT_FALSE(b.active());
    EXPECT_TRUE(moved.active());
    moved = KeepScreenOn::Hold();
    EXPECT_EQ(services.screenOn, (std::vector<bool>{true, false}));
    EXPECT_FALSE(keep.isOn());
}

TEST(KeepScreenOn, ReleaseAllSwitchesOffAndLeavesTheHoldsOutInert) {
    RecordingServices services;
    KeepScreenOn keep(&services);
    auto early = keep.acquire();
    keep.releaseAll();
    EXPECT_FALSE(early.active());
    auto later = keep.acquire();
    early.reset();  // from before the close: must not end the new request
    EXPECT_TRUE(keep.isOn());
    later.reset();
    EXPECT_EQ(services.screenOn, (std::vector<bool>{true, false, true, false}));
}

TEST(KeepScreenOn, DestroyedWithHoldsOutSwitchesOffOnce) {
    RecordingServices services;
    KeepScreenOn::Hold outliving;
    {
        KeepScreenOn keep(&services);
        outliving = keep.acquire();
    }
    outliving.reset();
    EXPECT_EQ(services.screenOn, (std::vector<bool>{true, false}));
    KeepScreenOn none(nullptr);
    auto hold = none.acquire();  // no platform: counting only
    EXPECT_TRUE(none.isOn());
}
