// A C++ host of the Kivo module: opens it, hands it a configuration, prints the usage report
// (one JSON line on standard output) when the module closes, and exits.
//
//   host-cpp [--config FILE] [--cache-dir DIR] [--close-when-configured] [--version]
//
// --close-when-configured closes the module once it has accepted the configuration, as a
// user's tap on its close button would. A refused configuration is printed on standard error,
// the module is closed (its report still arrives) and the exit code is 1.
#include <kivo/kivo_module.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::string configFile;
    std::string cacheDirectory;
    bool closeWhenConfigured = false;
    bool version = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            options.configFile = argv[++i];
        } else if (arg == "--cache-dir" && i + 1 < argc) {
            options.cacheDirectory = argv[++i];
        } else if (arg == "--close-when-configured") {
            options.closeWhenConfigured = true;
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
                     "[--version]\n";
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

    if (!kivo::Module::initApplication(argc, argv)) {
        std::cerr << "host-cpp: no application object\n";
        return 1;
    }
    kivo::Module module(options.cacheDirectory);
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
