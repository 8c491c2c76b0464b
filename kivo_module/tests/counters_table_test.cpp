// The usage counters start again from zero with every configuration message, accepted or
// refused, and a call of another method leaves them alone: one table of messages run through
// the C interface, the C++ interface and the stdio transport of kivo-host --channel stdio.
// The C and C++ hosts also close in the same turn as the message: the report still counts
// from that message on.

#include "c_host.h"

#include "host/kivo_module.h"
#include "host/kivo_module_object.h"
#include "kivo/kivo_module.hpp"
#include "kivo_module/kivo_module.h"
#include "kivo_module/my_app.h"

#include "kivo_components/routing/kivo_shell.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/usage_data_manager.h"
#include "platform/channel/stdio_channel.h"
#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using kivo::module::KivoModule;
using kivo::test::waitUntil;
using json = nlohmann::ordered_json;

const std::string kBase = R"({"apiKey":"k","userId":"u","startingPage":"directory"})";

struct Outcome {
    bool success = false;
    std::string report;  // the usage JSON
    QStringList stack;   // after the message
};

// One host of the module; each run starts a fresh module.
class Host {
public:
    virtual ~Host() = default;
    // Sends the base configuration, counts one assessment, opens a second page, then sends
    // `method` with `arguments` and closes the module (in the same turn when `atOnce`).
    virtual Outcome run(const std::string& method, const std::optional<std::string>& arguments, bool atOnce) = 0;

protected:
    static void countAndOpen(KivoModule& module) {
        module.container().read(kivo::components::usageDataManagerProvider.notifier()).incrementAssessmentsStarted();
        module.app().navigator()->push(*kivo::components::makeRoute(QStringLiteral("directory")));
    }
    static QStringList stackOf(KivoModule& module) { return module.app().navigator()->routeNames(); }
};

class CHost : public Host {
public:
    Outcome run(const std::string& method, const std::optional<std::string>& arguments, bool atOnce) override {
        kivo_module* m = kivo_module_create(nullptr);
        EXPECT_NE(m, nullptr);
        kivo::test::CHost host;
        host.attach(m);
        kivo_module_invoke(m, "getResult", kBase.c_str(), kivo::test::CHost::onReply, &host);
        EXPECT_TRUE(waitUntil([&] { return host.replies.size() == 1; }));
        countAndOpen(*kivo_module_object(m));
        kivo_module_invoke(m, method.c_str(), arguments ? arguments->c_str() : nullptr,
                           kivo::test::CHost::onReply, &host);
        Outcome out;
        if (!atOnce) {
            EXPECT_TRUE(waitUntil([&] { return host.replies.size() == 2; }));
            out.stack = stackOf(*kivo_module_object(m));
        }
        kivo_module_close(m);
        EXPECT_TRUE(waitUntil([&] { return host.replies.size() == 2 && host.closes == 1; }));
        if (atOnce) out.stack = stackOf(*kivo_module_object(m));
        out.success = host.replies.size() == 2 && host.replies[1].status == KIVO_CHANNEL_SUCCESS;
        if (host.calls.size() == 1) out.report = host.calls[0].substr(std::string("receiveResult ").size());
        kivo_module_destroy(m);
        return out;
    }
};

class CppHost : public Host {
public:
    Outcome run(const std::string& method, const std::optional<std::string>& arguments, bool atOnce) override {
        kivo::Module module;
        std::vector<std::string> reports;
        std::vector<kivo::Status> replies;
        int closes = 0;
        module.onUsageReport([&](const std::string& r) { reports.push_back(r); });
        module.onClose([&] { ++closes; });
        module.configure(kBase, [&](const kivo::Reply& r) { replies.push_back(r.status); });
        EXPECT_TRUE(waitUntil([&] { return replies.size() == 1; }));
        countAndOpen(*kivo_module_object(module.handle()));
        module.invoke(method, arguments, [&](const kivo::Reply& r) { replies.push_back(r.status); });
        Outcome out;
        if (!atOnce) {
            EXPECT_TRUE(waitUntil([&] { return replies.size() == 2; }));
            out.stack = stackOf(*kivo_module_object(module.handle()));
        }
        module.close();
        EXPECT_TRUE(waitUntil([&] { return replies.size() == 2 && closes == 1; }));
        if (atOnce) out.stack = stackOf(*kivo_module_object(module.handle()));
        out.success = replies.size() == 2 && replies[1] == kivo::Status::success;
        if (reports.size() == 1) out.report = reports[0];
        return out;
    }
};

