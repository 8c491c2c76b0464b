#include "platform/channel/in_process_channel.h"

#include "qt_test_helpers.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using kivo::platform::InProcessChannel;
using kivo::platform::MethodArgument;
using kivo::platform::MethodCall;
using kivo::platform::MethodChannel;
using kivo::platform::MethodReply;
using kivo::platform::MethodResult;
using kivo::test::await;
using kivo::test::waitUntil;

namespace {

QCoro::Task<> collect(QCoro::Task<MethodReply> task, std::shared_ptr<std::optional<MethodReply>> out) {
    *out = co_await std::move(task);
}

}  // namespace

TEST(MethodChannel, NameIsTheBuildTimeName) {
    InProcessChannel channel;
    EXPECT_EQ(channel.name(), QStringLiteral(KIVO_CHANNEL_NAME));
    EXPECT_EQ(channel.module().name(), MethodChannel::defaultName());
    EXPECT_TRUE(channel.name().endsWith(QStringLiteral(".test_kivo_module/result")));
}

TEST(MethodChannel, CallsTravelBothWays) {
    InProcessChannel channel;
    std::vector<MethodCall> moduleCalls;
    std::vector<MethodCall> hostCalls;
    channel.module().setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
        moduleCalls.push_back(call);
        co_return MethodResult::success();
    });
    channel.host().setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
        hostCalls.push_back(call);
        co_return MethodResult::success(QStringLiteral("thanks"));
    });

    const MethodReply toModule =
        await(channel.host().invokeMethod(QStringLiteral("getResult"), QStringLiteral("{\"apiKey\":\"k\"}")));
    EXPECT_EQ(toModule, MethodReply::success());
    ASSERT_EQ(moduleCalls.size(), 1u);
    EXPECT_EQ(moduleCalls[0].method, QStringLiteral("getResult"));
    ASSERT_TRUE(moduleCalls[0].arguments.isText());
    EXPECT_EQ(*moduleCalls[0].arguments.text(), QStringLiteral("{\"apiKey\":\"k\"}"));

    const MethodReply toHost =
        await(channel.module().invokeMethod(QStringLiteral("receiveResult"), QStringLiteral("{}")));
    EXPECT_EQ(toHost, MethodReply::success(QStringLiteral("thanks")));
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0], (MethodCall{QStringLiteral("receiveResult"), QStringLiteral("{}")}));
}

TEST(MethodChannel, CallIsDeliveredAfterInvokeReturns) {
    InProcessChannel channel;
    int calls = 0;
    channel.module().setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
        ++calls;
        co_return MethodResult::success();
    });
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(channel.host().invokeMethod(QStringLiteral("getResult"), QStringLiteral("x")), reply);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(reply->has_value());
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
    EXPECT_EQ(calls, 1);
}

TEST(MethodChannel, ReplacedHandlerTakesLaterCallsAndRunningCallsFinish) {
    InProcessChannel channel;
    std::vector<QString> seen;
    // The first handler is still suspended when it is replaced: its captures must survive.
    const QString firstTag = QStringLiteral("first");
    // The first call goes on once the second has been answered (not after a time).
    auto gate = std::make_shared<kivo::platform::Completion<bool>>();
    auto reached = std::make_shared<bool>(false);
    channel.module().setMethodCallHandler([&seen, firstTag, gate, reached](MethodCall call) -> QCoro::Task<MethodResult> {
        *reached = true;
        auto opened = gate->wait();
        co_await std::move(opened);
        seen.push_back(firstTag + QLatin1Char(':') + call.method);
        co_return MethodResult::success(firstTag);
    });
    auto early = std::make_shared<std::optional<MethodReply>>();
    collect(channel.host().invokeMethod(QStringLiteral("a")), early);
    ASSERT_TRUE(waitUntil([&] { return *reached; }));  // the call has reached the first handler

    channel.module().setMethodCallHandler([&seen](MethodCall call) -> QCoro::Task<MethodResult> {
        seen.push_back(QStringLiteral("second:") + call.method);
        co_return MethodResult::success(QStringLiteral("second"));
    });
    EXPECT_EQ(await(channel.host().invokeMethod(QStringLiteral("b"))),
              MethodReply::success(QStringLiteral("second")));
    EXPECT_FALSE(early->has_value());
    gate->complete(true);
    ASSERT_TRUE(waitUntil([&] { return early->has_value(); }));
    EXPECT_EQ(**early, MethodReply::success(QStringLiteral("first")));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("second:b"), QStringLiteral("first:a")}));
}

TEST(MethodChannel, ErrorsAndMissingHandlersReachTheCaller) {
    InProcessChannel channel;
    EXPECT_EQ(await(channel.host().invokeMethod(QStringLiteral("getResult"), QStringLiteral("{}"))),
              MethodReply::notImplemented());

    channel.module().setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
        if (call.method == QStringLiteral("throws")) throw std::runtime_error("handler blew up");
        co_return MethodResult::error(QStringLiteral("bad configuration"));
    });
    EXPECT_EQ(await(channel.host().invokeMethod(QStringLiteral("getResult"), QStringLiteral("{}"))),
              MethodReply::error(QStringLiteral("bad configuration")));
    EXPECT_EQ(await(channel.host().invokeMethod(QStringLiteral("throws"))),
              MethodReply::error(QStringLiteral("handler blew up")));

    channel.module().setMethodCallHandler({});
    EXPECT_FALSE(channel.module().hasMethodCallHandler());
    EXPECT_TRUE(await(channel.host().invokeMethod(QStringLiteral("getResult"))).isNotImplemented());
}

TEST(MethodChannel, CallToADestroyedEndpointEndsWithAnError) {
    auto channel = std::make_unique<InProcessChannel>();
    int calls = 0;
    channel->module().setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
        ++calls;
        co_return MethodResult::success();
    });
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(channel->host().invokeMethod(QStringLiteral("getResult")), reply);
    channel.reset();
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
    EXPECT_TRUE((*reply)->isError());
    EXPECT_TRUE((*reply)->errorMessage().contains(QStringLiteral("closed")));
    EXPECT_EQ(calls, 0);
}

TEST(MethodChannel, UnconnectedChannelAnswersWithAnError) {
    MethodChannel lonely;
    const MethodReply reply = await(lonely.invokeMethod(QStringLiteral("receiveResult"), "x"));
    EXPECT_TRUE(reply.isError());
    EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("not connected")));
}

TEST(MethodArgument, KindsFromJson) {
    using nlohmann::ordered_json;
    EXPECT_TRUE(MethodArgument::fromJson(nullptr).isNone());
    EXPECT_EQ(*MethodArgument::fromJson("t\xc3\xa9").text(), QStringLiteral("t\u00e9"));
    const auto object = MethodArgument::fromJson(ordered_json::parse(R"({"a":1})"));
    EXPECT_TRUE(object.isValue());
    EXPECT_EQ(object.kindName(), QStringLiteral("an object"));
    EXPECT_EQ(object.toJson().dump(), R"({"a":1})");
    EXPECT_EQ(MethodArgument::fromJson(12).kindName(), QStringLiteral("a number"));
    EXPECT_EQ(MethodArgument::fromJson(true).kindName(), QStringLiteral("a boolean"));
    EXPECT_EQ(MethodArgument::fromJson(ordered_json::array()).kindName(), QStringLiteral("an array"));
}
