// The prescriptions holders against a real server on 127.0.0.1 and a real file cache: what
// the list watches, the steps between exercises, and the next video fetched ahead. No window.

#include "media_bytes.h"
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"
#include "kivo_components/keys/module_keys_manager.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::platform::ordered_json;
using kivo::prescriptions::GetPrescribedExerciseFailure;
using kivo::state::Container;
using kivo::test::waitUntil;

namespace {

// Counts requests by path, so a test can say how often one address was fetched even when the same
// server also answers other calls.
class Server : public kivo::test::TestServer {
public:
    // One request per connection: the server closes it after the answer, so no idle kept-alive
    // connection holds a worker thread while the test goes on or the server stops.
    Server() { raw().set_keep_alive_max_count(1); }
    int count(const std::string& path) const {
        int n = 0;
        for (const auto& r : requests()) n += r.path == path;
        return n;
    }
};

const std::string kListPath = "/api/v1/body_segments/body_segment_exercises";

// The JSON of one exercise, used both inside the list's segments and as the whole "result" of the
// single exercise call.
ordered_json exercise(std::int64_t id, const std::string& video = "") {
    return {{"id", id}, {"name", "E" + std::to_string(id)}, {"is_bilateral", false},
            {"exercise_video", video}, {"exercise_cues", ordered_json::array()}};
}

// Segments of 2 and 3 exercises (201, 202 | 203, 204, 205) and an empty one.
std::string twoAndThree() {
    auto seg = [](std::int64_t id, std::vector<std::int64_t> ids) {
        ordered_json list = ordered_json::array();
        for (auto e : ids) list.push_back(exercise(e));
        return ordered_json{{"body_segment_id", id}, {"status", "RED"}, {"label", "S"},
                            {"prescribed_execises", list}};
    };
    // The empty segment stands between the two filled ones, so a step from 202 to 203 has to pass
    // over it, and the list must come out with 2 segments, not 3.
    return ordered_json{{"result", ordered_json::array({seg(1, {201, 202}), seg(2, {}),
                                                        seg(3, {203, 204, 205})})}}
        .dump();
}

ModuleKeys keysFor(const Server& server) {
    ModuleKeys k = kivo::test::moduleKeys(server.baseUrl(), "prescriptions");
    return k;
}

// A container wired to the test's server and to a cache directory of its own. The server must
// outlive it, as each test ensures by declaring the server first.
struct Fixture {
    explicit Fixture(const Server& server)
        : container({moduleKeysManagerProvider.overrideWithState(keysFor(server)),
                     mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path())}) {}
    // Replaces the keys through the notifier, as the app would, so whatever watches them is told.
    // The server's address is read back from the current state; without it the next fetch would
    // not reach the test's server.
    void update(std::string userId, std::string primaryColor) {
        ModuleKeysUpdate u;
        u.apiKey = "key";
        u.userId = std::move(userId);
        u.primaryColor = std::move(primaryColor);
        u.apiBaseUrl = container.read(moduleKeysManagerProvider).apiBaseUrl;
        container.read(moduleKeysManagerProvider.notifier()).updateModuleKeys(u);
    }
    // Declared before the container because the container's initializer reads its path.
    // Destruction runs the other way round, so the container is gone before the directory is
    // removed.
    QTemporaryDir cacheDir;
    Container container;
};

}  // namespace

TEST(PrescriptionsHolders, TheListWatchesOnlyTheUserId) {
    Server server;
    server.getFixed(kListPath, 200, twoAndThree());
    Fixture f(server);
    // The empty callback is enough: the watch itself keeps the provider alive between the reads,
    // and dropping it would let the list go.
    auto watch = f.container.watch(prescriptionsProvider, [] {});
    ASSERT_TRUE(waitUntil([&] { return !f.container.read(prescriptionsProvider).isLoading(); }));
    EXPECT_EQ(f.container.read(prescriptionsProvider).value().size(), 2u);
    EXPECT_EQ(server.requests().front().rawQuery, "user_id=user-1&exclude_all_equipment=true");

    f.update("user-1", "FF112233");  // same user, other keys
    // Checked straight after the update: the colour changed but the user did not, so the list must
    // not have gone back to loading.
    EXPECT_FALSE(f.container.read(prescriptionsProvider).isLoading());
    f.update("user-2", "FF112233");
    ASSERT_TRUE(waitUntil([&] { return server.count(kListPath) == 2; }));
    EXPECT_EQ(server.requests().back().rawQuery, "user_id=user-2&exclude_all_equipment=true");
}

