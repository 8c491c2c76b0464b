#include "platform/timing/countdown.h"
#include "platform/timing/manual_clock.h"

#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using kivo::platform::Countdown;
using kivo::platform::ManualClock;
using kivo::platform::MonotonicTime;
using kivo::platform::SteadyClock;
using namespace std::chrono_literals;

namespace {

struct Report {
    long long atMs;
    long long seconds;  // -1: the end handler
    bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "{" << r.atMs << " ms: " << (r.seconds < 0 ? "end" : std::to_string(r.seconds)) << "}";
}

long long ms(MonotonicTime t) { return std::chrono::duration_cast<std::chrono::milliseconds>(t).count(); }

// A countdown on a manual clock that writes down what its handlers saw, and when.
struct Recorded {
    explicit Recorded(std::chrono::milliseconds preset)
        : countdown(clock, preset,
                    {.onSecond = [this](std::int64_t s) { reports.push_back({ms(clock.now()), s}); },
                     .onEnd = [this] { reports.push_back({ms(clock.now()), -1}); },
                     .onRunningChanged = [this] { ++runningChanges; }}) {}
    ManualClock clock;
    std::vector<Report> reports;
    int runningChanges = 0;
    Countdown countdown;
};

std::vector<Report> everySecondFrom(long long firstAt, long long first, long long endAt) {
    std::vector<Report> out;
    for (long long s = first, at = firstAt; s >= 0; --s, at += 1000) out.push_back({at, s});
    out.push_back({endAt, -1});
    return out;
}

}  // namespace

