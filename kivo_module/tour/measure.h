#pragma once
// Figures kivo-host prints for the benchmarks (benchmarks/module), one line on stdout:
//   --measure-startup   "kivo-measure first_frame_ns=<steady clock> vmhwm_kb=<peak RSS>"
//                       at the first frame (the splash screen), then quits
//   --measure-content   after the first frame, sends --config with "getResult" and prints
//                       "kivo-measure content_ms=<from the call to the frame> vmhwm_kb=...
//                       page_ms=... skeleton_ms=... rows_ms=..." at the first frame that draws
//                       the assessment list with its entries (the last three: when the page,
//                       its loading skeleton and its rows were first seen, polled every 5 ms;
//                       -1 when never seen);
//                       "kivo-measure unavailable=assessments" (exit 3) without that screen
// The steady clock is CLOCK_MONOTONIC, shared with the process that started this one.

#include <QString>

class QQuickWindow;

namespace kivo::platform {
class MethodChannel;
}
namespace kivo::module {
class KivoModule;
}

namespace kivo::tour {

// VmHWM of /proc/self/status in kB, -1 when unreadable.
long peakResidentKb();

void measureStartup(QQuickWindow* window);
void measureContent(module::KivoModule& module, platform::MethodChannel& host, QString configuration);

}  // namespace kivo::tour
