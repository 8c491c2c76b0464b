#pragma once
// Which QtMultimedia backend the module plays media with.

#include <QString>

namespace kivo::platform {

// The backend the module is tested on ("ffmpeg" or "gstreamer").
QString preferredMediaBackend();

// Call before the application object is created: sets QT_MEDIA_BACKEND to the preferred
// backend unless the environment already names one (a deliberate override is kept).
// Returns the backend in effect.
QString selectMediaBackend();

}  // namespace kivo::platform
