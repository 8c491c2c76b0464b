// The rounded-picture provider: cover scaling keeps the middle, corners become transparent,
// and only local pictures are read.

#include "kivo_components/utils/rounded_image_provider.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::components;

namespace {

// 200 by 100: red left quarter, green middle half, blue right quarter.
QImage stripes() {
    QImage image(200, 100, QImage::Format_ARGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            image.setPixelColor(x, y, x < 50 ? Qt::red : x < 150 ? Qt::green : Qt::blue);
    return image;
}

}  // namespace

TEST(RoundedImage, CoverKeepsTheMiddleAndRoundsTheCorners) {
    const QImage out = roundedCover(stripes(), QSize(100, 100), 20);
    ASSERT_EQ(out.size(), QSize(100, 100));
    // A square cut from the middle: all green, nothing of the red or blue ends.
    EXPECT_EQ(out.pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(2, 50), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(97, 50), QColor(Qt::green));
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_EQ(out.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(out.pixelColor(20, 1).alpha(), 255);  // past the curve

    EXPECT_TRUE(roundedCover(QImage(), QSize(10, 10), 2).isNull());
    // Without a requested size, the picture's own.
    EXPECT_EQ(roundedCover(stripes(), QSize(), 0).size(), QSize(200, 100));
}

TEST(RoundedImage, ProviderReadsLocalPicturesOnly) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture of me.png"));
    ASSERT_TRUE(stripes().save(file));
    RoundedImageProvider provider;
    const QString prefix = QStringLiteral("image://kivorounded/");

    const QString url = KivoPictures::rounded(QUrl::fromLocalFile(file), 10);
    ASSERT_TRUE(url.startsWith(prefix + "10/")) << url.toStdString();
    QSize size;
    const QImage image = provider.requestImage(url.mid(prefix.size()), &size, QSize(60, 60));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, QSize(60, 60));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::green));

    for (const QUrl& other : {QUrl(QStringLiteral("http://127.0.0.1:1/picture.png")),
                              QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")))}) {
        const QString id = KivoPictures::rounded(other, 10).mid(prefix.size());
        EXPECT_TRUE(provider.requestImage(id, &size, QSize(60, 60)).isNull()) << other.toString().toStdString();
    }
    EXPECT_TRUE(KivoPictures::rounded(QUrl(), 10).isEmpty());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("garbage"), &size, QSize(5, 5)).isNull());
}
