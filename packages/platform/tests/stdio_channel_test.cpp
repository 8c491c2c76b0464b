#include "platform/channel/stdio_channel.h"
#include "platform/json_limits.h"

#include "qt_test_helpers.h"
#include "test_cores.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using kivo::platform::MethodCall;
using kivo::platform::MethodReply;
using kivo::platform::MethodResult;
using kivo::platform::StdioChannel;
using kivo::test::waitUntil;
using nlohmann::ordered_json;

namespace {

QCoro::Task<> collect(QCoro::Task<MethodReply> task, std::shared_ptr<std::optional<MethodReply>> out) {
    *out = co_await std::move(task);
}

// The host's view of a module on two pipes: lines written to the module's stdin, lines read
// from its stdout.
class StdioChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(toModule_), 0);
        ASSERT_EQ(::pipe(fromModule_), 0);
        ::fcntl(fromModule_[0], F_SETFL, ::fcntl(fromModule_[0], F_GETFL) | O_NONBLOCK);
        // Lines larger than a pipe holds are written piecewise while the module reads.
        ::fcntl(toModule_[1], F_SETFL, ::fcntl(toModule_[1], F_GETFL) | O_NONBLOCK);
        module_ = std::make_unique<StdioChannel>(toModule_[0], fromModule_[1]);
        module_->channel().setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
            calls_.push_back(call);
            if (call.arguments.value())
                co_return MethodResult::error(QStringLiteral("the argument is %1, not text")
                                                  .arg(call.arguments.kindName()));
            if (call.arguments.text() && *call.arguments.text() == QStringLiteral("fail"))
                co_return MethodResult::error(QStringLiteral("could not apply the configuration"));
            co_return MethodResult::success();
        });
    }

    void TearDown() override {
        module_.reset();
        closeInput();
        for (int fd : {toModule_[0], fromModule_[0], fromModule_[1]}) ::close(fd);
    }

    void send(const std::string& line) { sendRaw(line + "\n"); }
    void sendRaw(const std::string& bytes) {
        std::size_t done = 0;
        const bool written = waitUntil([&] {
            while (done < bytes.size()) {
                const ssize_t n = ::write(toModule_[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0) return false;  // full: let the module read
                done += std::size_t(n);
            }
            return true;
        }, std::chrono::seconds(30));
        ASSERT_TRUE(written) << done << " of " << bytes.size() << " bytes written";
    }
    void closeInput() {
        if (toModule_[1] >= 0) ::close(toModule_[1]);
        toModule_[1] = -1;
    }

    // Waits for the module's next output line.
    std::string nextLine() {
        std::string line;
        const bool got = waitUntil([&] {
            drain();
            const auto end = output_.find('\n');
            if (end == std::string::npos) return false;
            line = output_.substr(0, end);
            output_.erase(0, end + 1);
            return true;
        }, std::chrono::seconds(5));
        EXPECT_TRUE(got) << "no line from the module";
        return line;
    }
    bool noOutputFor(std::chrono::milliseconds time) {
        kivo::test::spin(time);
        drain();
        return output_.empty();
    }
    void drain() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fromModule_[0], buffer, sizeof buffer)) > 0) output_.append(buffer, std::size_t(n));
    }

    int toModule_[2] = {-1, -1};
    int fromModule_[2] = {-1, -1};
    std::string output_;
    std::unique_ptr<StdioChannel> module_;
    std::vector<MethodCall> calls_;
};

struct MalformedLine {
    const char* name;
    std::string line;
    ordered_json id;       // the id the error line must carry
    const char* fault;     // a part of the error message
};

}  // namespace

TEST_F(StdioChannelTest, ValidCallIsAnsweredWithNullResult) {
    send(R"({"id":1,"method":"getResult","arguments":"{\"apiKey\":\"k\"}"})");
    EXPECT_EQ(nextLine(), R"({"id":1,"result":null})");
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].method, QStringLiteral("getResult"));
    EXPECT_EQ(*calls_[0].arguments.text(), QStringLiteral("{\"apiKey\":\"k\"}"));
}

