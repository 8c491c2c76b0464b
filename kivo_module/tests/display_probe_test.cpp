// The window-system probe that lets kivo_module_init_application return an error where Qt
// would abort: which platform Qt would try, and whether it can start.

#include "host/display_probe.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Sets (or, with nullopt, removes) environment variables for its lifetime.
class Environment {
public:
    // Saves the present value before changing it and tells an unset variable (nullopt) from an
    // empty one, so the destructor can bring back either. Just the pointer `name` is kept, so what
    // it points to must outlive this object; the tests pass string literals.
    void set(const char* name, std::optional<QByteArray> value) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Goes back from the last change to the first: if one name was set twice, the value saved
    // first is written last and wins.
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

}  // namespace

TEST(DisplayProbe, TellsWhetherAPlatformCanStart) {
    QTemporaryDir runtime;  // a runtime folder without a compositor's socket
    struct Case {
        const char* name;
        std::optional<QByteArray> platform, display, session;
        std::vector<std::string> arguments;
        bool canStart, offscreen;
        const char* why;
    };
    // In the fallback row xcb fails for want of DISPLAY and the next entry, offscreen, decides
    // both flags. In the -platform row the variable alone would give a failure, so success shows
    // that the argument was read.
    const Case cases[] = {
        {"offscreen", "offscreen", std::nullopt, std::nullopt, {}, true, true, ""},
        {"minimal", "minimal", std::nullopt, std::nullopt, {}, true, true, ""},
        {"xcb without DISPLAY", "xcb", std::nullopt, std::nullopt, {}, false, false, "xcb: DISPLAY is not set"},
        {"default without DISPLAY", std::nullopt, std::nullopt, std::nullopt, {}, false, false, "xcb: DISPLAY is not set"},
        {"xcb, no server", "xcb", ":9876", std::nullopt, {}, false, false, "the X server of DISPLAY=:9876 does not answer"},
        {"fallback list", "xcb;offscreen", std::nullopt, std::nullopt, {}, true, true, ""},
        {"wayland without compositor", "wayland", std::nullopt, std::nullopt, {}, false, false, "wayland: no compositor"},
        {"wayland session falls back to xcb", std::nullopt, std::nullopt, "wayland", {}, false, false,
         "wayland: no compositor at"},
        {"-platform wins", "xcb", std::nullopt, std::nullopt, {"-platform", "offscreen"}, true, true, ""},
        {"platform with options", "offscreen:enable_fonts", std::nullopt, std::nullopt, {}, true, true, ""},
    };
    for (const auto& c : cases) {
        Environment env;
        env.set("QT_QPA_PLATFORM", c.platform);
        env.set("DISPLAY", c.display);
        env.set("XDG_SESSION_TYPE", c.session);
        // Without this line and the next, a compositor running on the tester's machine could be
        // found, and the rows that expect none would depend on where the test runs.
        env.set("WAYLAND_DISPLAY", std::nullopt);
        env.set("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        std::vector<std::string> args{"host"};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        // These pointers lead into the strings of `args`, so `args` must be complete before the
        // loop and must not grow after it. The closing nullptr is not counted: two arguments after
        // "host" give argc 3 and four pointers.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto probe = kivo::host::probeDisplay(int(args.size()), argv.data());
        EXPECT_EQ(probe.canStart, c.canStart) << c.name;
        EXPECT_EQ(probe.offscreen, c.offscreen) << c.name;
        // `why` is a part to look for, not the whole text. An empty one is found at position 0 of
        // any string, so rows that can start accept whatever the probe says.
        EXPECT_NE(probe.why.toStdString().find(c.why), std::string::npos) << c.name << ": " << probe.why.toStdString();
    }
}

TEST(DisplayProbe, TheTestsDisplayCanStart) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    char name[] = "host";
    char* argv[] = {name, nullptr};
    Environment env;
    env.set("QT_QPA_PLATFORM", "xcb");
    const auto probe = kivo::host::probeDisplay(1, argv);
    EXPECT_TRUE(probe.canStart) << probe.why.toStdString();
    EXPECT_FALSE(probe.offscreen);
}
