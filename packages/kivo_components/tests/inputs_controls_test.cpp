// The answer controls in a real window (run under xvfb-run -a).
#include "kivo_api/models/assessments/assessment_models.h"
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/common_widgets/enums.h"
#include "kivo_components/features/assessment_common/answer_record.h"
#include "kivo_components/theme/kivo_theme.h"
#include "platform/media/media_backend.h"
#include "platform/record.h"
#include "state/qml_bridge.h"
#include "support/quick_fixture.h"
#include "test_server.h"
#include "test_cores.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kivo::api::Assessment;
using kivo::api::AssessmentType;
using kivo::api::AvailableAssessmentValue;
using kivo::test::QuickFixture;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The media backend has to be chosen before the application object exists.
const QString kBackend = kivo::platform::selectMediaBackend();

std::vector<AvailableAssessmentValue> values(int n, const std::string& image = "") {
    std::vector<AvailableAssessmentValue> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({.id = 100 + i, .description = "Answer " + std::to_string(i),
                       .assessmentId = 9, .value = "v" + std::to_string(i),
                       .assessmentValueImage = image});
    return out;
}

Assessment assessmentOf(AssessmentType type, int n, std::string video = "") {
    Assessment a;
    a.id = 9;
    a.label = "Deep squat";
    a.assessmentType = type;
    a.assessmentVideo = std::move(video);
    a.description = "d";
    a.availableAssessmentValues = values(n);
    return a;
}

QStringList reports(QuickFixture& f) { return f.root()->property("reports").toStringList(); }

// Presses at slider value `from` and lets go at `to` (the same value: a tap on the track).
void slide(QuickFixture& f, QQuickItem* control, double from, double to) {
    ASSERT_TRUE(control);
    const double lo = control->property("from").toDouble();
    const double hi = control->property("to").toDouble();
    const double lp = control->property("leftPadding").toDouble();
    const double aw = control->property("availableWidth").toDouble();
    auto at = [&](double v) {
        const double x = lp + (hi > lo ? (v - lo) / (hi - lo) : 0) * aw;
        return control->mapToScene(QPointF(x, control->height() / 2)).toPoint();
    };
    QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, at(from));
    if (from != to) {
        for (int i = 1; i <= 8; ++i) {
            const double v = from + (to - from) * i / 8.0;
            QTest::mouseMove(&f.view(), at(v), 10);
        }
    }
    QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, at(to), 10);
    f.settle(100ms);
}

const char* kContent = R"(
    import QtQuick
    import Kivo
    import Kivo.Assessments
    AssessmentInputContent {
        property var reports: []
        question: KivoText { width: parent ? parent.width : 0; role: "displaySmall"; text: "Deep squat"; horizontalAlignment: Text.AlignHCenter }
        actionText: "Continue"
        hasAction: true
        identity: "a"
        onValueChanged: (value) => { const r = reports.slice(); r.push(value); reports = r }
    })";

class InputsTest : public ::testing::Test {
protected:
};

// A stored answer handed to the answer screen shows in whichever control answers.
TEST_F(InputsTest, EveryControlShowsTheStoredAnswerItIsGiven) {
    struct Case {
        AssessmentType type;
        const char* stored;
        const char* control;
        const char* property;
        QVariant shown;
    };
    for (const Case& k : {Case{AssessmentType::discreteSlider, "v4", "discreteSliderValues", "currentSliderValue", 4.0},
                          Case{AssessmentType::dropdown, "v2", "dropDownValues", "selectedValue", QStringLiteral("v2")},
                          Case{AssessmentType::multipleChoice, "v3", "multipleChoiceValues", "currentValue",
                               QStringLiteral("v3")}}) {
        SCOPED_TRACE(k.control);
        QuickFixture f;
        ASSERT_TRUE(f.loadQml(kContent)) << f.errors().toStdString();
        f.root()->setProperty("selectedValue", QString::fromLatin1(k.stored));
        f.root()->setProperty("assessment", QVariant::fromValue(kivo::components::AssessmentRecord(assessmentOf(k.type, 5))));
        f.settle(150ms);
        QQuickItem* control = f.find(QString::fromLatin1(k.control));
        ASSERT_TRUE(control);
        EXPECT_EQ(control->property(k.property), k.shown);
        EXPECT_TRUE(reports(f).isEmpty());
        if (k.type == AssessmentType::dropdown) {
            EXPECT_EQ(f.find(QStringLiteral("dropDownList"))->property("openValue").toInt(), 102);
        }
        if (k.type == AssessmentType::discreteSlider) {
            EXPECT_EQ(f.find(QStringLiteral("discreteSliderDescription"))->property("text").toString(), "Answer 4");
        }
        f.grab(QStringLiteral("inputs-stored-%1").arg(QString::fromLatin1(k.control)));
    }
}

