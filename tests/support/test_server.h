#pragma once
// A real HTTP server on 127.0.0.1 for tests: scripted handlers, every request recorded.

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::test {

struct RecordedRequest {
    std::string method;
    std::string path;      // as sent, without the query
    std::string rawQuery;  // the bytes after '?', exactly as sent ("" when none)
    std::multimap<std::string, std::string> headers;  // names as sent
    std::string body;

    // First header whose name matches case-insensitively, or "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

class TestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

    // pattern is a regular expression matched against the whole path.
    void get(const std::string& pattern, Handler h);
    void post(const std::string& pattern, Handler h);
    // Convenience: answer with a fixed status, body and content type.
    void getFixed(const std::string& pattern, int status, std::string body,
                  std::string contentType = "application/json");
    void postFixed(const std::string& pattern, int status, std::string body,
                   std::string contentType = "application/json");

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();

    httplib::Server& raw() { return server_; }

private:
    void record(const httplib::Request& req);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::map<const httplib::Request*, std::size_t> inFlight_;  // request -> its record
};

}  // namespace kivo::test
