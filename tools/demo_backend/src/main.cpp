// kivo-demo-backend: the reference backend for the demo and the end-to-end tests.

#include "demo_backend/server.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kivo-demo-backend [options]\n"
                 "  --port N             port on 127.0.0.1 (default 0: a free port)\n"
                 "  --api-key KEY        the accepted API key (default demo-key)\n"
                 "  --db PATH            SQLite file, created from the sample catalogue when new\n"
                 "                       (default: a fresh temporary file, removed at exit)\n"
                 "  --media-dir DIR      folder served under /media/ (default %s)\n"
                 "  --public-url URL     base of the media links (default http://127.0.0.1:PORT)\n"
                 "  --starting-page NAME starting page of the served configuration\n"
                 "  --no-configuration   /api/v1/sdk_configuration answers 404\n"
                 "The first line on stdout is \"listening on http://127.0.0.1:PORT\".\n",
                 KIVO_DEMO_MEDIA_DIR);
}

}  // namespace

int main(int argc, char** argv) {
    kivo::demo::ServerOptions options;
    options.mediaDir = KIVO_DEMO_MEDIA_DIR;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kivo-demo-backend: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") {
            const std::string v = value();
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || p < 0 || p > 65535) {
                std::fprintf(stderr, "kivo-demo-backend: invalid port %s\n", v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (arg == "--api-key") {
            options.apiKey = value();
        } else if (arg == "--db") {
            options.dbPath = value();
        } else if (arg == "--media-dir") {
            options.mediaDir = value();
        } else if (arg == "--public-url") {
            options.publicUrl = value();
        } else if (arg == "--starting-page") {
            options.startingPage = value();
        } else if (arg == "--no-configuration") {
            options.configurationEnabled = false;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kivo-demo-backend: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    // The signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        kivo::demo::DemoServer server(options);
        const int bound = server.start(port);
        std::cout << "listening on http://127.0.0.1:" << bound << std::endl;
        std::cerr << "kivo-demo-backend: media " << options.mediaDir << ", database " << server.databasePath()
                  << ", links " << server.baseUrl() << std::endl;
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kivo-demo-backend: %s\n", e.what());
        return 1;
    }
    return 0;
}
