#include "platform/media/audio_player.h"
#include "platform/media/scripted_audio_backend.h"
#include "platform/timing/manual_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kivo::platform::AudioPlayer;
using kivo::platform::AudioPlaylist;
using kivo::platform::ManualClock;
using kivo::platform::ScriptedAudioBackend;
using namespace std::chrono_literals;

namespace {

const QUrl kName(QStringLiteral("https://cdn.example/audio/name.mp3"));
const QUrl kTip(QStringLiteral("https://cdn.example/audio/tip.mp3"));
const QUrl kCue(QStringLiteral("qrc:/Kivo/assets/audio/audio-half-way.mp3"));
const QUrl kBroken(QStringLiteral("https://cdn.example/audio/broken.mp3"));

struct PlayerFixture : ::testing::Test {
    PlayerFixture() {
        auto b = std::make_unique<ScriptedAudioBackend>(clock);
        backend = b.get();
        backend->setDuration(kName, 1000);
        backend->setDuration(kTip, 2000);
        backend->setDuration(kCue, 1500);
        backend->failToLoad(kBroken);
        player = std::make_unique<AudioPlayer>(std::move(b));
        QObject::connect(player.get(), &AudioPlayer::currentIndexChanged,
                         [this](int i) { indexes.push_back(i); });
        QObject::connect(player.get(), &AudioPlayer::itemFailed,
                         [this](int i, const QString&) { failed.push_back(i); });
    }
    void fill(std::initializer_list<QUrl> urls) {
        for (const auto& u : urls) playlist->append(u);
    }

    ManualClock clock;
    ScriptedAudioBackend* backend = nullptr;
    std::unique_ptr<AudioPlayer> player;
    std::shared_ptr<AudioPlaylist> playlist = std::make_shared<AudioPlaylist>();
    std::vector<int> indexes;
    std::vector<int> failed;
};

}  // namespace

TEST_F(PlayerFixture, PlaysTheItemsInOrderToTheEnd) {
    player->setSource(playlist);
    fill({kName, kTip});
    player->play();
    clock.advance(500ms);
    EXPECT_EQ(player->currentIndex(), 0);
    EXPECT_EQ(player->position(), 500);
    clock.advance(1000ms);
    EXPECT_EQ(player->currentIndex(), 1);
    EXPECT_EQ(player->position(), 500);
    clock.advance(10s);
    EXPECT_TRUE(player->isCompleted());
    EXPECT_EQ(player->currentIndex(), 2);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kName, kTip}));
    EXPECT_EQ(indexes, (std::vector<int>{1, 2}));
}

TEST_F(PlayerFixture, SkipsEmptyAndFailingItemsAndPlaysOn) {
    player->setSource(playlist, /*preload=*/false);
    fill({QUrl(), kBroken, kName, kBroken, QUrl(QString()), kTip});
    player->play();
    clock.advance(10s);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kName, kTip}));
    EXPECT_EQ(failed, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_TRUE(player->isCompleted());
}

TEST_F(PlayerFixture, StopKeepsTheItemAndPositionForTheNextPlay) {
    player->setSource(playlist);
    fill({kTip});
    player->play();
    clock.advance(700ms);
    player->stop();
    clock.advance(5s);
    EXPECT_EQ(player->position(), 700);
    const auto loads = std::count_if(backend->log().begin(), backend->log().end(),
                                     [](const auto& e) { return e.kind == ScriptedAudioBackend::Entry::Kind::load; });
    player->play();
    clock.advance(1300ms);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kTip}));
    EXPECT_EQ(std::count_if(backend->log().begin(), backend->log().end(),
                            [](const auto& e) { return e.kind == ScriptedAudioBackend::Entry::Kind::load; }),
              loads)
        << "continued, not reloaded";
}

TEST_F(PlayerFixture, GrowsWhilePlayingAndWaitsAtTheEndForASeek) {
    player->setSource(playlist);
    fill({kName});
    player->play();
    clock.advance(200ms);
    fill({kTip});  // behind the playing item: plays after it
    clock.advance(3s);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kName, kTip}));
    ASSERT_TRUE(player->isCompleted());

    fill({kCue});
    clock.advance(3s);
    EXPECT_EQ(backend->started().size(), 2u) << "a completed player waits";
    ASSERT_TRUE(player->seekToItem(playlist->size() - 1));
    player->play();
    clock.advance(3s);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kName, kTip, kCue}));
    EXPECT_FALSE(player->seekToItem(3));
    EXPECT_FALSE(player->seekToItem(-1));
}

TEST_F(PlayerFixture, SeekJumpsToTheStartOfAnItemWhilePlaying) {
    player->setSource(playlist);
    fill({kName, kTip});
    player->play();
    clock.advance(300ms);
    fill({kCue});
    ASSERT_TRUE(player->seekToItem(2));
    clock.advance(1ms);
    EXPECT_EQ(player->currentIndex(), 2);
    EXPECT_EQ(player->position(), 1);
    clock.advance(5s);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kCue}));
    EXPECT_EQ(backend->started(), (std::vector<QUrl>{kName, kCue}));
}

TEST_F(PlayerFixture, EmptyingThePlaylistGoesBackToItsStart) {
    player->setSource(playlist);
    fill({kName, kTip, kCue});
    player->play();
    clock.advance(1500ms);  // into the tip
    player->stop();
    playlist->clear();
    EXPECT_EQ(player->currentIndex(), 0);
    fill({kTip});
    player->play();
    clock.advance(5s);
    EXPECT_EQ(backend->finished(), (std::vector<QUrl>{kName, kTip}));
    EXPECT_EQ(backend->started(), (std::vector<QUrl>{kName, kTip, kTip}));
}

TEST_F(PlayerFixture, PreloadLoadsTheFirstItemWithoutPlayingIt) {
    using Kind = ScriptedAudioBackend::Entry::Kind;
    player->setSource(playlist, /*preload=*/true);
    fill({kName});
    clock.advance(1s);
    ASSERT_FALSE(backend->log().empty());
    EXPECT_EQ(backend->log().back().kind, Kind::loaded);
    EXPECT_TRUE(backend->started().empty());
    player->play();
    EXPECT_EQ(backend->started(), (std::vector<QUrl>{kName})) << "sounds at once";

    ScriptedAudioBackend* other = nullptr;
    {
        auto b = std::make_unique<ScriptedAudioBackend>(clock);
        other = b.get();
        AudioPlayer lazy(std::move(b));
        auto list = std::make_shared<AudioPlaylist>();
        list->append(kName);
        lazy.setSource(list, /*preload=*/false);
        clock.advance(1s);
        EXPECT_TRUE(other->log().empty());
    }
}
