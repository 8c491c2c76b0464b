#include "tour/measure.h"

#include "tour/item_query.h"

#include "kivo_module/kivo_module.h"

#include "platform/channel/method_channel.h"
#include "platform/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace kivo::tour {

namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What one list screen is measured by: the item names are the screens' own objectNames.
// An action is what a tap would call: object (its objectName), method and one text argument.
struct Action {
    const char* object = "";  // "": none
    const char* method = "";
    const char* argument = "";
};

struct ListScreen {
    const char* name;
    Action reach;          // on the starting page, to reach the screen
    const char* row;       // one row of the list (a prefix of the rows' names)
    Action open;           // once the rows are drawn, to show the whole list
    const char* opened;    // made once the whole list is shown
    const char* scroller;  // the Flickable (or view) that scrolls the list
    const char* counted;   // the rows counted as made ("": `row`)
};

const ListScreen kScreens[] = {
    {"assessments", {}, "assessmentsEntry-", {}, "", "assessmentsList", ""},
    {"prescriptions", {}, "prescribedExeciseItem", {}, "", "prescriptionsScroll", ""},
    {"session-overview", {}, "sessionDetailsExercise", {}, "", "sessionDetailsScroll", ""},
    {"health-score", {"healthDashboardModel", "open", "health-score"}, "healthScoreFlag-",
     {"healthScoreContentModel", "toggleSeeAll", ""}, "healthScoreFlag-3", "healthScoreScroll", ""},
    {"session-builder", {}, "question-0", {"list-questions-0", "toggle", "0"}, "answer-0-0", "sessionBuilderScroll",
     "answer-0-"},
    {"dashboard", {}, "dashboardItem-", {}, "", "healthDashboardScroll", ""},
    {"minis", {}, "workoutItem", {}, "", "sessionsScroll", ""},
};

// Items named `prefix...` under `item`, visible or not (how many the screen has made).
void namedItems(QQuickItem* item, const QString& prefix, QList<QQuickItem*>& out) {
    if (item->objectName().startsWith(prefix)) out.append(item);
    for (QQuickItem* child : item->childItems()) namedItems(child, prefix, out);
}

QQuickItem* drawnItem(QQuickWindow* window, const QString& prefix) {
    QList<QQuickItem*> all;
    namedItems(searchRoot(window, false), prefix, all);
    for (QQuickItem* i : all) {
        Selector s;
        s.objectName = i->objectName();
        if (findItem(window, s)) return i;
    }
    return nullptr;
}

int madeCount(QQuickWindow* window, const QString& prefix) {
    QList<QQuickItem*> all;
    namedItems(window->contentItem(), prefix, all);
    return int(all.size());
}

QObject* namedObject(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QObject* child : item->children())
        if (!qobject_cast<QQuickItem*>(child) && child->objectName() == name) return child;
    for (QQuickItem* child : item->childItems())
        if (QObject* o = namedObject(child, name)) return o;
    return nullptr;
}

// False when the object is not there (yet) or has no such method.
bool perform(QQuickWindow* window, const Action& a) {
    QObject* o = namedObject(window->contentItem(), QString::fromLatin1(a.object));
    if (!o) return false;
    if (!*a.argument) return QMetaObject::invokeMethod(o, a.method);
    const QString text = QString::fromLatin1(a.argument);
    const QByteArray withText = QByteArray(a.method) + "(QString)";
    if (o->metaObject()->indexOfMethod(withText.constData()) >= 0)
        return QMetaObject::invokeMethod(o, a.method, Q_ARG(QString, text));
    // A QML function: its argument is a QVariant (a number when the text is one).
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    return QMetaObject::invokeMethod(o, a.method, Q_ARG(QVariant, isNumber ? QVariant(number) : QVariant(text)));
}

QQuickItem* scrollerOf(QQuickWindow* window, const QString& name) {
    QList<QQuickItem*> all;
    namedItems(searchRoot(window, false), name, all);
    for (QQuickItem* i : all)
        if (i->objectName() == name) return i;
    return nullptr;
}

