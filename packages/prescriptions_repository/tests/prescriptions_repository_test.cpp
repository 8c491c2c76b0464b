#include "prescriptions_repository/prescriptions_repository.h"

#include "kivo_api/kivo_api.h"

#include "qt_test_helpers.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kivo::prescriptions;
using kivo::api::ApiClientError;
using kivo::api::KivoApi;
using kivo::api::ordered_json;
using kivo::test::await;

namespace {

class Server : public kivo::test::TestServer {
public:
    Server() { raw().set_keep_alive_max_count(1); }
};

ordered_json exercise(std::int64_t id) {
    return {{"id", id},
            {"name", "E" + std::to_string(id)},
            {"is_bilateral", false},
            {"recommended_duration", 30},
            {"exercise_video", "http://media/e" + std::to_string(id) + ".mp4"},
            {"exercise_cues", ordered_json::array({{{"id", 1}, {"exercise_id", id}, {"label", "tip"}}})}};
}

ordered_json segment(std::int64_t id, std::vector<std::int64_t> exercises) {
    ordered_json list = ordered_json::array();
    for (auto e : exercises) list.push_back(exercise(e));
    return {{"body_segment_id", id}, {"status", "RED"}, {"label", "S" + std::to_string(id)},
            {"prescribed_execises", list}};
}

std::string envelope(const ordered_json& result) { return ordered_json{{"result", result}}.dump(); }

PrescriptionsRepository repositoryOn(const Server& server) {
    return PrescriptionsRepository(std::make_shared<KivoApi>("key", server.baseUrl()));
}

// The failure type, and the client error nested in it ("" when none).
template <typename Failure, typename Task>
std::string failureCause(Task&& task) {
    try {
        await(std::forward<Task>(task));
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        try {
            std::rethrow_if_nested(failure);
        } catch (const ApiClientError& cause) {
            return cause.cause();
        }
        return "";
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other failure: " << e.what();
    }
    return "";
}

std::vector<BodySegmentExercise> segments(std::vector<std::vector<std::int64_t>> exercisesPerSegment) {
    std::vector<BodySegmentExercise> out;
    std::int64_t id = 1;
    for (const auto& ids : exercisesPerSegment)
        out.push_back(BodySegmentExercise::fromJson(segment(id++, ids)));
    return out;
}

}  // namespace

TEST(PrescriptionsRepository, EmptySegmentsAreLeftOutInOrder) {
    Server server;
    server.getFixed("/api/v1/body_segments/body_segment_exercises", 200,
                    envelope({segment(1, {}), segment(2, {201, 202}), segment(3, {}),
                              segment(4, {207})}));
    const auto list = await(repositoryOn(server).getBodySegmentExercises("demo-user"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].bodySegmentId, 2);
    EXPECT_EQ(list[1].bodySegmentId, 4);
    EXPECT_EQ(list[0].prescribedExercises, BodySegmentExercise::fromJson(segment(2, {201, 202})).prescribedExercises);
    EXPECT_EQ(server.requests().front().rawQuery, "user_id=demo-user&exclude_all_equipment=true");
}

TEST(PrescriptionsRepository, AllSegmentsEmptyGiveAnEmptyList) {
    Server server;
    server.getFixed(".*", 200, envelope({segment(1, {}), segment(2, {})}));
    EXPECT_TRUE(await(repositoryOn(server).getBodySegmentExercises("u")).empty());
}

TEST(PrescriptionsRepository, ClientErrorsBecomeTheListFailureWithTheirCause) {
    Server server;
    server.getFixed(".*", 200, R"({"result": {"not": "a list"}})");
    EXPECT_EQ(failureCause<GetBodySegmentExercisesFailure>(
                  repositoryOn(server).getBodySegmentExercises("u")),
              "GET /body_segments/body_segment_exercises returned invalid response "
              "\"{\"result\": {\"not\": \"a list\"}}\"");
}

