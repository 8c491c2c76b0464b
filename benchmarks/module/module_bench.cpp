// The module's figures, each against a reference measured in the same run, each the median
// of kRuns runs (run under a display or xvfb-run; ./kivo bench does):
//   BM_StartUp          process start to the first frame of the splash screen, kivo-host vs
//                       the minimal Qt Quick program (goal <= 1.5); peak resident memory
//                       (VmHWM) at that frame, same reference (goal <= 1.6)
//   BM_ConfigToContent  "getResult" to the assessment list drawn with its data from the demo
//                       backend on loopback, vs the backend's own time for the requests it
//                       served (its log's duration_ms); peak memory once the list is drawn vs
//                       the minimal program; where the time goes: the page built (its
//                       skeleton shown) and the rows made, each over the whole figure
// Counters: <figure>_<unit>, <figure>_ref_<unit>, <figure>_ratio, <figure>_goal.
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

// Start-up in ms and peak memory in kB of one run.
std::optional<std::pair<double, double>> startUp(const QString& program, QStringList args, std::string& error) {
    args << QStringLiteral("--measure-startup");
    auto f = measure(program, args, error);
    if (!f) return std::nullopt;
    return std::make_pair(((*f)["first_frame_ns"] - (*f)["start_ns"]) / 1e6, (*f)["vmhwm_kb"]);
}

void setFigure(benchmark::State& state, const std::string& name, const std::string& unit, double value,
               double reference, std::optional<double> goal = std::nullopt) {
    state.counters[name + "_" + unit] = value;
    state.counters[name + "_ref_" + unit] = reference;
    state.counters[name + "_ratio"] = reference > 0 ? value / reference : 0;
    if (goal) state.counters[name + "_goal"] = *goal;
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
    std::vector<double> kivoMs, minimalMs, kivoKb, minimalKb;
    for (auto _ : state) {
        auto minimal = startUp(KIVO_MINIMAL_QUICK, {}, error);
        auto kivo = startUp(KIVO_HOST, hostArgs, error);
        if (!minimal || !kivo) {
            state.SkipWithError(error.c_str());
            return;
        }
        minimalMs.push_back(minimal->first);
        minimalKb.push_back(minimal->second);
        kivoMs.push_back(kivo->first);
        kivoKb.push_back(kivo->second);
        state.SetIterationTime(kivo->first / 1e3);
    }
    setFigure(state, "startup", "ms", median(kivoMs), median(minimalMs), 1.5);
    setFigure(state, "splash_memory", "kb", median(kivoKb), median(minimalKb), 1.6);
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
    std::vector<double> contentMs, backendMs, listKb, minimalKb, pageMs, rowsMs;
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
        pageMs.push_back((*f)["page_ms"]);
        rowsMs.push_back((*f)["rows_ms"]);
        minimalKb.push_back(minimal->second);
        state.SetIterationTime((*f)["content_ms"] / 1e3);
    }
    setFigure(state, "content", "ms", median(contentMs), median(backendMs));
    setFigure(state, "list_memory", "kb", median(listKb), median(minimalKb));
    const double content = median(contentMs);
    state.counters["page_ms"] = median(pageMs);
    state.counters["rows_ms"] = median(rowsMs);
    state.counters["page_over_content"] = content > 0 ? median(pageMs) / content : 0;
    state.counters["rows_over_content"] = content > 0 ? median(rowsMs) / content : 0;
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