// One line in, one line out.
TEST_F(StdioChannelTest, OneLineAnswersTable) {
    struct Case {
        const char* what;
        std::string line;
        std::string reply;
    };
    const Case cases[] = {
        {"handler error", R"({"id":2,"method":"getResult","arguments":"fail"})",
         R"({"id":2,"error":{"message":"could not apply the configuration"}})"},
        {"no arguments", R"({"id":3,"method":"getResult"})", R"({"id":3,"result":null})"},
        {"other method, id zero", R"({"id":0,"method":"other","arguments":"a"})",
         R"({"id":0,"result":null})"},
    };
    for (const auto& c : cases) {
        send(c.line);
        EXPECT_EQ(nextLine(), c.reply) << c.what;
    }
}

TEST_F(StdioChannelTest, LinesSplitAcrossWritesAndSeveralPerWrite) {
    sendRaw(R"({"id":1,"method":"a"})" "\r\n" R"({"id":2,"meth)");
    EXPECT_EQ(nextLine(), R"({"id":1,"result":null})");
    sendRaw("od\":\"b\"}\n\n   \n");
    EXPECT_EQ(nextLine(), R"({"id":2,"result":null})");
    // Blank lines are not messages: the next answer is that of the next call.
    send(R"({"id":3,"method":"c"})");
    EXPECT_EQ(nextLine(), R"({"id":3,"result":null})");
    EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(StdioChannelTest, NonTextArgumentsReachTheHandlerWhichAnswers) {
    send(R"({"id":6,"method":"getResult","arguments":{"apiKey":"k"}})");
    EXPECT_EQ(nextLine(), R"({"id":6,"error":{"message":"the argument is an object, not text"}})");
    send(R"({"id":7,"method":"getResult","arguments":12})");
    EXPECT_EQ(nextLine(), R"({"id":7,"error":{"message":"the argument is a number, not text"}})");
    send(R"({"id":8,"method":"getResult","arguments":null})");
    EXPECT_EQ(nextLine(), R"({"id":8,"result":null})");
    ASSERT_EQ(calls_.size(), 3u);
    EXPECT_TRUE(calls_[2].arguments.isNone());
}

TEST_F(StdioChannelTest, MalformedLinesGetAnErrorAndReachNoHandler) {
    const std::vector<MalformedLine> cases = {
        {"not JSON", "getResult please", nullptr, "not valid JSON"},
        {"truncated JSON", R"({"id":1,"method":"getResult")", nullptr, "not valid JSON"},
        {"invalid UTF-8", "{\"id\":1,\"method\":\"get\xff\"}", nullptr, "not valid JSON"},
        {"number overflow", R"({"id":1,"method":"getResult","arguments":1e999})", nullptr, "number overflow"},
        {"array", R"([1,"getResult"])", nullptr, "not a JSON object"},
        {"text", R"("getResult")", nullptr, "not a JSON object"},
        {"no id", R"({"method":"getResult","arguments":"{}"})", nullptr, "no \"id\""},
        {"null id", R"({"id":null,"method":"getResult"})", nullptr, "no \"id\""},
        {"text id", R"({"id":"1","method":"getResult"})", nullptr, "not an integer"},
        {"fractional id", R"({"id":1.5,"method":"getResult"})", nullptr, "not an integer"},
        {"no method", R"({"id":3,"arguments":"{}"})", 3, "no \"method\""},
        {"numeric method", R"({"id":4,"method":5})", 4, "\"method\" is not a non-empty text"},
        {"empty method", R"({"id":5,"method":""})", 5, "\"method\" is not a non-empty text"},
        {"null method", R"({"id":9,"method":null})", 9, "\"method\" is not a non-empty text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send(c.line);
        const std::string line = nextLine();
        ordered_json reply;
        ASSERT_NO_THROW(reply = ordered_json::parse(line)) << line;
        EXPECT_EQ(reply["id"], c.id) << line;
        ASSERT_TRUE(reply["error"]["message"].is_string()) << line;
        EXPECT_NE(reply["error"]["message"].get<std::string>().find(c.fault), std::string::npos) << line;
        EXPECT_FALSE(reply.contains("result"));
    }
    EXPECT_TRUE(calls_.empty());
    // The channel goes on working after bad lines.
    send(R"({"id":10,"method":"getResult","arguments":"{}"})");
    EXPECT_EQ(nextLine(), R"({"id":10,"result":null})");
}

// Copying or printing a parsed value recurses per level: a deep line must be refused before
// anything holds it, with the ordinary error, and the channel must go on.
TEST_F(StdioChannelTest, DeeplyNestedLinesAreRefusedLikeInvalidJson) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const std::size_t limit = kivo::platform::kMaxJsonDepth;
    struct Case {
        const char* name;
        std::string line;
    };
    const std::vector<Case> refused = {
        {"deep arguments", R"({"id":1,"method":"getResult","arguments":)" + nested(100000) + "}"},
        {"one level too deep", R"({"id":1,"method":"getResult","arguments":)" + nested(limit) + "}"},
        {"deep reply", R"({"id":1,"result":)" + nested(100000) + "}"},
        {"deep text in an object", std::string(100000, '{') + R"("a":1)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        send(c.line);
        const auto reply = ordered_json::parse(nextLine());
        EXPECT_TRUE(reply["id"].is_null());
        const std::string message = reply["error"]["message"].get<std::string>();
        EXPECT_NE(message.find("not valid JSON"), std::string::npos) << message;
        EXPECT_NE(message.find("nested deeper than " + std::to_string(limit)), std::string::npos)
            << message;
    }
    EXPECT_TRUE(calls_.empty());
    // The limit itself is fine (the whole line nests one level more than its arguments).
    send(R"({"id":2,"method":"getResult","arguments":)" + nested(limit - 1) + "}");
    EXPECT_EQ(nextLine(), R"({"id":2,"error":{"message":"the argument is an array, not text"}})");
    // Brackets inside texts are not nesting.
    send(R"({"id":3,"method":"getResult","arguments":")" + std::string(5000, '[') + R"(\"[{"})");
    EXPECT_EQ(nextLine(), R"({"id":3,"result":null})");
}

TEST_F(StdioChannelTest, TooLongLinesAreAnsweredAndDroppedAndTheNextLineIsRead) {
    module_->setMaxLineLength(1000);
    EXPECT_EQ(module_->maxLineLength(), 1000);
    // A line without its newline is refused as soon as it outgrows the limit...
    sendRaw(R"({"id":1,"method":"getResult","arguments":")" + std::string(4000, 'x'));
    const auto reply = ordered_json::parse(nextLine());
    EXPECT_TRUE(reply["id"].is_null());
    EXPECT_NE(reply["error"]["message"].get<std::string>().find("longer than 1000 bytes"),
              std::string::npos)
        << reply.dump();
    // ...the rest of it is skipped without another answer, up to its newline...
    sendRaw(std::string(5000, 'y') + "\"}\n");
    // ...and the next line is a call like any other.
    send(R"({"id":2,"method":"getResult","arguments":"{}"})");
    EXPECT_EQ(nextLine(), R"({"id":2,"result":null})");
    ASSERT_EQ(calls_.size(), 1u);

    // A long line that arrives whole, with lines around it in the same write.
    sendRaw(R"({"id":3,"method":"a"})" "\n" + std::string(3000, ' ') + "{}\n" +
            R"({"id":4,"method":"b"})" "\n");
    EXPECT_EQ(nextLine(), R"({"id":3,"result":null})");
    EXPECT_NE(nextLine().find("longer than 1000 bytes"), std::string::npos);
    EXPECT_EQ(nextLine(), R"({"id":4,"result":null})");
    EXPECT_TRUE(noOutputFor(std::chrono::milliseconds(30)));
    EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(StdioChannelTest, DefaultLineLimitRefusesAHugeLineAndKeepsWorking) {
    EXPECT_EQ(module_->maxLineLength(), kivo::platform::kMaxStdioLineLength);
    sendRaw(std::string(kivo::platform::kMaxStdioLineLength + 4096, 'z'));
    EXPECT_NE(nextLine().find("longer than"), std::string::npos);
    send("");
    send(R"({"id":5,"method":"getResult","arguments":"{}"})");
    EXPECT_EQ(nextLine(), R"({"id":5,"result":null})");
}

TEST_F(StdioChannelTest, ModuleCallIsWrittenAndItsReplyMatchedById) {
    auto first = std::make_shared<std::optional<MethodReply>>();
    auto second = std::make_shared<std::optional<MethodReply>>();
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), QStringLiteral("{\"a\":1}")), first);
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), QStringLiteral("{\"a\":2}")), second);
    EXPECT_EQ(nextLine(), R"({"id":1,"method":"receiveResult","arguments":"{\"a\":1}"})");
    EXPECT_EQ(nextLine(), R"({"id":2,"method":"receiveResult","arguments":"{\"a\":2}"})");
    EXPECT_EQ(module_->waitingCallCount(), 2);

    // Answered out of order; an answer to nobody is dropped without a reply line.
    send(R"({"id":2,"error":{"message":"host is busy"}})");
    send(R"({"id":99,"result":null})");
    send(R"({"id":1,"result":"ok"})");
    ASSERT_TRUE(waitUntil([&] { return first->has_value() && second->has_value(); }));
    EXPECT_EQ(**first, MethodReply::success(QStringLiteral("ok")));
    EXPECT_EQ(**second, MethodReply::error(QStringLiteral("host is busy")));
    EXPECT_TRUE(noOutputFor(std::chrono::milliseconds(30)));
    EXPECT_EQ(module_->waitingCallCount(), 0);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(StdioChannelTest, OddRepliesBecomeErrorsOfTheWaitingCall) {
    struct Case {
        const char* reply;
        MethodReply expected;
    };
    const std::vector<Case> cases = {
        {R"({"id":%d,"result":{"a":1}})",
         MethodReply::error(QStringLiteral("the host answered receiveResult with a result that is not text"))},
        {R"({"id":%d,"error":"nope"})",
         MethodReply::error(QStringLiteral("the host answered receiveResult with an error without a message text"))},
        {R"({"id":%d,"error":{"message":"m"},"notImplemented":true})", MethodReply::notImplemented()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        auto reply = std::make_shared<std::optional<MethodReply>>();
        collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), "{}"), reply);
        const auto call = ordered_json::parse(nextLine());
        send(QString::asprintf(c.reply, call["id"].get<int>()).toStdString());
        ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
        EXPECT_EQ(**reply, c.expected) << (*reply)->toString().toStdString();
    }
}

