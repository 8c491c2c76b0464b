/*
 * A C host of the Kivo module, using only kivo/kivo_module.h: opens the module, hands it a
 * configuration, prints the usage report (one JSON line on standard output) when the module
 * closes, and exits.
 *
 *   host-c [--config FILE] [--cache-dir DIR] [--close-when-configured] [--version]
 *          [--log-level debug|info|warning|error] [--window-size WIDTHxHEIGHT]
 *
 * --close-when-configured closes the module once it has accepted the configuration, as a
 * user's tap on its close button would. A refused configuration is printed on standard error,
 * the module is closed (its report still arrives) and the exit code is 1.
 *
 * --log-level takes the module's log (its own, Qt's and the media backend's lines) from that
 * level on and prints each as "host-c log <level> <category>: <message>" on standard error;
 * without it the module writes warnings and errors there itself. The keep-screen-on and
 * audio-session hooks print what the module asks for on standard error.
 */
#include <kivo/kivo_module.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct host {
    kivo_module* module;
    int close_when_configured;
    int exit_code;
};

static char* read_file(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return NULL;
    char* text = NULL;
    size_t size = 0;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
        char* grown = realloc(text, size + n + 1);
        if (!grown) break;
        text = grown;
        memcpy(text + size, chunk, n);
        size += n;
    }
    fclose(file);
    if (text) text[size] = '\0';
    return text;
}

static void on_call(void* user, kivo_channel_call* call, const char* method, const char* arguments) {
    (void)user;
    if (strcmp(method, "receiveResult") != 0) {
        kivo_channel_reply(call, KIVO_CHANNEL_NOT_IMPLEMENTED, NULL);
        return;
    }
    printf("%s\n", arguments ? arguments : "");
    fflush(stdout);
    kivo_channel_reply(call, KIVO_CHANNEL_SUCCESS, NULL);
}

static void on_configured(void* user, kivo_channel_status status, const char* text) {
    struct host* host = user;
    if (status != KIVO_CHANNEL_SUCCESS) {
        fprintf(stderr, "host-c: the module refused the configuration: %s\n", text ? text : "");
        host->exit_code = 1;
        kivo_module_close(host->module);
    } else if (host->close_when_configured) {
        kivo_module_close(host->module);
    }
}

static void on_close(void* user) { kivo_module_quit(((struct host*)user)->exit_code); }

static void on_log(void* user, kivo_log_level level, const char* category, const char* message) {
    static const char* const names[] = {"debug", "info", "warning", "error"};
    (void)user;
    fprintf(stderr, "host-c log %s %s: %s\n", names[level], category, message);
}

static void on_keep_screen_on(void* user, int on) {
    (void)user;
    fprintf(stderr, "host-c: keep the screen on: %d\n", on);
}

static int on_audio_session(void* user, const kivo_audio_session* session) {
    (void)user;
    fprintf(stderr, "host-c: audio session %s/%s\n", session->category, session->mode);
    return 0;
}

static int log_level_of(const char* name) {
    static const char* const names[] = {"debug", "info", "warning", "error"};
    int i;
    for (i = 0; i < 4; ++i)
        if (strcmp(name, names[i]) == 0) return i;
    return -1;
}

int main(int argc, char** argv) {
    const char* config_file = NULL;
    const char* cache_dir = NULL;
    int width = 0, height = 0;
    struct host host = {NULL, 0, 0};
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            config_file = argv[++i];
        } else if (strcmp(argv[i], "--cache-dir") == 0 && i + 1 < argc) {
            cache_dir = argv[++i];
        } else if (strcmp(argv[i], "--close-when-configured") == 0) {
            host.close_when_configured = 1;
        } else if (strcmp(argv[i], "--log-level") == 0 && i + 1 < argc && log_level_of(argv[i + 1]) >= 0) {
            kivo_module_set_log_handler(on_log, NULL, (kivo_log_level)log_level_of(argv[++i]));
        } else if (strcmp(argv[i], "--window-size") == 0 && i + 1 < argc &&
                   sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (strcmp(argv[i], "--version") == 0) {
            printf("module %s protocol %s\n", kivo_module_version(), kivo_module_protocol_version());
            return 0;
        } else {
            fprintf(stderr, "usage: host-c [--config FILE] [--cache-dir DIR] "
                            "[--close-when-configured] [--version] [--log-level LEVEL] "
                            "[--window-size WxH]\n");
            return 2;
        }
    }
    char* configuration = NULL;
    if (config_file && !(configuration = read_file(config_file))) {
        fprintf(stderr, "host-c: cannot read %s\n", config_file);
        return 2;
    }

    if (kivo_module_init_application(&argc, argv) != 0 || !(host.module = kivo_module_create(cache_dir))) {
        fprintf(stderr, "host-c: the module could not be created\n");
        free(configuration);
        return 1;
    }
    if (width || height) {
        if (kivo_module_set_window_size(host.module, width, height) != KIVO_MODULE_OK) {
            fprintf(stderr, "host-c: the window size %dx%d was refused\n", width, height);
            kivo_module_destroy(host.module);
            free(configuration);
            return 2;
        }
    }
    kivo_module_set_device_hooks(host.module, on_keep_screen_on, on_audio_session, &host);
    kivo_module_set_call_handler(host.module, on_call, &host);
    kivo_module_set_close_handler(host.module, on_close, &host);
    if (configuration) kivo_module_invoke(host.module, "getResult", configuration, on_configured, &host);
    free(configuration);

    const int code = kivo_module_run();
    kivo_module_destroy(host.module);
    return code;
}
