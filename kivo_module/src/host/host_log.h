#pragma once
// Where the process's Qt messages go once the module's C interface is in use: the host's log
// handler, or standard error (the host's earlier Qt handler when it had one), each above a
// threshold. The default threshold is warnings: the media backend's debug chatter (codec
// listings, hardware decoder probes) stays out of the host's standard error.

#include "host/kivo_module.h"

namespace kivo::host {

// Installs the module's Qt message handler once (later calls do nothing).
void installLogHandler();

// kivo_module_set_log_handler.
void setLogHandler(kivo_log_fn onLog, void* userData, kivo_log_level threshold);

// Once the media backend is loaded: FFmpeg's own lines (written straight to standard error
// otherwise, past Qt) go the same way, with the category "ffmpeg". Does nothing when FFmpeg
// is not loaded. Returns true when its log is routed.
bool routeMediaBackendLog();

// One line into the host's log (or standard error), as a Qt message would go.
void deliver(kivo_log_level level, const char* category, const char* message);

}  // namespace kivo::host
