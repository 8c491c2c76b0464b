#pragma once
// The package's fonts, registered with the application's font database at start-up.

#include <QString>
#include <QStringList>

namespace kivo::components {

// The directory the build fetched the font files into.
QString defaultFontDir();

// Registers every .ttf/.otf file of dir (the default directory when empty) once per process
// and returns the families that are now available. Needs a QGuiApplication. Waits for a
// registration loadFontsInBackground() started.
QStringList loadFonts(const QString& dir = {});

// Registers the files of dir that are not registered yet on a worker thread (the font
// database is thread-safe): a module registers what its first frame needs, starts this, and
// calls loadFonts() before it draws anything else.
void loadFontsInBackground(const QString& dir = {});

// Only the upright regular faces of dir ("*Regular.ttf", not italic): what text at the default
// weight draws with. Registering a file parses all of it (some 0.5 ms each); a first frame
// needs one of eighteen.
QStringList loadRegularFonts(const QString& dir = {});

}  // namespace kivo::components
