#pragma once
// A scripted workout backend on 127.0.0.1 and a container whose generation wait the test
// releases by hand (the wait's length is recorded, never slept).

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_rules.h"
#include "kivo_components/keys/module_keys_manager.h"

#include "workout_fixtures.h"

#include "kivo_api/envelope_client.h"
#include "platform/channel/completion.h"
#include "state/container.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "module_keys_fixture.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace kivo::workout {

// Generation waits that end when the test says so.
struct WaitGate {
    std::vector<std::chrono::milliseconds> asked;
    std::vector<platform::Completion<bool>> pending;
    int ended = 0;

    void releaseAll() {
        for (auto& p : pending) p.complete(true);
    }
    bool allEnded() const { return ended == static_cast<int>(pending.size()); }
};

inline QCoro::Task<> waitAtGate(platform::Completion<bool> gate, std::shared_ptr<WaitGate> owner) {
    const bool released = co_await gate.wait();
    (void)released;
    ++owner->ended;
}

class WorkoutBackend {
public:
    WorkoutBackend() {
        server.raw().set_keep_alive_max_count(1);
        answer("/api/v1/workout_templates/attributes", 200,
               successEnvelope(attributes.toJson()));
        ordered_json list = ordered_json::array();
        for (const auto& e : equipment) list.push_back(e.toJson());
        answer("/api/v1/exercises/equipment", 200, successEnvelope(list));
        answer("/api/v1/workout_templates/42/generate_workout", 200, successEnvelope(sampleWorkoutJson()));
        answer("/api/v1/workout_templates/generate_workout_from_attributes", 200,
               successEnvelope(sampleWorkoutJson()));
        server.get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++active_;
            held_.wait(lock, [this] { return !holding_; });
            const auto it = answers_.find(req.path);
            res.status = it == answers_.end() ? 404 : it->second.first;
            // Media under /media/, the backend's JSON elsewhere.
            res.set_content(it == answers_.end() ? "{}" : it->second.second,
                            req.path.rfind("/media/", 0) == 0 ? "video/mp4" : "application/json");
            --active_;
        });
        server.post("/api/v1/events", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(R"({"result": {}})", "application/json");
            ++eventsAnswered_;
        });
    }

    // Ends every wait and request still open and lets their coroutines finish, so that no
    // frame outlives the test.
    ~WorkoutBackend() {
        gate->releaseAll();
        releaseRequests();
        test::waitUntil([this] { return gate->allEnded(); }, std::chrono::seconds(5));
        test::waitUntil([this] {
            std::lock_guard lock(mutex_);
            return active_ == 0;
        }, std::chrono::seconds(5));
        // One more round trip on the module's network manager: the answers sent before it
        // have reached their coroutines by the time it is back.
        try {
            api::EnvelopeClient client("", server.baseUrl());
            const auto sentinel = test::await(client.get("/sentinel"));
            (void)sentinel;
        } catch (const std::exception&) {
        }
        test::spin(std::chrono::milliseconds(10));
    }

    void answer(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, std::move(body)};
    }
    // GET requests wait until released.
    void holdRequests() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void releaseRequests() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        held_.notify_all();
    }

    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "GET") out.push_back(r.path);
        return out;
    }
    Questions questions() const { return buildWorkoutQuestions(attributes, equipment); }
    // User events the backend has answered.
    int eventsAnswered() {
        std::lock_guard lock(mutex_);
        return eventsAnswered_;
    }

    std::unique_ptr<state::Container> container(std::vector<state::Override> more = {}) {
        components::ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), "session-builder");
        // The test's own overrides come first: the first override of a holder wins.
        std::vector<state::Override> overrides = std::move(more);
        for (auto& o : std::vector<state::Override>{
            components::moduleKeysManagerProvider.overrideWithState(keys),
            components::workoutGenerationWaitProvider.overrideWithValue(
                components::GenerationWait([g = gate](std::chrono::milliseconds d) {
                    g->asked.push_back(d);
                    g->pending.emplace_back();
                    return waitAtGate(g->pending.back(), g);
                })),
             })
            overrides.push_back(std::move(o));
        return std::make_unique<state::Container>(std::move(overrides));
    }

    const TemplateAttributes attributes{{"Strength", "Mobility", "Cardio"},
                                        {10, 20, 30},
                                        {"Full Body", "Upper Body", "Lower Body", "Core"}};
    const std::vector<Equipment> equipment{{1, "Dumbbells"}, {3, "Kettlebell"}, {7, "Yoga Mat"}};
    std::shared_ptr<WaitGate> gate = std::make_shared<WaitGate>();

private:
    std::mutex mutex_;
    std::condition_variable held_;
    bool holding_ = false;
    int active_ = 0;  // GET handlers running
    int eventsAnswered_ = 0;
    std::map<std::string, std::pair<int, std::string>> answers_;

public:
    // Last, so that it stops (and its handlers return) before the members above go.
    test::TestServer server;
};

}  // namespace kivo::workout
