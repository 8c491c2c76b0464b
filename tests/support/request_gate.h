#pragma once
// Holds server requests until the test lets them through. Handlers run on the server's own
// threads and call pass(); the test thread calls open(). Opening is idempotent and happens
// on destruction too, so a failed assertion never leaves a server thread blocked.
//
//   RequestGate gate;               // closed
//   server.post("/x", [&](auto&, auto& res) { gate.pass(); res.set_content("", "text/plain"); });
//   ... ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
//   gate.open();

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "test_cores.h"

namespace kivo::test {

class RequestGate {
public:
    explicit RequestGate(bool open = false) : open_(open) {}
    ~RequestGate() { open(); }
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    void close() {
        std::lock_guard l(m_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard l(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // Blocks the calling server thread until the gate opens (at most `limit` on the reference
    // machine, stretched by scaled() here).
    void pass(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock l(m_);
        ++waiting_;
        cv_.wait_for(l, scaled(limit), [this] { return open_; });
        --waiting_;
        ++passed_;
    }
    // Requests held right now, and requests let through so far.
    int waiting() const {
        std::lock_guard l(m_);
        return waiting_;
    }
    int passed() const {
        std::lock_guard l(m_);
        return passed_;
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool open_;
    int waiting_ = 0;
    int passed_ = 0;
};

}  // namespace kivo::test
