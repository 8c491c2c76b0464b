#pragma once
// A loopback address where no server listens, for "the server has gone" cases. The port is
// bound (never listened on) for the object's life, so no other test or process can take it
// meanwhile: connecting is refused at once.

#include <string>

namespace kivo::test {

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace kivo::test
