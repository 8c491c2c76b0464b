// kivo-host: embeds the module the way a phone host would, in a 390 by 844 window.
#include "kivo_module/module.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    kivo::module::loadModule(engine);
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
