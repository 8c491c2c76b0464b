#include "kivo_module/my_app.h"

#include "kivo_module/start_table.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/theme/theme_providers.h"

namespace kivo::module {

using components::ModuleKeys;
using components::moduleKeysManagerProvider;

AppInputs buildAppInputs(state::Ref& ref) {
    const auto& keys = moduleKeysManagerProvider;
    return AppInputs{
        .startingPage = ref.watch(keys.select(&ModuleKeys::startingPage)),
        .assessmentId = ref.watch(keys.select(&ModuleKeys::assessmentId)),
        .reliefId = ref.watch(keys.select(&ModuleKeys::reliefId)),
        .isAppBarTransparent = ref.watch(keys.select(&ModuleKeys::isAppBarTransparent)),
        .primaryColor = ref.watch(keys.select(&ModuleKeys::primaryColor)),
        .fontFamily = ref.watch(keys.select(&ModuleKeys::fontFamily)),
        .colorTheme = ref.watch(components::colorThemeNotifierProvider),
        .textTheme = ref.watch(components::textThemeNotifierProvider),
    };
}

MyApp::MyApp(state::Container& container, QObject* parent)
    : QObject(parent), container_(container) {
    subscription_ = container_.listen(
        myAppProvider, [this](const AppInputs&, const AppInputs& next) { rebuild(next); });
    rebuild(container_.read(myAppProvider));
}

MyApp::~MyApp() {
    try {
        if (components::navigatorOf(container_) == navigator_)
            container_.read(components::navigatorProvider.notifier()).set(nullptr);
    } catch (const state::DisposedError&) {
    }
    delete navigator_;
}

void MyApp::rebuild(const AppInputs& in) {
    container_.read(components::kivoThemeProvider)
        ->apply(in.colorTheme, in.textTheme, in.primaryColor, in.isAppBarTransparent, in.fontFamily);

    const QString key = QStringLiteral("key-") + QString::fromStdString(in.startingPage);
    if (key == key_ && navigator_) return;  // same starting page: keep the stack
    key_ = key;

    // A new starting page throws the whole stack away and starts from the start table.
    QPointer<platform::Navigator> old = navigator_;
    navigator_ = new platform::Navigator(this);
    const StartRoute start = startRouteFor(in.startingPage, in.assessmentId, in.reliefId);
    // The splash draws one font; the screen configured after it, many.
    if (start.routeName != components::route_names::kSplashPage)
        container_.read(components::kivoThemeProvider)->prepareFonts();
    if (auto route = components::makeRoute(start.routeName, start.arguments))
        navigator_->push(*route);
    container_.read(components::navigatorProvider.notifier()).set(navigator_);
    emit navigatorChanged();
    if (old) old->deleteLater();
}

}  // namespace kivo::module
