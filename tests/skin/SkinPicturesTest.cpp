/*
 * Compares the picture catalogue with the files in the source tree and with what a SkinSet serves
 * when no res/ folder is present. The first test opens the source files directly, the second goes
 * through Load and the embedded copies, so a wrong entry and a wrong embedding can be told apart.
 * The last one compares the pad's drawings with the mask that holds a code for each part in its
 * red channel.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdlib>

#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"

namespace varna {
namespace {

// Without VARNA_SOURCE_DIR the path starts at the working directory.
QString SourceFile(std::string_view path) {
    const char* root = std::getenv("VARNA_SOURCE_DIR");
    return QString::fromUtf8(root ? root : ".") + QLatin1Char('/') +
           QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// Bits per pixel from a BMP file's header.
int BmpBitsPerPixel(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = f.read(30);
    if (header.size() < 30 || !header.startsWith("BM")) return 0;
    // Low byte first: 18 00 in hex gives 24. The casts keep a byte of 0x80 or more from turning
    // negative where char is signed.
    return static_cast<unsigned char>(header[28]) | (static_cast<unsigned char>(header[29]) << 8);
}

TEST(SkinPictures, EveryPictureIsShippedAtItsSizeAndKind) {
    for (const PictureEntry& entry : SkinPictures()) {
        SCOPED_TRACE(std::string(entry.path));
        const QString file = SourceFile(entry.path);
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(entry.width, entry.height));
        if (entry.kind == PictureKind::Image) {
            EXPECT_TRUE(picture.hasAlphaChannel());
            EXPECT_TRUE(file.endsWith(QLatin1String(".png")));
        } else {
            EXPECT_EQ(BmpBitsPerPixel(file), 24);
        }
    }
}

TEST(SkinPictures, WithoutResFolderEveryPictureComesFromTheEmbeddedCopy) {
    // A res/ folder here could supply files of its own, and the sizes would then say nothing about
    // the embedded copies.
    ASSERT_FALSE(QDir(QStringLiteral("res")).exists());
    SkinSet set;
    set.Load();
    for (const PictureEntry& entry : SkinPictures()) {
        SCOPED_TRACE(std::string(entry.path));
        EXPECT_EQ(set.Get(entry.path).size(), QSize(entry.width, entry.height));
    }
    EXPECT_EQ(set.Background().size(), QSize(1335, 705));
    EXPECT_EQ(set.TitleBand().size(), QSize(1335, 45));
    EXPECT_EQ(set.SideHeader().size(), QSize(256, 30));
    EXPECT_EQ(set.UnitHeader().size(), QSize(775, 30));
    EXPECT_EQ(set.UnitFrame().size(), QSize(775, 625));
    EXPECT_EQ(set.Logo().size(), QSize(200, 43));
}

// The pad's parts are hit through the mask: each part must be drawn exactly
// where the mask carries its code, in both looks.
TEST(SkinPictures, DirectionMaskMatchesWhereThePadPartsAreDrawn) {
    SkinSet set;
    set.Load();
    const QImage& mask = set.Get(skin::kDirectionMask);
    ASSERT_EQ(mask.size(), QSize(105, 105));
    struct Part {
        int code;
        std::string_view normal, pressed;
    };
    const Part parts[] = {
        {10, "res/PNG/左01.png", "res/PNG/左02.png"},
        {20, "res/PNG/上01.png", "res/PNG/上02.png"},
        {30, "res/PNG/右01.png", "res/PNG/右02.png"},
        {40, "res/PNG/下01.png", "res/PNG/下02.png"},
        {50, "res/PNG/HOME.png", "res/PNG/HOME02.png"},
    };
    for (const Part& part : parts) {
        for (std::string_view path : {part.normal, part.pressed}) {
            SCOPED_TRACE(std::string(path));
            const QImage& picture = set.Get(path);
            ASSERT_EQ(picture.size(), QSize(109, 109));
            int marked = 0, mismatches = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    // Half-transparent edge pixels count as drawn from alpha 128 up.
                    const bool drawn = qAlpha(picture.pixel(x, y)) >= 128;
                    // The pictures are 109 pixels square and the mask 105, so the mask is read
                    // only inside its bounds, and in the last four rows and columns nothing may be
                    // drawn.
                    const bool inMask = x < 105 && y < 105;
                    const bool coded = inMask && qRed(mask.pixel(x, y)) == part.code;
                    marked += coded;
                    mismatches += drawn != coded;
                }
            }
            // Without this a blank picture and a mask lacking the code would agree and pass.
            EXPECT_GT(marked, 300);
            EXPECT_EQ(mismatches, 0);
        }
    }
    // Outside the five parts the mask holds no code.
    for (int y = 0; y < 105; ++y) {
        for (int x = 0; x < 105; ++x) {
            const int red = qRed(mask.pixel(x, y));
            // Leaves 0, 10, 20, 30, 40 and 50.
            ASSERT_TRUE(red == 0 || (red % 10 == 0 && red <= 50)) << x << "," << y;
            ASSERT_EQ(qGreen(mask.pixel(x, y)), 0);
        }
    }
}

}  // namespace
}  // namespace varna
