// The prescription player and its preview in a real window with the real players, against a
// real server on 127.0.0.1; screenshots in <build>/screenshots/.

#include "media_fixture.h"

#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/clock_provider.h"

#include "platform/media/media_backend.h"
#include "platform/navigation/navigator.h"
#include "platform/timing/manual_clock.h"
#include "state/qml_bridge.h"

#include "qt_test_helpers.h"
#include "support/module_keys_fixture.h"

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::test::waitUntil;

namespace {

const QString kBackend = kivo::platform::selectMediaBackend();

class PlayerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kivo::test::MediaFiles::get().ok()) << "ffmpeg could not make the test clip";
        server.raw().set_keep_alive_max_count(1);
        server.get("/media/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kivo::test::MediaFiles::get().clip(), "video/mp4");
        });
        const ordered_json exercise = {
            {"id", 201}, {"name", "Wall Angels"}, {"is_bilateral", false}, {"recommended_duration", 40},
            {"exercise_video", server.baseUrl() + "/media/e201.mp4"},
            {"exercise_cues", ordered_json::array({{{"id", 1}, {"exercise_id", 201}, {"label", "Keep your back against the wall."}},
                                                   {{"id", 2}, {"exercise_id", 201}, {"label", "Slide your arms up slowly."}}})}};
        server.get("/api/v1/partner_exercises/201", [this, exercise](const httplib::Request&, httplib::Response& res) {
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content(ordered_json{{"result", exercise}}.dump(), "application/json");
        });
        server.getFixed("/api/v1/partner_exercises/404", 404, "{}");
        // An exercise whose video is not there at all.
        ordered_json noVideo = exercise;
        noVideo["id"] = 205;
        noVideo["exercise_video"] = server.baseUrl() + "/gone/e205.mp4";
        server.getFixed("/api/v1/partner_exercises/205", 200, ordered_json{{"result", noVideo}}.dump());
        server.getFixed("/gone/.*", 404, "<html>Not found</html>", "text/html");
        // A name that takes two lines in the header card of a 390-wide window.
        ordered_json longName = exercise;
        longName["id"] = 203;
        longName["name"] = "Doorway Chest Stretch";
        server.getFixed("/api/v1/partner_exercises/203", 200, ordered_json{{"result", longName}}.dump());
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl());
        c = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav),
            // The preview's countdown; the exercise itself plays on the real clock.
            clockProvider.overrideWithValue(std::shared_ptr<kivo::platform::Clock>(clock)),
        });
        kivo::state::setContextContainer(f.engine().rootContext(), c.get());
    }
    void load(const QString& qml) { ASSERT_TRUE(f.loadQml("import QtQuick\nimport Kivo\nimport Kivo.Prescriptions\n" + qml)) << f.errors().toStdString(); }
    bool visible(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item && item->isVisible();
    }
    QString text(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    kivo::test::TestServer server;
    std::atomic<bool> slow{false};
    std::shared_ptr<kivo::platform::ManualClock> clock = std::make_shared<kivo::platform::ManualClock>();
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> c;
    kivo::test::QuickFixture f;
};

}  // namespace

TEST_F(PlayerScreen, LoadingThenPlayingThenCuesAndTheSoundSheet) {
    slow = true;
    load(R"(PrescriptionPage { prescribedExerciseId: "201"; index: "0" })");
    ASSERT_TRUE(waitUntil([&] { return visible("prescriptionLoading"); }));
    f.settle(std::chrono::milliseconds(300));
    f.grab("prescription-loading");

    ASSERT_TRUE(waitUntil([&] { return visible("exerciseVideoOutput"); }, std::chrono::seconds(15)));
    EXPECT_EQ(text("prescriptionName"), "Wall Angels");
    ASSERT_TRUE(waitUntil([&] { return text("shadowedTitleText") == "0:39"; }, std::chrono::seconds(5)));
    f.settle();
    f.grab("prescription-player");

    f.tap(f.find("prescriptionInfoButton"));
    ASSERT_TRUE(waitUntil([&] { return visible("prescriptionCues"); }));
    // The controls fade out over 500 ms of animation time, which a loaded machine stretches.
    EXPECT_TRUE(waitUntil([&] { return !visible("prescriptionControls"); }))
        << "the controls stayed beside the cue list";
    ASSERT_TRUE(waitUntil([&] { return f.find("prescriptionCues")->opacity() == 1.0; }));
    f.grab("prescription-cues");
    f.tap(f.find("prescriptionInfoButton"));
    ASSERT_TRUE(waitUntil([&] { return visible("prescriptionControls"); }));

    f.tap(f.find("prescriptionSoundButton"));
    ASSERT_TRUE(waitUntil([&] { return visible("prescriptionAudioSettingsContent"); }));
    f.settle();
    f.grab("prescription-audio-settings");
}

