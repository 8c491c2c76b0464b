#pragma once
// What the application is doing (in front and active, in front behind another window, in
// the background), and its changes. One per module (a holder of the module's container):
// whatever reacts to going to the background (the video controllers, the timed exercise,
// the workout session's sounds) follows it, never the application object itself, so tests
// drive the background with setState().

#include <QObject>

#include <memory>

namespace kivo::platform {

class ApplicationState : public QObject {
    Q_OBJECT
public:
    explicit ApplicationState(Qt::ApplicationState initial = Qt::ApplicationActive, QObject* parent = nullptr)
        : QObject(parent), state_(initial) {}

    Qt::ApplicationState state() const { return state_; }
    // Platforms report the background as Suspended (phones) or Hidden (some window systems).
    static bool isBackground(Qt::ApplicationState s) {
        return s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended;
    }
    bool inBackground() const { return isBackground(state_); }

    // Emits changed() when the state is a new one.
    void setState(Qt::ApplicationState s) {
        if (s == state_) return;
        state_ = s;
        emit changed(s);
    }

signals:
    void changed(Qt::ApplicationState state);

private:
    Qt::ApplicationState state_;
};

// The state the window system reports for this process (QGuiApplication); without a
// QGuiApplication it stays active. The one place that reads the application object's state.
std::shared_ptr<ApplicationState> followApplicationState();

}  // namespace kivo::platform
