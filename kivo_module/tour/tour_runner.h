#pragma once
// The screenshot tour: walks the running module through a script of steps (a JSON file,
// kivo_module/tour/tour.json) and saves one PNG per screen and state, plus an index.html
// contact sheet and a manifest.json, into the output folder.
//
// Script: {"title": "...", "defaults": {"timeoutMs": 15000, "settleMs": 250},
//          "scenes": [{"name": "splash", "title": "...", "requires": ["assessments"],
//                      "steps": [...]}]}
// A scene whose required routes are not in this build is skipped with a note; a scene whose
// step fails is recorded as failed (with a picture of where it stood) and the walk goes on.
// Every scene starts on the module window with the backend's faults cleared.
//
// Steps (one key names the step; selectors are an objectName or an object, item_query.h):
//   {"config": {...}, "fresh": true}   send "getResult"; fresh (default) rebuilds the
//                                      navigator even when the starting page is unchanged
//   {"waitFor": SELECTOR, "timeoutMs": n, "scroll": true}   until a match is drawn
//                                      ({"visible": false} in the selector: until none is)
//   {"tap": SELECTOR, "at": [fx, fy]}  waits, scrolls it into view, clicks (default centre)
//   {"tapAt": [x, y]}                  a click at a window point
//   {"drag": SELECTOR, "from": [fx, fy], "to": [fx, fy], "release": false}
//                                      release false: the finger stays down (a shot of the
//                                      drag itself), until {"release": true}
//   {"shot": "name", "caption": "...", "idle": true, "settleMs": n, "textFit": true}
//                                      textFit: the texts drawn must be whole (text_fit.h:
//                                      no word broken, nothing elided, cut or overlapping);
//                                      a scene's "textFit" is the default of its shots
//   {"waitIdle": true}                 until nothing moves or loads (at most 3 s)
//   {"settle": ms}                     let an animation end (at most 1500 ms)
//   {"fault": {...}}                   POST to the demo backend's /__control/fault
//   {"gallery": {"page": "buttons", "panelsOpen": false}}   show the component gallery
//   {"closeGallery": true}, {"note": "text"}
//   {"key": "Tab", "times": n, "modifiers": ["shift"], "until": SELECTOR}
//                                      key presses sent to the window (until: as many as
//                                      it takes that item to get the focus, at most times)
//   {"focus": SELECTOR}                until the item (or a child of it) has the active focus
//   {"a11y": {...}}                    audit mode only: handed to the auditor, which does it
//                                      through AT-SPI (a press, toggle, increase on an element
//                                      found by role and name), once the routes have entered
//
// Audit mode (TourOptions::audit): after every shot, and for every a11y step, the runner
// writes what the window draws (a11y_truth.h) into <out>/a11y/<shot>.json, prints one line
//   kivo-a11y {"shot": "...", "truth": "<file>"}   or   kivo-a11y {"step": {...}}
// on stdout and runs the event loop (so the AT-SPI bridge answers) until the auditor answers
// one line on stdin: {"ok": true} or {"ok": false, "error": "..."} (the step fails).
//
// Configuration messages: the step's keys, then the host's own configuration over them
// (without its navigation keys startingPage, assessmentId, reliefId, workoutId and without
// fetchConfiguration: the walk decides where it goes), then the demo connection (apiBaseUrl,
// apiKey, userId) over everything, so a host's theme meets the demo's data.

#include "platform/channel/method_channel.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QQuickItem;
class QQuickWindow;

namespace kivo::module {
class KivoModule;
}

namespace kivo::tour {

struct Selector;

struct TourOptions {
    QString scriptPath;
    QString outputDir;
    QString backendUrl;                   // the demo backend, for its control endpoints
    nlohmann::ordered_json connection;    // apiBaseUrl, apiKey, userId
    nlohmann::ordered_json hostConfig;    // a host's own configuration, or null
    bool audit = false;                   // talk to an accessibility auditor (header comment)
    bool largeText = false;               // every text style at 1.5 times its size, and every
                                          // resting shot checked for whole texts
    QStringList scenes;                   // only these scenes (all when empty)
};

// The message a config step sends (see the header comment for the order of precedence).
nlohmann::ordered_json tourMessage(const nlohmann::ordered_json& step,
                                   const nlohmann::ordered_json& hostConfig,
                                   const nlohmann::ordered_json& connection);

class TourRunner {
public:
    TourRunner(module::KivoModule& module, platform::MethodChannel& host, TourOptions options);
    ~TourRunner();

    // Walks the whole script; 0 when every scene that ran passed and no picture is blank.
    int run();

private:
    struct Shot {
        QString name, file, caption;
        bool blank = false;
    };
    struct Scene {
        QString name, title, status, note;
        QList<Shot> shots;
        bool textFit = false;
        QStringList textFaults;  // "<shot>: <fault>"
    };

    void runScene(const nlohmann::ordered_json& scene, Scene& result);
    void runStep(const nlohmann::ordered_json& step, Scene& result);

    QQuickWindow* window() const;
    QQuickItem* waitFor(const Selector& selector, int timeoutMs, bool scroll);
    void tapPoint(QPointF scenePoint);
    void waitForEntrances();
    void drag(QPointF from, QPointF to, bool release = true);
    void releaseHeld();
    void waitIdle(int maxMs);
    void spin(int ms);
    void sendConfig(const nlohmann::ordered_json& step, bool fresh);
    void postToBackend(const QString& path, const QByteArray& method, const nlohmann::ordered_json& body);
    void askAuditor(const nlohmann::ordered_json& request, int timeoutMs);
    void sendKey(const nlohmann::ordered_json& step);
    void showGallery(const nlohmann::ordered_json& options);
    void closeGallery();
    Shot takeShot(const QString& name, const QString& caption);
    void writeSheet(const QList<Scene>& scenes) const;

    module::KivoModule& module_;
    platform::MethodChannel& host_;
    TourOptions options_;
    nlohmann::ordered_json script_;
    int timeoutMs_ = 15000;
    int settleMs_ = 250;
    QPointer<QQuickWindow> gallery_;
    QElapsedTimer clock_;
    std::optional<QPointF> held_;  // a drag whose finger stays down
    QByteArray auditorInput_;      // what the auditor wrote that is not a whole line yet
};

}  // namespace kivo::tour
