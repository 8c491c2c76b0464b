#include "tour/tour_runner.h"

#include "tour/a11y_truth.h"
#include "tour/image_check.h"
#include "tour/item_query.h"

#include "kivo_module/kivo_module.h"
#include "kivo_module/my_app.h"

#include "kivo_components/routing/routes.h"

#include "support/text_fit.h"

#include "platform/network.h"

#include "test_cores.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

#include <cmath>
#include <cstdio>

#include <poll.h>
#include <unistd.h>
#include <memory>
#include <stdexcept>

namespace kivo::tour {

using json = nlohmann::ordered_json;

namespace {

struct StepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& message) { throw StepError(message.toStdString()); }

QString str(const json& j, const char* key, const QString& fallback = {}) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

QPointF fraction(const json& step, const char* key, QPointF fallback) {
    auto it = step.find(key);
    if (it == step.end()) return fallback;
    if (!it->is_array() || it->size() != 2) fail(QStringLiteral("\"%1\" is a pair of numbers").arg(key));
    return {(*it)[0].get<double>(), (*it)[1].get<double>()};
}

QPointF pointIn(QQuickItem* item, QPointF f) {
    return item->mapToScene(QPointF(item->width() * f.x(), item->height() * f.y()));
}

QString html(const QString& s) { return s.toHtmlEscaped(); }

// Keys a walk decides itself, whatever the host's configuration says.
bool isWalkKey(const std::string& key) {
    return key == "startingPage" || key == "assessmentId" || key == "reliefId" ||
           key == "workoutId" || key == "fetchConfiguration";
}

struct ReplySlot {
    bool done = false;
    QString error;
};

QCoro::Task<> invokeGetResult(platform::MethodChannel* host, QString text,
                              std::shared_ptr<ReplySlot> slot) {
    auto reply = co_await host->invokeMethod(QStringLiteral("getResult"), text);
    if (reply.isError()) slot->error = reply.errorMessage();
    else if (reply.isNotImplemented()) slot->error = QStringLiteral("getResult is not implemented");
    slot->done = true;
}

}  // namespace

json tourMessage(const json& step, const json& hostConfig, const json& connection) {
    json message = step.is_object() ? step : json::object();
    if (hostConfig.is_object())
        for (auto it = hostConfig.begin(); it != hostConfig.end(); ++it)
            if (!isWalkKey(it.key())) message[it.key()] = *it;
    if (connection.is_object())
        for (auto it = connection.begin(); it != connection.end(); ++it) message[it.key()] = *it;
    return message;
}

TourRunner::TourRunner(module::KivoModule& module, platform::MethodChannel& host, TourOptions options)
    : module_(module), host_(host), options_(std::move(options)) {
    clock_.start();
}

TourRunner::~TourRunner() { closeGallery(); }

QQuickWindow* TourRunner::window() const {
    return gallery_ ? gallery_.data() : module_.window();
}

void TourRunner::spin(int ms) {
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (!deadline.hasExpired());
}

