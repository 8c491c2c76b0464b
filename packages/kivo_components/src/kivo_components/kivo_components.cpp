#include "kivo_components/kivo_components.h"

#include "kivo_components/common_widgets/tap_surface.h"
#include "kivo_components/theme/fonts.h"
#include "kivo_components/utils/icon_provider.h"
#include "kivo_components/utils/rounded_image_provider.h"

#include <QQmlEngine>

namespace kivo::components {

namespace {

void prepare(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    installAccessibleElements();
    if (!engine.imageProvider(QLatin1String(kIconProviderId)))
        engine.addImageProvider(QLatin1String(kIconProviderId), new IconImageProvider);
    if (!engine.imageProvider(QLatin1String(kAssetProviderId)))
        engine.addImageProvider(QLatin1String(kAssetProviderId), new AssetImageProvider);
    if (!engine.imageProvider(QLatin1String(kRoundedProviderId)))
        engine.addImageProvider(QLatin1String(kRoundedProviderId), new RoundedImageProvider);
}

}  // namespace

void prepareEngine(QQmlEngine& engine) {
    prepare(engine);
    loadFonts();
}

void prepareEngineForFirstFrame(QQmlEngine& engine) {
    prepare(engine);
    loadRegularFonts();
}

}  // namespace kivo::components
