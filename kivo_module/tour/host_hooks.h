#pragma once
// kivo-host's tour and measurement modes:
//   --tour SCRIPT --tour-out DIR --tour-backend URL [--config HOST_CONFIG] [--tour-audit]
//          [--tour-scenes NAME,NAME]
//   --measure-startup
//   --measure-content --config FILE
//   --measure-list SCREEN [--measure-scroll] --config FILE

class QCommandLineParser;

namespace kivo::platform {
class MethodChannel;
}
namespace kivo::module {
class KivoModule;
}

namespace kivo::tour {

void addHostOptions(QCommandLineParser& parser);

// Sets up the mode the command line asks for and returns true (the host then runs its event
// loop and nothing else); false when none was asked for. `host` is the host's end of the
// in-process channel (null with another transport). On a bad command line it prints why,
// sets exitCode and returns true with nothing started.
bool startHostMode(const QCommandLineParser& parser, module::KivoModule& module,
                   platform::MethodChannel* host, int& exitCode);

}  // namespace kivo::tour
