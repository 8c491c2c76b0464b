// The prescription player's models with the real players and a real server on 127.0.0.1:
// the steps to the next and previous exercise, the "get ready" preview, the countdown's end,
// the info button while paused, the relief flow's custom action, and the next video fetched
// while an exercise plays. The navigator's stack is checked through its route names.

#include "media_fixture.h"

#include "kivo_components/exercise_player/exercise_screens.h"
#include "kivo_components/features/prescription/prescription_screens.h"
#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/clock_provider.h"
#include "kivo_components/services/keep_screen_on_provider.h"

#include "platform/media/media_backend.h"
#include "platform/navigation/navigator.h"
#include "platform/timing/manual_clock.h"

#include "qt_test_helpers.h"
#include "support/module_keys_fixture.h"

#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <limits>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::test::waitUntil;

namespace {

const QString kBackend = kivo::platform::selectMediaBackend();

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kivo::test::MediaFiles::get().ok()) << "ffmpeg could not make the test clip";
        server.raw().set_keep_alive_max_count(1);
        server.get("/media/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kivo::test::MediaFiles::get().clip(), "video/mp4");
        });
    }

    std::string video(std::int64_t id) const { return server.baseUrl() + "/media/e" + std::to_string(id) + ".mp4"; }
    ordered_json exercise(std::int64_t id, std::int64_t duration) const {
        return {{"id", id}, {"name", "E" + std::to_string(id)}, {"is_bilateral", false},
                {"recommended_duration", duration}, {"exercise_video", video(id)},
                {"exercise_cues", ordered_json::array({{{"id", 1}, {"exercise_id", id}, {"label", "Tip"}}})}};
    }
    // One segment with these exercises (id, duration), each also served on its own.
    void serve(const std::vector<std::pair<std::int64_t, std::int64_t>>& exercises) {
        ordered_json list = ordered_json::array();
        for (auto [id, duration] : exercises) {
            list.push_back(exercise(id, duration));
            server.getFixed("/api/v1/partner_exercises/" + std::to_string(id), 200,
                            ordered_json{{"result", exercise(id, duration)}}.dump());
        }
        server.getFixed("/api/v1/body_segments/body_segment_exercises", 200,
                        ordered_json{{"result", ordered_json::array({{{"body_segment_id", 2},
                                                                      {"status", "RED"},
                                                                      {"label", "Shoulders"},
                                                                      {"prescribed_execises", list}}})}}
                            .dump());
        durations.insert(exercises.begin(), exercises.end());
    }

    // The list alive under the player, as the list page keeps it.
    void start() {
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), "prescriptions");
        c = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav),
        });
        list = c->watch(prescriptionsProvider, [] {});
        ASSERT_TRUE(waitUntil([&] { return c->read(prescriptionsProvider).hasData(); }));
        nav.push(prescriptionsRoute());
    }

    // The player of `id` at `index` ("" for none), as PrescriptionContent.qml makes it.
    struct Player {
        std::unique_ptr<ExercisePlayerModel> exercise;
        std::unique_ptr<PrescriptionContentModel> steps;
    };
    // `pushed`: its route is on the navigator already (a page that replaced another).
    Player open(std::int64_t id, QString index, bool customAction = false, bool pushed = false) {
        if (!index.isEmpty() && !pushed) nav.push(prescriptionRoute(index.toLongLong(), id));
        Player p{std::make_unique<ExercisePlayerModel>(), std::make_unique<PrescriptionContentModel>()};
        p.exercise->setKind(ExerciseKind::Prescription);
        p.exercise->setDurationSeconds(static_cast<int>(durations.at(id)));
        p.exercise->setVideoUrl(QString::fromStdString(video(id)));
        p.exercise->setContainer(c.get());
        p.steps->setPrescribedExerciseId(QString::number(id));
        p.steps->setIndex(index);
        p.steps->setHasCustomAction(customAction);
        p.steps->setExercise(p.exercise.get());
        p.steps->setContainer(c.get());
        return p;
    }
    static bool ready(const Player& p) {
        return waitUntil([&] { return p.exercise->view().videoState == ExerciseVideoState::Ready; });
    }
    // The preview the navigator shows, made from its route's arguments.
    std::unique_ptr<PrescriptionPreviewModel> preview() {
        const auto args = kivo::platform::qmlArguments(nav.top()->arguments);
        auto m = std::make_unique<PrescriptionPreviewModel>();
        m->setPrescribedExerciseId(args.value("prescribedExerciseId").toString());
        m->setIndex(args.value("index").toString());
        m->setName(args.value("name").toString());
        m->setVideoUrl(args.value("videoUrl").toString());
        m->setContainer(c.get());
        return m;
    }
    bool routesBecome(const QStringList& expected, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const bool ok = waitUntil([&] { return nav.routeNames() == expected; }, timeout);
        if (!ok) ADD_FAILURE() << nav.routeNames().join(',').toStdString();
        return ok;
    }
    qint64 topArgument(const char* name) const { return nav.top()->arguments.value(name).toLongLong(); }
    int requestsFor(const std::string& path) const {
        int n = 0;
        for (const auto& r : server.requests()) n += r.path == path;
        return n;
    }

    kivo::test::TestServer server;
    std::map<std::int64_t, std::int64_t> durations;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> c;
    kivo::state::Subscription list;
};

