// The media views' rules (which view a picture or a video shows, the play icon, the player's
// options, reading a media address): no window, no player. The video widget's rule, which
// needs a player object (the media backend's libraries leave allocations that the leak check
// of this binary would report), is tested beside the media holders.
#include "kivo_components/common_widgets/media/media_views.h"

#include "platform/media/video_player_controller.h"

#include <gtest/gtest.h>

using kivo::platform::VideoPlayerController;
using kivo::state::DisplayState;

namespace MediaView = kivo::components::MediaView;

TEST(MediaRules, CachedVideoPlayerAndOwnPlayerViews) {
    using S = VideoPlayerController::Status;
    EXPECT_EQ(kivo::components::cachedVideoPlayerView(DisplayState::Loading), MediaView::Loading);
    EXPECT_EQ(kivo::components::cachedVideoPlayerView(DisplayState::Error), MediaView::Error);
    EXPECT_EQ(kivo::components::cachedVideoPlayerView(DisplayState::Data), MediaView::Player);
    EXPECT_EQ(kivo::components::ownedVideoPlayerView(S::Uninitialized), MediaView::Loading);
    EXPECT_EQ(kivo::components::ownedVideoPlayerView(S::Initializing), MediaView::Loading);
    EXPECT_EQ(kivo::components::ownedVideoPlayerView(S::Ready), MediaView::Video);
    EXPECT_EQ(kivo::components::ownedVideoPlayerView(S::Failed), MediaView::Empty);
}

TEST(MediaRules, CachedImageView) {
    using kivo::components::cachedImageView;
    using F = kivo::components::ImageFetch;
    using I = kivo::components::ImageStatus;
    struct Case {
        bool empty;
        F fetch;
        I image;
        MediaView::Value view;
    };
    const Case cases[] = {
        {true, F::Fetching, I::Null, MediaView::Empty},     {true, F::Failed, I::Error, MediaView::Empty},
        {false, F::Fetching, I::Null, MediaView::Loading},  {false, F::Failed, I::Null, MediaView::Error},
        {false, F::HaveSource, I::Null, MediaView::Loading}, {false, F::HaveSource, I::Loading, MediaView::Loading},
        {false, F::HaveSource, I::Ready, MediaView::Image},  {false, F::HaveSource, I::Error, MediaView::Error},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cachedImageView(c.empty, c.fetch, c.image), c.view)
            << c.empty << " " << int(c.fetch) << " " << int(c.image);
}

TEST(MediaRules, PlayPauseIconAndPlayerOptions) {
    EXPECT_EQ(kivo::components::playPauseIcon(true), "assets/pause_icon.svg");
    EXPECT_EQ(kivo::components::playPauseIcon(false), "assets/play_icon.svg");
    const auto o = kivo::components::videoPlayerOptions();
    EXPECT_TRUE(o.mixWithOthers);
    EXPECT_FALSE(o.allowBackgroundPlayback);
}

TEST(MediaRules, ParseMediaUrl) {
    using kivo::components::parseMediaUrl;
    EXPECT_FALSE(parseMediaUrl(""));
    EXPECT_FALSE(parseMediaUrl("   "));
    EXPECT_FALSE(parseMediaUrl("videos/clip.mp4"));
    EXPECT_FALSE(parseMediaUrl("http://"));
    EXPECT_FALSE(parseMediaUrl("http://exa mple.com/a.mp4"));
    ASSERT_TRUE(parseMediaUrl(" https://example.com/a.mp4 "));
    EXPECT_EQ(parseMediaUrl(" https://example.com/a.mp4 ")->toString(), "https://example.com/a.mp4");
    EXPECT_TRUE(parseMediaUrl("file:///tmp/a.mp4"));
}