// Flat, the list is 201, 202, 203, 204, 205 at indexes 0 to 4. Next from 205 at 4 wraps round to
// 201 at 0, next from 202 at 1 crosses into the third segment, and previous from 201 at 0 does not
// wrap.
TEST(PrescriptionsHolders, StepsFollowTheListThatIsShown) {
    Server server;
    server.getFixed(kListPath, 200, twoAndThree());
    Fixture f(server);
    auto watch = f.container.watch(prescriptionsProvider, [] {});
    // Before the list has data, there is no step.
    EXPECT_EQ(f.container.read(nextPrescriptionProvider({205, 4})), kivo::prescriptions::NextPrescription{});
    ASSERT_TRUE(waitUntil([&] { return !f.container.read(prescriptionsProvider).isLoading(); }));

    const auto next = f.container.read(nextPrescriptionProvider({205, 4}));
    EXPECT_EQ(next.nextIndex, 0);
    EXPECT_EQ(next.nextPrescribedExercise->id, 201);
    EXPECT_EQ(f.container.read(nextPrescriptionProvider({202, 1})).nextPrescribedExercise->id, 203);
    EXPECT_EQ(f.container.read(previousPrescriptionProvider({204, 3})).previousPrescribedExercise->id, 203);
    EXPECT_FALSE(f.container.read(previousPrescriptionProvider({201, 0})).previousIndex);
}

TEST(PrescriptionsHolders, APlayerWithoutAnIndexNeverLoadsTheList) {
    Server server;
    server.getFixed(kListPath, 200, twoAndThree());
    server.getFixed("/api/v1/partner_exercises/21", 200,
                    ordered_json{{"result", exercise(21)}}.dump());
    Fixture f(server);
    auto watch = f.container.watch(getPrescribedExerciseProvider(21), [] {});
    // Read while the exercise is still on its way: without an index both steps are empty at once
    // and need no list.
    EXPECT_FALSE(f.container.read(nextPrescriptionProvider({21, std::nullopt})).nextIndex);
    EXPECT_FALSE(f.container.read(previousPrescriptionProvider({21, std::nullopt})).previousIndex);
    ASSERT_TRUE(waitUntil([&] { return !f.container.read(getPrescribedExerciseProvider(21)).isLoading(); }));
    // Checked only after the exercise has arrived, which gives a list request started by the two
    // reads time to show up in the count.
    EXPECT_EQ(server.count(kListPath), 0);
}

TEST(PrescriptionsHolders, UnknownAndFailingExercisesAreTheExerciseFailure) {
    Server server;
    server.getFixed("/api/v1/partner_exercises/404", 404, "{}");
    server.getFixed("/api/v1/partner_exercises/500", 500, "down");
    Fixture f(server);
    // The 404 has a JSON body and the 500 plain text, yet both must end in the same exception
    // type.
    for (std::int64_t id : {404, 500}) {
        auto watch = f.container.watch(getPrescribedExerciseProvider(id), [] {});
        ASSERT_TRUE(waitUntil([&] { return !f.container.read(getPrescribedExerciseProvider(id)).isLoading(); }));
        const auto value = f.container.read(getPrescribedExerciseProvider(id));
        // Must stop the test here, since the next line rethrows the stored error and there would
        // be none to rethrow.
        ASSERT_TRUE(value.hasError()) << id;
        EXPECT_THROW(std::rethrow_exception(value.error()), GetPrescribedExerciseFailure) << id;
    }
}

TEST(PrescriptionsHolders, LeavingTheListWhileItLoadsDropsItAndTheNextVisitFetchesAgain) {
    Server server;
    // The delay holds the answer back, so the first visit can end while its request is still open.
    server.get(kListPath, [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        res.set_content(twoAndThree(), "application/json");
    });
    Fixture f(server);
    {
        auto watch = f.container.watch(prescriptionsProvider, [] {});
        // Leaving before the request has gone out would make the count of 2 below unreachable.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    }
    // The provider is dropped some time after its last watch ends, not in the same call. Watching
    // again too early would pick up the old load instead of starting a new one.
    ASSERT_TRUE(waitUntil([&] { return !f.container.exists(prescriptionsProvider); }));
    auto again = f.container.watch(prescriptionsProvider, [] {});
    ASSERT_TRUE(waitUntil([&] { return !f.container.read(prescriptionsProvider).isLoading(); }));
    EXPECT_EQ(server.count(kListPath), 2);
    EXPECT_EQ(f.container.read(prescriptionsProvider).value().size(), 2u);
}

TEST(PrescriptionVideoPrefetch, OneDownloadAndNoneOnceCached) {
    Server server;
    server.getFixed("/media/next.mp4", 200, kivo::test::asMedia(std::string(4096, 'v')), "video/mp4");
    Fixture f(server);
    auto cache = f.container.read(fileCacheProvider);
    const std::string url = server.baseUrl() + "/media/next.mp4";
    // Connected before the first prefetch, so the signal can't fire unseen.
    QSignalSpy downloaded(cache.get(), &kivo::platform::FileCache::downloaded);

    // The result says whether this call started a download: true once, then false both while the
    // file is on its way and after it is stored.
    EXPECT_TRUE(prefetchVideo(*cache, url));
    EXPECT_FALSE(prefetchVideo(*cache, url));  // already on its way
    ASSERT_TRUE(waitUntil([&] { return downloaded.count() == 1; }));
    EXPECT_FALSE(prefetchVideo(*cache, url));  // cached
    EXPECT_EQ(server.count("/media/next.mp4"), 1);
    EXPECT_TRUE(cache->lookupNow(QUrl(QString::fromStdString(url))));

    // Neither an empty address nor a local file is something to download, so both are turned down.
    EXPECT_FALSE(prefetchVideo(*cache, ""));
    EXPECT_FALSE(prefetchVideo(*cache, "file:///tmp/local.mp4"));
}
