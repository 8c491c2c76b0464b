#include "host/display_probe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#define KIVO_PROBE_UNIX_DISPLAYS 1
#endif

namespace kivo::host {

namespace {

QString argumentAfter(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], option) == 0 ||
                        (argv[i][0] == '-' && std::strcmp(argv[i] + 1, option) == 0)))
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

#ifdef KIVO_PROBE_UNIX_DISPLAYS
// An X server that answers on `display`; libxcb is loaded only for the probe (the xcb
// platform plugin needs it anyway).
bool xServerAnswers(const QString& display, QString& why, std::shared_ptr<void>& held) {
    if (display.isEmpty()) {
        why = QStringLiteral("xcb: DISPLAY is not set");
        return false;
    }
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb) {
        why = QStringLiteral("xcb: libxcb.so.1 is not installed");
        return false;
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool ok = false;
    if (connect && hasError && disconnect) {
        const QByteArray name = display.toLocal8Bit();
        void* connection = connect(name.constData(), nullptr);
        ok = connection && hasError(connection) == 0;
        if (ok)
            held = std::shared_ptr<void>(connection, [disconnect, xcb](void* c) {
                disconnect(c);
                dlclose(xcb);
            });
        else if (connection)
            disconnect(connection);
    }
    if (!held) dlclose(xcb);
    if (!ok) why = QStringLiteral("xcb: the X server of DISPLAY=%1 does not answer").arg(display);
    return ok;
}

bool waylandSocketAnswers(QString& why) {
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            why = QStringLiteral("wayland: XDG_RUNTIME_DIR is not set");
            return false;
        }
        name = runtime + QLatin1Char('/') + name;
    }
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= int(sizeof address.sun_path)) {
        why = QStringLiteral("wayland: the socket path is too long");
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (!ok) why = QStringLiteral("wayland: no compositor at %1").arg(name);
    return ok;
}
#endif

}  // namespace

DisplayProbe probeDisplay(int argc, char** argv) {
    DisplayProbe probe;
#ifdef KIVO_PROBE_UNIX_DISPLAYS
    QString platforms = argumentAfter(argc, argv, "-platform");
    if (platforms.isEmpty()) platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        // Qt's own choice on this desktop: Wayland first in a Wayland session.
        platforms = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
                        ? QStringLiteral("wayland;xcb")
                        : QStringLiteral("xcb");
    }
    QString display = argumentAfter(argc, argv, "-display");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    QStringList reasons;
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        QString why;
        bool ok = true;
        if (name == QLatin1String("xcb"))
            ok = xServerAnswers(display, why, probe.connection);
        else if (name.startsWith(QLatin1String("wayland")))
            ok = waylandSocketAnswers(why);
        if (ok) {
            probe.offscreen = name == QLatin1String("offscreen") || name == QLatin1String("minimal");
            return probe;
        }
        reasons << why;
    }
    probe.canStart = false;
    probe.why = reasons.join(QStringLiteral("; "));
#else
    (void)argc;
    (void)argv;
#endif
    return probe;
}

}  // namespace kivo::host
