#include "kivo_module/module.h"

#include "kivo_components/kivo_components.h"

#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(KivoPlugin)
Q_IMPORT_QML_PLUGIN(Kivo_ModulePlugin)

namespace kivo::module {

void loadModule(QQmlApplicationEngine& engine) {
    components::prepareEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Kivo/Module/qml/Main.qml")));
}

}  // namespace kivo::module
