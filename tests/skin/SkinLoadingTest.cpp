/*
 * Checks where the skin's pictures come from: a file under res/ in the current directory replaces
 * the copy built into the program, and the built-in copy steps in when the file is missing or does
 * not decode. The tests write replacement files into a scratch directory, load them through the
 * free functions or a SkinSet, and compare sizes and single pixels. The main window's frame
 * pictures are the exception and stay built-in. The last test also captures stderr to count the
 * messages about damaged files.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdio>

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
        // Kept before the change, because the current directory belongs to the whole process and
        // later tests need it back.
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
    }
    // Runs before the members are destroyed, so the process has left the scratch directory by the
    // time QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(previous_); }

    // A relative path lands in the scratch directory, and missing folders are created first. The
    // path is converted as UTF-8 since some picture names are Chinese. A failed assertion here
    // ends this helper, not the test that called it.
    static void Write(const QImage& picture, std::string_view path, const char* format) {
        const QString file = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(picture.save(file, format));
    }

    QTemporaryDir scratch_;
    QString previous_;
};

// The half-transparent pixel tells truncation from rounding: 101 * 128 / 255 is 50.7 and must give
// 50, and 3 * 128 / 255 is 1.5 and must give 1. Rounding would give 51 and 2.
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
    // The stored values are read directly. QImage::pixel() would divide by alpha again and turn
    // the stored 50 back into about 100, hiding the difference being tested.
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

// The three loaders report differently. LoadImage and LoadImageFromBitmap return true when the
// built-in copy was used, while LoadBitmap returns true only for a file, although it fills the
// picture in both cases.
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
    // Closing flushes the bytes, so that the loader sees them on disk.
    broken.close();
    QImage bitmap;
    EXPECT_FALSE(LoadBitmap(bitmap, "res/BMP/MIC.bmp"));  // false: the file was not used
    EXPECT_EQ(bitmap.size(), QSize(45, 35));

    QImage mask;
    EXPECT_TRUE(LoadImageFromBitmap(mask, skin::kDirectionMask));
    EXPECT_EQ(mask.size(), QSize(105, 105));
}

TEST_F(SkinLoading, UnknownPicturesStayEmpty) {
    // Starts as a 4x4 picture to show that a failed load empties it and does not leave the old
    // content.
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

// Both files are plain red, so a red pixel means the file was used. The background differs by
// caller: Get() returns the file's picture and Background() the built-in one. For the title band
// even Get() returns the built-in picture.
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
    // The red file has this size too, so the size alone does not show which picture was taken; the
    // pixel below does.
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
    // Equal addresses mean that both calls share one pixel buffer and the picture was not decoded
    // twice. constBits() matters here, as bits() could detach and give a copy with another
    // address.
    EXPECT_EQ(set.Get(skin::kUnitFrame).constBits(), set.UnitFrame().constBits());
    EXPECT_EQ(set.Get(skin::kTitleBand).constBits(), set.TitleBand().constBits());

    // A replacement file of another size wins for the panels.
    QImage small(40, 20, QImage::Format_ARGB32);
    small.fill(qRgba(0, 0, 255, 255));
    Write(small, "res/PNG/AreaWndbackground.png", "PNG");
    QImage blue(775, 625, QImage::Format_RGB888);
    blue.fill(qRgb(0, 0, 255));
    Write(blue, skin::kUnitFrame, "BMP");
    // A fresh set, loaded once the files are in place. With a file for the unit frame, Get() and
    // UnitFrame() no longer agree: the first is blue, the second still built-in.
    SkinSet replaced;
    replaced.Load();
    EXPECT_EQ(replaced.SizeOf("res/PNG/AreaWndbackground.png"), (Size{40, 20}));
    EXPECT_EQ(replaced.Get(skin::kUnitFrame).pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_NE(replaced.UnitFrame().pixel(10, 10), qRgb(0, 0, 255));
}

// What the process writes on stderr (file descriptor 2, where libpng's own
// handler prints too) while it lives.
class StderrCapture {
  public:
    // Keeps a duplicate of the real stderr, then points descriptor 2 at a file. Flushing first
    // sends text that is still buffered to the real stderr. O_TRUNC empties the file, so a second
    // capture in the same test does not see the lines of the first.
    StderrCapture() : saved_(::dup(2)) {
        std::fflush(stderr);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Puts stderr back even when a failed ASSERT leaves the test before Lines() was called.
    ~StderrCapture() { Restore(); }
    // A copy would hold the same saved descriptor and close it a second time.
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture before reading, so it has to come after the last action whose output
    // counts. The newline at the end of a message does not add an empty entry.
    QStringList Lines() {
        Restore();
        QFile file(QString::fromStdString(file_));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

  private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        // Marks the capture as over, which makes the destructor's call do nothing after Lines().
        saved_ = -1;
    }
    // Declared before saved_ and so ready when the constructor body opens it. The path is
    // absolute, so reading it back does not depend on the current directory.
    std::string file_ =
        QDir::current().absoluteFilePath(QStringLiteral("stderr.txt")).toStdString();
    int saved_;
};

// The raw file from the Qt resources, not decoded, so that a test can damage it; empty if there is
// no such resource.
QByteArray EmbeddedBytes(std::string_view path) {
    QFile file(QStringLiteral(":/") +
               QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray FlippedNearTheEnd(QByteArray bytes) {
    const qsizetype at = bytes.size() - 20;  // in the last image data, before IEND
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

QByteArray PalettePng() {
    QImage picture(15, 15, QImage::Format_Indexed8);
    picture.setColorCount(2);
    picture.setColor(0, qRgb(0, 0, 0));
    picture.setColor(1, qRgb(255, 255, 255));
    // setPixel() stores a colour index here. x * y is odd only where both are odd, so (1, 1) is
    // white and (0, 1) is black, the two pixels checked at the end.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) picture.setPixel(x, y, (x * y) & 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "PNG").write(picture);
    return buffer.data();
}

// A replacement picture that is there but does not decode is named on stderr
// in one line, and only once, whatever libpng or Qt's readers made of it; the
// built-in copy is drawn instead.
TEST_F(SkinLoading, DamagedReplacementIsNamedInOneLine) {
    struct Case {
        const char* what;
        std::string_view path;
        QByteArray bytes;
        QSize builtIn;
    };
    // The paths all differ: a file is named just once, so a path used twice would be silent in its
    // second case.
    const Case cases[] = {
        {"bad checksum",
         "res/PNG/ON.png",
         FlippedNearTheEnd(EmbeddedBytes("res/PNG/ON.png")),
         {58, 30}},
        {"truncated", "res/PNG/Off.png", EmbeddedBytes("res/PNG/Off.png").first(200), {60, 30}},
        {"palette, bad checksum", "res/PNG/勾选框.png", FlippedNearTheEnd(PalettePng()), {15, 15}},
        {"no picture", "res/PNG/点选.png", QByteArray("not a picture at all"), {15, 15}},
        {"bitmap", "res/BMP/on line.bmp", QByteArray("BM not really a bitmap"), {15, 15}},
    };
    for (const Case& c : cases) {
        const QString path =
            QString::fromUtf8(c.path.data(), static_cast<qsizetype>(c.path.size()));
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        // Started after the file is written and before the first load, so that messages from both
        // Load() and Get() are caught.
        StderrCapture capture;
        SkinSet set;
        set.Load();
        EXPECT_EQ(set.Get(c.path).size(), c.builtIn);
        // A second set meets the same damaged file and must stay quiet, so the memory of files
        // already named has to outlive a single SkinSet.
        SkinSet again;
        again.Load();
        EXPECT_EQ(again.Get(c.path).size(), c.builtIn);
        const QStringList lines = capture.Lines();
        // Fatal, because front() below needs a line to be there.
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.front(),
                  QStringLiteral("varna: %1 is damaged or no picture; the built-in copy is used")
                      .arg(path));
    }

    // A sound picture of another kind still goes to Qt's reader, silently.
    QFile palette(QStringLiteral("res/PNG/点选 拷贝 4.png"));
    ASSERT_TRUE(palette.open(QIODevice::WriteOnly));
    palette.write(PalettePng());
    palette.close();
    StderrCapture capture;
    SkinSet set;
    set.Load();
    const QImage& read = set.Get("res/PNG/点选 拷贝 4.png");
    // Read after Get(), since a picture may be decoded only when it is asked for.
    EXPECT_TRUE(capture.Lines().isEmpty());
    ASSERT_EQ(read.size(), QSize(15, 15));
    EXPECT_EQ(read.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(read.pixel(0, 1), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace varna
