#pragma once
// The package's fonts, registered with the application's font database at start-up.

#include <QString>
#include <QStringList>

namespace kivo::components {

// The directory the build fetched the font files into.
QString defaultFontDir();

// Registers every .ttf/.otf file of dir (the default directory when empty) once per process
// and returns the families that are now available. Needs a QGuiApplication.
QStringList loadFonts(const QString& dir = {});

}  // namespace kivo::components
