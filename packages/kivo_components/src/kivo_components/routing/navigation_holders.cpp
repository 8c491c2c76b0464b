#include "kivo_components/routing/navigation_holders.h"

namespace kivo::components {

platform::Navigator* navigatorOf(const state::Ref& ref) {
    try {
        return ref.read(navigatorProvider).data();
    } catch (const state::DisposedError&) {
        return nullptr;
    }
}

platform::Navigator* navigatorOf(state::Container& container) {
    return container.read(navigatorProvider).data();
}

void closeModule(const state::Ref& ref) {
    CloseModule close;
    try {
        close = ref.read(closeModuleProvider);
    } catch (const state::DisposedError&) {
        return;
    }
    close();
}

}  // namespace kivo::components