TEST_F(InputsTest, DiscreteSliderStartsAtTheFirstValueAndReportsOnlyOnRelease) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kContent)) << f.errors().toStdString();
    f.root()->setProperty("assessment", QVariant::fromValue(kivo::components::AssessmentRecord(assessmentOf(AssessmentType::discreteSlider, 5))));
    f.settle(100ms);
    QQuickItem* control = f.find("discreteSliderValues");
    ASSERT_TRUE(control);
    EXPECT_EQ(f.find("discreteSliderDescription")->property("text").toString(), "Answer 1");
    EXPECT_EQ(control->property("currentSliderValue").toDouble(), 1);
    EXPECT_TRUE(reports(f).isEmpty());
    f.grab("inputs-discrete-start");

    slide(f, f.find("customSliderControl"), 1, 4);  // drag the handle to 4
    EXPECT_EQ(reports(f), QStringList{"v4"});
    EXPECT_EQ(f.find("discreteSliderDescription")->property("text").toString(), "Answer 4");
    f.grab("inputs-discrete-4");

    slide(f, f.find("customSliderControl"), 2, 2);  // a tap on the track reports too
    EXPECT_EQ(reports(f), (QStringList{"v4", "v2"}));
    slide(f, f.find("customSliderControl"), 2, 2);  // touch and let go without moving
    EXPECT_EQ(reports(f), (QStringList{"v4", "v2", "v2"}));
}

TEST_F(InputsTest, ANewIdentityGivesAFreshControl) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kContent)) << f.errors().toStdString();
    f.root()->setProperty("assessment", QVariant::fromValue(kivo::components::AssessmentRecord(assessmentOf(AssessmentType::discreteSlider, 5))));
    f.settle(100ms);
    slide(f, f.find("customSliderControl"), 1, 3);
    ASSERT_EQ(f.find("discreteSliderValues")->property("currentSliderValue").toDouble(), 3);
    f.root()->setProperty("identity", "b");
    f.settle(100ms);
    EXPECT_EQ(f.find("discreteSliderValues")->property("currentSliderValue").toDouble(), 1);
    // The same identity keeps the control.
    slide(f, f.find("customSliderControl"), 1, 3);
    f.root()->setProperty("identity", "b");
    f.settle(100ms);
    EXPECT_EQ(f.find("discreteSliderValues")->property("currentSliderValue").toDouble(), 3);
}

TEST_F(InputsTest, ActionIsTheButtonTheSpinnerOrNothing) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kContent)) << f.errors().toStdString();
    f.root()->setProperty("assessment", QVariant::fromValue(kivo::components::AssessmentRecord(assessmentOf(AssessmentType::multipleChoice, 3))));
    f.settle(100ms);
    QQuickItem* button = f.find("inputActionButton");
    QQuickItem* spinner = f.find("inputSpinner");
    ASSERT_TRUE(button && spinner);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(spinner->isVisible());
    f.root()->setProperty("status", int(kivo::components::FormStatus::InProgress));
    f.settle(50ms);
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->width(), 50);
    f.grab("inputs-spinner");
    f.root()->setProperty("status", int(kivo::components::FormStatus::Failure));
    f.root()->setProperty("hasAction", false);
    f.settle(50ms);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(InputsTest, SpacingsFollowTheWindowHeight) {
    for (const auto& [height, top, control] : {std::tuple{844, 32.0, 36.0}, std::tuple{600, 8.0, 24.0}}) {
        QuickFixture f(QSize(390, height));
        ASSERT_TRUE(f.loadQml(kContent)) << f.errors().toStdString();
        EXPECT_EQ(f.find("inputTopSpace")->height(), top) << height;
        EXPECT_EQ(f.find("inputControlSpace")->height(), control) << height;
        EXPECT_EQ(f.find("assessmentInputList")->property("contentX").toDouble(), 0);
    }
}

