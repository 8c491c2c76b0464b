#include "platform/channel/kivo_channel.h"
#include "platform/channel/kivo_channel_bridge.h"

#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using kivo::platform::MethodCall;
using kivo::platform::MethodReply;
using kivo::platform::MethodResult;
using kivo::test::waitUntil;

namespace {

struct Answer {
    int count = 0;
    kivo_channel_status status = KIVO_CHANNEL_SUCCESS;
    std::optional<std::string> text;
};

void recordAnswer(void* userData, kivo_channel_status status, const char* text) {
    auto* answer = static_cast<Answer*>(userData);
    ++answer->count;
    answer->status = status;
    answer->text = text ? std::optional<std::string>(text) : std::nullopt;
}

struct HostCalls {
    std::vector<std::string> methods;
    std::vector<std::optional<std::string>> arguments;
    std::vector<kivo_channel_call*> open;
};

void recordCall(void* userData, kivo_channel_call* call, const char* method, const char* arguments) {
    auto* calls = static_cast<HostCalls*>(userData);
    calls->methods.emplace_back(method);
    calls->arguments.push_back(arguments ? std::optional<std::string>(arguments) : std::nullopt);
    calls->open.push_back(call);
}

QCoro::Task<> collect(QCoro::Task<MethodReply> task, std::shared_ptr<std::optional<MethodReply>> out) {
    *out = co_await std::move(task);
}

struct ChannelDeleter {
    void operator()(kivo_channel* c) const { kivo_channel_destroy(c); }
};
using ChannelPtr = std::unique_ptr<kivo_channel, ChannelDeleter>;

}  // namespace

TEST(KivoChannelC, NameDefaultsToTheBuildTimeName) {
    ChannelPtr channel(kivo_channel_create(nullptr));
    ASSERT_TRUE(channel);
    EXPECT_STREQ(kivo_channel_name(channel.get()), KIVO_CHANNEL_NAME);
    ChannelPtr named(kivo_channel_create("org.example.other/result"));
    EXPECT_STREQ(kivo_channel_name(named.get()), "org.example.other/result");
    EXPECT_EQ(kivo_channel_create("bad\xff"), nullptr);
}

TEST(KivoChannelC, HostCallsTheModule) {
    ChannelPtr channel(kivo_channel_create(nullptr));
    std::vector<MethodCall> seen;
    kivo::platform::moduleEndpoint(channel.get())
        .setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
            seen.push_back(call);
            if (call.method == QStringLiteral("getResult")) co_return MethodResult::success();
            co_return MethodResult::error(QStringLiteral("unknown: ") + call.method);
        });

    Answer ok;
    kivo_channel_invoke(channel.get(), "getResult", "{\"userId\":\"\xc3\xa9\"}", recordAnswer, &ok);
    EXPECT_EQ(ok.count, 0);  // never inside the call
    ASSERT_TRUE(waitUntil([&] { return ok.count == 1; }));
    EXPECT_EQ(ok.status, KIVO_CHANNEL_SUCCESS);
    EXPECT_EQ(ok.text, std::nullopt);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(*seen[0].arguments.text(), QStringLiteral("{\"userId\":\"\u00e9\"}"));

    Answer failed;
    kivo_channel_invoke(channel.get(), "other", nullptr, recordAnswer, &failed);
    ASSERT_TRUE(waitUntil([&] { return failed.count == 1; }));
    EXPECT_EQ(failed.status, KIVO_CHANNEL_ERROR);
    EXPECT_EQ(failed.text, "unknown: other");
    EXPECT_TRUE(seen[1].arguments.isNone());
}

TEST(KivoChannelC, InvalidUtf8IsRefusedBeforeAnyHandler) {
    ChannelPtr channel(kivo_channel_create(nullptr));
    int calls = 0;
    kivo::platform::moduleEndpoint(channel.get())
        .setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
            ++calls;
            co_return MethodResult::success();
        });
    Answer answer;
    kivo_channel_invoke(channel.get(), "getResult", "{\"a\":\"\xc3\"}", recordAnswer, &answer);
    EXPECT_EQ(answer.count, 0);
    ASSERT_TRUE(waitUntil([&] { return answer.count == 1; }));
    EXPECT_EQ(answer.status, KIVO_CHANNEL_ERROR);
    EXPECT_NE(answer.text->find("UTF-8"), std::string::npos);
    kivo::test::spin(std::chrono::milliseconds(10));
    EXPECT_EQ(calls, 0);
}