int TourRunner::run() {
    QFile file(options_.scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tour: cannot read %s\n", qPrintable(options_.scriptPath));
        return 2;
    }
    try {
        script_ = json::parse(file.readAll().toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tour: %s is not valid JSON: %s\n", qPrintable(options_.scriptPath), e.what());
        return 2;
    }
    if (auto d = script_.find("defaults"); d != script_.end()) {
        timeoutMs_ = d->value("timeoutMs", timeoutMs_);
        settleMs_ = d->value("settleMs", settleMs_);
    }
    // A script's limits are for a quiet machine; a loaded one or one of few cores gets longer.
    timeoutMs_ = kivo::test::scaledMs(timeoutMs_);
    if (!QDir().mkpath(options_.outputDir)) {
        std::fprintf(stderr, "tour: cannot create %s\n", qPrintable(options_.outputDir));
        return 2;
    }
    // Pictures of an earlier walk would mix with this one's.
    QDir out(options_.outputDir);
    for (const QString& f : out.entryList({QStringLiteral("*.png")}, QDir::Files)) out.remove(f);

    // The module's first frame.
    QQuickWindow* w = module_.window();
    QDeadlineTimer exposed(timeoutMs_);
    while (w && !w->isExposed() && !exposed.hasExpired()) spin(20);

    QList<Scene> scenes;
    int failures = 0;
    for (const json& scene : script_.value("scenes", json::array())) {
        Scene result;
        result.name = str(scene, "name", QStringLiteral("scene-%1").arg(scenes.size() + 1));
        result.title = str(scene, "title", result.name);
        if (!options_.scenes.isEmpty() && !options_.scenes.contains(result.name)) continue;
        runScene(scene, result);
        if (result.status == QLatin1String("failed")) ++failures;
        for (const auto& s : result.shots)
            if (s.blank) ++failures;
        std::fprintf(stderr, "tour: %-28s %-8s %lld shots%s%s\n", qPrintable(result.name),
                     qPrintable(result.status), static_cast<long long>(result.shots.size()),
                     result.note.isEmpty() ? "" : "  ", qPrintable(result.note));
        scenes.append(result);
    }
    closeGallery();
    writeSheet(scenes);
    return failures == 0 ? 0 : 1;
}

void TourRunner::runScene(const json& scene, Scene& result) {
    for (const json& r : scene.value("requires", json::array())) {
        const QString route = QString::fromStdString(r.get<std::string>());
        auto made = components::makeRoute(route, {});
        if (!made || made->componentUrl == components::unavailableScreenUrl()) {
            result.status = QStringLiteral("skipped");
            result.note = QStringLiteral("skipped: the screen \"%1\" is not in this build yet").arg(route);
            return;
        }
    }
    closeGallery();
    try {
        if (!options_.backendUrl.isEmpty())
            postToBackend(QStringLiteral("/__control/faults"), "DELETE", nullptr);
        result.textFit = scene.value("textFit", false);
        for (const json& step : scene.value("steps", json::array())) runStep(step, result);
        if (!result.textFaults.isEmpty())
            fail(QStringLiteral("texts not drawn whole: %1").arg(result.textFaults.join(QStringLiteral("; "))));
        result.status = QStringLiteral("done");
    } catch (const std::exception& e) {
        result.status = QStringLiteral("failed");
        result.note = QString::fromUtf8(e.what());
        // Where the walk stood, for whoever reads the sheet.
        try {
            result.shots.append(takeShot(result.name + QStringLiteral("-failed"), result.note));
            result.shots.last().blank = false;
        } catch (const std::exception&) {
        }
    }
}

void TourRunner::runStep(const json& step, Scene& result) {
    if (!step.is_object() || step.empty()) fail(QStringLiteral("a step is an object"));
    const int timeout = step.contains("timeoutMs") ? kivo::test::scaledMs(step.value("timeoutMs", 0)) : timeoutMs_;
    if (auto it = step.find("config"); it != step.end()) {
        sendConfig(*it, step.value("fresh", true));
    } else if (auto it = step.find("waitFor"); it != step.end()) {
        waitFor(Selector::fromJson(*it), timeout, step.value("scroll", false));
    } else if (auto it = step.find("tap"); it != step.end()) {
        const Selector s = Selector::fromJson(*it);
        QQuickItem* item = waitFor(s, timeout, step.value("scroll", false));
        // Where the item is once its page has slid in, not where it is on the way.
        waitForEntrances();
        scrollIntoView(item);
        spin(30);
        if (!(item = findItem(window(), s))) fail(QStringLiteral("%1 went away").arg(s.describe()));
        tapPoint(pointIn(item, fraction(step, "at", {0.5, 0.5})));
    } else if (auto it = step.find("tapAt"); it != step.end()) {
        tapPoint(fraction(step, "tapAt", {0, 0}));
    } else if (auto it = step.find("drag"); it != step.end()) {
        const Selector s = Selector::fromJson(*it);
        QQuickItem* item = waitFor(s, timeout, step.value("scroll", false));
        waitForEntrances();
        scrollIntoView(item);
        spin(30);
        drag(pointIn(item, fraction(step, "from", {0.5, 0.5})), pointIn(item, fraction(step, "to", {0.5, 0.5})),
             step.value("release", true));
    } else if (step.contains("release")) {
        releaseHeld();
    } else if (auto it = step.find("shot"); it != step.end()) {
        const bool idle = step.value("idle", true);
        if (idle) waitIdle(3000);
        spin(std::clamp(step.value("settleMs", settleMs_), 0, 1500));
        result.shots.append(takeShot(QString::fromStdString(it->get<std::string>()), str(step, "caption")));
        if (result.shots.last().blank)
            fail(QStringLiteral("the picture \"%1\" is blank").arg(result.shots.last().name));
        // A screen caught while it moves may show a text on its way: only resting ones count.
        if (step.value("textFit", result.textFit || (options_.largeText && idle)) && window()) {
            for (const QString& fault : test::textFaults(window()->contentItem())) {
                result.textFaults << result.shots.last().name + QStringLiteral(": ") + fault;
                std::fprintf(stderr, "tour: text-fit %s: %s\n", qPrintable(result.shots.last().name), qPrintable(fault));
            }
        }
        if (options_.audit) {
            const QString dir = QDir(options_.outputDir).filePath(QStringLiteral("a11y"));
            QDir().mkpath(dir);
            const QString path = QDir(dir).filePath(result.shots.last().name + QStringLiteral(".json"));
            QFile truth(path);
            if (!truth.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("cannot write %1").arg(path));
            truth.write(QByteArray::fromStdString(accessibilityTruth(window()).dump()));
            truth.close();
            askAuditor({{"shot", result.shots.last().name.toStdString()},
                        {"scene", result.name.toStdString()},
                        {"truth", path.toStdString()}},
                       std::max(timeout, kivo::test::scaledMs(60000)));
        }
    } else if (auto it = step.find("a11y"); it != step.end()) {
        if (!options_.audit) fail(QStringLiteral("an a11y step needs the accessibility auditor (--tour-audit)"));
        // A person waits for the page to be there, whatever they touch it with.
        waitForEntrances();
        askAuditor({{"step", *it}}, timeout);
    } else if (step.contains("key")) {
        sendKey(step);
    } else if (auto it = step.find("focus"); it != step.end()) {
        const Selector s = Selector::fromJson(*it);
        QDeadlineTimer deadline(timeout);
        for (;;) {
            QQuickItem* item = findItem(window(), s);
            QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
            bool inside = false;
            for (QQuickItem* p = focused; p && item && !inside; p = p->parentItem()) inside = p == item;
            if (inside) break;
            if (deadline.hasExpired())
                fail(QStringLiteral("%1 did not get the keyboard focus (it is on %2)")
                         .arg(s.describe(), focused ? focused->objectName() + QLatin1Char(' ') +
                                                          QString::fromLatin1(focused->metaObject()->className()) +
                                                          QLatin1Char(' ') + focused->property("accessibleName").toString()
                                                    : QStringLiteral("nothing")));
            spin(20);
        }
    } else if (step.contains("waitIdle")) {
        waitIdle(3000);
    } else if (auto it = step.find("settle"); it != step.end()) {
        spin(std::clamp(it->get<int>(), 0, 1500));
    } else if (auto it = step.find("fault"); it != step.end()) {
        if (options_.backendUrl.isEmpty()) fail(QStringLiteral("a fault step needs the demo backend"));
        postToBackend(QStringLiteral("/__control/fault"), "POST", *it);
    } else if (auto it = step.find("gallery"); it != step.end()) {
        showGallery(*it);
    } else if (step.contains("closeGallery")) {
        closeGallery();
    } else if (auto it = step.find("note"); it != step.end()) {
        result.note = QString::fromStdString(it->get<std::string>());
    } else {
        fail(QStringLiteral("unknown step %1").arg(QString::fromStdString(step.begin().key())));
    }
}

QQuickItem* TourRunner::waitFor(const Selector& selector, int timeoutMs, bool scroll) {
    QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer sinceScroll;
    sinceScroll.start();
    for (;;) {
        QQuickItem* hit = findItem(window(), selector);
        if (selector.visible ? hit != nullptr : hit == nullptr) return hit;
        if (deadline.hasExpired())
            fail(QStringLiteral("%1 %2 within %3 ms")
                     .arg(selector.describe(),
                          selector.visible ? QStringLiteral("was not drawn") : QStringLiteral("did not go away"))
                     .arg(timeoutMs));
        // Long lists make their rows only when they come into view.
        if (scroll && selector.visible && sinceScroll.elapsed() > 400) {
            scrollOnePage(searchRoot(window(), selector.anywhere));
            sinceScroll.restart();
        }
        spin(25);
    }
}

// A navigator view holds input back while a route enters; a person waits for the page too.
static bool inputHeld(QQuickItem* item) {
    if (!item) return false;
    // MouseArea has an `enabled` of its own (QQuickItem::isEnabled does not see it).
    if (item->objectName() == QLatin1String("navigatorInputGuard") && item->property("enabled").toBool()) return true;
    for (QQuickItem* child : item->childItems())
        if (inputHeld(child)) return true;
    return false;
}

void TourRunner::waitForEntrances() {
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired() && window() && inputHeld(window()->contentItem())) spin(20);
}

