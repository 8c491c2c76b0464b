#pragma once
// Helpers for tests that run on the Qt event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <QCoro/QCoroTask>

#include "test_cores.h"

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace kivo::test {

// Spins the event loop until pred() holds or the timeout runs out; returns pred(). The timeout
// is the limit on a quiet reference machine: it stretches with scaled() here (fewer cores, more
// load), so a limit only bounds how long a failing test takes, never what a passing one sees.
inline bool waitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(scaled(timeout));
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets queued work run for a while (for "nothing else happens" checks).
inline void spin(std::chrono::milliseconds time) {
    QDeadlineTimer deadline(time);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

namespace detail {
template <typename T>
QCoro::Task<> runCapturing(QCoro::Task<T> task, QEventLoop& loop, bool& done,
                           std::optional<T>& value, std::exception_ptr& error) {
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> runCapturing(QCoro::Task<> task, QEventLoop& loop, bool& done,
                                  std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace detail

// Runs a task to completion on the event loop and returns its value (rethrows its exception;
// QCoro::waitFor of QCoro 0.8 never returns when the task throws).
template <typename T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = detail::runCapturing(std::move(task), loop, done, value, error);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}
inline void await(QCoro::Task<>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = detail::runCapturing(std::move(task), loop, done, error);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
}

}  // namespace kivo::test
