#pragma once
// Shared by the media tests: a short clip and a picture made for this run, a real server on
// 127.0.0.1 serving them (and some failures), a state container whose file cache lives in a
// fresh temporary directory, and a window to load the views in.

#include "kivo_components/common_widgets/media/media_holders.h"
#include "state/qml_bridge.h"
#include "support/quick_fixture.h"
#include "test_server.h"
#include "test_cores.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kivo::test {

// A 2 s 64×64 clip at 10 frames a second (no sound) and a small PNG, made once per run.
class MediaFiles {
public:
    static MediaFiles& get() {
        static MediaFiles files;
        return files;
    }
    bool ok() const { return ok_; }
    const std::string& clip() const { return clip_; }
    const std::string& picture() const { return picture_; }

private:
    MediaFiles() {
        const QString path = dir_.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "testsrc=size=64x64:rate=10", "-t", "2", "-c:v", "libx264", "-pix_fmt",
                      "yuv420p", "-movflags", "+faststart", path});
        QFile f(path);
        ok_ = ffmpeg.waitForFinished(kivo::test::scaledMs(60000)) && ffmpeg.exitCode() == 0 &&
              f.open(QIODevice::ReadOnly);
        if (ok_) clip_ = f.readAll().toStdString();

        QImage image(80, 60, QImage::Format_ARGB32);
        image.fill(QColor("#2E7D32"));
        QPainter p(&image);
        p.fillRect(20, 15, 40, 30, QColor("#FBC02D"));
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        picture_ = png.toStdString();
    }
    QTemporaryDir dir_;
    bool ok_ = false;
    std::string clip_;
    std::string picture_;
};

class MediaTest : public ::testing::Test {
protected:
    MediaTest()
        : container_({components::mediaCacheDirectoryProvider.overrideWithValue(cacheDir_.path())}) {}

    void SetUp() override {
        ASSERT_TRUE(MediaFiles::get().ok()) << "ffmpeg could not make the test clip";
        ASSERT_TRUE(cacheDir_.isValid());
        // One request per connection, so that a stopped player never keeps the server busy.
        server_.raw().set_keep_alive_max_count(1);
        // set_content answers Range requests, as a media server does.
        const auto& files = MediaFiles::get();
        server_.getFixed("/media/clip[0-9]*\\.mp4", 200, files.clip(), "video/mp4");
        server_.getFixed("/media/missing\\.mp4", 404, "no such video", "text/plain");
        server_.getFixed("/media/garbage\\.mp4", 200, std::string(40000, 'x'), "video/mp4");
        server_.getFixed("/img/picture[0-9]*\\.png", 200, files.picture(), "image/png");
        server_.getFixed("/img/missing\\.png", 404, "no such picture", "text/plain");
        server_.getFixed("/img/garbage\\.png", 200, std::string(5000, 'x'), "image/png");
        state::setContextContainer(screen_.engine().rootContext(), &container_);
    }

    QString url(const std::string& path) const {
        return QString::fromStdString(server_.baseUrl() + path);
    }
    std::size_t requestsFor(const std::string& path) const {
        const auto all = server_.requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
    }
    platform::FileCache& cache() { return *container_.read(components::fileCacheProvider); }
    bool cached(const QString& u) { return cache().lookupNow(QUrl(u)).has_value(); }

    // Declared in this order: the window goes before the container it shows, the container
    // before the cache directory.
    QTemporaryDir cacheDir_;
    TestServer server_;
    state::Container container_;
    QuickFixture screen_;
};

}  // namespace kivo::test