// The module on a stdio channel over two pipes, as kivo-host --channel stdio runs it; the
// test writes and reads the lines a host process would.
class StdioHost : public Host {
public:
    Outcome run(const std::string& method, const std::optional<std::string>& arguments, bool) override {
        int toModule[2], fromModule[2];
        EXPECT_EQ(pipe(toModule), 0);
        EXPECT_EQ(pipe(fromModule), 0);
        fcntl(fromModule[0], F_SETFL, O_NONBLOCK);
        Outcome out;
        {
            kivo::platform::StdioChannel channel(toModule[0], fromModule[1]);
            KivoModule module(channel.channel());
            auto line = [&](const json& message) {
                const std::string text = message.dump() + "\n";
                EXPECT_EQ(write(toModule[1], text.data(), text.size()), ssize_t(text.size()));
            };
            std::string buffer;
            auto next = [&]() -> std::optional<json> {
                std::optional<json> found;
                waitUntil([&] {
                    char chunk[4096];
                    ssize_t n;
                    while ((n = read(fromModule[0], chunk, sizeof chunk)) > 0) buffer.append(chunk, size_t(n));
                    return buffer.find('\n') != std::string::npos;
                });
                const auto end = buffer.find('\n');
                if (end == std::string::npos) return found;
                found = json::parse(buffer.substr(0, end));
                buffer.erase(0, end + 1);
                return found;
            };
            line({{"id", 1}, {"method", "getResult"}, {"arguments", kBase}});
            EXPECT_EQ(next(), (json{{"id", 1}, {"result", nullptr}}));
            countAndOpen(module);
            json call{{"id", 2}, {"method", method}};
            if (arguments) call["arguments"] = *arguments;
            line(call);
            const auto reply = next();
            out.success = reply && reply->contains("result");
            out.stack = stackOf(module);
            // The user closes the module (its close button).
            module.container().read(kivo::components::kivoShellProvider)->closeModule();
            const auto report = next();
            if (report && report->value("method", "") == "receiveResult") {
                out.report = report->value("arguments", "");
                line({{"id", (*report)["id"]}, {"result", nullptr}});
            }
            kivo::test::spin(std::chrono::milliseconds(20));
        }
        for (int fd : {toModule[0], toModule[1], fromModule[0], fromModule[1]}) close(fd);
        return out;
    }
};

enum class Interface { c, cAtOnce, cpp, cppAtOnce, stdio };

const char* describe(Interface i) {
    static const char* const names[] = {"C", "CClosingAtOnce", "Cpp", "CppClosingAtOnce", "Stdio"};
    return names[int(i)];
}
std::string interfaceName(const ::testing::TestParamInfo<Interface>& info) { return describe(info.param); }
void PrintTo(Interface i, std::ostream* os) { *os << describe(i); }

std::string report(int started) { return kivo::test::usageReport(started).substr(std::string("receiveResult ").size()); }

class CountersTable : public ::testing::TestWithParam<Interface> {
protected:
    void SetUp() override { ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK); }
    std::unique_ptr<Host> host() {
        switch (GetParam()) {
            case Interface::c:
            case Interface::cAtOnce: return std::make_unique<CHost>();
            case Interface::cpp:
            case Interface::cppAtOnce: return std::make_unique<CppHost>();
            case Interface::stdio: return std::make_unique<StdioHost>();
        }
        return nullptr;
    }
    bool atOnce() const { return GetParam() == Interface::cAtOnce || GetParam() == Interface::cppAtOnce; }
};

}  // namespace

TEST_P(CountersTable, EveryConfigurationMessageStartsTheCountersAgain) {
    const QStringList kept{"directory", "directory"};
    struct Case {
        const char* name;
        std::string method;
        std::optional<std::string> arguments;
        bool success;
        int assessmentsStarted;
        QStringList stack;
    };
    const Case cases[] = {
        {"accepted, same starting page", "getResult", R"({"apiKey":"k","userId":"u","startingPage":"directory"})", true, 0, kept},
        {"accepted, another starting page", "getResult", R"({"apiKey":"k","userId":"u","startingPage":"splash-page"})", true, 0, {"splash-page"}},
        {"accepted, no key at all", "getResult", "{}", true, 0, kept},
        {"refused: a key of the wrong type", "getResult", R"({"assessmentId":"12"})", false, 0, kept},
        {"refused: another starting page of the wrong type", "getResult", R"({"startingPage":7})", false, 0, kept},
        {"malformed", "getResult", "{not json", false, 0, kept},
        {"empty text", "getResult", "", false, 0, kept},
        {"no arguments", "getResult", std::nullopt, false, 0, kept},
        {"another method", "somethingElse", kBase, true, 1, kept},
    };
    auto h = host();
    for (const auto& c : cases) {
        const Outcome out = h->run(c.method, c.arguments, atOnce());
        EXPECT_EQ(out.success, c.success) << c.name;
        EXPECT_EQ(out.report, report(c.assessmentsStarted)) << c.name;
        EXPECT_EQ(out.stack, c.stack) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, CountersTable,
                         ::testing::Values(Interface::c, Interface::cAtOnce, Interface::cpp, Interface::cppAtOnce,
                                           Interface::stdio),
                         interfaceName);
