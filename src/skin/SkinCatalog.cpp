/*
 * Holds the fixed table of the skin's pictures: path, kind, laid-out size and where each may be
 * read from. SkinSet::Load indexes it by path and keeps pointers to the entries, and SkinSet
 * decodes most pictures only when they are asked for. A path missing here gives an empty picture
 * from SkinSet::Get.
 */
#include "SkinCatalog.h"

#include <array>

namespace varna {
namespace {

// A file at this path wins over the embedded copy, so the picture can be replaced without a
// rebuild.
constexpr PictureEntry Png(std::string_view path, int w, int h) {
    return {path, PictureKind::Image, w, h, PictureSource::FileFirst};
}
constexpr PictureEntry Bmp(std::string_view path, int w, int h) {
    return {path, PictureKind::Bitmap, w, h, PictureSource::FileFirst};
}
// For pictures whose file on disk is ignored, even if one exists at the path.
constexpr PictureEntry Embedded(std::string_view path, int w, int h) {
    return {path, PictureKind::Bitmap, w, h, PictureSource::EmbeddedOnly};
}

// Sizes must match the embedded copies: SkinSet::SizeOf returns them without decoding, for example
// 58 by 30 for "res/PNG/ON.png" when no such file exists. Paths are UTF-8 and compared exactly,
// spaces and folder included, so "res/BMP/button_background.bmp" and "res/button_background.bmp"
// are two entries. List each path once, since the lookup by path yields a single entry.
constexpr auto kPictures = std::to_array<PictureEntry>({
    // Shared pictures.
    Bmp("res/BMP/button_background01.bmp", 80, 30),
    Bmp("res/BMP/button_background.bmp", 80, 30),
    Bmp("res/BMP/off line.bmp", 15, 15),
    Bmp("res/BMP/on line.bmp", 15, 15),
    Bmp("res/BMP/MIC.bmp", 45, 35),
    Bmp("res/ComboBox.bmp", 180, 25),
    Png("res/PNG/第三方.png", 29, 40),
    Png(skin::kCentralUnit, 50, 18),
    Png("res/PNG/主席.png", 12, 12),
    Png("res/PNG/开麦.png", 80, 80),
    Png("res/PNG/单元button.png", 81, 80),
    Png("res/PNG/单元button_01.png", 81, 80),
    Png("res/PNG/ON.png", 58, 30),
    Png("res/PNG/Off.png", 60, 30),
    Png("res/PNG/勾选框.png", 15, 15),
    Png("res/PNG/勾选.png", 18, 12),
    Png("res/PNG/点选.png", 15, 15),
    Png("res/PNG/点选 拷贝 4.png", 15, 15),
    Png("res/PNG/Slider_background.png", 10, 467),
    Png("res/PNG/Slider_button.png", 9, 45),
    Png("res/PNG/窗口background.png", 450, 200),
    Png("res/PNG/警告.png", 30, 30),
    Png("res/PNG/摄像配置background.png", 701, 416),
    Png("res/PNG/摄像配置background01.png", 700, 416),
    Png("res/PNG/上01.png", 109, 109),
    Png("res/PNG/下01.png", 109, 109),
    Png("res/PNG/左01.png", 109, 109),
    Png("res/PNG/右01.png", 109, 109),
    Png("res/PNG/HOME.png", 109, 109),
    Png("res/PNG/上02.png", 109, 109),
    Png("res/PNG/下02.png", 109, 109),
    Png("res/PNG/左02.png", 109, 109),
    Png("res/PNG/右02.png", 109, 109),
    Png("res/PNG/HOME02.png", 109, 109),
    Png("res/PNG/放大.png", 47, 47),
    Png("res/PNG/缩小.png", 43, 43),
    Png("res/PNG/放大01.png", 47, 47),
    Png("res/PNG/缩小01.png", 47, 47),
    {skin::kDirectionMask, PictureKind::ImageFromBitmap, 105, 105, PictureSource::FileFirst},
    Png("res/PNG/IDRect.png", 78, 31),
    Png("res/PNG/关闭.png", 15, 15),
    Png("res/PNG/最大化.png", 15, 15),
    Png("res/PNG/添加移除背景.png", 708, 408),
    Png("res/PNG/已添加.png", 250, 250),
    Png("res/PNG/矩形 2327.png", 595, 75),
    Png("res/PNG/向右.png", 22, 14),
    Png("res/PNG/向左.png", 22, 14),
    Png("res/PNG/AreaWndbackground.png", 701, 416),
    // Main window.
    Png("res/PNG/logo.png", 200, 43),
    Embedded(skin::kTitleBand, 1335, 45),
    Embedded(skin::kSideHeader, 256, 30),
    Embedded(skin::kUnitHeader, 775, 30),
    // Bitmaps the panels load themselves.
    Bmp("res/button_background01.bmp", 80, 30),
    Bmp("res/button_background.bmp", 80, 30),
    Bmp(skin::kBackground, 1335, 705),
    Bmp("res/PointBotton.bmp", 12, 20),
    Bmp("res/HandBotton.bmp", 25, 25),
    Bmp("res/MaxBotton.bmp", 20, 20),
    Bmp(skin::kUnitFrame, 775, 625),
    Bmp("res/RMenu.bmp", 107, 75),
    Bmp("res/TriangleOn.bmp", 11, 11),
    Bmp("res/TriangleOff.bmp", 11, 11),
    Embedded(skin::kCheckMark, 20, 20),
});

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep pointers into
// it.
std::span<const PictureEntry> SkinPictures() {
    return kPictures;
}

}  // namespace varna
