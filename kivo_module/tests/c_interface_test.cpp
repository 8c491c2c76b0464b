#include "host/kivo_module.h"

#include "host/kivo_module_object.h"
#include "kivo_components/routing/kivo_shell.h"
#include "kivo_module/kivo_module.h"

#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Host {
    std::vector<std::pair<kivo_channel_status, std::string>> replies;
    std::vector<std::string> calls;
    int closes = 0;
};

void onReply(void* user, kivo_channel_status status, const char* text) {
    static_cast<Host*>(user)->replies.emplace_back(status, text ? text : "");
}

void onCall(void* user, kivo_channel_call* call, const char* method, const char* arguments) {
    static_cast<Host*>(user)->calls.push_back(std::string(method) + " " + (arguments ? arguments : ""));
    kivo_channel_reply(call, KIVO_CHANNEL_SUCCESS, nullptr);
}

void onClose(void* user) { ++static_cast<Host*>(user)->closes; }

}  // namespace

TEST(ModuleCInterface, ConfigurationInUsageReportOut) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), 0);
    kivo_module* m = kivo_module_create(nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(kivo_module_channel_name(m), KIVO_CHANNEL_NAME);

    Host host;
    kivo_module_set_call_handler(m, onCall, &host);
    kivo_module_set_close_handler(m, onClose, &host);
    kivo_module_invoke(m, "getResult", R"({"apiKey":"k","userId":"u","startingPage":"directory"})",
                       onReply, &host);
    kivo_module_invoke(m, "getResult", "{broken", onReply, &host);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return host.replies.size() == 2; }));
    EXPECT_EQ(host.replies[0].first, KIVO_CHANNEL_SUCCESS);
    EXPECT_EQ(host.replies[1].first, KIVO_CHANNEL_ERROR);
    EXPECT_NE(host.replies[1].second.find("not valid JSON"), std::string::npos);

    // A close control of the module: the report reaches the host, and the close request.
    kivo_module_object(m)->container().read(kivo::components::kivoShellProvider)->closeModule();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !host.calls.empty() && host.closes == 1; }));
    EXPECT_EQ(host.calls[0],
              R"(receiveResult {"assessmentsStarted":0,"assessmentsSubmitted":0,"exercisesViewed":0,)"
              R"("workoutsStarted":0,"workoutsCompleted":0})");
    kivo_module_destroy(m);
    kivo_module_destroy(nullptr);
}
