// The timed exercise's player with its settings dialog in a real window (under xvfb-run -a),
// with the real players, a made clip and the module's cue assets.
// Screenshots: <build>/screenshots/exercise-*.png.

#include "media_fixture.h"

#include "kivo_components/exercise_player/exercise_screens.h"
#include "kivo_components/services/keep_screen_on_provider.h"
#include "kivo_components/services/platform_services_provider.h"

#include "exercise/audio_settings.h"
#include "platform/media/media_backend.h"

#include "qt_test_helpers.h"
#include "recording_services.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace kivo;
using namespace kivo::components;
using exercise::AudioSettings;
using exercise::ExerciseScreenKind;
using kivo::test::waitUntil;
using namespace std::chrono_literals;
using kivo::test::RecordingServices;

namespace {

const QString kBackend = platform::selectMediaBackend();

}  // namespace

namespace {

// The player and its dialog in a window, over a container whose platform records the
// keep-screen-on requests.
class ExercisePlayerScreen : public ::testing::Test {
protected:
    ExercisePlayerScreen()
        : container_({platformServicesProvider.overrideWithValue(&services_),
                      mediaCacheDirectoryProvider.overrideWithValue(cacheDir_.path())}) {}

    void SetUp() override {
        ASSERT_TRUE(test::MediaFiles::get().ok());
        QFile f(clipDir_.filePath(QStringLiteral("clip.mp4")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(test::MediaFiles::get().clip()));
        f.close();
        state::setContextContainer(screen_.engine().rootContext(), &container_);
    }

    bool load(const char* kind) {
        const QString qml = QStringLiteral(R"(
import QtQuick
import Kivo
Item {
    width: 390; height: 844
    ExercisePlayerModel {
        id: player
        objectName: "player"
        kind: ExerciseKind.%1
        durationSeconds: 30
        nameAudioUrl: "qrc:/Kivo/assets/audio/audio-welcome.mp3"
        formTipAudioUrl: "qrc:/Kivo/assets/audio/audio-complete.mp3"
        videoFile: "%2"
    }
    Column {
        width: parent.width
        ExerciseTimerText { player: player }
        ExerciseVideoView { player: player; width: parent.width; height: 375 }
        RoundedButton { objectName: "sound"; icon: "assets/icon_sound.svg"; onTapped: player.openAudioSettings() }
    }
    AudioSettingsDialog { player: player }
}
)")
                                .arg(QString::fromLatin1(kind), clipDir_.filePath(QStringLiteral("clip.mp4")));
        if (!screen_.loadQml(qml)) return false;
        player_ = screen_.findObject<ExercisePlayerModel>(QStringLiteral("player"));
        return player_ != nullptr;
    }
    QString textOf(const char* name) {
        auto* item = screen_.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    bool dialogShown() {
        auto* card = screen_.find(QStringLiteral("kivoDialogCard"));
        return card && card->isVisible() && card->opacity() > 0.99 && screen_.find(QStringLiteral("audioSettingsConfirm"));
    }
    const std::vector<QUrl>& playlist() { return player_->session()->machine().playlist().items(); }

    QTemporaryDir cacheDir_;
    QTemporaryDir clipDir_;
    RecordingServices services_;
    state::Container container_;
    test::QuickFixture screen_;
    ExercisePlayerModel* player_ = nullptr;
};

}  // namespace

// The sound button pauses everything and opens the sheet; a toggle applies at once; either
// way of closing resumes with a playlist rebuilt from the settings, once.
TEST_F(ExercisePlayerScreen, TheSettingsSheetPausesAndResumesWithARebuiltPlaylist) {
    ASSERT_TRUE(load("Prescription")) << qPrintable(screen_.errors());
    ASSERT_TRUE(waitUntil([&] { return player_->view().playing; }, 20s));
    EXPECT_EQ(player_->view().videoState, ExerciseVideoState::Ready);
    EXPECT_EQ(services_.screenOn, std::vector<bool>{true});
    ASSERT_TRUE(waitUntil([&] { return player_->timerText() == QStringLiteral("0:29"); }));
    EXPECT_EQ(textOf("exerciseTimerText"), QStringLiteral("0:29"));

    screen_.tap(screen_.find(QStringLiteral("sound")));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_FALSE(player_->view().playing);
    EXPECT_FALSE(player_->session()->video().isPlaying());
    EXPECT_EQ(services_.screenOn, (std::vector<bool>{true, false}));
    EXPECT_EQ(textOf("audioSettingsTitle"), QStringLiteral("Audio Settings"));
    EXPECT_EQ(textOf("audioSettingsExplanation"),
              QStringLiteral("Select the types of audio you'd like to hear during each exercise."));
    EXPECT_EQ(screen_.find(QStringLiteral("audioSettingsFormTips"))->property("subtitle").toString(),
              QStringLiteral("Guidance on setting up each exercise "));
    EXPECT_EQ(textOf("audioSettingsConfirm"), QStringLiteral("CONFIRM"));
    screen_.settle(300ms);  // the dialog's fade
    screen_.grab(QStringLiteral("exercise-audio-settings"));

    // "Form Tips" off: the tile shows it at once, the holder has it.
    auto* tips = screen_.find(QStringLiteral("audioSettingsFormTips"));
    screen_.tapAt(tips->mapToScene(QPointF(tips->width() - 12, tips->height() / 2)));
    ASSERT_TRUE(waitUntil([&] { return !tips->property("value").toBool(); }));
    EXPECT_FALSE(container_.read(exercise::prescriptionAudioSettingsControllerProvider).formTips);

    screen_.tap(screen_.find(QStringLiteral("audioSettingsConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !screen_.find(QStringLiteral("audioSettingsConfirm")) ||
                                       !screen_.find(QStringLiteral("kivoDialogCard"))->isVisible(); }));
    EXPECT_TRUE(player_->view().playing);
    EXPECT_FALSE(player_->view().settingsOpen);
    EXPECT_EQ(playlist(), std::vector<QUrl>{QUrl(QStringLiteral("qrc:/Kivo/assets/audio/audio-welcome.mp3"))});

    // The dialog's own close control does the same; a second close changes nothing.
    player_->openAudioSettings();
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    screen_.tap(screen_.find(QStringLiteral("kivoDialogClose")));
    ASSERT_TRUE(waitUntil([&] { return !player_->view().settingsOpen; }));
    player_->closeAudioSettings();
    EXPECT_TRUE(player_->view().playing);
    EXPECT_EQ(services_.screenOn, (std::vector<bool>{true, false, true, false, true}));

    // Leaving the screen ends everything, the keep-on request included.
    screen_.loadQml(QStringLiteral("import QtQuick\nItem {}"));
    EXPECT_EQ(services_.screenOn.back(), false);
}

TEST_F(ExercisePlayerScreen, WithTheCueListShownTheSheetNeitherPausesNorResumes) {
    ASSERT_TRUE(load("Workout")) << qPrintable(screen_.errors());
    ASSERT_TRUE(waitUntil([&] { return player_->view().playing; }, 20s));
    player_->toggleCues();  // the cue list; the countdown stops alone
    EXPECT_TRUE(player_->view().showCues);
    EXPECT_FALSE(player_->view().playing);
    EXPECT_EQ(player_->view().infoIcon, QStringLiteral("assets/clock_icon.svg"));
    EXPECT_TRUE(player_->session()->video().isPlaying());

    screen_.tap(screen_.find(QStringLiteral("sound")));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_EQ(textOf("audioSettingsExplanation"),
              QStringLiteral("Select the types of audio you\u2019d like to hear during each exercise."));
    EXPECT_EQ(textOf("audioSettingsConfirm"), QStringLiteral("Confirm"));
    EXPECT_TRUE(player_->session()->video().isPlaying());
    screen_.tap(screen_.find(QStringLiteral("audioSettingsConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !player_->view().settingsOpen; }));
    EXPECT_FALSE(player_->view().playing);
    EXPECT_TRUE(player_->session()->video().isPlaying());
    EXPECT_EQ(playlist().size(), 2u) << "not rebuilt";
}