void TourRunner::tapPoint(QPointF p) {
    QQuickWindow* w = window();
    if (!w) fail(QStringLiteral("no window"));
    releaseHeld();
    waitForEntrances();
    const QPointF global = w->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(quint64(clock_.elapsed()));
    QCoreApplication::sendEvent(w, &press);
    spin(40);
    QMouseEvent release(QEvent::MouseButtonRelease, p, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(quint64(clock_.elapsed()));
    QCoreApplication::sendEvent(w, &release);
    spin(60);
}

void TourRunner::drag(QPointF from, QPointF to, bool release) {
    QQuickWindow* w = window();
    if (!w) fail(QStringLiteral("no window"));
    releaseHeld();
    waitForEntrances();
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
        e.setTimestamp(quint64(clock_.elapsed()));
        QCoreApplication::sendEvent(w, &e);
        spin(16);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton, Qt::LeftButton);
    if (!release) {
        held_ = to;
        return;
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    spin(60);
}

void TourRunner::releaseHeld() {
    if (!held_) return;
    const QPointF p = *held_;
    held_.reset();
    QQuickWindow* w = window();
    if (!w) return;
    QMouseEvent e(QEvent::MouseButtonRelease, p, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    e.setTimestamp(quint64(clock_.elapsed()));
    QCoreApplication::sendEvent(w, &e);
    spin(60);
}

void TourRunner::waitIdle(int maxMs) {
    // Nothing loading and the drawn tree unchanged over three polls; spinners never stop,
    // so this gives up quietly after maxMs.
    QDeadlineTimer deadline(maxMs);
    QString last;
    int stable = 0;
    while (!deadline.hasExpired()) {
        spin(100);
        QQuickWindow* w = window();
        const QString sig = sceneSignature(w);
        const bool loading = w && !nothingLoading(w->contentItem());
        stable = (!loading && sig == last) ? stable + 1 : 0;
        if (stable >= 3) return;
        last = sig;
    }
}

void TourRunner::sendConfig(const json& step, bool fresh) {
    if (!step.is_object()) fail(QStringLiteral("\"config\" is an object"));
    json message = tourMessage(step, options_.hostConfig, options_.connection);
    if (options_.largeText) {
        if (!message["theme"].is_object()) message["theme"] = json::object();
        json& styles = message["theme"]["text_styles"];
        if (!styles.is_object()) styles = json::object();
        const QVariantMap large = test::largeTextStyles();
        for (auto it = large.begin(); it != large.end(); ++it) {
            json& style = styles[it.key().toStdString()];
            if (!style.is_object()) style = json::object();
            // As a host writes it: a whole size as a whole number (the only kind taken).
            const double size = it.value().toMap().value(QStringLiteral("size")).toDouble();
            if (size == std::floor(size)) style["size"] = static_cast<int>(size);
            else style["size"] = size;
        }
    }
    const std::string page = message.value("startingPage", std::string("splash-page"));
    auto send = [this](const json& m) {
        auto slot = std::make_shared<ReplySlot>();
        invokeGetResult(&host_, QString::fromStdString(m.dump()), slot);
        QDeadlineTimer deadline(timeoutMs_);
        while (!slot->done && !deadline.hasExpired()) spin(10);
        if (!slot->done) fail(QStringLiteral("the module did not answer getResult"));
        if (!slot->error.isEmpty()) fail(QStringLiteral("the module refused the configuration: %1").arg(slot->error));
    };
    auto waitForKey = [this](const QString& key) {
        QDeadlineTimer deadline(timeoutMs_);
        while (module_.app().navigatorKey() != key) {
            if (deadline.hasExpired()) fail(QStringLiteral("the navigator did not become %1").arg(key));
            spin(10);
        }
    };
    const QString key = QStringLiteral("key-") + QString::fromStdString(page);
    // The same starting page keeps the stack: pass by the splash page to start afresh.
    if (fresh && module_.app().navigatorKey() == key && page != "splash-page") {
        json bounce = message;
        bounce["startingPage"] = "splash-page";
        send(bounce);
        waitForKey(QStringLiteral("key-splash-page"));
    }
    send(message);
    waitForKey(key);
    spin(50);
}

void TourRunner::askAuditor(const json& request, int timeoutMs) {
    std::printf("kivo-a11y %s\n", request.dump().c_str());
    std::fflush(stdout);
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int newline = auditorInput_.indexOf('\n');
        if (newline >= 0) {
            const QByteArray line = auditorInput_.left(newline);
            auditorInput_.remove(0, newline + 1);
            json answer;
            try {
                answer = json::parse(line.toStdString());
            } catch (const std::exception&) {
                fail(QStringLiteral("the auditor answered %1").arg(QString::fromUtf8(line)));
            }
            if (answer.value("ok", false)) return;
            fail(QStringLiteral("auditor: %1").arg(QString::fromStdString(answer.value("error", std::string("failed")))));
        }
        if (deadline.hasExpired()) fail(QStringLiteral("the auditor did not answer within %1 ms").arg(timeoutMs));
        // The event loop keeps running meanwhile: the auditor's AT-SPI calls are answered here.
        spin(5);
        pollfd in{STDIN_FILENO, POLLIN, 0};
        while (::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) fail(QStringLiteral("the auditor went away"));
            auditorInput_.append(buffer, n);
            if (auditorInput_.contains('\n')) break;
        }
    }
}

