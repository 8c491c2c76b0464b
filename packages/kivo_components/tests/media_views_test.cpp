// The media views in a real window, against a real server and a real file cache.
#include "kivo_components/common_widgets/media/media_views.h"
#include "media_fixture.h"
#include "silent_server.h"

#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <cmath>

Q_IMPORT_QML_PLUGIN(KivoPlugin)

using kivo::components::cachedFileProvider;
using kivo::components::videoPlayerNotifierProvider;
using kivo::platform::VideoPlayerController;
using kivo::test::MediaTest;
using kivo::test::spin;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

class MediaViews : public MediaTest {
protected:
    QQuickItem* item(const QString& name) {
        QQuickItem* i = screen_.find(name);
        EXPECT_TRUE(i) << "no item " << name.toStdString();
        return i;
    }
    static QQuickItem* child(QQuickItem* parent, const QString& name) {
        if (!parent) return nullptr;
        for (QQuickItem* c : parent->childItems()) {
            if (c->objectName() == name) return c;
            if (QQuickItem* hit = child(c, name)) return hit;
        }
        return nullptr;
    }
    static QString view(QQuickItem* i) { return i ? kivo::test::mediaViewOf(i) : QString(); }
    static VideoPlayerController* controllerOf(QQuickItem* i) {
        return i ? qobject_cast<VideoPlayerController*>(i->property("controller").value<QObject*>())
                 : nullptr;
    }
    static QVideoSink* sinkOf(QQuickItem* output) {
        return output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
    }
    static bool showsFrames(QQuickItem* output) {
        QVideoSink* s = sinkOf(output);
        return s && s->videoFrame().isValid();
    }
    // Waits for the playing position to pass the end and start again.
    static bool loops(VideoPlayerController* c) {
        qint64 highest = 0;
        bool wrapped = false;
        return waitUntil(
            [&] {
                const qint64 p = c->position();
                if (highest > 1400 && p < highest - 600) wrapped = true;
                highest = std::max(highest, p);
                return wrapped && p > 100;
            },
            10s);
    }
    bool loadWidget(const QString& u) {
        return screen_.loadQml(QStringLiteral(R"(
            import QtQuick
            import Kivo
            Item { CachedVideoPlayerWidget { objectName: "w"; height: 375; url: "%1" } })")
                                   .arg(u));
    }
    void unload() { ASSERT_TRUE(screen_.loadQml("import QtQuick\nItem {}")); }
};

TEST_F(MediaViews, WidgetStreamsAndCachesThenPlaysTheFile) {
    const QString u = url("/media/clip.mp4");
    ASSERT_TRUE(loadWidget(u)) << screen_.errors().toStdString();
    QQuickItem* w = item("w");
    ASSERT_TRUE(waitUntil([&] { return view(w) == "video"; }, 15s)) << view(w).toStdString();
    QPointer<VideoPlayerController> first = controllerOf(w);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isLocalFile());  // streams from the network...
    EXPECT_TRUE(cache().isDownloading(QUrl(u)) || cached(u));  // ...while the file is fetched
    EXPECT_TRUE(first->isLooping());
    EXPECT_TRUE(first->isMuted());
    QQuickItem* output = child(w, "cachedVideoPlayerWidgetVideo");
    ASSERT_TRUE(waitUntil([&] { return showsFrames(output); }));
    EXPECT_TRUE(output->isVisible());
    EXPECT_FALSE(child(w, "cachedVideoPlayerWidgetLoading")->isVisible());
    EXPECT_TRUE(loops(first));
    ASSERT_TRUE(waitUntil([&] { return cached(u); }));
    screen_.grab("media-video-widget-stream");

    // Leaving the screen drops the holder and its controller.
    unload();
    ASSERT_TRUE(waitUntil([&] { return first.isNull() && !container_.exists(videoPlayerNotifierProvider(u)); }));
    spin(300ms);
    const std::size_t requests = requestsFor("/media/clip.mp4");

    ASSERT_TRUE(loadWidget(u)) << screen_.errors().toStdString();
    w = item("w");
    ASSERT_TRUE(waitUntil([&] { return view(w) == "video"; }, 15s));
    VideoPlayerController* second = controllerOf(w);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isLocalFile());
    EXPECT_EQ(second->source(), QUrl::fromLocalFile(*cache().lookupNow(QUrl(u))));
    EXPECT_TRUE(second->isMuted());
    EXPECT_TRUE(loops(second));
    EXPECT_EQ(requestsFor("/media/clip.mp4"), requests);  // nothing more from the network
}