TEST(KivoChannelC, ModuleWithoutHandlerAnswersNotImplemented) {
    ChannelPtr channel(kivo_channel_create(nullptr));
    Answer answer;
    kivo_channel_invoke(channel.get(), "getResult", "{}", recordAnswer, &answer);
    ASSERT_TRUE(waitUntil([&] { return answer.count == 1; }));
    EXPECT_EQ(answer.status, KIVO_CHANNEL_NOT_IMPLEMENTED);
}

TEST(KivoChannelC, ModuleCallsTheHostWhichRepliesLater) {
    ChannelPtr channel(kivo_channel_create(nullptr));
    auto& module = kivo::platform::moduleEndpoint(channel.get());

    auto unhandled = std::make_shared<std::optional<MethodReply>>();
    collect(module.invokeMethod(QStringLiteral("receiveResult"), "{}"), unhandled);
    ASSERT_TRUE(waitUntil([&] { return unhandled->has_value(); }));
    EXPECT_TRUE((*unhandled)->isNotImplemented());

    HostCalls calls;
    kivo_channel_set_call_handler(channel.get(), recordCall, &calls);
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(module.invokeMethod(QStringLiteral("receiveResult"), "{\"assessmentsStarted\":1}"), reply);
    ASSERT_TRUE(waitUntil([&] { return calls.open.size() == 1; }));
    EXPECT_EQ(calls.methods[0], "receiveResult");
    EXPECT_EQ(calls.arguments[0], "{\"assessmentsStarted\":1}");
    kivo::test::spin(std::chrono::milliseconds(10));
    EXPECT_FALSE(reply->has_value());  // waits for the host

    EXPECT_EQ(kivo_channel_reply(calls.open[0], KIVO_CHANNEL_SUCCESS, "received"), 0);
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
    EXPECT_EQ(**reply, MethodReply::success(QStringLiteral("received")));

    auto refused = std::make_shared<std::optional<MethodReply>>();
    collect(module.invokeMethod(QStringLiteral("receiveResult"), "{}"), refused);
    ASSERT_TRUE(waitUntil([&] { return calls.open.size() == 2; }));
    EXPECT_EQ(kivo_channel_reply(calls.open[1], KIVO_CHANNEL_ERROR, "no thanks"), 0);
    ASSERT_TRUE(waitUntil([&] { return refused->has_value(); }));
    EXPECT_EQ(**refused, MethodReply::error(QStringLiteral("no thanks")));
}

TEST(KivoChannelC, DestroyAnswersWaitingCallsBothWays) {
    kivo_channel* channel = kivo_channel_create(nullptr);
    auto& module = kivo::platform::moduleEndpoint(channel);
    // The module never finishes this call on its own.
    auto gate = std::make_shared<kivo::platform::Completion<MethodResult>>();
    module.setMethodCallHandler([gate](MethodCall) { return gate->wait(); });
    HostCalls calls;
    kivo_channel_set_call_handler(channel, recordCall, &calls);

    Answer answer;
    kivo_channel_invoke(channel, "getResult", "{}", recordAnswer, &answer);
    auto fromModule = std::make_shared<std::optional<MethodReply>>();
    collect(module.invokeMethod(QStringLiteral("receiveResult"), "{}"), fromModule);
    ASSERT_TRUE(waitUntil([&] { return calls.open.size() == 1; }));
    kivo::test::spin(std::chrono::milliseconds(10));
    EXPECT_EQ(answer.count, 0);

    kivo_channel_destroy(channel);
    EXPECT_EQ(answer.count, 1);  // answered inside destroy: user data may go right after
    EXPECT_EQ(answer.status, KIVO_CHANNEL_ERROR);
    ASSERT_TRUE(waitUntil([&] { return fromModule->has_value(); }));
    EXPECT_TRUE((*fromModule)->isError());

    // Late completions reach nobody; the open call is still freed by its reply.
    gate->complete(MethodResult::success());
    kivo::test::spin(std::chrono::milliseconds(10));
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(kivo_channel_reply(calls.open[0], KIVO_CHANNEL_SUCCESS, nullptr), -1);
}