void TourRunner::sendKey(const json& step) {
    static const QHash<QString, int> keys = {
        {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Backtab"), Qt::Key_Backtab},
        {QStringLiteral("Enter"), Qt::Key_Return},  {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Escape"), Qt::Key_Escape}, {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},   {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Down"), Qt::Key_Down},     {QStringLiteral("Back"), Qt::Key_Back},
    };
    const QString name = str(step, "key");
    if (!keys.contains(name)) fail(QStringLiteral("unknown key %1").arg(name));
    Qt::KeyboardModifiers modifiers;
    for (const json& m : step.value("modifiers", json::array()))
        if (m == "shift") modifiers |= Qt::ShiftModifier;
    int key = keys.value(name);
    if (key == Qt::Key_Tab && modifiers & Qt::ShiftModifier) key = Qt::Key_Backtab;
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : key == Qt::Key_Return ? QStringLiteral("\r") : QString();
    releaseHeld();
    waitForEntrances();
    // Keys go to the window that has the focus: an X server without a window manager gives
    // it only when asked.
    if (QQuickWindow* w = window(); w && !w->isActive()) {
        w->requestActivate();
        QDeadlineTimer active(3000);
        while (!w->isActive() && !active.hasExpired()) spin(20);
    }
    // "until": press until that item (or a child of it) has the focus, at most "times" presses.
    std::optional<Selector> until;
    if (auto it = step.find("until"); it != step.end()) until = Selector::fromJson(*it);
    auto reached = [&] {
        QQuickItem* target = until ? findItem(window(), *until) : nullptr;
        for (QQuickItem* p = window() ? window()->activeFocusItem() : nullptr; p && target; p = p->parentItem())
            if (p == target) return true;
        return false;
    };
    for (int i = 0, n = step.value("times", until ? 30 : 1); i < n; ++i) {
        if (until && reached()) return;
        QQuickWindow* w = window();
        if (!w) fail(QStringLiteral("no window"));
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(w, &release);
        spin(40);
    }
    if (until && !reached()) fail(QStringLiteral("%1 never got the keyboard focus").arg(until->describe()));
}

