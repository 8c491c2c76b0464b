// A C++ host of the Kivo module: opens it, hands it a configuration, prints the usage report
// (one JSON line on standard output) when the module closes, and exits.
//
//   host-cpp [--config FILE] [--cache-dir DIR] [--close-when-configured] [--version]
//            [--log-level debug|info|warning|error] [--window-size WIDTHxHEIGHT]
//
// --close-when-configured closes the module once it has accepted the configuration, as a
// user's tap on its close button would. A refused configuration is printed on standard error,
// the module is closed (its report still arrives) and the exit code is 1.
//
// --log-level takes the module's log (its own, Qt's and the media backend's lines) from that
// level on and prints each as "host-cpp log <level> <category>: <message>" on standard error;
// without it the module writes warnings and errors there itself. The keep-screen-on and
// audio-session hooks print what the module asks for on standard error.
#include <kivo/kivo_module.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::string configFile;
    std::string cacheDirectory;
    bool closeWhenConfigured = false;
    bool version = false;
    std::optional<kivo::LogLevel> logLevel;
    int width = 0, height = 0;
};

std::optional<kivo::LogLevel> logLevelOf(std::string_view name) {
    if (name == "debug") return kivo::LogLevel::debug;
    if (name == "info") return kivo::LogLevel::info;
    if (name == "warning") return kivo::LogLevel::warning;
    if (name == "error") return kivo::LogLevel::error;
    return std::nullopt;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            options.configFile = argv[++i];
        } else if (arg == "--cache-dir" && i + 1 < argc) {
            options.cacheDirectory = argv[++i];
        } else if (arg == "--close-when-configured") {
            options.closeWhenConfigured = true;
        } else if (arg == "--log-level" && i + 1 < argc && logLevelOf(argv[i + 1])) {
            options.logLevel = logLevelOf(argv[++i]);
        } else if (arg == "--window-size" && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) == 2) {
            ++i;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            return false;
        }
    }
    return true;
}

std::string_view majorOf(std::string_view version) { return version.substr(0, version.find('.')); }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: host-cpp [--config FILE] [--cache-dir DIR] [--close-when-configured] "
                     "[--version] [--log-level LEVEL] [--window-size WxH]\n";
        return 2;
    }
    if (options.version) {
        std::cout << "module " << kivo::Module::libraryVersion() << " protocol "
                  << kivo::Module::libraryProtocolVersion() << " (built with " << kivo::kModuleVersion
                  << " protocol " << kivo::kProtocolVersion << ")\n";
        return 0;
    }
    // A library of another protocol major version speaks a protocol this host does not know.
    if (majorOf(kivo::Module::libraryProtocolVersion()) != majorOf(kivo::kProtocolVersion)) {
        std::cerr << "host-cpp: the module speaks protocol " << kivo::Module::libraryProtocolVersion()
                  << ", this host " << kivo::kProtocolVersion << "\n";
        return 3;
    }

    std::string configuration;
    if (!options.configFile.empty()) {
        std::ifstream file(options.configFile);
        if (!file) {
            std::cerr << "host-cpp: cannot read " << options.configFile << "\n";
            return 2;
        }
        std::ostringstream text;
        text << file.rdbuf();
        configuration = text.str();
    }

    if (options.logLevel) {
        kivo::Module::setLogHandler(
            [](kivo::LogLevel level, std::string_view category, std::string_view message) {
                static const char* const names[] = {"debug", "info", "warning", "error"};
                std::cerr << "host-cpp log " << names[int(level)] << " " << category << ": " << message << "\n";
            },
            *options.logLevel);
    }
    if (!kivo::Module::initApplication(argc, argv)) {
        std::cerr << "host-cpp: the module could not be created (no application object)\n";
        return 1;
    }
    kivo::Module module(options.cacheDirectory);
    if ((options.width || options.height) && !module.setWindowSize(options.width, options.height)) {
        std::cerr << "host-cpp: the window size " << options.width << "x" << options.height << " was refused\n";
        return 2;
    }
    module.onKeepScreenOn([](bool on) { std::cerr << "host-cpp: keep the screen on: " << on << "\n"; });
    module.onConfigureAudioSession([](const kivo::AudioSession& session) {
        std::cerr << "host-cpp: audio session " << session.category << "/" << session.mode << "\n";
        return true;
    });
    int exitCode = 0;
    module.onUsageReport([](const std::string& report) { std::cout << report << std::endl; });
    module.onClose([&exitCode] { kivo::Module::quit(exitCode); });

    if (!configuration.empty()) {
        module.configure(configuration, [&](const kivo::Reply& reply) {
            if (reply.status != kivo::Status::success) {
                std::cerr << "host-cpp: the module refused the configuration: "
                          << reply.text.value_or("") << "\n";
                exitCode = 1;
                module.close();
            } else if (options.closeWhenConfigured) {
                module.close();
            }
        });
    }
    return kivo::Module::run();
}