TEST_F(MediaViews, TwoWidgetsOfOneUrlShareOneControllerDisposedOnce) {
    const QString u = url("/media/clip3.mp4");
    ASSERT_TRUE(screen_.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item {
            id: root
            objectName: "root"
            property bool first: true
            property bool second: true
            Column {
                width: parent.width
                spacing: 8
                Loader {
                    width: parent.width; height: 375; active: root.first
                    sourceComponent: CachedVideoPlayerWidget { objectName: "w0"; height: 375; url: "%1" }
                }
                Loader {
                    width: parent.width; height: 375; active: root.second
                    sourceComponent: CachedVideoPlayerWidget { objectName: "w1"; height: 375; url: "%1" }
                }
            }
        })").arg(u)))
        << screen_.errors().toStdString();
    QQuickItem* w0 = item("w0");
    QQuickItem* w1 = item("w1");
    ASSERT_TRUE(waitUntil([&] { return view(w0) == "video" && view(w1) == "video"; }, 15s));
    VideoPlayerController* c = controllerOf(w0);
    ASSERT_TRUE(c);
    EXPECT_EQ(controllerOf(w1), c);
    EXPECT_EQ(c->videoSinkCount(), 2);
    QQuickItem* o0 = child(w0, "cachedVideoPlayerWidgetVideo");
    QQuickItem* o1 = child(w1, "cachedVideoPlayerWidgetVideo");
    ASSERT_TRUE(waitUntil([&] { return showsFrames(o0) && showsFrames(o1); }));
    EXPECT_NE(sinkOf(o0), sinkOf(o1));
    // Both show the video at its own (square) aspect ratio, centred in the 375 box.
    EXPECT_NEAR(c->aspectRatio(), 1.0, 0.01);
    // The output lays its content out once it knows the frame size: wait for that.
    waitUntil([&] { return std::abs(o0->property("contentRect").toRectF().width() - 375) <= 1; });
    const QRectF content = o0->property("contentRect").toRectF();
    EXPECT_NEAR(content.width(), 375, 1);
    EXPECT_NEAR(content.height(), 375, 1);
    EXPECT_NEAR(content.center().x(), w0->width() / 2, 1);
    const QImage shot = screen_.grab("media-video-widgets-shared");
    // The test pattern is colourful: the middle of each box is not the white page.
    EXPECT_NE(shot.pixelColor(195, 187), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(195, 375 + 8 + 187), QColor(Qt::white));

    int destroyed = 0;
    QObject::connect(c, &QObject::destroyed, [&] { ++destroyed; });
    QQuickItem* root = item("root");
    root->setProperty("second", false);
    ASSERT_TRUE(waitUntil([&] { return c->videoSinkCount() == 1; }));
    spin(300ms);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(container_.exists(videoPlayerNotifierProvider(u)));
    EXPECT_TRUE(c->isPlaying());
    root->setProperty("first", false);
    ASSERT_TRUE(waitUntil([&] { return destroyed == 1; }));
    EXPECT_FALSE(container_.exists(videoPlayerNotifierProvider(u)));
    spin(200ms);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MediaViews, FailingVideosShowEmptyVideo) {
    for (const QString& u : {url("/media/missing.mp4"), url("/media/garbage.mp4"), QString()}) {
        ASSERT_TRUE(loadWidget(u)) << screen_.errors().toStdString();
        QQuickItem* w = item("w");
        ASSERT_TRUE(waitUntil([&] { return view(w) == "empty"; }, 25s)) << u.toStdString();
        QQuickItem* empty = child(w, "emptyVideo");
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_FALSE(child(w, "cachedVideoPlayerWidgetVideo")->isVisible());
        QQuickItem* text = child(empty, "emptyVideoText");
        EXPECT_EQ(text->property("text").toString(), "No video found for this exercise");
        QQuickItem* box = child(empty, "emptyVideoBox");
        EXPECT_EQ(screen_.sceneRect(box), QRectF(16, 16, 390 - 32, 375 - 32));
        EXPECT_EQ(box->property("radius").toReal(), 10);
        EXPECT_EQ(box->property("color").value<QColor>(), QColor("#F9F7F4"));
        EXPECT_EQ(child(empty, "emptyVideoPicture")->height(), 85);
    }
    screen_.grab("media-empty-video");
}

