#pragma once
// A host on the C interface for tests: records every answer, call, close and log line it
// gets, and on which thread each arrived.

#include "host/kivo_module.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace kivo::test {

struct CHost {
    struct Reply {
        kivo_channel_status status;
        std::string text;
    };
    std::vector<Reply> replies;
    std::vector<std::string> calls;  // "<method> <arguments>"
    int closes = 0;
    // Callbacks that arrived on another thread than the one that made the module.
    int offThreadCallbacks = 0;
    QThread* moduleThread = QThread::currentThread();

    void note() {
        if (QThread::currentThread() != moduleThread) ++offThreadCallbacks;
    }

    static void onReply(void* user, kivo_channel_status status, const char* text) {
        auto* host = static_cast<CHost*>(user);
        host->note();
        host->replies.push_back({status, text ? text : ""});
    }
    static void onCall(void* user, kivo_channel_call* call, const char* method, const char* arguments) {
        auto* host = static_cast<CHost*>(user);
        host->note();
        host->calls.push_back(std::string(method) + " " + (arguments ? arguments : ""));
        kivo_channel_reply(call, KIVO_CHANNEL_SUCCESS, nullptr);
    }
    static void onClose(void* user) {
        auto* host = static_cast<CHost*>(user);
        host->note();
        ++host->closes;
    }

    void attach(kivo_module* m) {
        kivo_module_set_call_handler(m, onCall, this);
        kivo_module_set_close_handler(m, onClose, this);
    }
};

// The log lines of the module's category ("kivo.host") and all others, from any thread.
struct LogRecorder {
    std::mutex mutex;
    std::vector<std::string> hostLines;
    std::vector<std::pair<kivo_log_level, std::string>> all;  // "<category>: <message>"

    static void onLog(void* user, kivo_log_level level, const char* category, const char* message) {
        auto* log = static_cast<LogRecorder*>(user);
        std::lock_guard lock(log->mutex);
        log->all.emplace_back(level, std::string(category) + ": " + message);
        if (std::string(category) == "kivo.host") log->hostLines.push_back(message);
    }
    std::vector<std::string> host() {
        std::lock_guard lock(mutex);
        return hostLines;
    }
    void install(kivo_log_level threshold = KIVO_LOG_DEBUG) {
        kivo_module_set_log_handler(onLog, this, threshold);
    }
    ~LogRecorder() { kivo_module_set_log_handler(nullptr, nullptr, KIVO_LOG_WARNING); }
};

inline std::string usageReport(int assessmentsStarted) {
    return "receiveResult {\"assessmentsStarted\":" + std::to_string(assessmentsStarted) +
           R"(,"assessmentsSubmitted":0,"exercisesViewed":0,"workoutsStarted":0,"workoutsCompleted":0})";
}

}  // namespace kivo::test
