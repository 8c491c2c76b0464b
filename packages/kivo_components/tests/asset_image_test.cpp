// The picture-asset provider: the module's own pictures at the requested size (keeping their
// aspect when one side is open), and nothing outside its assets.

#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/utils/icon_provider.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace kivo::components;

namespace {

const QString kLogo = QStringLiteral("assets/kivo_logo_small.png");

}  // namespace

TEST(AssetImage, LogoAtTheRequestedSize) {
    const QImage original(QStringLiteral(":/Kivo/") + kLogo);
    ASSERT_EQ(original.size(), QSize(219, 64));
    struct Case {
        QSize requested, expected;
    };
    const Case cases[] = {
        {QSize(), QSize(219, 64)},        // none: its own
        {QSize(0, 32), QSize(110, 32)},   // height only (sourceSize.height), as Qt Quick scales a file
        {QSize(73, 0), QSize(73, 21)},    // width only
        {QSize(50, 50), QSize(50, 50)},   // both: as asked
    };
    AssetImageProvider provider;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        QSize size;
        const QImage image = provider.requestImage(kLogo, &size, c.requested);
        EXPECT_EQ(image.size(), c.expected);
        EXPECT_EQ(size, c.expected);
    }
    // The same pixels as the file's own decoding.
    QSize size;
    EXPECT_EQ(provider.requestImage(kLogo, &size, QSize()).convertToFormat(QImage::Format_ARGB32),
              original.convertToFormat(QImage::Format_ARGB32));
}

TEST(AssetImage, OnlyTheModulesAssets) {
    AssetImageProvider provider;
    for (const char* id : {"assets/../assets/kivo_logo_small.png", "../Kivo/assets/kivo_logo_small.png",
                           "kivo_logo_small.png", "assets/missing.png", ""}) {
        SCOPED_TRACE(id);
        QSize size;
        const QImage image = provider.requestImage(QString::fromLatin1(id), &size, QSize(0, 32));
        EXPECT_EQ(size, QSize(1, 1));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
    EXPECT_EQ(KivoTheme::pictureUrl(kLogo), QStringLiteral("image://kivoasset/assets/kivo_logo_small.png"));
}
