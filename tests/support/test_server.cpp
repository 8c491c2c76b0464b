#include "test_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace kivo::test {

namespace {
// Index of the request the current worker thread recorded last: the body is read only after
// the pre-routing hook, so the route handlers fill it in.

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& kv) { return iequals(kv.first, name); });
}

TestServer::TestServer() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        record(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Short keep-alive: stopping waits for idle connections of the client to time out.
    server_.set_keep_alive_timeout(1);
    // Headers and body leave in separate writes: without TCP_NODELAY the body waits for the
    // client's delayed ACK (~40 ms per response). Set before binding, so every accepted
    // socket inherits it.
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string TestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestServer::get(const std::string& pattern, Handler h) { server_.Get(pattern, std::move(h)); }
void TestServer::post(const std::string& pattern, Handler h) {
    server_.Post(pattern, [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex_);
            // The body is read after routing starts: fill it into this request's record.
            const auto it = inFlight_.find(&req);
            if (it != inFlight_.end() && it->second < requests_.size())
                requests_[it->second].body = req.body;
        }
        h(req, res);
    });
}

void TestServer::getFixed(const std::string& pattern, int status, std::string body,
                          std::string contentType) {
    get(pattern, [=](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, contentType);
    });
}

void TestServer::postFixed(const std::string& pattern, int status, std::string body,
                           std::string contentType) {
    post(pattern, [=](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, contentType);
    });
}

void TestServer::record(const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    const auto q = req.target.find('?');
    r.path = req.target.substr(0, q);
    r.rawQuery = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
    r.body = req.body;
    std::lock_guard lock(mutex_);
    inFlight_[&req] = requests_.size();
    requests_.push_back(std::move(r));
}

std::vector<RecordedRequest> TestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t TestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void TestServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    inFlight_.clear();
}

}  // namespace kivo::test
