#include "kivo_components/theme/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

#include <future>
#include <mutex>

#ifndef KIVO_FONT_DIR
#define KIVO_FONT_DIR ""
#endif

namespace kivo::components {

QString defaultFontDir() { return QStringLiteral(KIVO_FONT_DIR); }

namespace {

std::mutex& fontsMutex() {
    static std::mutex m;
    return m;
}

std::future<void>& backgroundLoad() {
    static std::future<void> f;
    return f;
}

QStringList load(const QString& dir, bool regularOnly) {
    static QSet<QString> loadedFiles;
    static QStringList families;
    std::lock_guard lock(fontsMutex());
    const QDir d(dir.isEmpty() ? defaultFontDir() : dir);
    const auto files = d.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                       QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString base = file.completeBaseName();
        if (regularOnly && (!base.endsWith(QLatin1String("Regular")) || base.contains(QLatin1String("Italic"))))
            continue;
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

}  // namespace

QStringList loadFonts(const QString& dir) {
    if (backgroundLoad().valid()) backgroundLoad().get();
    return load(dir, false);
}

void loadFontsInBackground(const QString& dir) {
    if (backgroundLoad().valid()) return;
    backgroundLoad() = std::async(std::launch::async, [dir] { load(dir, false); });
}

QStringList loadRegularFonts(const QString& dir) { return load(dir, true); }

}  // namespace kivo::components
