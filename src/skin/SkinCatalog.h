#pragma once

#include <span>
#include <string_view>

namespace varna {

enum class PictureKind {
    Invalid = 0,
    Image,            // PNG with per-pixel alpha, premultiplied after loading
    Bitmap,           // 24-bit BMP, drawn by plain, stretched or keyed copies
    ImageFromBitmap,  // a BMP read pixel by pixel (the direction mask)
};

enum class PictureSource {
    Invalid = 0,
    FileFirst,     // a file under res/ wins, the embedded copy is the fallback
    EmbeddedOnly,  // only the embedded copy is ever read
};

struct PictureEntry {
    std::string_view path;  // "res/PNG/ON.png"; also the embedded copy's name
    PictureKind kind = PictureKind::Invalid;
    int width = 0;
    int height = 0;
    PictureSource source = PictureSource::Invalid;
};

// Every picture of the skin with the size the panels lay themselves out for.
std::span<const PictureEntry> SkinPictures();

// Pictures that are reached by name from outside the table.
namespace skin {
inline constexpr std::string_view kBackground = "res/background.bmp";
inline constexpr std::string_view kTitleBand = "res/BMP/TitleBand.bmp";
inline constexpr std::string_view kSideHeader = "res/BMP/SideHeader.bmp";
inline constexpr std::string_view kUnitHeader = "res/BMP/UnitHeader.bmp";
inline constexpr std::string_view kUnitFrame = "res/Middle_background.bmp";
inline constexpr std::string_view kCentralUnit = "res/PNG/主机.png";
// The check mark of the unit parameters page.
inline constexpr std::string_view kCheckMark = "res/BMP/147.bmp";
// The direction pad's hit mask: red 10 left, 20 up, 30 right, 40 down, 50 home.
inline constexpr std::string_view kDirectionMask = "res/BMP/方向屏蔽图.bmp";
}  // namespace skin

}  // namespace varna
