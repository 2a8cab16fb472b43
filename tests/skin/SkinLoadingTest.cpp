#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"

namespace varna {
namespace {

// Each test runs in an empty directory of its own, so that only the embedded
// copies are there unless the test writes a file. (Clearing res/ in the
// current directory instead deleted the real pictures when the test was run
// from the source tree.)
class SkinLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    static void Write(const QImage& picture, std::string_view path, const char* format) {
        const QString file = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(picture.save(file, format));
    }

    QTemporaryDir scratch_;
    QString previous_;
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

TEST_F(SkinLoading, SizesWithoutDecodingAndFramePicturesDecodedOnce) {
    SkinSet set;
    set.Load();
    // No file: the embedded copy's size; the frame's picture is shared.
    EXPECT_EQ(set.SizeOf("res/PNG/AreaWndbackground.png"), (Size{701, 416}));
    EXPECT_EQ(set.SizeOf("res/PNG/nothing.png"), (Size{}));
    EXPECT_EQ(set.SizeOr("res/PNG/nothing.png", {7, 8}), (Size{7, 8}));
    EXPECT_EQ(set.Get(skin::kUnitFrame).constBits(), set.UnitFrame().constBits());
    EXPECT_EQ(set.Get(skin::kTitleBand).constBits(), set.TitleBand().constBits());

    // A replacement file of another size wins for the panels.
    QImage small(40, 20, QImage::Format_ARGB32);
    small.fill(qRgba(0, 0, 255, 255));
    Write(small, "res/PNG/AreaWndbackground.png", "PNG");
    QImage blue(775, 625, QImage::Format_RGB888);
    blue.fill(qRgb(0, 0, 255));
    Write(blue, skin::kUnitFrame, "BMP");
    SkinSet replaced;
    replaced.Load();
    EXPECT_EQ(replaced.SizeOf("res/PNG/AreaWndbackground.png"), (Size{40, 20}));
    EXPECT_EQ(replaced.Get(skin::kUnitFrame).pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_NE(replaced.UnitFrame().pixel(10, 10), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace varna
