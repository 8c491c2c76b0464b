// The module's figures, each against a reference measured in the same run, each the median
// of kRuns runs (run under a display or xvfb-run; ./kivo bench does):
//   BM_StartUp          process start to the first frame of the splash screen, kivo-host vs
//                       the minimal Qt Quick program (goal <= 1.1), and where it goes: loading
//                       the program (libraries, static initialisation), making the application
//                       object, making the module and its window, the first frame; peak
//                       resident memory (VmHWM) at that frame, same reference (goal <= 1.6)
//   BM_ConfigToContent  "getResult" to the assessment list drawn with its data from the demo
//                       backend on loopback, vs the backend's own time for the requests it
//                       served (its log's duration_ms; goal: at most 40 ms more); peak memory
//                       once the list is drawn vs the minimal program (goal <= 1.3); where the
//                       time goes (kivo_module/tour/measure.h), each phase over the whole
// Counters: see tools/bench.sh.
#include "host_runs.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kivo::bench;

namespace {

constexpr int kRuns = 7;
void BM_StartUp(benchmark::State& state) {
    QTemporaryDir cache;
    const QStringList hostArgs{QStringLiteral("--cache-dir"), cache.path()};
    std::string error;
    // Warm the file system cache and the shader caches for both.
    if (!startUp(KIVO_MINIMAL_QUICK, {}, error) || !startUp(KIVO_HOST, hostArgs, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<StartUpRun> kivo, minimal;
    for (auto _ : state) {
        auto m = startUp(KIVO_MINIMAL_QUICK, {}, error);
        auto k = startUp(KIVO_HOST, hostArgs, error);
        if (!m || !k) {
            state.SkipWithError(error.c_str());
            return;
        }
        minimal.push_back(*m);
        kivo.push_back(*k);
        state.SetIterationTime(k->totalMs / 1e3);
    }
    auto values = [](const std::vector<StartUpRun>& runs, double StartUpRun::*field) {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.*field);
        return v;
    };
    auto figure = [&](const char* name, const char* unit, double StartUpRun::*field, std::optional<double> goal,
                      int order) {
        setFigure(state, name, unit, median(values(kivo, field)), median(values(minimal, field)), goal, order);
        setSpread(state, name, unit, values(kivo, field));
    };
    figure("startup", "ms", &StartUpRun::totalMs, 1.1, 1);
    figure("startup_load", "ms", &StartUpRun::loadMs, std::nullopt, 2);
    figure("startup_app", "ms", &StartUpRun::appMs, std::nullopt, 3);
    figure("startup_window", "ms", &StartUpRun::windowMs, std::nullopt, 4);
    figure("startup_frame", "ms", &StartUpRun::frameMs, std::nullopt, 5);
    figure("splash_memory", "kb", &StartUpRun::peakKb, 1.6, 6);
    state.SetLabel("reference: minimal Qt Quick program");
}
BENCHMARK(BM_StartUp)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);


void BM_ConfigToContent(benchmark::State& state) {
    std::string error;
    Backend backend;
    if (!backend.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QTemporaryDir dir;
    const QString configPath = dir.filePath(QStringLiteral("config.json"));
    {
        QFile f(configPath);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(nlohmann::json{{"apiKey", "demo-key"},
                                                          {"userId", "demo-user"},
                                                          {"apiBaseUrl", backend.url()},
                                                          {"startingPage", "assessments"}}
                                              .dump()));
    }
    const QStringList args{QStringLiteral("--measure-content"), QStringLiteral("--config"), configPath,
                           QStringLiteral("--cache-dir"), dir.filePath(QStringLiteral("cache"))};
    auto once = [&]() -> std::optional<Figures> {
        backend.reset();
        auto f = measure(KIVO_HOST, args, error);
        if (!f) return std::nullopt;
        (*f)["backend_ms"] = backend.requestTimeMs();
        return f;
    };
    if (!once() || !startUp(KIVO_MINIMAL_QUICK, {}, error)) {  // warm-up
        state.SkipWithError(error.c_str());
        return;
    }
    static const char* const kPhases[] = {"start", "requests", "decode", "build", "model", "delegates", "frame"};
    std::vector<double> contentMs, backendMs, listKb, minimalKb;
    std::map<std::string, std::vector<double>> phases;
    for (auto _ : state) {
        auto f = once();
        auto minimal = startUp(KIVO_MINIMAL_QUICK, {}, error);
        if (!f || !minimal) {
            state.SkipWithError(error.c_str());
            return;
        }
        contentMs.push_back((*f)["content_ms"]);
        backendMs.push_back((*f)["backend_ms"]);
        listKb.push_back((*f)["vmhwm_kb"]);
        for (const char* p : kPhases) phases[p].push_back((*f)[std::string(p) + "_ms"]);
        minimalKb.push_back(minimal->peakKb);
        state.SetIterationTime((*f)["content_ms"] / 1e3);
    }
    const double content = median(contentMs);
    setFigure(state, "content", "ms", content, median(backendMs), std::nullopt, 1);
    setSpread(state, "content", "ms", contentMs);
    state.counters["content_goal_plus_ms"] = 40;
    setFigure(state, "list_memory", "kb", median(listKb), median(minimalKb), 1.3, 2);
    setSpread(state, "list_memory", "kb", listKb);
    int order = 3;
    for (const char* p : kPhases) {
        const std::string name = std::string("content_") + p;
        const double value = median(phases[p]);
        state.counters[name + "_ms"] = value;
        state.counters[name + "_over_content"] = content > 0 ? value / content : 0;
        setSpread(state, name, "ms", phases[p]);
        state.counters[name + "_order"] = order++;
    }
    state.SetLabel("references: backend request time; minimal Qt Quick program");
}
BENCHMARK(BM_ConfigToContent)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
