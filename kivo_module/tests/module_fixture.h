#pragma once
// The whole module in a real window, spoken to through an in-process channel as a host would.

#include "kivo_module/kivo_module.h"
#include "kivo_module/my_app.h"

#include "platform/channel/in_process_channel.h"
#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kivo::test {

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        channel_.host().setMethodCallHandler([this](platform::MethodCall call) {
            if (call.method == QLatin1String("receiveResult") && call.arguments.text())
                reports_.push_back(*call.arguments.text());
            return answer();
        });
        startModule();
    }

    void TearDown() override {
        module_.reset();
        spin(std::chrono::milliseconds(20));
    }

    void startModule(module::ModuleOptions options = {}) {
        module_.reset();
        module_ = std::make_unique<module::KivoModule>(channel_.module(), std::move(options));
        ASSERT_NE(module_->window(), nullptr);
    }

    platform::MethodReply send(const QString& text) {
        return await(channel_.host().invokeMethod(QStringLiteral("getResult"), text));
    }
    platform::MethodReply call(const QString& method, platform::MethodArgument arg) {
        return await(channel_.host().invokeMethod(method, std::move(arg)));
    }

    QStringList stack() const { return module_->app().navigator()->routeNames(); }

    // The first item with that objectName in the module's window, or null.
    QQuickItem* find(const QString& name) const { return findIn(module_->window()->contentItem(), name); }

    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (auto* child : item->childItems())
            if (auto* found = findIn(child, name)) return found;
        return nullptr;
    }

    bool waitForItem(const QString& name) {
        return waitUntil([&] {
            auto* item = find(name);
            return item && item->isVisible() && item->width() > 0;
        });
    }

    QImage grab(const QString& name) {
        spin(std::chrono::milliseconds(350));  // let the page transition settle
        QImage image = module_->window()->grabWindow();
        const QString dir = QStringLiteral(KIVO_BUILD_DIR "/screenshots");
        QDir().mkpath(dir);
        image.save(dir + "/" + name + ".png");
        return image;
    }

    state::Container& container() { return module_->container(); }

    platform::InProcessChannel channel_;
    std::unique_ptr<module::KivoModule> module_;
    std::vector<QString> reports_;

private:
    static QCoro::Task<platform::MethodResult> answer() {
        co_return platform::MethodResult::success();
    }
};

}  // namespace kivo::test