TEST_F(StdioChannelTest, UnansweredCallTimesOutWithoutBlocking) {
    module_->setReplyTimeout(std::chrono::milliseconds(50));
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), "{}"), reply);
    EXPECT_EQ(nextLine(), R"({"id":1,"method":"receiveResult","arguments":"{}"})");
    // Host calls are still served while the module's call waits.
    send(R"({"id":1,"method":"getResult","arguments":"{}"})");
    EXPECT_EQ(nextLine(), R"({"id":1,"result":null})");
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
    EXPECT_TRUE((*reply)->isError());
    EXPECT_TRUE((*reply)->errorMessage().contains(QStringLiteral("did not answer receiveResult")));
    EXPECT_EQ(module_->waitingCallCount(), 0);
    // A late answer is dropped.
    send(R"({"id":1,"result":null})");
    EXPECT_TRUE(noOutputFor(std::chrono::milliseconds(30)));
}

TEST_F(StdioChannelTest, NoWaitCallCompletesOnceWritten) {
    module_->setReplyTimeout(std::chrono::milliseconds(0));
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), "{\"x\":0}"), reply);
    EXPECT_TRUE(reply->has_value());
    EXPECT_EQ(**reply, MethodReply::success());
    EXPECT_EQ(module_->waitingCallCount(), 0);
    drain();
    EXPECT_EQ(output_, "{\"id\":1,\"method\":\"receiveResult\",\"arguments\":\"{\\\"x\\\":0}\"}\n");
}

