// (1) 200 sequential resource calls against a loopback server vs the same 200 requests with a
//     bare QNetworkAccessManager loop, in the same run; (3) decoding a 1 MB catalogue response
//     against nlohmann::json::parse of the same bytes.

#include "catalogue.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/assessments_resource.h"
#include "kivo_api/response.h"
#include "platform/network.h"

#include "qt_test_helpers.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <memory>
#include <thread>

namespace {

constexpr int kCalls = 200;
const std::string kUserValues =
    R"({"result":[{"id":1,"user_id":"u","kivo_user_id":2,"partner_id":3,"assessment_id":4,"value":"5"}]})";

// A plain loopback server with TCP_NODELAY set before it binds: without it the server's
// split header/body writes wait for the client's delayed ACK (~40 ms) and both loops would
// measure only that.
struct Loopback {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Loopback() {
        server.set_tcp_nodelay(true);
        server.Get("/api/v1/assessment_values", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kUserValues, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
};

Loopback& server() {
    static auto* s = new Loopback;  // lives until exit, like the shared network manager
    return *s;
}

void resourceCalls(const kivo::api::KivoApi& api) {
    for (int i = 0; i < kCalls; ++i) {
        auto values = kivo::test::await(api.assessmentsResource().getUserAssessmentsValues("u"));
        benchmark::DoNotOptimize(values);
    }
}

void bareCalls(const QUrl& url) {
    QNetworkAccessManager* nam = kivo::platform::sharedNetworkAccessManager();
    for (int i = 0; i < kCalls; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Apikey key");
        QNetworkReply* reply = nam->get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        QByteArray body = reply->readAll();
        benchmark::DoNotOptimize(body);
        reply->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Both loops in the same iteration, alternating, so that the ratio is not skewed by drift.
void BM_ResourceVsBareQnam200(benchmark::State& state) {
    kivo::api::KivoApi api("key", server().baseUrl());
    const QUrl url = api.requestUrl("/api/v1/assessment_values",
                                    kivo::api::QueryParameters{{"user_id", "u"}});
    resourceCalls(api);  // warm the connection
    double resource = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bareCalls(url);
        auto t1 = std::chrono::steady_clock::now();
        resourceCalls(api);
        auto t2 = std::chrono::steady_clock::now();
        bare += std::chrono::duration<double, std::milli>(t1 - t0).count();
        resource += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    // 200 resource calls against the same 200 requests made bare (tools/bench.sh naming).
    const double n = static_cast<double>(state.iterations());
    state.counters["resource_calls_ms"] = resource / n;
    state.counters["resource_calls_ref_ms"] = bare / n;
    state.counters["resource_calls_ratio"] = bare > 0 ? resource / bare : 0;
}
BENCHMARK(BM_ResourceVsBareQnam200)->Unit(benchmark::kMillisecond)->Iterations(10);

// The module's decode (parse, then read every record) against nlohmann's own parse of the
// same bytes into a plain document, alternating in each iteration.
void BM_DecodeCatalogue1MB(benchmark::State& state) {
    const std::string text = kivo::bench::catalogueBody(1 << 20);
    const QByteArray bytes = QByteArray::fromStdString(text);
    std::size_t count = 0;
    std::vector<double> decodes, parses;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        kivo::api::HttpResponse response;
        response.statusCode = 200;
        response.body = kivo::api::decodeBody(bytes, "application/json; charset=utf-8");
        auto list = kivo::api::readResult("GET /assessments", response,
                                          [](const kivo::api::ordered_json& result) {
                                              return kivo::api::json::readArray<
                                                  kivo::api::Assessment>(result);
                                          });
        count = list.size();
        benchmark::DoNotOptimize(list);
        auto t1 = std::chrono::steady_clock::now();
        auto plain = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(plain);
        auto t2 = std::chrono::steady_clock::now();
        decodes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        parses.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(decodes.begin(), decodes.end());
    std::sort(parses.begin(), parses.end());
    const double decode = decodes[decodes.size() / 2], parse = parses[parses.size() / 2];
    state.counters["decode_ms"] = decode;
    state.counters["decode_ref_ms"] = parse;
    state.counters["decode_ratio"] = parse > 0 ? decode / parse : 0;
    state.counters["assessments"] = static_cast<double>(count);
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetLabel("reference: nlohmann::json::parse of the same bytes");
}
BENCHMARK(BM_DecodeCatalogue1MB)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
