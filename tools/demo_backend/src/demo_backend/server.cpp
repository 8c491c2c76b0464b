#include "demo_backend/server.h"

#include "demo_backend/catalogue.h"
#include "demo_backend/store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kivo::demo {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::size_t kLogCapacity = 5000;
constexpr std::size_t kLogBodyLimit = 64 * 1024;

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(dump(body), kJson);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string isoNowMs() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

std::optional<long> parseWhole(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The decimal id between prefix and suffix of text, when text is exactly that.
std::optional<int> idBetween(const std::string& text, const std::string& prefix, const std::string& suffix) {
    if (text.size() <= prefix.size() + suffix.size() || !startsWith(text, prefix) ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const auto id = parseWhole(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
    if (!id) return std::nullopt;
    return static_cast<int>(*id);
}

// A media path is plain names below the media folder: no "..", no absolute path.
bool isSafeMediaPath(const std::string& rel) {
    if (rel.empty() || rel.front() == '.' || rel.front() == '/' || rel.find("..") != std::string::npos) return false;
    return std::all_of(rel.begin(), rel.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '/';
    });
}

// Endpoints of the second client answer in the {"success", "result", "error_message"} form.
bool isEnvelopePath(const std::string& path) {
    return startsWith(path, "/api/v1/exercises/") || startsWith(path, "/api/v1/workout_templates/") ||
           startsWith(path, "/api/v1/movement_health/") || path == "/api/v1/body_segments/user_body_flags";
}

json envelope(const json& result) { return {{"success", true}, {"result", result}, {"error_message", nullptr}}; }
json envelopeError(const std::string& message) {
    return {{"success", false}, {"result", nullptr}, {"error_message", message}};
}

void sendError(httplib::Response& res, const std::string& path, int status, const std::string& message) {
    if (isEnvelopePath(path)) {
        sendJson(res, status, envelopeError(message));
    } else {
        sendJson(res, status, {{"error", message}});
    }
}

// Closes the connection a request came in on, so the client sees it end without an answer.
// The server side socket is found by its two ports.
void closeConnection(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof local;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &len) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != req.local_port) {
            continue;
        }
        len = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
            ntohs(peer.sin_port) != req.remote_port) {
            continue;
        }
        shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    closedir(dir);
}

std::string mimeType(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".wav") return "audio/wav";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".json") return kJson;
    return "application/octet-stream";
}

struct Fault {
    int id = 0;
    std::string path;  // exact, or a prefix when it ends with '*'
    std::optional<std::string> method;
    std::optional<int> status;
    std::optional<std::string> body;
    bool truncate = false;
    int delayMs = 0;
    bool close = false;
    int trickleMs = 0;  // one byte of the answer, then this pause, and so on
    std::optional<int> times;  // absent: until reset

    bool matches(const httplib::Request& req) const {
        if (method && !iequals(*method, req.method)) return false;
        if (!path.empty() && path.back() == '*') return startsWith(req.path, path.substr(0, path.size() - 1));
        return req.path == path;
    }
    json toJson() const {
        auto opt = [](const auto& v) { return v ? json(*v) : json(nullptr); };
        return {{"id", id},           {"path", path},         {"method", opt(method)},
                {"status", opt(status)}, {"body", opt(body)}, {"truncate", truncate},
                {"delay_ms", delayMs}, {"close", close},      {"trickle_ms", trickleMs},
                {"times", opt(times)}};
    }
};