const QStringList kPlayer{"prescriptions", "prescription"};
const QStringList kPreview{"prescriptions", "prescription", "prescription-preview"};

}  // namespace

TEST_F(PlayerTest, TheLastExercisePreviewsTheFirstAndItsPageReplacesThePlayerAfterFiveSeconds) {
    serve({{201, 30}, {202, 30}, {203, 30}});
    start();
    auto player = open(203, "2");
    ASSERT_TRUE(ready(player));
    player.steps->tapNext();
    EXPECT_FALSE(player.exercise->view().playing);  // next pauses first
    ASSERT_TRUE(routesBecome(kPreview));
    EXPECT_EQ(topArgument("index"), 0);
    EXPECT_EQ(topArgument("prescribedExerciseId"), 201);
    auto get = preview();
    EXPECT_EQ(get->view().timerText, "0:05");
    EXPECT_EQ(get->view().name, "E201");
    // The countdown's end closes the preview and puts the first exercise in the player's place.
    ASSERT_TRUE(routesBecome(kPlayer, std::chrono::seconds(9)));
    EXPECT_EQ(topArgument("index"), 0);
    EXPECT_EQ(topArgument("prescribedExerciseId"), 201);
}

TEST_F(PlayerTest, PreviewsNextArrowGoesAtOnceAndOneExerciseLeadsToItself) {
    serve({{207, 30}});
    start();
    auto player = open(207, "0");
    ASSERT_TRUE(ready(player));
    player.steps->tapNext();
    ASSERT_TRUE(routesBecome(kPreview));
    EXPECT_EQ(topArgument("prescribedExerciseId"), 207);
    auto get = preview();
    get->next();
    ASSERT_TRUE(routesBecome(kPlayer));
    EXPECT_EQ(topArgument("index"), 0);
    EXPECT_EQ(topArgument("prescribedExerciseId"), 207);
    EXPECT_EQ(nav.depth(), 2);
}

TEST_F(PlayerTest, DoubleTapOnPreviousOnlyWithAnExerciseBefore) {
    serve({{201, 30}, {202, 30}, {203, 30}});
    start();
    {
        auto first = open(201, "0");
        EXPECT_FALSE(first.steps->hasDoubleTapPrevious());
        first.steps->doubleTapPrevious();
        EXPECT_EQ(nav.routeNames(), kPlayer);
        EXPECT_EQ(topArgument("prescribedExerciseId"), 201);
    }
    nav.pop();
    auto second = open(202, "1");
    EXPECT_TRUE(second.steps->hasDoubleTapPrevious());
    second.steps->doubleTapPrevious();
    ASSERT_TRUE(routesBecome(kPlayer));  // replaced, no preview
    EXPECT_EQ(topArgument("index"), 0);
    EXPECT_EQ(topArgument("prescribedExerciseId"), 201);
}

// The exercise a double tap on previous brings back, then restarted with a single tap: the
// countdown starts from the top and the picture moves on with it.
TEST_F(PlayerTest, ARestartAfterADoubleTapOnPreviousPlaysThePictureOn) {
    serve({{201, 30}, {202, 30}});
    start();
    auto second = std::make_unique<Player>(open(202, "1"));
    ASSERT_TRUE(ready(*second));
    ASSERT_TRUE(waitUntil([&] { return second->exercise->view().playing; }));
    second->steps->doubleTapPrevious();
    ASSERT_TRUE(routesBecome(kPlayer));
    ASSERT_EQ(topArgument("prescribedExerciseId"), 201);
    // The page that replaced it is made before the old one goes, as the navigator view does.
    auto first = open(201, "0", false, /*pushed=*/true);
    second.reset();
    ASSERT_TRUE(ready(first));
    auto& video = first.exercise->session()->video();
    ASSERT_TRUE(waitUntil([&] { return first.exercise->view().playing && video.position() >= 1200; },
                          std::chrono::seconds(15)));

    first.steps->tapPrevious();
    EXPECT_LT(video.position(), 1000);
    QVideoSink shown;
    int frames = 0;
    QObject::connect(&shown, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) { frames += frame.isValid(); });
    video.addVideoSink(&shown);
    // A second of pictures after the restart (the clip has 10 a second), and the position
    // past it.
    qint64 furthest = 0;
    const bool moved = waitUntil([&] {
        furthest = std::max(furthest, video.position());
        return furthest >= 1000 && frames >= 10;
    }, std::chrono::seconds(15));
    EXPECT_TRUE(moved) << "position " << video.position() << " ms, " << frames << " frames, "
                       << video.stallRecoveries() << " stall recoveries";
    EXPECT_TRUE(first.exercise->view().playing);
}

