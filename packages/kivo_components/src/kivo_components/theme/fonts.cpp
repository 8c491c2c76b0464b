#include "kivo_components/theme/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

#ifndef KIVO_FONT_DIR
#define KIVO_FONT_DIR ""
#endif

namespace kivo::components {

QString defaultFontDir() { return QStringLiteral(KIVO_FONT_DIR); }

QStringList loadFonts(const QString& dir) {
    static QSet<QString> loadedFiles;
    static QStringList families;
    const QDir d(dir.isEmpty() ? defaultFontDir() : dir);
    const auto files = d.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                       QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        if (loadedFiles.contains(path)) continue;
        loadedFiles.insert(path);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family)) families.push_back(family);
    }
    return families;
}

}  // namespace kivo::components
