// kivo-tour-check DIR [NAME...]: checks a tour's output folder. Every scene of its
// manifest.json ran or was skipped because its screen is not in the build, every picture it
// lists exists and is not blank, and every NAME given has its NAME.png. Exit 0 when all hold.
#include "tour/image_check.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>

#include <nlohmann/json.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kivo-tour-check DIR [NAME...]\n");
        return 2;
    }
    const QDir dir(args.at(1));
    int problems = 0;
    auto problem = [&problems](const QString& text) {
        std::fprintf(stderr, "tour-check: %s\n", qPrintable(text));
        ++problems;
    };
    auto checkPicture = [&](const QString& file) {
        const QString path = dir.filePath(file);
        if (!QFile::exists(path)) return problem(QStringLiteral("%1 is missing").arg(file));
        const QImage image(path);
        if (image.isNull()) return problem(QStringLiteral("%1 is not a picture").arg(file));
        if (kivo::tour::looksBlank(image)) problem(QStringLiteral("%1 is blank").arg(file));
    };

    QFile manifestFile(dir.filePath(QStringLiteral("manifest.json")));
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        problem(QStringLiteral("no manifest.json in %1").arg(dir.path()));
        return 1;
    }
    nlohmann::json manifest;
    try {
        manifest = nlohmann::json::parse(manifestFile.readAll().toStdString());
    } catch (const std::exception& e) {
        problem(QStringLiteral("manifest.json: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    if (!QFile::exists(dir.filePath(QStringLiteral("index.html")))) problem(QStringLiteral("index.html is missing"));
    int pictures = 0;
    for (const auto& scene : manifest.value("scenes", nlohmann::json::array())) {
        const QString name = QString::fromStdString(scene.value("name", ""));
        const QString status = QString::fromStdString(scene.value("status", ""));
        const QString note = QString::fromStdString(scene.value("note", ""));
        if (status == QLatin1String("skipped")) {
            if (!note.contains(QLatin1String("not in this build")))
                problem(QStringLiteral("scene %1 was skipped: %2").arg(name, note));
            continue;
        }
        if (status != QLatin1String("done")) problem(QStringLiteral("scene %1 %2: %3").arg(name, status, note));
        for (const auto& shot : scene.value("shots", nlohmann::json::array())) {
            checkPicture(QString::fromStdString(shot.value("file", "")));
            ++pictures;
        }
    }
    for (int i = 2; i < args.size(); ++i) checkPicture(args.at(i) + QStringLiteral(".png"));
    std::fprintf(stderr, "tour-check: %d pictures, %d problems\n", pictures, problems);
    return problems == 0 ? 0 : 1;
}