// In the 390-wide window the name takes two lines of the header card, in the module's
// headline and in a host's larger one; the card stays above the countdown either way.
TEST_F(PlayerScreen, ATwoLineNameKeepsTheHeaderCardAboveTheCountdown) {
    const struct {
        const char* name;
        QVariant textTheme;
    } themes[] = {{"module's headline", QVariant()},
                  {"host's 32 px headline", QVariantMap{{"headline_medium", QVariantMap{{"size", 32}}}}}};
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        f.theme().applyHostTheme(QVariantMap{}, theme.textTheme);
        load(R"(PrescriptionPage { prescribedExerciseId: "203"; index: "0" })");
        ASSERT_TRUE(waitUntil([&] { return visible("prescriptionHeading") && text("prescriptionName") == "Doorway Chest Stretch"; },
                              std::chrono::seconds(15)));
        QQuickItem* name = f.find("prescriptionName");
        QQuickItem* heading = f.find("prescriptionHeading");
        QQuickItem* timer = f.find("prescriptionTimerBox");
        ASSERT_TRUE(name && heading && timer);
        ASSERT_TRUE(waitUntil([&] { return name->property("lineCount").toInt() == 2; }));
        f.settle();
        EXPECT_LE(f.sceneRect(heading).bottom(), f.sceneRect(timer).top());
        // The card holds both lines.
        EXPECT_LE(f.sceneRect(name).bottom(), f.sceneRect(heading).bottom());
        f.grab(QStringLiteral("prescription-player-two-line-name-%1").arg(theme.textTheme.isValid() ? "host" : "module"));
    }
}

TEST_F(PlayerScreen, AnExerciseThatFailsShowsTheErrorScreen) {
    load(R"(PrescriptionPage { prescribedExerciseId: "404"; index: "0" })");
    ASSERT_TRUE(waitUntil([&] { return visible("errorScreen"); }));
}

// A video that cannot be had: the error page takes the player's place, nothing of the
// player shows around or under it.
TEST_F(PlayerScreen, AVideoThatFailsIsReplacedByTheErrorScreen) {
    load(R"(PrescriptionPage { prescribedExerciseId: "205"; index: "0" })");
    ASSERT_TRUE(waitUntil([&] { return visible("errorScreen"); }, std::chrono::seconds(30)));
    f.settle();
    EXPECT_FALSE(visible("prescriptionHeading"));
    EXPECT_FALSE(visible("prescriptionControls"));
    EXPECT_FALSE(visible("exerciseVideo"));
    f.grab("prescription-video-failed");
}

TEST_F(PlayerScreen, PreviewCountsDownFromFiveSeconds) {
    nav.push(prescriptionRoute(0, 200));
    load(QStringLiteral(R"(PrescriptionPreviewDialog { prescribedExerciseId: "201"; index: "1";
                             name: "Wall Angels"; videoUrl: "%1" })")
             .arg(QString::fromStdString(server.baseUrl() + "/media/e201.mp4")));
    // 0:05 until the first refresh, 0:04 from 1 ms on; the countdown runs on the module's
    // clock, moved by hand here.
    const QString first = text("previewCountdown");
    EXPECT_TRUE(first == "0:05" || first == "0:04") << first.toStdString();
    EXPECT_EQ(text("previewName"), "Wall Angels");
    clock->advance(std::chrono::milliseconds(2000));
    ASSERT_TRUE(waitUntil([&] { return text("previewCountdown") == "0:03"; }));
    f.settle();
    f.grab("prescription-preview");
}
