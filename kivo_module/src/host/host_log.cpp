#include "host/host_log.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace kivo::host {

namespace {

struct LogState {
    std::recursive_mutex mutex;  // the host may set its handler from inside it
    kivo_log_fn onLog = nullptr;
    void* userData = nullptr;
    kivo_log_level threshold = KIVO_LOG_WARNING;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState& state() {
    static LogState s;
    return s;
}

// Set while this thread is inside the host's handler: what it logs goes to standard error.
thread_local bool inHostHandler = false;

kivo_log_level levelOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return KIVO_LOG_DEBUG;
        case QtInfoMsg: return KIVO_LOG_INFO;
        case QtWarningMsg: return KIVO_LOG_WARNING;
        case QtCriticalMsg:
        case QtFatalMsg: return KIVO_LOG_ERROR;
    }
    return KIVO_LOG_ERROR;
}

void toStandardError(QtMessageHandler previous, QtMsgType type, const QMessageLogContext& context,
                     const QString& message) {
    if (previous) {
        previous(type, context, message);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogState& s = state();
    const kivo_log_level level = levelOf(type);
    if (inHostHandler) {
        toStandardError(nullptr, type, context, message);
        return;
    }
    std::unique_lock lock(s.mutex);
    // A fatal message always gets out: the process ends right after.
    if (level < s.threshold && type != QtFatalMsg) return;
    if (!s.onLog) {
        QtMessageHandler previous = s.previous;
        lock.unlock();
        toStandardError(previous, type, context, message);
        return;
    }
    const QByteArray text = message.toUtf8();
    const char* category = context.category ? context.category : "default";
    inHostHandler = true;
    s.onLog(s.userData, level, category, text.constData());
    inHostHandler = false;
}

}  // namespace

void installLogHandler() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.installed) return;
    s.installed = true;
    s.previous = qInstallMessageHandler(handleMessage);
}

void setLogHandler(kivo_log_fn onLog, void* userData, kivo_log_level threshold) {
    installLogHandler();
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.onLog = onLog;
    s.userData = userData;
    if (threshold < KIVO_LOG_DEBUG) threshold = KIVO_LOG_DEBUG;
    if (threshold > KIVO_LOG_ERROR) threshold = KIVO_LOG_ERROR;
    s.threshold = threshold;
}

}  // namespace kivo::host