TEST(PrescriptionsRepository, TransportErrorsPassThrough) {
    int port = 0;
    {
        Server gone;
        port = gone.port();
    }
    PrescriptionsRepository repository(
        std::make_shared<KivoApi>("key", "http://127.0.0.1:" + std::to_string(port)));
    EXPECT_THROW(await(repository.getBodySegmentExercises("u")), kivo::api::TransportError);
}

TEST(PrescriptionsRepository, MissingAndFailingExercisesAreTheExerciseFailure) {
    Server server;
    server.getFixed("/api/v1/partner_exercises/201", 200, envelope(exercise(201)));
    server.getFixed("/api/v1/partner_exercises/404", 404, R"({"error": "no exercise"})");
    server.getFixed("/api/v1/partner_exercises/500", 500, "down");
    const auto repository = repositoryOn(server);

    EXPECT_EQ(await(repository.getPrescribedExercise(201)).name, "E201");
    // 404 has no client error behind it; 500 carries the status message.
    EXPECT_EQ(failureCause<GetPrescribedExerciseFailure>(repository.getPrescribedExercise(404)), "");
    EXPECT_EQ(failureCause<GetPrescribedExerciseFailure>(repository.getPrescribedExercise(500)),
              "GET /api/v1/partner_exercises/500 returned status 500 with the following response: "
              "\"down\"");
}

TEST(PrescriptionsRepository, RepositoryAndClientMayGoWhileTheRequestRuns) {
    Server server;
    server.get(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content(envelope(ordered_json::array({segment(2, {201})})), "application/json");
    });
    auto repository = std::make_unique<PrescriptionsRepository>(
        std::make_shared<KivoApi>("key", server.baseUrl()));
    auto task = repository->getBodySegmentExercises("u");
    repository.reset();
    EXPECT_EQ(await(std::move(task)).size(), 1u);
}

// The flat sequence: position k of all segments' exercises, segment by segment.
TEST(PrescriptionNavigation, TwoAndThreeExercisesAreNumberedZeroToFour) {
    const auto list = segments({{201, 202}, {203, 204, 205}});
    std::vector<std::int64_t> ids;
    for (const auto& e : flatPrescriptions(list)) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{201, 202, 203, 204, 205}));
    EXPECT_EQ(nextPrescription(list, 1).nextPrescribedExercise->id, 203);
    EXPECT_EQ(previousPrescription(list, 2).previousPrescribedExercise->id, 202);
}

struct StepCase {
    const char* name;
    std::vector<std::vector<std::int64_t>> list;
    std::optional<std::int64_t> index;
    std::optional<std::int64_t> nextIndex, nextId, previousIndex, previousId;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PrescriptionSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PrescriptionSteps, NextWrapsPreviousStops) {
    const auto& c = GetParam();
    const auto list = segments(c.list);
    const NextPrescription next = nextPrescription(list, c.index);
    const PreviousPrescription previous = previousPrescription(list, c.index);
    EXPECT_EQ(next.nextIndex, c.nextIndex);
    EXPECT_EQ(next.nextPrescribedExercise ? std::optional(next.nextPrescribedExercise->id) : std::nullopt,
              c.nextId);
    EXPECT_EQ(previous.previousIndex, c.previousIndex);
    EXPECT_EQ(previous.previousPrescribedExercise
                  ? std::optional(previous.previousPrescribedExercise->id)
                  : std::nullopt,
              c.previousId);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrescriptionSteps,
    ::testing::Values(
        StepCase{"three_first", {{1, 2, 3}}, 0, 1, 2, std::nullopt, std::nullopt},
        StepCase{"three_middle", {{1}, {2, 3}}, 1, 2, 3, 0, 1},
        StepCase{"three_last_wraps", {{1, 2}, {3}}, 2, 0, 1, 1, 2},
        StepCase{"one_wraps_to_itself", {{7}}, 0, 0, 7, std::nullopt, std::nullopt},
        StepCase{"no_index", {{1, 2, 3}}, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt},
        StepCase{"index_past_the_end", {{1, 2}}, 5, std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt},
        StepCase{"empty_list", {}, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
