#include "demo_host/screen_saver_inhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

namespace kivo::host {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
}  // namespace

std::optional<QDBusConnection> ScreenSaverInhibitor::sessionBus() {
    // Without an address libdbus may autolaunch a bus; a host that has none wants none.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                       (!runtime.isEmpty() &&
                        QFileInfo::exists(QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("bus"))));
    if (!named) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

ScreenSaverInhibitor::ScreenSaverInhibitor(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (bus_ && !bus_->isConnected()) bus_.reset();
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    wanted_ = false;
    uninhibit();
}

void ScreenSaverInhibitor::setInhibited(bool on) {
    if (wanted_ == on) return;
    wanted_ = on;
    if (on)
        inhibit();
    else
        uninhibit();
}

void ScreenSaverInhibitor::inhibit() {
    if (!bus_ || cookie_ || pending_) return;
    pending_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("kivo-host")
                                                                       : QCoreApplication::applicationName();
    call << app << QStringLiteral("A timed exercise is playing");
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        pending_ = false;
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) return;  // no screen saver on this bus
        cookie_ = reply.value();
        emit changed();
        if (!wanted_) uninhibit();  // released while the answer was on its way
    });
}

void ScreenSaverInhibitor::uninhibit() {
    if (!bus_ || !cookie_) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << *cookie_;
    cookie_.reset();
    bus_->send(call);
    emit changed();
}

}  // namespace kivo::host