TEST_F(PlayerTest, InfoWhilePausedStartsTheCountdownAlone) {
    serve({{201, 30}, {202, 30}});
    start();
    auto player = open(201, "0");
    ASSERT_TRUE(ready(player));
    ASSERT_TRUE(waitUntil([&] { return player.exercise->view().playing; }));
    player.exercise->togglePlay();
    ASSERT_FALSE(player.exercise->view().playing);
    auto& video = player.exercise->session()->video();
    ASSERT_TRUE(waitUntil([&] { return !video.isPlaying(); }));
    player.exercise->toggleCues();
    EXPECT_TRUE(player.exercise->view().showCues);
    EXPECT_TRUE(player.exercise->view().playing);  // the countdown runs
    EXPECT_FALSE(video.isPlaying());               // the video stays paused
    player.exercise->toggleCues();
    EXPECT_FALSE(player.exercise->view().showCues);
    EXPECT_FALSE(player.exercise->view().playing);
}

TEST_F(PlayerTest, ZeroDurationPreviewsAsSoonAsTheVideoIsReadyAndBackOnlyCloses) {
    serve({{201, 0}, {202, 30}});
    start();
    auto player = open(201, "0");
    ASSERT_TRUE(routesBecome(kPreview));
    EXPECT_EQ(topArgument("prescribedExerciseId"), 202);
    EXPECT_EQ(player.exercise->view().videoState, ExerciseVideoState::Ready);
    auto get = preview();
    get->back();
    ASSERT_TRUE(routesBecome(kPlayer));
    EXPECT_EQ(topArgument("prescribedExerciseId"), 201);  // the player stays as it was
    // Play ends the spent countdown again at once: the preview comes back.
    player.exercise->togglePlay();
    ASSERT_TRUE(routesBecome(kPreview));
}

TEST_F(PlayerTest, WithACustomActionNextAndTheEndCallItInsteadOfAPreview) {
    serve({{21, 1}});
    start();
    auto player = open(21, "", true);
    QSignalSpy action(player.steps.get(), &PrescriptionContentModel::customActionRequested);
    EXPECT_FALSE(player.steps->hasDoubleTapPrevious());
    ASSERT_TRUE(ready(player));
    // The countdown of one second ends by itself.
    ASSERT_TRUE(waitUntil([&] { return action.count() == 1; }));
    player.steps->tapNext();
    EXPECT_EQ(action.count(), 2);
    EXPECT_EQ(nav.routeNames(), QStringList{"prescriptions"});
}

TEST_F(PlayerTest, TheNextVideoIsFetchedOnceWhileThisOnePlaysAndTheNextPlayerUsesTheFile) {
    serve({{201, 30}, {202, 30}});
    start();
    auto player = open(201, "0");
    ASSERT_TRUE(waitUntil([&] { return player.steps->nextVideoCached(); }));
    EXPECT_EQ(requestsFor("/media/e202.mp4"), 1);

    PrescriptionScreenModel next;
    next.setPrescribedExerciseId(QStringLiteral("202"));
    next.setContainer(c.get());
    ASSERT_TRUE(waitUntil([&] { return next.display() == kivo::state::AsyncDisplay::Data; }));
    EXPECT_FALSE(next.view().videoFile.isEmpty());
    EXPECT_EQ(next.view().name, "E202");
    EXPECT_EQ(next.view().cues, QStringList{"Tip"});
    EXPECT_EQ(requestsFor("/media/e202.mp4"), 1);
}

