#pragma once
// A media server that accepts connections on 127.0.0.1 and never answers: it reads nothing,
// writes nothing and holds every connection until it is destroyed (then the peers see the
// connection close). For tests and benchmarks of players facing a stalled server.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::test {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;  // "http://127.0.0.1:<port><path>"
    // Connections accepted so far.
    int connections() const { return accepted_.load(); }

private:
    void run();

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace kivo::test