void TourRunner::postToBackend(const QString& path, const QByteArray& method, const json& body) {
    QNetworkRequest request(QUrl(options_.backendUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = platform::sharedNetworkAccessManager()->sendCustomRequest(request, method, data);
    QDeadlineTimer deadline(timeoutMs_);
    while (!reply->isFinished() && !deadline.hasExpired()) spin(10);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool finished = reply->isFinished();
    if (!finished) reply->abort();
    reply->deleteLater();
    if (!finished || status < 200 || status >= 300)
        fail(QStringLiteral("the demo backend refused %1 %2 (status %3)").arg(QString::fromLatin1(method), path).arg(status));
}

void TourRunner::showGallery(const json& options) {
    if (!gallery_) {
        QQmlComponent component(&module_.engine(), QUrl(QStringLiteral("qrc:/Kivo/Module/qml/GalleryWindow.qml")));
        QObject* object = component.create();
        gallery_ = qobject_cast<QQuickWindow*>(object);
        if (!gallery_) {
            delete object;
            fail(QStringLiteral("the gallery did not load: %1").arg(component.errorString()));
        }
        QDeadlineTimer deadline(timeoutMs_);
        while (!gallery_->isExposed() && !deadline.hasExpired()) spin(20);
    }
    auto* gallery = gallery_->findChild<QObject*>(QStringLiteral("componentGallery"));
    if (!gallery) fail(QStringLiteral("the gallery window has no ComponentGallery"));
    if (options.is_object()) {
        for (auto it = options.begin(); it != options.end(); ++it) {
            QVariant v;
            if (it->is_string()) v = QString::fromStdString(it->get<std::string>());
            else if (it->is_boolean()) v = it->get<bool>();
            else if (it->is_number()) v = it->get<double>();
            if (!gallery->setProperty(it.key().c_str(), v))
                fail(QStringLiteral("the gallery has no property %1").arg(QString::fromStdString(it.key())));
        }
    } else if (options.is_string()) {
        gallery->setProperty("page", QString::fromStdString(options.get<std::string>()));
    }
    spin(50);
}

void TourRunner::closeGallery() {
    if (gallery_) {
        gallery_->close();
        gallery_->deleteLater();
        gallery_.clear();
        spin(20);
    }
}

TourRunner::Shot TourRunner::takeShot(const QString& name, const QString& caption) {
    QQuickWindow* w = window();
    if (!w) fail(QStringLiteral("no window to picture"));
    const QImage image = w->grabWindow();
    Shot shot;
    shot.name = name;
    shot.caption = caption;
    shot.file = name + QStringLiteral(".png");
    shot.blank = looksBlank(image);
    if (!image.save(QDir(options_.outputDir).filePath(shot.file)))
        fail(QStringLiteral("cannot write %1").arg(shot.file));
    return shot;
}

void TourRunner::writeSheet(const QList<Scene>& scenes) const {
    json manifest = json::object();
    manifest["title"] = script_.value("title", std::string("Kivo screens"));
    manifest["scenes"] = json::array();
    QString body;
    int pictures = 0;
    for (const auto& s : scenes) {
        json js = {{"name", s.name.toStdString()}, {"title", s.title.toStdString()},
                   {"status", s.status.toStdString()}, {"note", s.note.toStdString()},
                   {"shots", json::array()}};
        body += QStringLiteral("<section class=\"%1\"><h2>%2 <small>%3</small></h2>")
                    .arg(html(s.status), html(s.title), html(s.status));
        if (!s.note.isEmpty()) body += QStringLiteral("<p class=\"note\">%1</p>").arg(html(s.note));
        body += QStringLiteral("<div class=\"grid\">");
        for (const auto& shot : s.shots) {
            ++pictures;
            js["shots"].push_back({{"name", shot.name.toStdString()}, {"file", shot.file.toStdString()},
                                   {"caption", shot.caption.toStdString()}, {"blank", shot.blank}});
            body += QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2\" loading=\"lazy\"></a>"
                                   "<figcaption><b>%2</b>%3</figcaption></figure>")
                        .arg(html(shot.file), html(shot.name),
                             shot.caption.isEmpty() ? QString() : QStringLiteral("<br>") + html(shot.caption));
        }
        body += QStringLiteral("</div></section>\n");
        manifest["scenes"].push_back(js);
    }
    const QString title = QString::fromStdString(manifest["title"].get<std::string>());
    const QString page =
        QStringLiteral("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>%1</title><style>"
                       "body{font-family:sans-serif;margin:24px;background:#f4f4f6;color:#222}"
                       "h1{font-size:22px}h2{font-size:17px;margin:28px 0 8px}h2 small{font-weight:normal;color:#888}"
                       ".grid{display:flex;flex-wrap:wrap;gap:16px}"
                       "figure{margin:0;background:#fff;padding:8px;border-radius:8px;box-shadow:0 1px 4px #0002}"
                       "img{width:195px;display:block;border:1px solid #ddd}"
                       "figcaption{font-size:12px;margin-top:6px;max-width:195px;word-wrap:break-word}"
                       ".note{color:#666;font-style:italic}.failed h2,.failed .note{color:#b00020}"
                       ".skipped{opacity:.7}</style></head><body><h1>%1</h1><p>%2 pictures.</p>\n%3</body></html>\n")
            .arg(html(title))
            .arg(pictures)
            .arg(body);
    QFile index(QDir(options_.outputDir).filePath(QStringLiteral("index.html")));
    if (index.open(QIODevice::WriteOnly | QIODevice::Truncate)) index.write(page.toUtf8());
    QFile m(QDir(options_.outputDir).filePath(QStringLiteral("manifest.json")));
    if (m.open(QIODevice::WriteOnly | QIODevice::Truncate)) m.write(QByteArray::fromStdString(manifest.dump(2)));
}

}  // namespace kivo::tour
