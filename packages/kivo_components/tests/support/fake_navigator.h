#pragma once
// A real navigator set up for the back and close rules: `setPages(true)` puts pages below the
// top one (canPop() then holds for a few pops), `pops` counts the routes that pop() removed.

#include "platform/navigation/navigator.h"

namespace kivo::test {

class FakeNavigator : public platform::Navigator {
public:
    FakeNavigator() {
        push(page(QStringLiteral("first")));
        connect(this, &platform::Navigator::routesChanged, this, [this] {
            if (!adjusting_ && depth() < depth_) pops += depth_ - depth();
            depth_ = depth();
        });
        depth_ = depth();
    }
    void setPages(bool pages) {
        adjusting_ = true;
        popUntil(QStringLiteral("first"));
        if (pages)
            for (int i = 0; i < 3; ++i) push(page(QStringLiteral("page-%1").arg(i)));
        adjusting_ = false;
        depth_ = depth();
    }
    int pops = 0;

private:
    static platform::Route page(const QString& name) {
        return platform::Route::page(name, QStringLiteral("Item"));
    }
    int depth_ = 0;
    bool adjusting_ = false;
};

}  // namespace kivo::test
