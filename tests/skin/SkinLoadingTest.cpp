#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"

namespace varna {
namespace {

// Each test starts and ends without a res/ folder in the scratch directory,
// so that only the embedded copies are there unless the test writes a file.
class SkinLoading : public ::testing::Test {
  protected:
    void SetUp() override { QDir(QStringLiteral("res")).removeRecursively(); }
    void TearDown() override { QDir(QStringLiteral("res")).removeRecursively(); }

    static void Write(const QImage& picture, std::string_view path, const char* format) {
        const QString file = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(picture.save(file, format));
    }
};

TEST_F(SkinLoading, ReplacementPngWinsAndIsPremultipliedWithTruncation) {
    QImage replacement(3, 1, QImage::Format_ARGB32);
    replacement.setPixel(0, 0, qRgba(200, 100, 50, 0));   // fully transparent
    replacement.setPixel(1, 0, qRgba(255, 101, 3, 128));  // half: 50.7 -> 50, 1.5 -> 1
    replacement.setPixel(2, 0, qRgba(10, 20, 30, 255));   // opaque
    Write(replacement, "res/PNG/ON.png", "PNG");

    QImage loaded;
    ASSERT_TRUE(LoadImage(loaded, "res/PNG/ON.png"));
    ASSERT_EQ(loaded.size(), QSize(3, 1));
    EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
    const auto* px = reinterpret_cast<const QRgb*>(loaded.constScanLine(0));
    EXPECT_EQ(px[0], qRgba(0, 0, 0, 0));
    EXPECT_EQ(px[1], qRgba(128, 50, 1, 128));
    EXPECT_EQ(px[2], qRgba(10, 20, 30, 255));
}

TEST_F(SkinLoading, PngWithoutAlphaKeepsItsColours) {
    QImage opaque(2, 1, QImage::Format_RGB888);
    opaque.setPixel(0, 0, qRgb(1, 2, 3));
    opaque.setPixel(1, 0, qRgb(250, 128, 7));
    Write(opaque, "res/PNG/logo.png", "PNG");

    QImage loaded;
    ASSERT_TRUE(LoadImage(loaded, "res/PNG/logo.png"));
    EXPECT_FALSE(loaded.hasAlphaChannel());
    EXPECT_EQ(loaded.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(loaded.pixel(1, 0), qRgb(250, 128, 7));
}

TEST_F(SkinLoading, MissingOrBrokenFilesFallBackToTheEmbeddedCopy) {
    QImage image;
    EXPECT_TRUE(LoadImage(image, "res/PNG/ON.png"));
    EXPECT_EQ(image.size(), QSize(58, 30));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);

    // A file that does not decode counts as missing.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("res/BMP")));
    QFile broken(QStringLiteral("res/BMP/MIC.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not really a bitmap");
    broken.close();
    QImage bitmap;
    EXPECT_FALSE(LoadBitmap(bitmap, "res/BMP/MIC.bmp"));  // false: the file was not used
    EXPECT_EQ(bitmap.size(), QSize(45, 35));

    QImage mask;
    EXPECT_TRUE(LoadImageFromBitmap(mask, skin::kDirectionMask));
    EXPECT_EQ(mask.size(), QSize(105, 105));
}

TEST_F(SkinLoading, UnknownPicturesStayEmpty) {
    QImage image(4, 4, QImage::Format_ARGB32);
    EXPECT_FALSE(LoadImage(image, "res/PNG/nothing.png"));
    EXPECT_TRUE(image.isNull());
    QImage mask;
    EXPECT_FALSE(LoadImageFromBitmap(mask, "res/BMP/nothing.bmp"));
    EXPECT_TRUE(mask.isNull());
    EXPECT_FALSE(LoadEmbedded(mask, "res/BMP/nothing.bmp"));
    SkinSet set;
    EXPECT_TRUE(set.Get("res/PNG/nothing.png").isNull());
}

TEST_F(SkinLoading, BitmapFileWinsAndIsReported) {
    QImage red(80, 30, QImage::Format_RGB888);
    red.fill(qRgb(255, 0, 0));
    Write(red, "res/button_background.bmp", "BMP");
    QImage bitmap;
    EXPECT_TRUE(LoadBitmap(bitmap, "res/button_background.bmp"));
    EXPECT_EQ(bitmap.pixel(40, 15), qRgb(255, 0, 0));
}

TEST_F(SkinLoading, MainWindowPicturesComeOnlyFromTheEmbeddedCopies) {
    QImage red(1335, 705, QImage::Format_RGB888);
    red.fill(qRgb(255, 0, 0));
    Write(red, skin::kBackground, "BMP");
    Write(red.copy(0, 0, 1335, 45), skin::kTitleBand, "BMP");

    SkinSet set;
    set.Load();
    // The panels' copy of the background takes the file; the frame does not.
    EXPECT_EQ(set.Get(skin::kBackground).pixel(600, 300), qRgb(255, 0, 0));
    EXPECT_NE(set.Background().pixel(600, 300), qRgb(255, 0, 0));
    EXPECT_NE(set.TitleBand().pixel(600, 20), qRgb(255, 0, 0));
    EXPECT_EQ(set.Get(skin::kTitleBand).size(), QSize(1335, 45));
    EXPECT_NE(set.Get(skin::kTitleBand).pixel(600, 20), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace varna