TEST_F(MediaViews, CachedVideoPlayerPlaysFromTheNetworkFirstThenFromTheFile) {
    const QString u = url("/media/clip4.mp4");
    const QString qml = QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item { CachedVideoPlayer { objectName: "p"; width: 300; height: 300; url: "%1" } })").arg(u);
    ASSERT_TRUE(screen_.loadQml(qml)) << screen_.errors().toStdString();
    QQuickItem* p = item("p");
    ASSERT_TRUE(waitUntil([&] { return view(p) == "player"; }));
    QQuickItem* player = child(p, "kivoVideoPlayer");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->property("file").toString(), "");  // nothing cached yet
    ASSERT_TRUE(waitUntil([&] { return view(player) == "video"; }, 15s));
    VideoPlayerController* c = controllerOf(player);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isLocalFile());
    EXPECT_TRUE(c->isLooping());
    EXPECT_EQ(c->volume(), 1.0);  // the player's default: full
    EXPECT_TRUE(waitUntil([&] { return c->isPlaying(); }));
    EXPECT_TRUE(waitUntil([&] { return showsFrames(child(player, "kivoVideoPlayerVideo")); }));
    ASSERT_TRUE(waitUntil([&] { return cached(u); }));

    // A later change of the URL keeps the controller made at creation.
    player->setProperty("url", url("/media/clip5.mp4"));
    spin(100ms);
    EXPECT_EQ(controllerOf(player), c);
    EXPECT_EQ(c->source(), QUrl(u));

    unload();
    ASSERT_TRUE(waitUntil([&] { return !container_.exists(cachedFileProvider(u)); }));
    ASSERT_TRUE(screen_.loadQml(qml));
    p = item("p");
    ASSERT_TRUE(waitUntil([&] { return view(p) == "player"; }));
    player = child(p, "kivoVideoPlayer");
    EXPECT_EQ(player->property("file").toString(), *cache().lookupNow(QUrl(u)));
    ASSERT_TRUE(waitUntil([&] { return view(player) == "video"; }, 15s));
    EXPECT_TRUE(controllerOf(player)->isLocalFile());
}

// A dialog's player gets its URL once the record has loaded: the player made for the empty
// URL goes and the video of the URL that came plays.
TEST_F(MediaViews, CachedVideoPlayerGivenItsUrlLatePlaysThatUrl) {
    const QString u = url("/media/clip6.mp4");
    ASSERT_TRUE(screen_.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item { CachedVideoPlayer { objectName: "p"; width: 300; height: 300; url: "" } })")))
        << screen_.errors().toStdString();
    QQuickItem* p = item("p");
    ASSERT_TRUE(waitUntil([&] { return view(p) == "player" && child(p, "kivoVideoPlayer"); }));
    p->setProperty("url", u);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* player = child(p, "kivoVideoPlayer");
        return player && view(player) == "video";
    }, 15s));
    VideoPlayerController* c = controllerOf(child(p, "kivoVideoPlayer"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->source(), QUrl(u));
}