Fault parseFault(const json& j) {
    if (!j.is_object()) throw std::invalid_argument("a fault is a JSON object");
    Fault f;
    const auto path = j.find("path");
    if (path == j.end() || !path->is_string() || !startsWith(path->get<std::string>(), "/")) {
        throw std::invalid_argument("\"path\" must be a text starting with /");
    }
    f.path = path->get<std::string>();
    auto optField = [&](const char* key, auto check) {
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) return false;
        if (!check(*it)) throw std::invalid_argument(std::string("\"") + key + "\" has the wrong type or range");
        return true;
    };
    if (optField("method", [](const json& v) { return v.is_string(); })) f.method = j.at("method").get<std::string>();
    if (optField("status", [](const json& v) {
            return v.is_number_integer() && v.get<int>() >= 100 && v.get<int>() <= 599;
        })) {
        f.status = j.at("status").get<int>();
    }
    if (optField("body", [](const json& v) { return v.is_string(); })) f.body = j.at("body").get<std::string>();
    if (optField("truncate", [](const json& v) { return v.is_boolean(); })) f.truncate = j.at("truncate").get<bool>();
    if (optField("close", [](const json& v) { return v.is_boolean(); })) f.close = j.at("close").get<bool>();
    if (optField("delay_ms", [](const json& v) {
            return v.is_number_integer() && v.get<long>() >= 0 && v.get<long>() <= 120000;
        })) {
        f.delayMs = j.at("delay_ms").get<int>();
    }
    if (optField("trickle_ms", [](const json& v) {
            return v.is_number_integer() && v.get<long>() >= 0 && v.get<long>() <= 10000;
        })) {
        f.trickleMs = j.at("trickle_ms").get<int>();
    }
    if (optField("times", [](const json& v) { return v.is_number_integer() && v.get<long>() >= 1; })) {
        f.times = j.at("times").get<int>();
    }
    return f;
}

}  // namespace

struct DemoServer::Impl {
    ServerOptions options;
    std::string dbPath;
    bool ownsDb = false;
    json sample;
    std::unique_ptr<Store> store;
    std::unique_ptr<Catalogue> catalogue;
    httplib::Server http;
    std::thread thread;
    int port = 0;

    std::mutex mutex;  // guards everything below
    std::deque<json> log;
    std::int64_t nextSeq = 1;
    std::vector<Fault> faults;
    int nextFaultId = 1;
    bool configurationEnabled = true;
    std::optional<json> configurationOverride;

    explicit Impl(ServerOptions o) : options(std::move(o)) {
        sample = json::parse(sampleCatalogueText());
        dbPath = options.dbPath;
        if (dbPath.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "kivo-demo-XXXXXX.sqlite").string();
            const int fd = mkstemps(tmpl.data(), 7);
            if (fd < 0) throw std::runtime_error("cannot create a temporary database file");
            ::close(fd);
            fs::remove(tmpl);
            dbPath = tmpl;
            ownsDb = true;
        }
        store = std::make_unique<Store>(dbPath);
        catalogue = std::make_unique<Catalogue>(store->loadOrSeed(sample));
        configurationEnabled = options.configurationEnabled;
        // A connection closed under a pending write must not end the process.
        std::signal(SIGPIPE, SIG_IGN);

        auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        http.Get(".*", handler);
        http.Post(".*", handler);
        http.Delete(".*", handler);
        http.set_payload_max_length(8 * 1024 * 1024);
        // Headers and body leave in separate writes: without TCP_NODELAY the body waits for
        // the client's delayed ACK (~40 ms per response). Set before binding, so every
        // accepted socket inherits it.
        http.set_tcp_nodelay(true);
    }

    ~Impl() {
        if (ownsDb) {
            std::error_code ec;
            fs::remove(dbPath, ec);
            fs::remove(dbPath + "-wal", ec);
            fs::remove(dbPath + "-shm", ec);
        }
    }

    std::string baseUrl() const {
        std::string url = options.publicUrl.empty() ? "http://127.0.0.1:" + std::to_string(port) : options.publicUrl;
        while (!url.empty() && url.back() == '/') url.pop_back();
        return url;
    }

    // --- the request pipeline --------------------------------------------------------

    std::optional<Fault> takeFault(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (!it->matches(req)) continue;
            Fault f = *it;
            if (it->times && --*it->times == 0) faults.erase(it);
            return f;
        }
        return std::nullopt;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        const bool control = startsWith(req.path, "/__control/");
        const std::optional<Fault> fault = control ? std::nullopt : takeFault(req);
        bool closed = false;
        if (fault && fault->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault && fault->close && !fault->truncate) {
            closeConnection(req);
            closed = true;
            res.status = 500;
        } else if (fault && fault->status) {
            res.status = *fault->status;
            res.set_content(fault->body.value_or(dump({{"error", "injected fault"}})), kJson);
        } else if (fault && fault->body) {
            res.status = 200;
            res.set_content(*fault->body, kJson);
        } else {
            try {
                route(req, res);
            } catch (const std::exception& e) {
                sendError(res, req.path, 500, std::string("internal error: ") + e.what());
            }
        }
        if (fault && fault->truncate && !closed) truncate(res, fault->close);
        if (fault && fault->trickleMs > 0 && !closed) trickle(res, fault->trickleMs);
        if (!control) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            record(req, res, fault.has_value(), closed, ms);
        }
    }

    // Half of the body: with close, the full length is announced and the connection ends early.
    static void truncate(httplib::Response& res, bool close) {
        const std::string full = res.body;
        const std::string half = full.substr(0, full.size() / 2);
        std::string type = res.get_header_value("Content-Type");
        if (type.empty()) type = kJson;
        if (!close) {
            res.body = half;
            return;
        }
        res.body.clear();
        res.set_content_provider(full.size(), type, [half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0 && !half.empty()) sink.write(half.data(), half.size());
            return false;
        });
    }

    // The answer one byte at a time, `ms` apart, until it is out or the client has gone.
    static void trickle(httplib::Response& res, int ms) {
        if (res.content_provider_) return;  // already streamed (truncate with close)
        const std::string full = res.body;
        std::string type = res.get_header_value("Content-Type");
        if (type.empty()) type = kJson;
        res.body.clear();
        res.set_content_provider(full.size(), type, [full, ms](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return offset < full.size() && sink.write(full.data() + offset, 1);
        });
    }

    void record(const httplib::Request& req, const httplib::Response& res, bool faulted, bool closed, double ms) {
        json headers = json::array();
        for (const auto& [name, value] : req.headers) {
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
                continue;
            }
            std::string shown = value;
            if (iequals(name, "authorization")) {
                shown = startsWith(value, "Apikey ") ? "Apikey ***" : "***";
            }
            headers.push_back({{"name", name}, {"value", shown}});
        }
        const auto q = req.target.find('?');
        int status = res.status;
        if (status == -1) status = req.ranges.empty() ? 200 : 206;
        json entry = {{"method", req.method},
                      {"path", req.path},
                      {"query", q == std::string::npos ? "" : req.target.substr(q + 1)},
                      {"headers", headers},
                      {"body", req.body.size() > kLogBodyLimit ? req.body.substr(0, kLogBodyLimit) : req.body},
                      {"status", closed ? 0 : status},
                      {"fault", faulted},
                      {"closed", closed},
                      {"duration_ms", ms}};
        std::lock_guard lock(mutex);
        entry["seq"] = nextSeq++;
        log.push_back(std::move(entry));
        while (log.size() > kLogCapacity) log.pop_front();
    }

    void route(const httplib::Request& req, httplib::Response& res) {
        if (startsWith(req.path, "/media/")) {
            if (req.method != "GET" && req.method != "HEAD") return sendError(res, req.path, 405, "method not allowed");
            return serveMedia(req, res);
        }
        if (startsWith(req.path, "/__control/")) return control(req, res);
        if (startsWith(req.path, "/api/")) {
            const std::string expected = "Apikey " + options.apiKey;
            // Header names compare without regard to case, so "authorization" is found too.
            if (!req.has_header("Authorization") || req.get_header_value("Authorization") != expected) {
                return sendError(res, req.path, 401, "missing or invalid API key");
            }
            return api(req, res);
        }
        sendError(res, req.path, 404, "not found: " + req.path);
    }

    // --- media -------------------------------------------------------------------------

    void serveMedia(const httplib::Request& req, httplib::Response& res) {
        const std::string rel = req.path.substr(7);
        if (!isSafeMediaPath(rel) || options.mediaDir.empty()) {
            return sendError(res, req.path, 404, "no such media file");
        }
        const fs::path file = fs::path(options.mediaDir) / rel;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return sendError(res, req.path, 404, "no such media file");
        std::ifstream in(file, std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        // The status stays unset, so a Range request is answered with 206 and the slice.
        res.set_content(data.str(), mimeType(rel));
        res.set_header("Accept-Ranges", "bytes");
        res.set_header("Cache-Control", "public, max-age=3600");
    }

    // --- control -----------------------------------------------------------------------

    void control(const httplib::Request& req, httplib::Response& res) {
        const std::string& p = req.path;
        auto body = [&]() -> json {
            if (req.body.empty()) return json::object();
            return json::parse(req.body);
        };
        try {
            if (p == "/__control/log" && req.method == "GET") {
                std::int64_t since = 0;
                if (req.has_param("since")) since = parseWhole(req.get_param_value("since")).value_or(0);
                json out = json::array();
                std::lock_guard lock(mutex);
                for (const auto& e : log) {
                    if (e.at("seq").get<std::int64_t>() > since) out.push_back(e);
                }
                return sendJson(res, 200, {{"result", out}});
            }
            if (p == "/__control/fault" && req.method == "POST") {
                Fault f = parseFault(body());
                std::lock_guard lock(mutex);
                f.id = nextFaultId++;
                faults.push_back(f);
                return sendJson(res, 200, {{"result", f.toJson()}});
            }
            if (p == "/__control/faults" && req.method == "GET") {
                json out = json::array();
                std::lock_guard lock(mutex);
                for (const auto& f : faults) out.push_back(f.toJson());
                return sendJson(res, 200, {{"result", out}});
            }
            if (p == "/__control/faults" && req.method == "DELETE") {
                std::lock_guard lock(mutex);
                faults.clear();
                return sendJson(res, 200, {{"result", "ok"}});
            }
            if (p == "/__control/reset" && req.method == "POST") {
                const json b = body();
                const bool data = b.is_object() && b.value("data", false);
                if (data) store->resetUserData(sample);
                std::lock_guard lock(mutex);
                log.clear();
                faults.clear();
                configurationEnabled = options.configurationEnabled;
                configurationOverride.reset();
                return sendJson(res, 200, {{"result", "ok"}});
            }
            if (p == "/__control/configuration" && req.method == "POST") {
                const json b = body();
                if (!b.is_object()) throw std::invalid_argument("a JSON object is expected");
                std::lock_guard lock(mutex);
                if (const auto it = b.find("enabled"); it != b.end()) {
                    if (!it->is_boolean()) throw std::invalid_argument("\"enabled\" must be a boolean");
                    configurationEnabled = it->get<bool>();
                }
                if (const auto it = b.find("configuration"); it != b.end()) {
                    if (it->is_null()) {
                        configurationOverride.reset();
                    } else if (it->is_object()) {
                        configurationOverride = *it;
                    } else {
                        throw std::invalid_argument("\"configuration\" must be an object or null");
                    }
                }
                return sendJson(res, 200, {{"result", {{"enabled", configurationEnabled}}}});
            }
            if (p == "/__control/events" && req.method == "GET") {
                return sendJson(res, 200, {{"result", store->events()}});
            }
            if (p == "/__control/status" && req.method == "GET") {
                return sendJson(res, 200,
                                {{"result",
                                  {{"base_url", baseUrl()},
                                   {"port", port},
                                   {"database", dbPath},
                                   {"media_dir", options.mediaDir},
                                   {"sample_user_id", sample.at("sample_user").at("user_id")}}}});
            }
        } catch (const json::exception& e) {
            return sendJson(res, 400, {{"error", std::string("invalid JSON: ") + e.what()}});
        } catch (const std::invalid_argument& e) {
            return sendJson(res, 400, {{"error", e.what()}});
        }
        sendJson(res, 404, {{"error", "no control endpoint " + req.method + " " + p}});
    }

    // --- the API -----------------------------------------------------------------------

    std::optional<std::string> userIdParam(const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("user_id") || req.get_param_value("user_id").empty()) {
            sendError(res, req.path, 400, "the query parameter user_id is required");
            return std::nullopt;
        }
        return req.get_param_value("user_id");
    }

    void api(const httplib::Request& req, httplib::Response& res) {
        const std::string& p = req.path;
        const bool get = req.method == "GET";
        const bool post = req.method == "POST";
        const std::string base = baseUrl();
        const auto assessmentId = idBetween(p, "/api/v1/assessments/", "");
        const auto exerciseId = idBetween(p, "/api/v1/partner_exercises/", "");
        const auto reliefId = idBetween(p, "/api/v1/relief/", "/next_page");
        const auto templateId = idBetween(p, "/api/v1/workout_templates/", "/generate_workout");

        auto wrongMethod = [&] { sendError(res, p, 405, "method " + req.method + " not allowed on " + p); };

        if (p == "/api/v1/sdk_configuration") {
            if (!get) return wrongMethod();
            json config;
            {
                std::lock_guard lock(mutex);
                if (!configurationEnabled) return sendJson(res, 404, {{"error", "no configuration"}});
                if (configurationOverride) {
                    config = *configurationOverride;
                } else {
                    config = catalogue->configuration();
                    if (!options.startingPage.empty()) config["startingPage"] = options.startingPage;
                }
            }
            return sendJson(res, 200, {{"result", config}});
        }
        if (p == "/api/v1/assessments") {
            if (!get) return wrongMethod();
            return sendJson(res, 200, {{"result", catalogue->assessments(base)}});
        }
        if (assessmentId) {
            if (!get) return wrongMethod();
            const auto a = catalogue->assessment(*assessmentId, base);
            if (!a) return sendError(res, p, 404, "no assessment " + std::to_string(*assessmentId));
            return sendJson(res, 200, {{"result", *a}});
        }
        if (p == "/api/v1/assessments_dimensions") {
            if (!get) return wrongMethod();
            return sendJson(res, 200, {{"result", catalogue->dimensions(base)}});
        }
        if (p == "/api/v1/assessment_values") {
            if (get) {
                const auto user = userIdParam(req, res);
                if (!user) return;
                return sendJson(res, 200, {{"result", catalogue->userValues(store->values(*user))}});
            }
            if (post) return submitValues(req, res);
            return wrongMethod();
        }
        if (p == "/api/v1/body_segments/body_segment_exercises") {
            if (!get) return wrongMethod();
            const auto user = userIdParam(req, res);
            if (!user) return;
            const bool exclude = req.get_param_value("exclude_all_equipment") == "true";
            return sendJson(res, 200, {{"result", catalogue->prescriptions(store->values(*user), exclude, base)}});
        }
        if (exerciseId) {
            if (!get) return wrongMethod();
            const auto e = catalogue->partnerExercise(*exerciseId, base);
            if (!e) return sendError(res, p, 404, "no exercise " + std::to_string(*exerciseId));
            return sendJson(res, 200, {{"result", *e}});
        }
        if (reliefId) {
            if (!post) return wrongMethod();
            return nextReliefPage(*reliefId, req, res);
        }
        if (p == "/api/v1/events") {
            if (!post) return wrongMethod();
            return submitEvent(req, res);
        }
        if (p == "/api/v1/exercises/equipment") {
            if (!get) return wrongMethod();
            return sendJson(res, 200, envelope(catalogue->equipment()));
        }
        if (p == "/api/v1/workout_templates/attributes") {
            if (!get) return wrongMethod();
            return sendJson(res, 200, envelope(catalogue->templateAttributes()));
        }
        if (p == "/api/v1/workout_templates/list") {
            if (!get) return wrongMethod();
            const auto user = userIdParam(req, res);
            if (!user) return;
            std::optional<std::string> tag;
            if (req.has_param("tags")) tag = req.get_param_value("tags");
            const bool assessed = !store->values(*user).empty();
            return sendJson(res, 200, envelope(catalogue->templates(tag, base, assessed)));
        }
        if (templateId) {
            if (!get) return wrongMethod();
            const auto user = userIdParam(req, res);
            if (!user) return;
            const auto* t = catalogue->findTemplate(*templateId);
            if (!t) return sendError(res, p, 404, "Workout template " + std::to_string(*templateId) + " not found");
            WorkoutChoice choice{t->duration, t->areaOfBody, t->modality,
                                 std::set<int>(t->equipmentNeeded.begin(), t->equipmentNeeded.end()), t->id};
            return sendWorkout(res, *user, choice);
        }
        if (p == "/api/v1/workout_templates/generate_workout_from_attributes") {
            if (!get) return wrongMethod();
            return workoutFromAttributes(req, res);
        }
        if (p == "/api/v1/movement_health/score") {
            if (!get) return wrongMethod();
            const auto user = userIdParam(req, res);
            if (!user) return;
            const auto score = catalogue->healthScore(store->values(*user));
            return sendJson(res, 200,
                            envelope({{"movement_health_score", score ? json(*score) : json(nullptr)}}));
        }
        if (p == "/api/v1/body_segments/user_body_flags") {
            if (!get) return wrongMethod();
            const auto user = userIdParam(req, res);
            if (!user) return;
            return sendJson(res, 200, envelope(catalogue->bodyFlags(store->values(*user))));
        }
        sendError(res, p, 404, "not found: " + p);
    }

    void submitValues(const httplib::Request& req, httplib::Response& res) {
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return sendError(res, req.path, 400, "the body is not valid JSON");
        if (!body.is_array() || body.empty()) {
            return sendError(res, req.path, 400, "the body must be an array of {user_id, assessment_values} objects");
        }
        // Everything is checked before anything is stored, so a refused submission changes nothing.
        std::vector<std::pair<std::string, std::vector<Answer>>> submissions;
        for (const auto& item : body) {
            if (!item.is_object()) return sendError(res, req.path, 400, "every element must be an object");
            const auto user = item.find("user_id");
            if (user == item.end() || !user->is_string() || user->get<std::string>().empty()) {
                return sendError(res, req.path, 400, "\"user_id\" must be a non-empty text");
            }
            const auto values = item.find("assessment_values");
            if (values == item.end() || !values->is_object() || values->empty()) {
                return sendError(res, req.path, 400, "\"assessment_values\" must be a non-empty object");
            }
            std::vector<Answer> answers;
            for (const auto& [key, v] : values->items()) {
                const auto id = parseWhole(key);
                if (!id) return sendError(res, req.path, 400, "\"" + key + "\" is not an assessment id");
                Answer a;
                a.assessmentId = static_cast<int>(*id);
                if (v.is_string()) {
                    a.value = v.get<std::string>();
                } else if (v.is_object() && v.contains("left_value") && v.contains("right_value") &&
                           v.at("left_value").is_string() && v.at("right_value").is_string()) {
                    a.leftValue = v.at("left_value").get<std::string>();
                    a.rightValue = v.at("right_value").get<std::string>();
                } else {
                    return sendError(res, req.path, 400,
                                     "the answer of assessment " + key +
                                         " must be a text or an object with left_value and right_value texts");
                }
                if (const auto problem = catalogue->checkAnswer(a)) return sendError(res, req.path, 400, *problem);
                answers.push_back(std::move(a));
            }
            submissions.emplace_back(user->get<std::string>(), std::move(answers));
        }
        json stored = json::array();
        for (const auto& [user, answers] : submissions) {
            store->saveValues(user, answers);
            for (const auto& v : catalogue->userValues(store->values(user))) {
                for (const auto& a : answers) {
                    if (v.at("assessment_id").get<int>() == a.assessmentId) stored.push_back(v);
                }
            }
        }
        sendJson(res, 200, {{"result", stored}});
    }

    void submitEvent(const httplib::Request& req, httplib::Response& res) {
        const json e = json::parse(req.body, nullptr, false);
        if (e.is_discarded() || !e.is_object()) return sendError(res, req.path, 400, "the body must be a JSON object");
        if (!e.contains("user_id") || !e.at("user_id").is_string()) {
            return sendError(res, req.path, 400, "\"user_id\" must be a text");
        }
        if (!e.contains("name") || !e.at("name").is_string() || e.at("name").get<std::string>().empty()) {
            return sendError(res, req.path, 400, "\"name\" must be a non-empty text");
        }
        for (const char* key : {"ref_type", "ref_id"}) {
            if (e.contains(key) && !e.at(key).is_null() && !e.at(key).is_string()) {
                return sendError(res, req.path, 400, std::string("\"") + key + "\" must be a text or null");
            }
        }
        if (e.contains("properties") && !e.at("properties").is_null() && !e.at("properties").is_object()) {
            return sendError(res, req.path, 400, "\"properties\" must be an object or null");
        }
        const auto id = store->addEvent(e);
        sendJson(res, 200, {{"result", {{"id", id}}}});
    }

    void nextReliefPage(int flowId, const httplib::Request& req, httplib::Response& res) {
        if (!catalogue->hasReliefFlow(flowId)) return sendError(res, req.path, 404, "no relief flow " + std::to_string(flowId));
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return sendError(res, req.path, 400, "the body must be a JSON object");
        if (!body.contains("current_node") || !body.at("current_node").is_number_integer()) {
            return sendError(res, req.path, 400, "\"current_node\" must be an integer");
        }
        std::map<std::string, std::string> answers;
        if (body.contains("assessment_values")) {
            const auto& values = body.at("assessment_values");
            if (!values.is_object()) return sendError(res, req.path, 400, "\"assessment_values\" must be an object");
            for (const auto& [key, v] : values.items()) {
                if (!v.is_string()) {
                    return sendError(res, req.path, 400, "the answer of assessment " + key + " must be a text");
                }
                answers[key] = v.get<std::string>();
            }
        }
        try {
            const auto step = catalogue->reliefNext(flowId, body.at("current_node").get<int>(), answers);
            json result = {{"node_id", step.nodeId ? json(*step.nodeId) : json(nullptr)},
                           {"page", step.page ? *step.page : json(nullptr)}};
            sendJson(res, 200, {{"result", result}});
        } catch (const std::invalid_argument& e) {
            sendError(res, req.path, 400, e.what());
        }
    }

    void workoutFromAttributes(const httplib::Request& req, httplib::Response& res) {
        const auto user = userIdParam(req, res);
        if (!user) return;
        const json attributes = catalogue->templateAttributes();
        auto listed = [&](const char* key, const std::string& v) {
            for (const auto& x : attributes.at(key)) {
                if (x == v) return true;
            }
            return false;
        };
        WorkoutChoice choice;
        for (const auto& [key, value] : req.params) {
            if (key == "duration") {
                const auto minutes = parseWhole(value);
                if (!minutes || *minutes == 0) {
                    return sendError(res, req.path, 400, "duration must be a whole number of minutes, not \"" + value + "\"");
                }
                choice.duration = static_cast<int>(*minutes);
            } else if (key == "area_of_body") {
                if (!listed("Area_of_body", value)) return sendError(res, req.path, 400, "unknown area_of_body \"" + value + "\"");
                choice.areaOfBody = value;
            } else if (key == "modality") {
                if (!listed("Modality", value)) return sendError(res, req.path, 400, "unknown modality \"" + value + "\"");
                choice.modality = value;
            } else if (startsWith(key, "available_equipment[")) {
                const auto id = idBetween(key, "available_equipment[", "]");
                bool known = false;
                for (const auto& e : catalogue->equipment()) known = known || (id && e.at("id").get<int>() == *id);
                if (!known) return sendError(res, req.path, 400, "unknown equipment \"" + key + "\"");
                choice.availableEquipment.insert(*id);
            }
        }
        sendWorkout(res, *user, choice);
    }

    void sendWorkout(httplib::Response& res, const std::string& user, const WorkoutChoice& choice) {
        const auto body = catalogue->workoutBody(choice, baseUrl());
        if (!body) return sendJson(res, 200, envelopeError("No workout matches the selected attributes"));
        const std::string now = isoNowMs();
        json workout = {{"id", store->newWorkoutId(user, choice.templateId)},
                        {"workout_template_body", *body},
                        {"partner_id", 1},
                        {"created_at", now},
                        {"updated_at", now}};
        sendJson(res, 200, envelope(workout));
    }
};

DemoServer::DemoServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DemoServer::~DemoServer() { stop(); }

int DemoServer::bind(int port) {
    if (port == 0) {
        impl_->port = impl_->http.bind_to_any_port("127.0.0.1");
        if (impl_->port <= 0) throw std::runtime_error("cannot bind 127.0.0.1 to a free port");
    } else {
        if (!impl_->http.bind_to_port("127.0.0.1", port)) {
            throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
        }
        impl_->port = port;
    }
    return impl_->port;
}

void DemoServer::serve() { impl_->http.listen_after_bind(); }

int DemoServer::start(int port) {
    const int bound = bind(port);
    impl_->thread = std::thread([this] { serve(); });
    return bound;
}

void DemoServer::stop() {
    impl_->http.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int DemoServer::port() const { return impl_->port; }
std::string DemoServer::baseUrl() const { return impl_->baseUrl(); }
std::string DemoServer::databasePath() const { return impl_->dbPath; }

}  // namespace kivo::demo