const char* kDropDown = R"(
    import QtQuick
    import Kivo
    import Kivo.Assessments
    Item {
        property var reports: []
        property alias values: drop.availableAssessmentValues
        DropDownValues {
            id: drop
            objectName: "drop"
            width: 342; x: 24; y: 24
            onValueChanged: (value) => { const r = reports.slice(); r.push(value); reports = r }
        }
    })";

TEST_F(InputsTest, DropDownOpensOneAtATimeAndKeepsTheSelectionWhenClosed) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kDropDown)) << f.errors().toStdString();
    f.root()->setProperty("values", QVariant::fromValue(kivo::components::AnswerValues{values(3)}));
    QQuickItem* drop = f.find("drop");
    f.settle(100ms);
    QQuickItem* list = f.find("dropDownList");
    ASSERT_TRUE(list);

    f.tap(f.find("expansionPanelHeader0"));  // open the first
    f.settle(300ms);
    EXPECT_EQ(reports(f), QStringList{"v1"});
    EXPECT_EQ(list->property("openValue").toInt(), 101);
    EXPECT_EQ(drop->property("selectedValue").toString(), "v1");
    f.grab("inputs-dropdown-open");

    f.tap(f.find("expansionPanelHeader0"));  // the selected panel's header does not react
    f.settle(300ms);
    EXPECT_EQ(reports(f), QStringList{"v1"});
    EXPECT_EQ(list->property("openValue").toInt(), 101);

    f.tap(f.find("expansionPanelHeader2"));  // another: the first closes, nothing for it
    f.settle(300ms);
    EXPECT_EQ(reports(f), (QStringList{"v1", "v3"}));
    EXPECT_EQ(list->property("openValue").toInt(), 103);
    EXPECT_EQ(drop->property("selectedValue").toString(), "v3");

    // Closing the open panel (the list's own toggle) keeps the selection; opening it again
    // reports it again.
    QMetaObject::invokeMethod(list, "toggle", Q_ARG(QVariant, 2));
    f.settle(300ms);
    EXPECT_FALSE(list->property("openValue").isValid());
    EXPECT_EQ(drop->property("selectedValue").toString(), "v3");
    EXPECT_EQ(reports(f), (QStringList{"v1", "v3"}));
    QMetaObject::invokeMethod(list, "toggle", Q_ARG(QVariant, 2));
    f.settle(300ms);
    EXPECT_EQ(reports(f), (QStringList{"v1", "v3", "v3"}));

    f.tap(f.find("expansionPanelHeader0"));
    f.settle(300ms);
    EXPECT_EQ(reports(f), (QStringList{"v1", "v3", "v3", "v1"}));
    EXPECT_EQ(list->property("openValue").toInt(), 101);
}

TEST_F(InputsTest, DropDownColoursFollowTheHostsActivatedColours) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kDropDown)) << f.errors().toStdString();
    f.root()->setProperty("values", QVariant::fromValue(kivo::components::AnswerValues{values(2)}));
    f.settle(100ms);
    f.theme().applyHostTheme(QVariantMap{{"assessment_input_dropdown_activated", "#FF00FF00"},
                                                        {"assessment_input_dropdown_deactivated", "#FFFF0000"}},
                                            QVariantMap{});
    f.tap(f.find("expansionPanelHeader1"));
    f.settle(300ms);
    const QImage frame = f.grab("inputs-dropdown-colours");
    auto colourAt = [&](const char* name) {
        QQuickItem* h = f.find(name);
        const QPointF p = h->mapToScene(QPointF(4, 4));
        return QColor(frame.pixel(p.toPoint()));
    };
    EXPECT_EQ(colourAt("expansionPanelHeader1"), QColor(0xFF00FF00u));
    EXPECT_EQ(colourAt("expansionPanelHeader0"), QColor(0xFFFF0000u));
}