TEST_F(MediaViews, KivoVideoPlayerShowsEmptyVideoWhenItCannotPlay) {
    ASSERT_TRUE(screen_.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item { KivoVideoPlayer { objectName: "k"; width: 300; height: 200; url: "%1" } })")
                                    .arg(url("/media/missing.mp4"))))
        << screen_.errors().toStdString();
    QQuickItem* k = item("k");
    ASSERT_TRUE(waitUntil([&] { return view(k) == "empty"; }, 25s));
    EXPECT_FALSE(child(k, "videoLoading")->isVisible());
    EXPECT_TRUE(child(k, "emptyVideo")->isVisible());
}

TEST_F(MediaViews, AServerThatNeverAnswersLeavesTheScreenLiveAndLetsItGoAtOnce) {
    kivo::test::SilentServer silent;
    const QString u = QString::fromStdString(silent.url("/media/clip.mp4"));
    ASSERT_TRUE(screen_.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item {
            KivoVideoPlayer { objectName: "k"; width: 300; height: 200; url: "%1" }
            CachedVideoPlayerWidget { objectName: "w"; y: 200; height: 375; url: "%1" }
        })").arg(u)))
        << screen_.errors().toStdString();
    int frames = 0;
    QObject::connect(&screen_.view(), &QQuickWindow::frameSwapped, &screen_.view(), [&] { ++frames; });
    // Both players wait on the server; the window goes on drawing their loading shimmer.
    ASSERT_TRUE(waitUntil([&] { return silent.connections() >= 2; }));
    const int before = frames;
    ASSERT_TRUE(waitUntil([&] { return frames >= before + 10; }));
    EXPECT_EQ(view(item("k")), "loading");
    EXPECT_EQ(view(item("w")), "loading");
    QPointer<VideoPlayerController> own = controllerOf(item("k"));
    ASSERT_TRUE(own);

    // Leaving the screen: its players go while the server still holds the connections.
    unload();
    EXPECT_TRUE(waitUntil([&] { return own.isNull(); }));
    EXPECT_TRUE(waitUntil([&] { return !container_.exists(videoPlayerNotifierProvider(u)); }));
}

TEST_F(MediaViews, CachedImages) {
    const QString qml = QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item {
            Column {
                x: 10; y: 10; spacing: 10
                CachedImage { objectName: "empty"; width: 120; height: 80; imageUrl: "" }
                CachedImage { objectName: "missing"; width: 120; height: 80; imageUrl: "%1" }
                CachedImage { objectName: "garbage"; width: 120; height: 80; imageUrl: "%2" }
                CachedImage { objectName: "good"; width: 160; height: 120; imageUrl: "%3" }
            }
        })").arg(url("/img/missing.png"), url("/img/garbage.png"), url("/img/picture.png"));
    ASSERT_TRUE(screen_.loadQml(qml)) << screen_.errors().toStdString();
    QQuickItem* empty = item("empty");
    QQuickItem* missing = item("missing");
    QQuickItem* garbage = item("garbage");
    QQuickItem* good = item("good");
    ASSERT_TRUE(waitUntil([&] {
        return view(missing) == "error" && view(garbage) == "error" && view(good) == "image";
    }));
    EXPECT_EQ(view(empty), "empty");
    QQuickItem* placeholder = child(empty, "emptyImage");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(screen_.sceneRect(placeholder), QRectF(10, 10, 120, 80));  // at the given size
    EXPECT_EQ(child(placeholder, "emptyImageText")->property("text").toString(), "No image found");
    EXPECT_EQ(screen_.sceneRect(child(placeholder, "emptyImagePicture")), QRectF(18, 18, 104, 64));
    for (QQuickItem* failed : {missing, garbage}) {
        EXPECT_TRUE(child(failed, "cachedImageError")->isVisible());
        EXPECT_FALSE(child(failed, "cachedImagePicture")->isVisible());
        EXPECT_FALSE(child(failed, "cachedImageLoading")->isVisible());
    }
    QQuickItem* picture = child(good, "cachedImagePicture");
    EXPECT_TRUE(picture->isVisible());
    const QUrl source = picture->property("source").toUrl();
    EXPECT_TRUE(source.isLocalFile());
    EXPECT_TRUE(source.toLocalFile().startsWith(cacheDir_.path()));
    EXPECT_FALSE(cached(url("/img/missing.png")));
    const QImage shot = screen_.grab("media-images");
    // The picture's yellow middle is drawn, scaled into the 160 × 120 box.
    const QPointF middle = screen_.centreOf(good);
    EXPECT_EQ(shot.pixelColor(middle.toPoint()), QColor("#FBC02D"));
    EXPECT_EQ(requestsFor("/img/picture.png"), 1u);

    // Second use: straight from the cache, no request.
    ASSERT_TRUE(screen_.loadQml(qml));
    good = item("good");
    EXPECT_TRUE(child(good, "cachedImagePicture")->property("source").toUrl().isLocalFile());
    ASSERT_TRUE(waitUntil([&] { return view(good) == "image"; }));
    spin(200ms);
    EXPECT_EQ(requestsFor("/img/picture.png"), 1u);
}