TEST_F(StdioChannelTest, EndOfInputEndsWaitingCallsAndIsSignalled) {
    bool closed = false;
    QObject::connect(module_.get(), &StdioChannel::inputClosed, [&] { closed = true; });
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), "{}"), reply);
    nextLine();
    sendRaw(R"({"id":4,"method":"getResult","arguments":"{}"})");  // last line, no newline
    closeInput();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_FALSE(module_->isInputOpen());
    EXPECT_EQ(nextLine(), R"({"id":4,"result":null})");
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
    EXPECT_TRUE((*reply)->errorMessage().contains(QStringLiteral("closed")));

    // The host may still read: later calls are written, and end at once.
    auto late = std::make_shared<std::optional<MethodReply>>();
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), "{\"late\":1}"), late);
    EXPECT_EQ(nextLine(), R"({"id":2,"method":"receiveResult","arguments":"{\"late\":1}"})");
    ASSERT_TRUE(waitUntil([&] { return late->has_value(); }));
    EXPECT_TRUE((*late)->isError());
}

TEST_F(StdioChannelTest, NoHandlerAnswersNotImplemented) {
    module_->channel().setMethodCallHandler({});
    send(R"({"id":3,"method":"getResult","arguments":"{}"})");
    EXPECT_EQ(nextLine(), R"({"id":3,"error":{"message":"not implemented"},"notImplemented":true})");
}