// One run. Every figure is in ms from its own start; -1: not reached.
struct ListRun {
    enum class Step { sent, reach, rows, rowsFrame, open, openFrame, scroll, still, done };
    std::atomic<Step> step{Step::sent};
    const ListScreen* screen = nullptr;
    long long t0 = 0, dataNs = 0, openNs = 0, lastFrameNs = 0;
    std::atomic_bool armed{false}, synced{false};
    double dataMs = -1, openMs = -1, scrollGapMs = -1, stillGapMs = -1, scrollMs = -1;
    long dataKb = -1, openKb = -1, scrollKb = -1;
    int rowsMade = -1, scrollFrames = 0, stillFrames = 0, atEndFrames = 0;
    int pendingApi = 0;
};

}  // namespace

void measureList(module::KivoModule& module, platform::MethodChannel& host, QString configuration, QString screenName,
                 bool scroll) {
    const ListScreen* screen = nullptr;
    for (const ListScreen& s : kScreens)
        if (screenName == QLatin1String(s.name)) screen = &s;
    QQuickWindow* window = module.window();
    if (!screen) {
        std::fprintf(stderr, "kivo-host: no list screen called %s\n", qPrintable(screenName));
        QMetaObject::invokeMethod(qApp, [] { qApp->exit(2); }, Qt::QueuedConnection);
        return;
    }
    auto run = std::make_shared<ListRun>();
    run->screen = screen;
    using Step = ListRun::Step;

    // The data: the last API answer before the rows are drawn (the configuration itself when
    // the list comes from it).
    QNetworkAccessManager* network = platform::sharedNetworkAccessManager();
    QObject::connect(network, &QNetworkAccessManager::finished, window, [run](QNetworkReply* reply) {
        if (run->step <= Step::rows && reply->url().path().startsWith(QLatin1String("/api/"))) run->dataNs = nowNs();
    });

    auto finish = [run] {
        std::printf("kivo-measure data_ms=%.3f vmhwm_kb=%ld rows_made=%d open_ms=%.3f open_vmhwm_kb=%ld "
                    "scroll_gap_ms=%.3f still_gap_ms=%.3f scroll_frames=%d scroll_ms=%.3f scroll_vmhwm_kb=%ld\n",
                    run->dataMs, run->dataKb, run->rowsMade, run->openMs, run->openKb, run->scrollGapMs,
                    run->stillGapMs, run->scrollFrames, run->scrollMs, run->scrollKb);
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, [] { qApp->exit(0); }, Qt::QueuedConnection);
    };

    // Each step is checked after the animations of a frame (the views have made their rows by
    // then) and advanced on the GUI thread after the frame that shows it.
    auto* scroller = new QObject(window);
    auto scrollStep = std::make_shared<std::function<void(long long)>>();
    auto afterFrame = [run, window, screen, scroll, finish, scrollStep](long long now) {
        switch (run->step) {
        case Step::rowsFrame:
            run->dataMs = double(now - run->dataNs) / 1e6;
            run->dataKb = peakResidentKb();
            run->rowsMade = madeCount(window, QString::fromLatin1(*screen->counted ? screen->counted : screen->row));
            if (*screen->open.object) {
                run->step = Step::open;
                run->openNs = nowNs();
                if (!perform(window, screen->open)) {
                    std::fprintf(stderr, "kivo-host: cannot call %s.%s\n", screen->open.object, screen->open.method);
                    QMetaObject::invokeMethod(qApp, [] { qApp->exit(4); }, Qt::QueuedConnection);
                    return;
                }
                window->update();
                return;
            }
            break;
        case Step::openFrame:
            run->openMs = double(now - run->openNs) / 1e6;
            run->openKb = peakResidentKb();
            break;
        case Step::scroll:
        case Step::still:
            (*scrollStep)(now);
            return;
        default:
            return;
        }
        if (!scroll) {
            finish();
            return;
        }
        run->step = Step::scroll;
        run->t0 = now;
        run->lastFrameNs = now;
        (*scrollStep)(now);
    };

    // Scrolling: one viewport further per frame, end to end (every frame shows rows not made
    // before), then as many frames standing still with a repaint each: the stack's own gaps.
    *scrollStep = [run, window, screen, finish](long long now) {
        const double gap = double(now - run->lastFrameNs) / 1e6;
        run->lastFrameNs = now;
        QQuickItem* f = scrollerOf(window, QString::fromLatin1(screen->scroller));
        if (!f) {
            std::fprintf(stderr, "kivo-host: nothing called %s to scroll\n", screen->scroller);
            QMetaObject::invokeMethod(qApp, [] { qApp->exit(4); }, Qt::QueuedConnection);
            return;
        }
        if (run->step == Step::scroll) {
            if (run->scrollFrames > 0 || run->atEndFrames > 0) run->scrollGapMs = std::max(run->scrollGapMs, gap);
            const double viewH = f->height();
            const double maxY = f->property("originY").toDouble() + f->property("contentHeight").toDouble() - viewH;
            const double y = f->property("contentY").toDouble();
            if (y < maxY - 0.5 && run->scrollFrames < 100000) {
                ++run->scrollFrames;
                run->atEndFrames = 0;
                f->setProperty("contentY", std::min(maxY, y + viewH));
                return;
            }
            // The end holds only once the list has stopped growing (a panel opening).
            if (++run->atEndFrames < 15) {
                window->update();
                return;
            }
            run->scrollMs = double(now - run->t0) / 1e6;
            run->scrollKb = peakResidentKb();
            run->step = Step::still;
        } else if (run->stillFrames++ > 0) {
            run->stillGapMs = std::max(run->stillGapMs, gap);
        }
        if (run->step == Step::still && run->stillFrames >= std::clamp(run->scrollFrames, 50, 300)) {
            run->step = Step::done;
            finish();
            return;
        }
        window->update();
    };

    QObject::connect(window, &QQuickWindow::afterAnimating, window, [run, window, screen] {
        switch (run->step) {
        case Step::reach:
            if (perform(window, screen->reach)) run->step = Step::rows;
            return;
        case Step::rows:
            if (drawnItem(window, QString::fromLatin1(screen->row))) {
                run->step = Step::rowsFrame;
                run->armed = true;
            }
            return;
        case Step::open:
            if (madeCount(window, QString::fromLatin1(screen->opened)) > 0) {
                run->step = Step::openFrame;
                run->armed = true;
            }
            return;
        default:
            return;
        }
    });
    // While waiting for a step, every frame looks again.
    auto* poll = new QTimer(window);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, window, [run, window] {
        if (run->step == Step::reach || run->step == Step::rows || run->step == Step::open) window->update();
    });
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [run] {
        if (run->armed.exchange(false)) run->synced = true;
    }, Qt::DirectConnection);
    bool started = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, scroller,
                     [run, window, &host, configuration, poll, afterFrame, started]() mutable {
        if (!started) {
            started = true;
            QMetaObject::invokeMethod(poll, [run, &host, configuration, poll] {
                run->t0 = run->dataNs = nowNs();
                run->step = *run->screen->reach.object ? Step::reach : Step::rows;
                [](platform::MethodChannel* h, QString text) -> QCoro::Task<> {
                    auto reply = co_await h->invokeMethod(QStringLiteral("getResult"), text);
                    if (!reply.isSuccess()) {
                        std::fprintf(stderr, "kivo-host: the module refused the configuration\n");
                        qApp->exit(2);
                    }
                }(&host, configuration);
                poll->start();
            }, Qt::QueuedConnection);
            return;
        }
        const long long at = nowNs();
        const bool shown = run->synced.exchange(false);
        if (shown || run->step == Step::scroll || run->step == Step::still)
            QMetaObject::invokeMethod(window, [afterFrame, at] { afterFrame(at); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);

    QTimer::singleShot(240000, window, [run] {
        if (run->step == Step::done) return;
        std::fprintf(stderr, "kivo-host: the list was not measured within 240 s (step %d)\n", int(run->step.load()));
        QMetaObject::invokeMethod(qApp, [] { qApp->exit(4); }, Qt::QueuedConnection);
    });
}

}  // namespace kivo::tour