TEST_F(MediaViews, CachedImageShowsTheSpinnerWhileItDownloads) {
    server_.get("/img/slow.png", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(700ms);
        res.set_content(kivo::test::MediaFiles::get().picture(), "image/png");
    });
    ASSERT_TRUE(screen_.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item { CachedImage { objectName: "slow"; width: 100; height: 100; imageUrl: "%1" } })")
                                    .arg(url("/img/slow.png"))));
    QQuickItem* slow = item("slow");
    EXPECT_EQ(view(slow), "loading");
    QQuickItem* spinner = child(slow, "cachedImageLoading");
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(screen_.centreOf(spinner), screen_.centreOf(slow));
    ASSERT_TRUE(waitUntil([&] { return view(slow) == "image"; }));
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(MediaViews, ControlsLayoutAndTaps) {
    ASSERT_TRUE(screen_.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            objectName: "root"
            property var log: []
            Column {
                width: parent.width
                VideoPlayerControls {
                    objectName: "plain"; isPlaying: true
                    onTapPrevious: root.log = root.log.concat(["plain previous"])
                    onDoubleTapPrevious: root.log = root.log.concat(["plain double"])
                    onTapPlay: root.log = root.log.concat(["plain play"])
                    onTapForward: root.log = root.log.concat(["plain next"])
                }
                VideoPlayerControls {
                    objectName: "double"; isPlaying: false; hasDoubleTapPrevious: true
                    onTapPrevious: root.log = root.log.concat(["double previous"])
                    onDoubleTapPrevious: root.log = root.log.concat(["double double"])
                }
            }
            id: root
        })")) << screen_.errors().toStdString();
    QQuickItem* plain = item("plain");
    QQuickItem* dbl = item("double");
    QQuickItem* panel = child(plain, "videoPlayerControlsPanel");
    EXPECT_EQ(plain->height(), 157);
    EXPECT_EQ(screen_.sceneRect(panel), QRectF(0, 16, 390, 125));
    EXPECT_EQ(panel->property("radius").toReal(), 20);
    EXPECT_EQ(panel->property("color").value<QColor>(), QColor("#F9F7F4"));
    QQuickItem* row = child(plain, "videoPlayerControlsRow");
    EXPECT_EQ(screen_.sceneRect(row).width(), 250);
    EXPECT_NEAR(screen_.centreOf(row).x(), screen_.centreOf(panel).x(), 1);
    EXPECT_NEAR(screen_.centreOf(row).y(), screen_.centreOf(panel).y(), 1);

    QQuickItem* prev = child(plain, "videoPlayerControlsPrevious");
    QQuickItem* play = child(plain, "videoPlayerControlsPlay");
    QQuickItem* next = child(plain, "videoPlayerControlsNext");
    EXPECT_EQ(prev->width(), 48);
    EXPECT_EQ(prev->property("padding").toReal(), 12);
    EXPECT_EQ(play->width(), 96);
    EXPECT_EQ(play->property("padding").toReal(), 28);
    EXPECT_EQ(next->width(), 48);
    EXPECT_EQ(next->property("padding").toReal(), 12);
    // Evenly spaced: the same gap at the ends and between the buttons.
    const QRectF r = screen_.sceneRect(row), a = screen_.sceneRect(prev), b = screen_.sceneRect(play),
                 c = screen_.sceneRect(next);
    const qreal gap = a.left() - r.left();
    EXPECT_NEAR(b.left() - a.right(), gap, 0.01);
    EXPECT_NEAR(c.left() - b.right(), gap, 0.01);
    EXPECT_NEAR(r.right() - c.right(), gap, 0.01);
    EXPECT_EQ(play->property("icon").toString(), "assets/pause_icon.svg");
    EXPECT_EQ(child(dbl, "videoPlayerControlsPlay")->property("icon").toString(), "assets/play_icon.svg");
    screen_.grab("media-controls");

    QQuickItem* root = item("root");
    auto log = [&] { return root->property("log").toStringList(); };
    screen_.tap(prev);
    screen_.tap(play);
    screen_.tap(next);
    EXPECT_EQ(log(), QStringList({"plain previous", "plain play", "plain next"}));

    // Without a double-tap handler a double tap reports no double tap.
    root->setProperty("log", QVariantList());
    screen_.doubleTap(prev);
    spin(600ms);
    EXPECT_FALSE(log().contains("plain double"));
    EXPECT_FALSE(log().isEmpty());  // taps still reach onTapPrevious

    // With one, a double tap is a double tap and a single tap is still a tap.
    root->setProperty("log", QVariantList());
    QQuickItem* dprev = child(dbl, "videoPlayerControlsPrevious");
    screen_.doubleTap(dprev);
    spin(600ms);
    EXPECT_EQ(log(), QStringList({"double double"}));
    root->setProperty("log", QVariantList());
    screen_.tap(dprev);
    ASSERT_TRUE(waitUntil([&] { return !log().isEmpty(); }));
    EXPECT_EQ(log(), QStringList({"double previous"}));
}