TEST_F(StdioChannelTest, HandlerFinishingAfterTheChannelDiedWritesNothing) {
    auto gate = std::make_shared<kivo::platform::Completion<MethodResult>>();
    module_->channel().setMethodCallHandler([gate](MethodCall) { return gate->wait(); });
    send(R"({"id":1,"method":"getResult","arguments":"{}"})");
    kivo::test::spin(std::chrono::milliseconds(30));
    module_.reset();
    gate->complete(MethodResult::success());
    EXPECT_TRUE(noOutputFor(std::chrono::milliseconds(30)));
}

TEST_F(StdioChannelTest, CallWaitingWhenTheChannelDiesEndsWithAnError) {
    auto reply = std::make_shared<std::optional<MethodReply>>();
    collect(module_->channel().invokeMethod(QStringLiteral("receiveResult"), "{}"), reply);
    module_.reset();
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
    EXPECT_TRUE((*reply)->isError());
}

// The same protocol over a QIODevice (a local socket) instead of descriptors.
TEST(StdioChannelDevice, ServesCallsOverASocket) {
    QLocalServer server;
    const QString name = QStringLiteral("kivo-stdio-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(server.listen(name));
    QLocalSocket host;
    host.connectToServer(name);
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QLocalSocket* moduleSide = server.nextPendingConnection();
    ASSERT_TRUE(host.waitForConnected(kivo::test::scaledMs(1000)));

    StdioChannel module(moduleSide, moduleSide);
    bool closed = false;
    QObject::connect(&module, &StdioChannel::inputClosed, [&] { closed = true; });
    module.channel().setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
        co_return MethodResult::success(*call.arguments.text() + QStringLiteral("!"));
    });
    host.write(R"({"id":1,"method":"echo","arguments":"hi"})" "\n");
    QByteArray received;
    ASSERT_TRUE(waitUntil([&] {
        received += host.readAll();
        return received.endsWith('\n');
    }));
    EXPECT_EQ(received, QByteArray(R"({"id":1,"result":"hi!"})" "\n"));

    host.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

// A real child process: this test binary, on its own stdin and stdout.
TEST(StdioChannelProcess, TalksToAModuleInAnotherProcess) {
    if (qEnvironmentVariableIsSet("KIVO_STDIO_CHILD")) {
        std::fflush(stdout);
        auto module = StdioChannel::forStandardStreams();
        StdioChannel* channel = module.get();
        module->channel().setMethodCallHandler([channel](MethodCall call) -> QCoro::Task<MethodResult> {
            // Asks the host before answering it: both directions at once.
            const MethodReply reply =
                co_await channel->channel().invokeMethod(QStringLiteral("receiveResult"), call.arguments);
            co_return MethodResult::success(reply.result().value_or(QStringLiteral("no result")));
        });
        bool closed = false;
        QObject::connect(module.get(), &StdioChannel::inputClosed, [&] { closed = true; });
        ASSERT_TRUE(waitUntil([&] { return closed; }, std::chrono::seconds(20)));
        return;
    }

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIVO_STDIO_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StdioChannelProcess.TalksToAModuleInAnotherProcess")});
    ASSERT_TRUE(child.waitForStarted(kivo::test::scaledMs(5000)));

    // Only the protocol's lines start with '{'; the child's test runner prints the rest.
    QByteArray buffer;
    auto nextMessage = [&]() -> QByteArray {
        QByteArray found;
        waitUntil([&] {
            buffer += child.readAllStandardOutput();
            for (;;) {
                const auto end = buffer.indexOf('\n');
                if (end < 0) return false;
                QByteArray line = buffer.left(end);
                buffer.remove(0, end + 1);
                if (line.startsWith('{')) {
                    found = line;
                    return true;
                }
            }
        }, std::chrono::seconds(10));
        return found;
    };

    child.write(R"({"id":1,"method":"getResult","arguments":"{\"userId\":\"u\"}"})" "\n");
    EXPECT_EQ(nextMessage(), QByteArray(R"({"id":1,"method":"receiveResult","arguments":"{\"userId\":\"u\"}"})"));
    child.write(R"({"id":1,"result":"seen"})" "\n");
    EXPECT_EQ(nextMessage(), QByteArray(R"({"id":1,"result":"seen"})"));
    child.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}