const char* kChoice = R"(
    import QtQuick
    import Kivo
    import Kivo.Assessments
    Item {
        property var reports: []
        property var values: []
        property string given
        property string video
        Loader {
            id: loader
            objectName: "loader"
            width: 342; x: 24; y: 24
            active: false
            sourceComponent: MultipleChoiceValues {
                objectName: "choices"
                videoUrl: video
                availableAssessmentValues: values
                selectedValue: given
                onValueChanged: (value) => { const r = reports.slice(); r.push(value); reports = r }
            }
        }
    })";

TEST_F(InputsTest, MultipleChoiceColumnsAndARestoredSelection) {
    struct Case { QString video; QString given; int columns; QString selected; };
    const Case cases[] = {
        {"", "", 1, ""},
        {"http://127.0.0.1:9/clip.mp4", "v2", 2, "v2"},
    };
    for (const auto& c : cases) {
        QuickFixture f;
        ASSERT_TRUE(f.loadQml(kChoice)) << f.errors().toStdString();
        f.root()->setProperty("values", QVariant::fromValue(kivo::components::AnswerValues{values(4)}));
        f.root()->setProperty("given", c.given);
        f.root()->setProperty("video", c.video);
        f.find("loader")->setProperty("active", true);
        f.settle(100ms);
        QQuickItem* grid = f.find("multipleChoiceGrid");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->property("columns").toInt(), c.columns);
        QQuickItem* c0 = f.find("choice0");
        QQuickItem* c1 = f.find("choice1");
        EXPECT_EQ(c0->height(), 80);
        // Side by side with two columns, stacked with one.
        EXPECT_EQ(c0->y() == c1->y(), c.columns == 2);
        EXPECT_EQ(f.find("multipleChoiceVideoBox")->isVisible(), !c.video.isEmpty());
        const QVariant current = f.find("choices")->property("currentValue");
        EXPECT_EQ(current.isValid() && !current.isNull() ? current.toString() : QString(), c.selected);
        if (!c.selected.isEmpty()) {
            EXPECT_EQ(f.find("choiceFace1")->property("border").value<QObject*>()->property("width").toInt(), 2);
            EXPECT_EQ(f.find("choiceFace0")->property("border").value<QObject*>()->property("width").toInt(), 0);
        }
        EXPECT_TRUE(reports(f).isEmpty());  // a restored selection is shown, not reported
        f.grab(c.video.isEmpty() ? "inputs-choice-one-column" : "inputs-choice-two-columns");

        f.tap(f.find("choice3"));
        EXPECT_EQ(reports(f), QStringList{"v4"});
        EXPECT_EQ(f.find("choices")->property("currentValue").toString(), "v4");
        EXPECT_EQ(f.find("choiceText3")->property("color").value<QColor>(),
                  f.theme().colors().value("assessments").value<QColor>());
    }
}

