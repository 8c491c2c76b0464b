// How each list screen's cost grows with its data: the same screen at 10, 100, 1,000 and
// 10,000 items, each run interleaved with a run of it at 10 items (the reference), in
// kivo-host against the demo backend on loopback, whose answers are scaled up from its own
// (kivo_module/tour/measure.h, --measure-list):
//   first_frame   the last API answer to the first frame drawing a row (goal <= 1.5)
//   open          where the whole list needs a tap first (SEE ALL, the Time panel): the tap
//                 to its frame (goal <= 1.5)
//   peak_memory   VmHWM once the list is drawn (goal <= 1.3)
//   rows_made     rows made by the first frame (no goal: how lazily the list builds)
// and, at 10,000 items (or the screen's largest), the longest gap between frames scrolling the
// list end to end, one viewport a frame (goal <= 50 ms), against the longest gap of as many
// frames (50 to 300) of the same screen standing still, each repainted (the machine's own).
// Counters: see tools/bench.sh.
#include "host_runs.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kivo::bench;
using nlohmann::json;

namespace {

constexpr int kReference = 10;

int runsFor(int items) { return items >= 10000 ? 3 : 5; }

// The ready-made sessions are measured at 20 to 20,000 templates against 20 (their goals: at
// 2,000, first frame <= 1.5 and peak memory <= 1.3 of that at 20).

// n items split into about sqrt(n) groups (categories, segments, blocks) of nearly equal size.
std::vector<int> groups(int n) {
    const int g = std::max(1, int(std::lround(std::sqrt(double(n)))));
    std::vector<int> sizes(g, n / g);
    for (int i = 0; i < n % g; ++i) ++sizes[i];
    return sizes;
}

// Picks the elements of a template list in turn.
const json& cycle(const json& list, int i) { return list.at(size_t(i) % list.size()); }

// The screen's data at `n` items, as answers of the backend (path -> body); the backend's own
// answers are the templates. False when a template is missing.
using Answers = std::vector<std::pair<std::string, std::string>>;

struct Screen {
    const char* name;
    json configuration;  // what the host sends besides the connection
    std::function<bool(Backend&, int, Answers&, json&)> scale;
    std::vector<int> sizes = {10, 100, 1000, 10000};
    int reference = kReference;
};

json envelope(json result) { return json{{"success", true}, {"error_message", nullptr}, {"result", std::move(result)}}; }

std::vector<Screen> screens() {
    return {
        {"assessments", {{"startingPage", "assessments"}},
         [](Backend& b, int n, Answers& out, json&) {
             const json dims = json::parse(b.get("/api/v1/assessments_dimensions"), nullptr, false);
             if (!dims.is_object() || !dims["result"]["assessment_series"].is_array()) return false;
             const json& series = dims["result"]["assessment_series"];
             json categories = json::array(), all = json::array();
             int id = 100000;
             int c = 0;
             for (int size : groups(n)) {
                 json list = json::array();
                 for (int i = 0; i < size; ++i, ++id) {
                     json s = cycle(series, id);
                     s["id"] = id;
                     s["name"] = s["name"].get<std::string>() + " " + std::to_string(id - 100000 + 1);
                     s["order"] = id;
                     list.push_back(s);
                     all.push_back(s);
                 }
                 ++c;
                 categories.push_back({{"id", c}, {"name", "Category " + std::to_string(c)}, {"order", c},
                                       {"assessment_series", std::move(list)}});
             }
             json result = dims["result"];
             result["assessment_categories"] = std::move(categories);
             result["assessment_series"] = std::move(all);
             out.emplace_back("/api/v1/assessments_dimensions", json{{"result", std::move(result)}}.dump());
             return true;
         }},
        {"prescriptions", {{"startingPage", "prescriptions"}},
         [](Backend& b, int n, Answers& out, json&) {
             const json real = json::parse(
                 b.get("/api/v1/body_segments/body_segment_exercises?user_id=demo-user&exclude_all_equipment=false"),
                 nullptr, false);
             if (!real.is_object() || !real["result"].is_array()) return false;
             json exercises = json::array();
             for (const json& s : real["result"])
                 for (const json& e : s["prescribed_execises"]) exercises.push_back(e);
             if (exercises.empty()) return false;
             json segments = json::array();
             int k = 0, seg = 0;
             for (int size : groups(n)) {
                 json list = json::array();
                 for (int i = 0; i < size; ++i, ++k) {
                     json e = cycle(exercises, k);
                     e["name"] = e["name"].get<std::string>() + " " + std::to_string(k + 1);
                     list.push_back(std::move(e));
                 }
                 ++seg;
                 segments.push_back({{"body_segment_id", seg}, {"label", "Segment " + std::to_string(seg)},
                                     {"status", "RED"}, {"prescribed_execises", std::move(list)}});
             }
             out.emplace_back("/api/v1/body_segments/body_segment_exercises",
                              json{{"result", std::move(segments)}}.dump());
             return true;
         }},
        {"session-overview", {{"startingPage", "workout"}, {"workoutId", 301}},
         [](Backend& b, int n, Answers& out, json&) {
             json real = json::parse(b.get("/api/v1/workout_templates/301/generate_workout?user_id=demo-user"), nullptr,
                                     false);
             if (!real.is_object() || !real["result"].is_object()) return false;
             json& body = real["result"]["workout_template_body"];
             json exercises = json::array();
             for (const json& block : body["workout_blocks"])
                 for (const json& e : block["exercises"]) exercises.push_back(e);
             if (exercises.empty()) return false;
             const json blockTemplate = body["workout_blocks"][0];
             json blocks = json::array();
             int k = 0, number = 0;
             for (int size : groups(n)) {
                 json block = blockTemplate;
                 block["block_name"] = "Block " + std::to_string(++number);
                 block["exercises"] = json::array();
                 for (int i = 0; i < size; ++i, ++k) {
                     json e = cycle(exercises, k);
                     e["block_name"] = block["block_name"];
                     // Without their cue lists the 10,000 stay within the backend's 8 MB.
                     e["exercise_data"]["exercise_cues"] = json::array();
                     e["exercise_data"]["name"] = e["exercise_data"]["name"].get<std::string>() + " " +
                                                  std::to_string(k + 1);
                     block["exercises"].push_back(std::move(e));
                 }
                 blocks.push_back(std::move(block));
             }
             body["workout_blocks"] = std::move(blocks);
             out.emplace_back("/api/v1/workout_templates/301/generate_workout", real.dump());
             return true;
         },
         // A workout that expands to more than 1,000 exercises is refused (workout_limits.h):
         // 1,000 (blocks of one round) is the largest overview there is.
         {10, 100, 1000}},
        {"health-score", {{"startingPage", "movement-health-dashboard"}},
         [](Backend&, int n, Answers& out, json&) {
             static const char* const kStatus[] = {"RED", "GREEN", "YELLOW"};
             json flags = json::array();
             for (int i = 0; i < n; ++i)
                 flags.push_back({{"body_segment_id", i + 1}, {"label", "Segment " + std::to_string(i + 1)},
                                  {"status", kStatus[i % 3]}});
             out.emplace_back("/api/v1/body_segments/user_body_flags", envelope(std::move(flags)).dump());
             return true;
         },
         // An answer of more than 1,000 flags is refused (health_score_repository.h).
         {10, 100, 1000}},
        {"session-builder", {{"startingPage", "session-builder"}},
         [](Backend& b, int n, Answers& out, json&) {
             json real = json::parse(b.get("/api/v1/workout_templates/attributes"), nullptr, false);
             if (!real.is_object() || !real["result"].is_object()) return false;
             json durations = json::array();
             for (int i = 0; i < n; ++i) durations.push_back(5 + i);
             real["result"]["Duration"] = std::move(durations);
             out.emplace_back("/api/v1/workout_templates/attributes", real.dump());
             return true;
         }},
        // The ready-made sessions' grid: n templates, each with a picture URL of its own (the
        // demo pictures in turn, a query making each URL a file of its own in the cache).
        {"minis", {{"startingPage", "minis"}},
         [](Backend& b, int n, Answers& out, json&) {
             const json real = json::parse(b.get("/api/v1/workout_templates/list?user_id=demo-user"), nullptr, false);
             if (!real.is_object() || !real["result"].is_array() || real["result"].empty()) return false;
             json templates = json::array();
             for (int i = 0; i < n; ++i) {
                 json t = cycle(real["result"], i);
                 t["id"] = 100000 + i;
                 t["name"] = "Session " + std::to_string(i + 1);
                 t["description"] = "A short session.";
                 if (t["link_to_image"].is_string() && !t["link_to_image"].get<std::string>().empty())
                     t["link_to_image"] = t["link_to_image"].get<std::string>() + "?v=" + std::to_string(i);
                 templates.push_back(std::move(t));
             }
             out.emplace_back("/api/v1/workout_templates/list", envelope(std::move(templates)).dump());
             return true;
         },
         {20, 200, 2000, 20000},
         20},
        {"dashboard", {{"startingPage", "movement-health-dashboard"}},
         [](Backend&, int n, Answers&, json& configuration) {
             static const char* const kKnown[] = {"assessments", "prescriptions", "session-builder", "minis",
                                                  "health-score"};
             json items = json::array();
             for (int i = 0; i < n; ++i)
                 items.push_back(i % 2 == 0 ? json(kKnown[(i / 2) % 5]) : json("item-" + std::to_string(i)));
             configuration["dashboard_items"] = std::move(items);
             return true;
         }},
    };
}

struct ListRun {
    double dataMs = -1, openMs = -1, peakKb = -1, rowsMade = -1, scrollGapMs = -1, stillGapMs = -1, scrollFrames = 0;
};

class ScaleRunner {
public:
    ScaleRunner(Backend& backend, const Screen& screen) : backend_(backend), screen_(screen) {}