// The elements' models watch the media holders themselves: an uncached file is "none", an
// empty URL fails with the holder's text, and the holders go with the elements.
TEST_F(MediaViews, ModelsWatchTheHoldersAndLetThemGoWithTheElements) {
    const QString u = url("/media/clip6.mp4");
    ASSERT_TRUE(screen_.loadQml(QStringLiteral(R"(
        import QtQuick
        import Kivo
        Item {
            CachedVideoPlayerModel { objectName: "file"; url: "%1" }
            CachedVideoPlayerWidgetModel { objectName: "video"; url: "" }
        })").arg(u)))
        << screen_.errors().toStdString();
    QObject* file = screen_.findObject("file");
    QObject* video = screen_.findObject("video");
    ASSERT_TRUE(file && video);
    ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(file) == "player"; }));
    EXPECT_EQ(file->property("file").toString(), "");  // none: nothing cached yet
    ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(video) == "empty"; }));
    EXPECT_EQ(video->property("error").toString(), "Failed to load video");
    EXPECT_TRUE(container_.exists(cachedFileProvider(u)));
    unload();
    EXPECT_TRUE(waitUntil([&] { return !container_.exists(cachedFileProvider(u)); }));
}

TEST_F(MediaViews, PlaceholdersScreenshot) {
    ASSERT_TRUE(screen_.loadQml(R"(
        import QtQuick
        import Kivo
        Column {
            spacing: 12
            EmptyImage { x: 16; width: 160; height: 120 }
            EmptyVideo { width: 390; height: 300 }
            VideoLoading { x: 16; width: 358; height: 200 }
        })")) << screen_.errors().toStdString();
    const QImage shot = screen_.grab("media-placeholders");
    // The empty image's box is drawn in the theme's beige, at its place.
    EXPECT_EQ(shot.pixelColor(96, 4), QColor(0xF9, 0xF7, 0xF4));
    for (const char* name : {"emptyImageText", "emptyVideoText", "videoLoading"}) {
        QQuickItem* item = screen_.find(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->isVisible()) << name;
    }
}

}  // namespace
