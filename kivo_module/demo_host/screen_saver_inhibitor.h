#pragma once
// kivo-host's keep-screen-on: the desktop's screen-saver inhibition over D-Bus
// (org.freedesktop.ScreenSaver Inhibit / UnInhibit). Without a session bus, or without a
// screen saver on it, it does nothing. Calls never block the GUI thread: a release that
// comes before the inhibition's answer undoes the inhibition once it arrives.

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace kivo::host {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    // The session bus when the environment names one; it is never autolaunched.
    static std::optional<QDBusConnection> sessionBus();

    explicit ScreenSaverInhibitor(std::optional<QDBusConnection> bus = sessionBus(),
                                  QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool on);
    bool wanted() const { return wanted_; }
    // The screen saver's cookie while an inhibition is in force.
    std::optional<uint> cookie() const { return cookie_; }

signals:
    // An inhibition came into force or ended (for tests).
    void changed();

private:
    void inhibit();
    void uninhibit();

    std::optional<QDBusConnection> bus_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};

}  // namespace kivo::host