// A 12.8 s clip whose red level rises with time (18 per second), made with ffmpeg.
class Clip {
public:
    static Clip& get() {
        static Clip clip;
        return clip;
    }
    bool ok() const { return ok_; }
    QByteArray bytes() const {
        QFile f(dir_.filePath("clip.mp4"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    Clip() {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "color=c=black:s=160x96:r=25:d=12.8", "-vf",
                                "format=rgb24,geq=r='T*18':g='60':b='200-T*12',format=yuv420p",
                                "-c:v", "libx264", "-g", "25", "-movflags", "+faststart",
                                dir_.filePath("clip.mp4")});
        ok_ = ffmpeg.waitForFinished(kivo::test::scaledMs(60000)) && ffmpeg.exitCode() == 0;
    }
    QTemporaryDir dir_;
    bool ok_ = false;
};

TEST_F(InputsTest, VideoSliderRunsToTheWholeSecondsAndShowsTheChosenFrame) {
    ASSERT_TRUE(Clip::get().ok()) << "ffmpeg could not make the clip";
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    server.getFixed("/media/clip.mp4", 200, Clip::get().bytes().toStdString(), "video/mp4");
    const QString url = QString::fromStdString(server.baseUrl() + "/media/clip.mp4");

    QTemporaryDir cacheDir;
    kivo::state::Container container({kivo::components::mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path())});
    const QString qml = QStringLiteral(R"(
        import QtQuick
        import Kivo
        import Kivo.Assessments
        Item {
            property var reports: []
            VideoSliderValues {
                objectName: "videoSliderValues"
                width: 342; x: 24; y: 24
                videoUrl: "%1"
                onValueChanged: (value) => { const r = reports.slice(); r.push(value); reports = r }
            }
        })").arg(url);

    {
        QuickFixture f;
        kivo::state::setContextContainer(f.engine().rootContext(), &container);
        ASSERT_TRUE(f.loadQml(qml)) << f.errors().toStdString();
        QQuickItem* control = f.find("videoSliderValues");
        ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(control) == "video"; }, 20s));
        QObject* player = control->property("player").value<QObject*>();
        EXPECT_FALSE(player->property("playsLocalFile").toBool());  // streamed the first time
        QQuickItem* slider = f.find("videoSlider");
        EXPECT_EQ(slider->property("max").toInt(), 12);
        EXPECT_EQ(slider->property("min").toInt(), 0);
        EXPECT_TRUE(reports(f).isEmpty());
        QObject* controller = player->property("controller").value<QObject*>();
        EXPECT_FALSE(controller->property("playing").toBool());

        slide(f, f.find("customSliderControl"), 0, 7);
        EXPECT_EQ(reports(f), QStringList{"7"});
        ASSERT_TRUE(waitUntil([&] { return std::abs(player->property("position").toLongLong() - 7000) < 100; }, 5s))
            << player->property("position").toLongLong();
        // The frame shown is the one at 7 s: red about 7 * 18.
        QQuickItem* video = f.find("videoSliderVideo");
        bool redAtSeven = waitUntil([&] {
            const QImage frame = f.frame();
            const QColor c(frame.pixel(f.centreOf(video).toPoint()));
            return std::abs(c.red() - 126) <= 14 && std::abs(c.blue() - 116) <= 14;
        }, 5s);
        const QImage frame = f.grab("inputs-video-slider-7");
        EXPECT_TRUE(redAtSeven) << QColor(frame.pixel(f.centreOf(video).toPoint())).name().toStdString();
        EXPECT_FALSE(controller->property("playing").toBool());
    }

    // The first display fetched the file into the cache: the next one plays it from disk.
    auto cache = container.read(kivo::components::fileCacheProvider);
    ASSERT_TRUE(waitUntil([&] { return cache->lookupNow(QUrl(url)).has_value(); }, 20s));
    {
        QuickFixture f;
        kivo::state::setContextContainer(f.engine().rootContext(), &container);
        ASSERT_TRUE(f.loadQml(qml)) << f.errors().toStdString();
        QQuickItem* control = f.find("videoSliderValues");
        ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(control) == "video"; }, 20s));
        EXPECT_TRUE(control->property("player").value<QObject*>()->property("playsLocalFile").toBool());
    }
}

// The frame at second s of the test clip is red about 18 * s.
bool showsSecond(QuickFixture& f, QQuickItem* video, int s) {
    return waitUntil([&] {
        const QImage frame = f.frame();
        const QColor c(frame.pixel(f.centreOf(video).toPoint()));
        return std::abs(c.red() - 18 * s) <= 14;
    }, 5s);
}