    std::optional<ListRun> once(int items, bool scroll, std::string& error) {
        Answers answers;
        json configuration = screen_.configuration;
        configuration["apiKey"] = "demo-key";
        configuration["userId"] = "demo-user";
        configuration["apiBaseUrl"] = backend_.url();
        if (!backend_.reset() || !backend_.serveConfiguration(nullptr)) {
            error = "the demo backend did not reset";
            return std::nullopt;
        }
        if (!screen_.scale(backend_, items, answers, configuration)) {
            error = std::string("the demo backend has no data to scale for ") + screen_.name;
            return std::nullopt;
        }
        for (const auto& [path, body] : answers)
            if (!backend_.answer(path, body)) {
                error = "the demo backend refused the answer of " + path;
                return std::nullopt;
            }
        if (configuration.contains("dashboard_items")) {
            json served = json::parse(backend_.get("/api/v1/sdk_configuration"), nullptr, false);
            if (served.is_object() && served["result"].is_object()) {
                served["result"]["dashboard_items"] = configuration["dashboard_items"];
                backend_.serveConfiguration(served["result"]);
            }
        }
        const QString path = dir_.filePath(QStringLiteral("config.json"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = "cannot write the configuration";
            return std::nullopt;
        }
        f.write(QByteArray::fromStdString(configuration.dump()));
        f.close();
        QStringList args{QStringLiteral("--measure-list"), QString::fromLatin1(screen_.name), QStringLiteral("--config"),
                         path, QStringLiteral("--cache-dir"), dir_.filePath(QStringLiteral("cache"))};
        if (scroll) args << QStringLiteral("--measure-scroll");
        auto m = measure(KIVO_HOST, args, error);
        if (!m) return std::nullopt;
        auto at = [&](const char* k) { return (*m)[k]; };
        ListRun r;
        r.dataMs = at("data_ms");
        r.openMs = at("open_ms");
        r.peakKb = std::max({at("vmhwm_kb"), at("open_vmhwm_kb"), -1.0});
        r.rowsMade = at("rows_made");
        r.scrollGapMs = at("scroll_gap_ms");
        r.stillGapMs = at("still_gap_ms");
        r.scrollFrames = at("scroll_frames");
        if (r.dataMs < 0) {
            error = "the list was not drawn";
            return std::nullopt;
        }
        return r;
    }

private:
    Backend& backend_;
    const Screen& screen_;
    QTemporaryDir dir_;
};

// One demo backend for every run, started with the first and stopped before main returns.
std::unique_ptr<Backend> backendHolder;
std::string backendError;

Backend* sharedBackend(std::string& error) {
    if (!backendHolder && backendError.empty()) {
        backendHolder = std::make_unique<Backend>();
        if (!backendHolder->start(backendError)) backendHolder.reset();
        if (!backendHolder && backendError.empty()) backendError = "the demo backend did not start";
    }
    error = backendError;
    return backendHolder.get();
}

void BM_Scale(benchmark::State& state, const Screen& screen) {
    const int items = int(state.range(0));
    std::string error;
    Backend* backend = sharedBackend(error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    ScaleRunner runner(*backend, screen);
    if (!runner.once(screen.reference, false, error)) {  // warm-up
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<ListRun> runs, refs;
    for (auto _ : state) {
        auto ref = runner.once(screen.reference, false, error);
        auto run = runner.once(items, false, error);
        if (!ref || !run) {
            state.SkipWithError(error.c_str());
            return;
        }
        refs.push_back(*ref);
        runs.push_back(*run);
        state.SetIterationTime(run->dataMs / 1e3);
    }
    auto values = [](const std::vector<ListRun>& v, double ListRun::*field) {
        std::vector<double> out;
        for (const auto& r : v) out.push_back(r.*field);
        return out;
    };
    auto figure = [&](const char* name, const char* unit, double ListRun::*field, std::optional<double> goal, int order) {
        setFigure(state, name, unit, median(values(runs, field)), median(values(refs, field)), goal, order);
        setSpread(state, name, unit, values(runs, field));
    };
    figure("first_frame", "ms", &ListRun::dataMs, 1.5, 1);
    if (runs.front().openMs >= 0) figure("open", "ms", &ListRun::openMs, 1.5, 2);
    figure("peak_memory", "kb", &ListRun::peakKb, 1.3, 3);
    figure("rows_made", "count", &ListRun::rowsMade, std::nullopt, 4);
    state.counters["items"] = items;
    state.SetLabel(std::string("reference: the same screen at ") + std::to_string(screen.reference) + " items");
}

void BM_ScaleScroll(benchmark::State& state, const Screen& screen) {
    std::string error;
    Backend* backend = sharedBackend(error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    ScaleRunner runner(*backend, screen);
    std::vector<double> gaps, still, frames;
    for (auto _ : state) {
        auto run = runner.once(int(state.range(0)), true, error);
        if (!run) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (run->scrollFrames == 0) {
            state.SkipWithError("the whole list fits its viewport: nothing to scroll");
            return;
        }
        gaps.push_back(run->scrollGapMs);
        still.push_back(run->stillGapMs);
        frames.push_back(run->scrollFrames);
        state.SetIterationTime(run->scrollGapMs / 1e3);
    }
    setFigure(state, "scroll_gap", "ms", median(gaps), median(still), std::nullopt, 1);
    setSpread(state, "scroll_gap", "ms", gaps);
    state.counters["scroll_gap_goal_ms"] = 50;
    state.counters["scroll_frames"] = median(frames);
    state.SetLabel("reference: the longest gap of as many frames standing still");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    static const std::vector<Screen> all = screens();
    for (const Screen& s : all) {
        for (int items : s.sizes)
            benchmark::RegisterBenchmark((std::string("BM_Scale/") + s.name).c_str(), BM_Scale, s)
                ->Arg(items)
                ->Iterations(runsFor(items))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ScaleScroll/") + s.name).c_str(), BM_ScaleScroll, s)
            ->Arg(std::min(10000, s.sizes.back()))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    backendHolder.reset();
    return 0;
}
