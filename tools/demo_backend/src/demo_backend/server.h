#pragma once
// The reference backend: every endpoint the module speaks, media with Range support, and
// the /__control/ endpoints (faults, request log, reset) that tests drive it with.
// Listens on 127.0.0.1 only.

#include <memory>
#include <string>

namespace kivo::demo {

struct ServerOptions {
    std::string apiKey = "demo-key";
    std::string dbPath;       // empty: a fresh temporary file, removed with the server
    std::string mediaDir;     // folder served under /media/
    std::string publicUrl;    // empty: http://127.0.0.1:<port>
    bool configurationEnabled = true;  // false: /api/v1/sdk_configuration answers 404
    std::string startingPage;          // empty: the catalogue's starting page
};

class DemoServer {
public:
    explicit DemoServer(ServerOptions options);  // opens the database; throws std::runtime_error
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and returns the port; throws on failure.
    int bind(int port);
    // Serves until stop(); call after bind.
    void serve();
    // bind + serve on a thread of its own; returns once requests are accepted.
    int start(int port);
    void stop();

    int port() const;
    std::string baseUrl() const;  // the public URL media links are built from
    std::string databasePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kivo::demo