// While the handle is dragged the video follows it (seeks, not a report); the release reports.
// A stored answer places handle and frame at its second from the start.
TEST_F(InputsTest, VideoSliderFollowsTheDragAndShowsAStoredAnswer) {
    ASSERT_TRUE(Clip::get().ok()) << "ffmpeg could not make the clip";
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    server.getFixed("/media/clip.mp4", 200, Clip::get().bytes().toStdString(), "video/mp4");
    const QString url = QString::fromStdString(server.baseUrl() + "/media/clip.mp4");
    QTemporaryDir cacheDir;
    kivo::state::Container container({kivo::components::mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path())});
    auto qml = [&](const QString& stored) {
        return QStringLiteral(R"(
        import QtQuick
        import Kivo
        import Kivo.Assessments
        Item {
            property var reports: []
            VideoSliderValues {
                objectName: "videoSliderValues"
                width: 342; x: 24; y: 24
                videoUrl: "%1"
                selectedValue: "%2"
                onValueChanged: (value) => { const r = reports.slice(); r.push(value); reports = r }
            }
        })").arg(url, stored);
    };
    {
        QuickFixture f;
        kivo::state::setContextContainer(f.engine().rootContext(), &container);
        ASSERT_TRUE(f.loadQml(qml(QString()))) << f.errors().toStdString();
        QQuickItem* control = f.find("videoSliderValues");
        ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(control) == "video"; }, 20s));
        QObject* player = control->property("player").value<QObject*>();
        QQuickItem* handle = f.find("customSliderControl");
        QQuickItem* video = f.find("videoSliderVideo");
        const double lp = handle->property("leftPadding").toDouble();
        const double aw = handle->property("availableWidth").toDouble();
        const double hi = handle->property("to").toDouble();
        auto at = [&](double v) { return handle->mapToScene(QPointF(lp + v / hi * aw, handle->height() / 2)).toPoint(); };
        QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, at(0));
        for (int i = 1; i <= 9; ++i) QTest::mouseMove(&f.view(), at(i), 10);
        // Still held: the frame is the one at 9 s, and nothing is reported yet.
        EXPECT_TRUE(waitUntil([&] { return std::abs(player->property("position").toLongLong() - 9000) < 100; }, 5s))
            << player->property("position").toLongLong();
        EXPECT_TRUE(showsSecond(f, video, 9));
        f.grab("inputs-video-slider-dragging-9");
        EXPECT_GE(player->property("dragSeeks").toInt(), 1);
        EXPECT_LE(player->property("dragSeeks").toInt(), 9);
        EXPECT_TRUE(reports(f).isEmpty());
        QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, at(9), 10);
        f.settle(100ms);
        EXPECT_EQ(reports(f), QStringList{"9"});
    }
    {
        QuickFixture f;
        kivo::state::setContextContainer(f.engine().rootContext(), &container);
        ASSERT_TRUE(f.loadQml(qml(QStringLiteral("5")))) << f.errors().toStdString();
        QQuickItem* control = f.find("videoSliderValues");
        ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(control) == "video"; }, 20s));
        EXPECT_EQ(f.find("customSliderControl")->property("value").toDouble(), 5);
        EXPECT_TRUE(showsSecond(f, f.find("videoSliderVideo"), 5));
        EXPECT_TRUE(reports(f).isEmpty());
    }
}

TEST_F(InputsTest, VideoSliderWithAVideoThatCannotPlayShowsTheEmptyVideo) {
    kivo::test::TestServer server;
    server.getFixed("/media/missing.mp4", 404, "no", "text/plain");
    QTemporaryDir cacheDir;
    kivo::state::Container container({kivo::components::mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path())});
    QuickFixture f;
    kivo::state::setContextContainer(f.engine().rootContext(), &container);
    ASSERT_TRUE(f.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        import Kivo.Assessments
        Item { VideoSliderValues { objectName: "v"; width: 342; videoUrl: "%1" } })")
                              .arg(QString::fromStdString(server.baseUrl() + "/media/missing.mp4"))))
        << f.errors().toStdString();
    QQuickItem* control = f.find("v");
    ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(control) == "empty"; }, 25s));
    EXPECT_FALSE(f.find("videoSlider")->isVisible());
}

}  // namespace
