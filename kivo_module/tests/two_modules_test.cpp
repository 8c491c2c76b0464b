// Two modules in one process, one through the C++ API and one through the C interface:
// each keeps its own navigation, theme, keys, usage counters, close routine and report.

#include "host/kivo_module.h"
#include "host/kivo_module_object.h"

#include "kivo_module/kivo_module.h"
#include "kivo_module/my_app.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/kivo_shell.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/theme/theme_providers.h"

#include "platform/channel/in_process_channel.h"
#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kivo::components::KivoShell;
using kivo::components::KivoTheme;
using kivo::module::KivoModule;
using kivo::test::waitUntil;

struct CHost {
    std::vector<std::string> calls;
    int replies = 0;
    int closes = 0;
};

void onReply(void* user, kivo_channel_status, const char*) { ++static_cast<CHost*>(user)->replies; }
void onCall(void* user, kivo_channel_call* call, const char* method, const char* arguments) {
    static_cast<CHost*>(user)->calls.push_back(std::string(method) + " " + (arguments ? arguments : ""));
    kivo_channel_reply(call, KIVO_CHANNEL_SUCCESS, nullptr);
}
void onClose(void* user) { ++static_cast<CHost*>(user)->closes; }

QCoro::Task<kivo::platform::MethodResult> accept() { co_return kivo::platform::MethodResult::success(); }

// The theme that QML of this module's window sees (KivoTheme.<member> on its content).
KivoTheme* windowTheme(KivoModule& m) {
    return qobject_cast<KivoTheme*>(
        qmlAttachedPropertiesObject<KivoTheme>(m.window()->contentItem()->childItems().value(0)));
}

std::string report(int started) {
    return "receiveResult {\"assessmentsStarted\":" + std::to_string(started) +
           R"(,"assessmentsSubmitted":0,"exercisesViewed":0,"workoutsStarted":0,"workoutsCompleted":0})";
}

}  // namespace

TEST(TwoModules, KeepTheirOwnNavigationThemeKeysCountersAndClose) {
    // A: the C++ API.
    kivo::platform::InProcessChannel channel;
    std::vector<QString> reportsA;
    channel.host().setMethodCallHandler([&](kivo::platform::MethodCall call) {
        if (call.method == QLatin1String("receiveResult") && call.arguments.text())
            reportsA.push_back(*call.arguments.text());
        return accept();
    });
    int closesA = 0;
    auto a = std::make_unique<KivoModule>(channel.module());
    QObject::connect(a.get(), &KivoModule::closeRequested, [&] { ++closesA; });

    // B: the C interface.
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), 0);
    kivo_module* handle = kivo_module_create(nullptr);
    ASSERT_NE(handle, nullptr);
    KivoModule& b = *kivo_module_object(handle);
    CHost hostB;
    kivo_module_set_call_handler(handle, onCall, &hostB);
    kivo_module_set_close_handler(handle, onClose, &hostB);

    // Each its own configuration.
    kivo::test::await(channel.host().invokeMethod(
        QStringLiteral("getResult"),
        QStringLiteral(R"({"apiKey":"ka","userId":"ua","startingPage":"assessment","primaryColor":"#112233"})")));
    kivo_module_invoke(handle, "getResult",
                       R"({"apiKey":"kb","userId":"ub","startingPage":"directory","primaryColor":"#445566"})",
                       onReply, &hostB);
    ASSERT_TRUE(waitUntil([&] { return hostB.replies == 1; }));

    // Navigation: A opened on an assessment without an id, B on the directory.
    EXPECT_EQ(a->app().navigator()->routeNames(), QStringList{"empty-keys"});
    EXPECT_EQ(b.app().navigator()->routeNames(), QStringList{"directory"});
    auto* shellA = a->container().read(kivo::components::kivoShellProvider);
    auto* shellB = b.container().read(kivo::components::kivoShellProvider);
    EXPECT_NE(shellA, shellB);
    EXPECT_EQ(shellA->navigator(), a->app().navigator());
    EXPECT_EQ(shellB->navigator(), b.app().navigator());
    a->app().navigator()->push(*kivo::components::makeRoute(QStringLiteral("assessments")));
    EXPECT_EQ(b.app().navigator()->routeNames(), QStringList{"directory"});

    // Keys and theme, also as each window's QML sees it.
    EXPECT_EQ(a->container().read(kivo::components::moduleKeysManagerProvider).userId, "ua");
    EXPECT_EQ(b.container().read(kivo::components::moduleKeysManagerProvider).userId, "ub");
    EXPECT_EQ(a->container().read(kivo::components::kivoThemeProvider)->appTheme().primary.argb, 0xFF112233u);
    EXPECT_EQ(b.container().read(kivo::components::kivoThemeProvider)->appTheme().primary.argb, 0xFF445566u);
    ASSERT_NE(windowTheme(*a), nullptr);
    ASSERT_NE(windowTheme(b), nullptr);
    EXPECT_EQ(windowTheme(*a)->primaryColor(), QColor("#112233"));
    EXPECT_EQ(windowTheme(b)->primaryColor(), QColor("#445566"));

    // Counters: a start in A is A's alone.
    a->container().read(kivo::components::usageDataManagerProvider.notifier()).incrementAssessmentsStarted();
    EXPECT_EQ(b.container().read(kivo::components::usageDataManagerProvider).assessmentsStarted, 0);

    // Closing A (its close control) reports to A's host only, and closes A only.
    shellA->closeModule();
    ASSERT_TRUE(waitUntil([&] { return reportsA.size() == 1 && closesA == 1; }));
    EXPECT_EQ("receiveResult " + reportsA[0].toStdString(), report(1));
    // B's report would have come the same way, as soon.
    EXPECT_TRUE(hostB.calls.empty());
    EXPECT_EQ(hostB.closes, 0);

    // Closing B: its own report, its own close; A hears nothing more.
    shellB->goBackOrClose();  // the first page: back closes
    ASSERT_TRUE(waitUntil([&] { return hostB.calls.size() == 1 && hostB.closes == 1; }));
    EXPECT_EQ(hostB.calls[0], report(0));
    EXPECT_EQ(reportsA.size(), 1u);
    EXPECT_EQ(closesA, 1);

    // One going leaves the other working.
    a.reset();
    kivo::test::spin(std::chrono::milliseconds(20));
    b.app().navigator()->push(*kivo::components::makeRoute(QStringLiteral("assessments")));
    EXPECT_EQ(b.app().navigator()->routeNames(), (QStringList{"directory", "assessments"}));
    EXPECT_TRUE(shellB->canPop());
    kivo_module_destroy(handle);
}
