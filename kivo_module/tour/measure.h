#pragma once
// Figures kivo-host prints for the benchmarks (benchmarks/module), one line on stdout:
//   --measure-startup   "kivo-measure first_frame_ns=<steady clock> vmhwm_kb=<peak RSS>
//                       loaded_ns=... app_ns=... window_ns=..." at the first frame (the splash
//                       screen), then quits; the marks: the program's static initialisation
//                       ran (libraries loaded), the application object made, the module and
//                       its window made
//   --measure-content   after the first frame, sends --config with "getResult" and prints
//                       "kivo-measure content_ms=<from the call to the frame> vmhwm_kb=...
//                       requests=<API requests> start_ms=... requests_ms=... decode_ms=...
//                       build_ms=... model_ms=... delegates_ms=... frame_ms=..." at the first
//                       frame that draws the assessment list with its entries. The phases add
//                       up to content_ms: getResult to the first request; the requests, made to
//                       answered; the gaps between an answer and the next request (decoding);
//                       the last answer to its rows in the page's model (decoding it, building
//                       the categories, the holder's data turned into rows); the page swapping
//                       its skeleton for the list (making the list and its model); its rows;
//                       the frame that draws them (-1: not seen);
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

// --measure-list SCREEN [--measure-scroll]: after the first frame, sends the configuration;
// prints "kivo-measure data_ms=<the last API answer to the first frame drawing a row>
// vmhwm_kb=... rows_made=<rows made by then> open_ms=<showing the whole list, where the
// screen needs a tap for it, to its frame> open_vmhwm_kb=... scroll_gap_ms=<the longest gap
// between frames scrolling the list end to end, one viewport a frame> still_gap_ms=<the
// longest gap of as many frames standing still, each repainted> scroll_frames=...
// scroll_ms=... scroll_vmhwm_kb=..." (-1: not measured). SCREEN: assessments,
// prescriptions, session-overview, health-score, session-builder, dashboard, minis.
void measureList(module::KivoModule& module, platform::MethodChannel& host, QString configuration, QString screen,
                 bool scroll);

}  // namespace kivo::tour
