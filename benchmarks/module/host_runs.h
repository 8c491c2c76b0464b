#pragma once
// What the module's benchmarks share: running kivo-host or the minimal program as a process
// and reading the "kivo-measure" line it prints, the demo backend as a process, medians and
// the counters tools/bench.sh reads.
#include "bench_programs.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kivo::bench {

using Figures = std::map<std::string, double>;

inline long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a program that prints one "kivo-measure k=v ..." line; its figures, with "start_ns"
// (when it was started) added. Empty on failure, with the reason in `error`.
inline std::optional<Figures> measure(const QString& program, const QStringList& args, std::string& error) {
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

inline std::optional<StartUpRun> startUp(const QString& program, QStringList args, std::string& error) {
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
inline void setSpread(benchmark::State& state, const std::string& name, const std::string& unit,
               const std::vector<double>& runs) {
    if (runs.empty()) return;
    const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    state.counters[name + "_lo_" + unit] = *lo;
    state.counters[name + "_hi_" + unit] = *hi;
}

inline void setFigure(benchmark::State& state, const std::string& name, const std::string& unit, double value,
               double reference, std::optional<double> goal = std::nullopt, int order = 0) {
    state.counters[name + "_" + unit] = value;
    state.counters[name + "_ref_" + unit] = reference;
    state.counters[name + "_ratio"] = reference > 0 ? value / reference : 0;
    if (goal) state.counters[name + "_goal"] = *goal;
    if (order) state.counters[name + "_order"] = order;
}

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
    // The backend's answer to a GET of `path` (with the demo key); empty on failure.
    std::string get(const std::string& path) {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Get(path, {{"Authorization", "Apikey demo-key"}});
        return r && r->status == 200 ? r->body : std::string();
    }
    // Every GET of `path` answered with `body` (until the next reset).
    bool answer(const std::string& path, const std::string& body) {
        httplib::Client c("127.0.0.1", port_);
        const nlohmann::json fault{{"path", path}, {"method", "GET"}, {"status", 200}, {"body", body}};
        auto r = c.Post("/__control/fault", fault.dump(), "application/json");
        return r && r->status == 200;
    }
    // The configuration the backend serves (null: its own again).
    bool serveConfiguration(const nlohmann::json& configuration) {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post("/__control/configuration", nlohmann::json{{"configuration", configuration}}.dump(),
                        "application/json");
        return r && r->status == 200;
    }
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

}  // namespace kivo::bench
