#include "host/host_log.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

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

#if defined(Q_OS_LINUX)
// FFmpeg's levels (libavutil/log.h): panic 0, fatal 8, error 16, warning 24, info 32,
// verbose 40, debug 48, trace 56.
kivo_log_level levelOfFfmpeg(int level) {
    if (level <= 16) return KIVO_LOG_ERROR;
    if (level <= 24) return KIVO_LOG_WARNING;
    if (level <= 32) return KIVO_LOG_INFO;
    return KIVO_LOG_DEBUG;
}

using FormatLine = void (*)(void*, int, const char*, va_list, char*, int, int*);
FormatLine formatFfmpegLine = nullptr;

void ffmpegLog(void* context, int level, const char* format, va_list arguments) {
    const kivo_log_level kivoLevel = levelOfFfmpeg(level);
    {
        std::lock_guard lock(state().mutex);
        if (kivoLevel < state().threshold) return;
    }
    char line[1024];
    thread_local int printPrefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    if (formatFfmpegLine)
        formatFfmpegLine(context, level, format, copy, line, int(sizeof line), &printPrefix);
    else
        std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n > 0) deliver(kivoLevel, "ffmpeg", line);
}
#endif

}  // namespace

void deliver(kivo_log_level level, const char* category, const char* message) {
    LogState& s = state();
    if (inHostHandler) {
        std::fprintf(stderr, "%s: %s\n", category, message);
        return;
    }
    std::unique_lock lock(s.mutex);
    if (level < s.threshold) return;
    if (!s.onLog) {
        lock.unlock();
        std::fprintf(stderr, "%s: %s\n", category, message);
        std::fflush(stderr);
        return;
    }
    inHostHandler = true;
    s.onLog(s.userData, level, category, message);
    inHostHandler = false;
}

bool routeMediaBackendLog() {
#if defined(Q_OS_LINUX)
    // Only an FFmpeg already in the process (Qt's media plugin loads it): never load it here.
    for (const char* name : {"libavutil.so.57", "libavutil.so.58", "libavutil.so.59", "libavutil.so.56"}) {
        void* avutil = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        if (!avutil) continue;
        using SetCallback = void (*)(void (*)(void*, int, const char*, va_list));
        auto setCallback = reinterpret_cast<SetCallback>(dlsym(avutil, "av_log_set_callback"));
        formatFfmpegLine = reinterpret_cast<FormatLine>(dlsym(avutil, "av_log_format_line"));
        if (setCallback) setCallback(ffmpegLog);
        // The reference taken by dlopen keeps FFmpeg, and so the callback's caller, loaded.
        return setCallback != nullptr;
    }
#endif
    return false;
}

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