// The whole-second values and their moments, as a 1 ms refresh would see them, with one
// wake-up per value.
TEST(Countdown, ReportsEachWholeSecondAtItsMillisecondAndEndsAtZero) {
    struct Case {
        long long presetMs;
        std::vector<Report> expected;
    };
    const std::vector<Case> cases{
        {10000, everySecondFrom(1, 9, 10000)},    // prescription, 10 s: 9 first
        {11000, everySecondFrom(1, 10, 11000)},   // workout, 10 s: 10 first
        {3000, everySecondFrom(1, 2, 3000)},
        {1000, {{1, 0}, {1000, -1}}},
        {0, {{1, 0}, {1, -1}}},                  // ends on its first refresh
        {2500, {{1, 2}, {501, 1}, {1501, 0}, {2500, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presetMs);
        Recorded r(std::chrono::milliseconds(c.presetMs));
        EXPECT_EQ(r.countdown.seconds(), c.presetMs / 1000);  // shown before the first refresh
        r.countdown.start();
        r.clock.advance(30s);
        EXPECT_EQ(r.reports, c.expected);
        EXPECT_FALSE(r.countdown.isRunning());
        EXPECT_EQ(r.countdown.remainingMs(), 0);
        EXPECT_EQ(r.countdown.wakeups(), c.expected.size() - (c.presetMs == 0 ? 1 : 0));
        EXPECT_EQ(r.runningChanges, 2);
    }
}

TEST(Countdown, PausedTimeDoesNotCountAndAResumeReportsOnlyAChange) {
    Recorded r(10000ms);
    r.countdown.start();
    r.clock.advance(2500ms);  // 9, 8, 7
    r.countdown.stop();
    EXPECT_EQ(r.countdown.remainingMs(), 7500);
    r.clock.advance(60s);
    EXPECT_EQ(r.countdown.remainingMs(), 7500);
    EXPECT_EQ(r.reports.size(), 3u);

    r.countdown.start();  // at 62 500 ms
    r.clock.advance(500ms);
    EXPECT_EQ(r.reports.size(), 3u) << "still 7: nothing to report";
    EXPECT_EQ(r.countdown.remainingMs(), 7000);
    r.clock.advance(1ms);
    ASSERT_EQ(r.reports.size(), 4u);
    EXPECT_EQ(r.reports.back(), (Report{63001, 6}));
    r.clock.advance(60s);
    EXPECT_EQ(r.reports.back(), (Report{70000, -1}));
}

TEST(Countdown, StartWhileRunningAndStopWhileStoppedChangeNothing) {
    Recorded r(5000ms);
    r.countdown.stop();
    EXPECT_EQ(r.runningChanges, 0);
    r.countdown.start();
    r.clock.advance(1200ms);
    r.countdown.start();
    r.clock.advance(3800ms);
    EXPECT_EQ(r.reports, everySecondFrom(1, 4, 5000));
    EXPECT_EQ(r.runningChanges, 2);
}

TEST(Countdown, ResetPublishesThePresetAndReportsItOnceMore) {
    Recorded r(11000ms);
    r.countdown.start();
    r.clock.advance(6000ms);  // 10 .. 5
    ASSERT_EQ(r.reports.back(), (Report{5001, 5}));
    r.countdown.reset();
    EXPECT_FALSE(r.countdown.isRunning());
    EXPECT_EQ(r.countdown.seconds(), 11);
    EXPECT_EQ(r.countdown.remainingMs(), 11000);
    r.countdown.start();  // in the same turn, as a restart does
    r.clock.advance(1000ms);
    const std::vector<Report> afterReset{{6000, 11}, {6001, 10}};
    EXPECT_EQ(std::vector<Report>(r.reports.end() - 2, r.reports.end()), afterReset);

    // Reset while stopped: the preset is reported, nothing runs, no end handler.
    r.countdown.reset();
    r.clock.advance(30s);
    EXPECT_EQ(r.reports.back(), (Report{7000, 11}));
    EXPECT_EQ(r.countdown.remainingMs(), 11000);
}

TEST(Countdown, StartingAFinishedCountdownEndsItAgainOnItsFirstRefresh) {
    Recorded r(2000ms);
    r.countdown.start();
    r.clock.advance(5s);
    const auto before = r.reports.size();
    r.countdown.start();
    r.clock.advance(5s);
    ASSERT_EQ(r.reports.size(), before + 1) << "no second report: still 0";
    EXPECT_EQ(r.reports.back(), (Report{5001, -1}));
}

TEST(Countdown, HandlersMayStopResetOrDestroyIt) {
    ManualClock clock;
    std::vector<std::int64_t> seen;
    std::unique_ptr<Countdown> countdown;
    countdown = std::make_unique<Countdown>(
        clock, 5000ms,
        Countdown::Handlers{.onSecond =
                                [&](std::int64_t s) {
                                    seen.push_back(s);
                                    if (seen.size() == 2) countdown->stop();   // at 3
                                    if (seen.size() == 4) countdown->reset();  // at 1
                                },
                            .onEnd = [&] { countdown.reset(); }});
    countdown->start();
    clock.advance(10s);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{4, 3}));
    countdown->start();
    clock.advance(10s);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{4, 3, 2, 1, 5}));
    countdown->start();
    clock.advance(10s);
    EXPECT_EQ(countdown, nullptr) << "destroyed by its end handler";
}

// The real clock on the event loop: the same values, a few wake-ups.
TEST(Countdown, RunsOnTheSteadyClockWithAWakeUpPerValue) {
    SteadyClock clock;
    std::vector<std::int64_t> seen;
    bool ended = false;
    Countdown countdown(clock, 1100ms,
                        {.onSecond = [&](std::int64_t s) { seen.push_back(s); },
                         .onEnd = [&] { ended = true; }});
    countdown.start();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return ended; }, 5s));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(countdown.remainingMs(), 0);
    // First refresh, the drop to 0, the end; one more if a timer rang early.
    EXPECT_LE(countdown.wakeups(), 4u);
}

TEST(Countdown, OnTheSteadyClockItMayBeDestroyedByItsOwnEndHandler) {
    SteadyClock clock;
    bool ended = false;
    std::unique_ptr<Countdown> countdown;
    countdown = std::make_unique<Countdown>(clock, 50ms,
                                            Countdown::Handlers{.onEnd = [&] {
                                                ended = true;
                                                countdown.reset();
                                            }});
    countdown->start();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return ended; }, 5s));
    EXPECT_EQ(countdown, nullptr);
}
