#pragma once
// Which QtMultimedia backend the module plays media with, and loading it without blocking
// the GUI thread.

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QMediaDevices;

namespace kivo::platform {

// The backend the module is tested on ("ffmpeg" or "gstreamer").
QString preferredMediaBackend();

// Call before the application object is created: sets QT_MEDIA_BACKEND to the preferred
// backend unless the environment already names one (a deliberate override is kept).
// Returns the backend in effect.
QString selectMediaBackend();

// Loading the backend maps and relocates its libraries (with ffmpeg some 20 MB, over 100 ms
// of CPU): this happens once per process, on a worker thread; then the media integration is
// created on the GUI thread, which is quick once the libraries are in memory. The task ends
// on the GUI thread when the backend is ready; true when a backend is available. Nothing
// of QtMultimedia is used before that, so a module that never plays a video never loads it.
QCoro::Task<bool> prepareMediaBackend();

// True once prepareMediaBackend() has finished (successfully or not).
bool mediaBackendPrepared();

// The process's one QMediaDevices, made on the GUI thread when the backend was prepared
// (null before). Every QMediaDevices enters itself in a list of the backend that nothing
// guards, on construction and destruction: players on threads of their own listen to this
// one for device changes instead of making their own.
QMediaDevices* sharedMediaDevices();

// Calls `done` with prepareMediaBackend()'s answer once someone has prepared the backend (at
// once when that already happened), on the GUI thread, unless `context` is gone by then.
// Starts nothing itself.
void whenMediaBackendPrepared(QObject* context, std::function<void(bool available)> done);

}  // namespace kivo::platform
