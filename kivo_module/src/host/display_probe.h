#pragma once
// Whether Qt can start a window system before it is asked to: a QGuiApplication without one
// ends the process (qFatal), which a host cannot catch.

#include <QString>

#include <memory>

namespace kivo::host {

struct DisplayProbe {
    bool canStart = true;
    bool offscreen = false;  // the platform that starts draws into memory
    QString why;             // when it cannot start: what each platform lacked
    // The probe's own connection to the X server, held until this is destroyed: keep it
    // until the application object is made. Closing the only client lets an X server
    // without -noreset (xvfb-run's) reset, and a connection made during the reset fails.
    std::shared_ptr<void> connection;
};

// The platforms Qt would try for this command line and environment ("-platform",
// QT_QPA_PLATFORM, the session type), in order; the first that can start decides.
DisplayProbe probeDisplay(int argc, char** argv);

}  // namespace kivo::host