TEST_F(PlayerTest, LeavingWhileTheExerciseLoadsIsHarmless) {
    serve({{201, 30}});
    start();
    {
        PrescriptionPageModel page;
        page.setPrescribedExerciseId(QStringLiteral("201"));
        page.setContainer(c.get());
        PrescriptionScreenModel screen;
        screen.setPrescribedExerciseId(QStringLiteral("201"));
        screen.setContainer(c.get());
    }
    ASSERT_TRUE(waitUntil([&] { return !c->exists(getPrescribedExerciseProvider(201)); }));
    PrescriptionPageModel again;
    again.setPrescribedExerciseId(QStringLiteral("201"));
    again.setContainer(c.get());
    ASSERT_TRUE(waitUntil([&] { return again.display() == kivo::state::AsyncDisplay::Data; }));
}

TEST_F(PlayerTest, TheScreenStaysOnWhileTheExercisePlaysOrThePreviewCountsDown) {
    serve({{201, 30}, {202, 30}});
    start();
    auto keep = c->read(keepScreenOnProvider);
    {
        auto player = open(201, "0");
        ASSERT_TRUE(waitUntil([&] { return player.exercise->view().playing; }));
        EXPECT_TRUE(keep->isOn());
        player.steps->tapNext();  // the exercise pauses, the preview counts down
        ASSERT_TRUE(routesBecome(kPreview));
        auto get = preview();
        EXPECT_TRUE(keep->isOn());
        get->back();
        EXPECT_FALSE(keep->isOn());
        player.exercise->togglePlay();
        EXPECT_TRUE(keep->isOn());
    }  // the player leaves
    EXPECT_FALSE(keep->isOn());
}

// The prescribed duration is 64-bit on its way to the countdown and held within a day:
// 4294967303 s never becomes 7 s, 2147483648 s never a negative number that ends at once.
TEST(PrescriptionScreenView, TheDurationIsHeldWithinADay) {
    const struct {
        std::int64_t wire;
        int played;
    } cases[] = {{30, 30}, {-1, 0}, {4294967303, 86400}, {2147483648, 86400},
                 {std::numeric_limits<std::int64_t>::max(), 86400}};
    for (const auto& c : cases) {
        kivo::api::prescriptions::PrescribedExercise e;
        e.recommendedDuration = c.wire;
        EXPECT_EQ(prescriptionScreenView(e, QString()).durationSeconds, c.played) << c.wire;
    }
}

// The preview's text on the module's clock: the preset's whole seconds only until the first
// refresh, then the remaining time rounded down, 0:00 once it has run out; the end, and
// nothing before it, replaces the player with the previewed exercise.
TEST(PrescriptionPreview, CountsWholeSecondsRoundedDownOnTheModulesClock) {
    using std::chrono::milliseconds;
    auto clock = std::make_shared<kivo::platform::ManualClock>();
    kivo::platform::Navigator nav;
    kivo::api::prescriptions::PrescribedExercise next;
    next.id = 202;
    next.name = "E202";
    kivo::state::Container c({
        navigatorProvider.overrideWithValue(&nav),
        clockProvider.overrideWithValue(std::shared_ptr<kivo::platform::Clock>(clock)),
        keepScreenOnProvider.overrideWithValue(std::make_shared<kivo::platform::KeepScreenOn>(nullptr)),
        getPrescribedExerciseProvider(202).overrideWithValue(next),
    });
    nav.push(prescriptionsRoute());
    nav.push(prescriptionRoute(0, 201));
    nav.push(prescriptionPreviewRoute(1, next));
    PrescriptionPreviewModel m;
    m.setPrescribedExerciseId(QStringLiteral("202"));
    m.setIndex(QStringLiteral("1"));
    m.setContainer(&c);
    EXPECT_EQ(m.view().timerText, "0:05");  // before the first refresh

    const struct {
        milliseconds at;
        const char* text;
    } table[] = {{milliseconds(1), "0:04"},    {milliseconds(1000), "0:04"}, {milliseconds(1001), "0:03"},
                 {milliseconds(3000), "0:02"}, {milliseconds(4000), "0:01"}, {milliseconds(4001), "0:00"},
                 {milliseconds(4999), "0:00"}};
    for (const auto& row : table) {
        clock->advanceTo(row.at);
        EXPECT_EQ(m.view().timerText, row.text) << "at " << row.at.count() << " ms";
        EXPECT_EQ(nav.routeNames(), kPreview) << "at " << row.at.count() << " ms";
    }
    clock->advanceTo(milliseconds(5000));
    EXPECT_EQ(m.view().timerText, "0:00");
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames() == kPlayer; })) << nav.routeNames().join(',').toStdString();
    EXPECT_EQ(nav.top()->arguments.value("prescribedExerciseId").toLongLong(), 202);
    EXPECT_EQ(nav.top()->arguments.value("index").toLongLong(), 1);
}
