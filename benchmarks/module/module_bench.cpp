// The module's figures, each against a reference measured in the same run, each the median
// of kRuns runs (run under a display or xvfb-run; ./kivo bench does):
//   BM_StartUp          process start to the first frame of the splash screen, kivo-host vs
//                       the minimal Qt Quick program (goal <= 1.2), and where it goes: loading
//                       the program (libraries, static initialisation), making the application
//                       object, making the module and its window, the first frame; peak
//                       resident memory (VmHWM) at that frame, same reference (goal <= 1.6)
//   BM_ConfigToContent  "getResult" to the assessment list drawn with its data from the demo
//                       backend on loopback, vs the backend's own time for the requests it
//                       served (its log's duration_ms; goal: at most 100 ms more); peak memory
//                       once the list is drawn vs the minimal program (goal <= 1.3); where the
//                       time goes (kivo_module/tour/measure.h), each phase over the whole
// Counters: see tools/bench.sh.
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

namespace {

constexpr int kRuns = 7;

using Figures = std::map<std::string, double>;

long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program that prints one "kivo-measure k=v ..." line; its figures, with "start_ns"
// (when it was started) added. Empty on failure, with the reason in `error`.
std::optional<Figures> measure(const QString& program, const QStringList& args, std::string& error) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const long long start = steadyNs();
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        error = "cannot start " + program.toStdString();
        return std::nullopt;
    }
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        error = program.toStdString() + " did not finish";
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split('\n')) {
        if (!line.startsWith(QLatin1String("kivo-measure "))) continue;
        if (line.contains(QLatin1String("unavailable="))) {
            error = "the screen \"" + line.section('=', 1).toStdString() + "\" is not in this build";
            return std::nullopt;
        }
        Figures f{{"start_ns", double(start)}};
        for (const QString& kv : line.mid(13).split(' ', Qt::SkipEmptyParts)) {
            const auto parts = kv.split('=');
            if (parts.size() != 2) continue;
            bool ok = false;
            const double v = parts[1].toDouble(&ok);
            f[parts[0].toStdString()] = ok ? v : -1;
            if (!ok) error = (parts[0] + "=" + parts[1]).toStdString();
        }
        if (!error.empty()) return std::nullopt;
        return f;
    }
    error = program.toStdString() + " printed no figures (exit " + std::to_string(p.exitCode()) + "): " +
            QString::fromUtf8(p.readAllStandardError()).right(400).toStdString();
    return std::nullopt;
}

// One start-up run: total and phases in ms, peak memory in kB.
struct StartUpRun {
    double totalMs = 0, loadMs = 0, appMs = 0, windowMs = 0, frameMs = 0, peakKb = 0;
};

std::optional<StartUpRun> startUp(const QString& program, QStringList args, std::string& error) {
    args << QStringLiteral("--measure-startup");
    auto f = measure(program, args, error);
    if (!f) return std::nullopt;
    auto at = [&](const char* key) { return (*f)[key]; };
    StartUpRun r;
    r.totalMs = (at("first_frame_ns") - at("start_ns")) / 1e6;
    r.loadMs = (at("loaded_ns") - at("start_ns")) / 1e6;
    r.appMs = (at("app_ns") - at("loaded_ns")) / 1e6;
    r.windowMs = (at("window_ns") - at("app_ns")) / 1e6;
    r.frameMs = (at("first_frame_ns") - at("window_ns")) / 1e6;
    r.peakKb = at("vmhwm_kb");
    return r;
}

// The spread of a figure's runs: their lowest and highest value (tools/bench.sh shows them).
void setSpread(benchmark::State& state, const std::string& name, const std::string& unit,
               const std::vector<double>& runs) {
    if (runs.empty()) return;
    const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    state.counters[name + "_lo_" + unit] = *lo;
    state.counters[name + "_hi_" + unit] = *hi;
}

void setFigure(benchmark::State& state, const std::string& name, const std::string& unit, double value,
               double reference, std::optional<double> goal = std::nullopt, int order = 0) {
    state.counters[name + "_" + unit] = value;
    state.counters[name + "_ref_" + unit] = reference;
    state.counters[name + "_ratio"] = reference > 0 ? value / reference : 0;
    if (goal) state.counters[name + "_goal"] = *goal;
    if (order) state.counters[name + "_order"] = order;
}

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
    figure("startup", "ms", &StartUpRun::totalMs, 1.2, 1);
    figure("startup_load", "ms", &StartUpRun::loadMs, std::nullopt, 2);
    figure("startup_app", "ms", &StartUpRun::appMs, std::nullopt, 3);
    figure("startup_window", "ms", &StartUpRun::windowMs, std::nullopt, 4);
    figure("startup_frame", "ms", &StartUpRun::frameMs, std::nullopt, 5);
    figure("splash_memory", "kb", &StartUpRun::peakKb, 1.6, 6);
    state.SetLabel("reference: minimal Qt Quick program");
}
BENCHMARK(BM_StartUp)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// The demo backend on a free loopback port, for the life of one benchmark.
class Backend {
public:
    bool start(std::string& error) {
        process_.start(QStringLiteral(KIVO_DEMO_BACKEND),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--media-dir"),
                        QStringLiteral(KIVO_DEMO_MEDIA_DIR)});
        if (!process_.waitForStarted(10000)) {
            error = "cannot start the demo backend";
            return false;
        }
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("listening on http://127.0.0.1:"))) {
            error = "the demo backend said: " + line.toStdString();
            return false;
        }
        url_ = line.mid(13).toStdString();
        port_ = line.section(':', -1).toInt();
        return true;
    }
    ~Backend() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) process_.kill();
            process_.waitForFinished();
        }
    }
    const std::string& url() const { return url_; }
    bool reset() {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post("/__control/reset", "{}", "application/json");
        return r && r->status == 200;
    }
    // The backend's own time for every request it logged since the reset, in ms; -1 on failure.
    double requestTimeMs() {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Get("/__control/log");
        if (!r || r->status != 200) return -1;
        const auto log = nlohmann::json::parse(r->body, nullptr, false);
        if (!log.is_object() || !log.contains("result") || !log["result"].is_array()) return -1;
        const auto& entries = log["result"];
        double sum = 0;
        for (const auto& e : entries) sum += e.value("duration_ms", 0.0);
        return sum;
    }

private:
    QProcess process_;
    std::string url_;
    int port_ = 0;
};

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
    state.counters["content_goal_plus_ms"] = 100;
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
