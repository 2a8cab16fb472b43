#pragma once

// What the camera window's files share: pictures, layout constants, small
// helpers and the captions. Only the camera window's own sources include it.

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

#include "camera/CCameraWnd.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "widgets/CMyEdit.h"
#include "widgets/Tr.h"

namespace varna {
namespace camwnd {

constexpr FontSpec kTabFont{FontFace::Hei, 12};
constexpr FontSpec kTextFont{FontFace::Song, 10};
constexpr Rgb kVideoFill{1, 1, 1};

// Pictures.
constexpr std::string_view kConfigBackground = "res/PNG/摄像配置background01.png";
constexpr std::string_view kPresetBackground = "res/PNG/摄像配置background.png";
constexpr std::string_view kComboBox = "res/ComboBox.bmp";
constexpr std::string_view kCheckBox = "res/PNG/勾选框.png";
constexpr std::string_view kCheckMark = "res/PNG/勾选.png";
constexpr std::string_view kRadio = "res/PNG/点选.png";
constexpr std::string_view kRadioChosen = "res/PNG/点选 拷贝 4.png";
constexpr std::string_view kTag = "res/PNG/IDRect.png";
constexpr std::string_view kZoomIn = "res/PNG/放大.png";
constexpr std::string_view kZoomInPressed = "res/PNG/放大01.png";
constexpr std::string_view kZoomOut = "res/PNG/缩小.png";
constexpr std::string_view kZoomOutPressed = "res/PNG/缩小01.png";
struct PadPart {
    std::string_view normal;
    std::string_view pressed;
};
// Drawn in this order, one over the other.
constexpr PadPart kPadUp{"res/PNG/上01.png", "res/PNG/上02.png"};
constexpr PadPart kPadLeft{"res/PNG/左01.png", "res/PNG/左02.png"};
constexpr PadPart kPadRight{"res/PNG/右01.png", "res/PNG/右02.png"};
constexpr PadPart kPadDown{"res/PNG/下01.png", "res/PNG/下02.png"};
constexpr PadPart kPadHome{"res/PNG/HOME.png", "res/PNG/HOME02.png"};

// Sizes of the shipped pictures, used when one is missing so the layout
// keeps its shape.
constexpr Size kShippedBackground{700, 416};
constexpr Size kShippedZoomIn{47, 47};
constexpr Size kShippedZoomOut{43, 43};
constexpr Size kShippedPad{109, 109};
constexpr Size kShippedTag{78, 31};
constexpr int kTagCloseColumns = 23;
constexpr int kTagCloseBox = 18;
constexpr int kTagTextLeft = 8;
// A tag ends this far inside the window's right edge.
constexpr int kTagRightMarginPx = 20;
constexpr int kTagTextDrop = 3;
constexpr int kComboArrowWidth = 27;
constexpr int kComboHeight = 25;
constexpr int kListAnchorInset = 26;
constexpr Point kConfigTabCentre{67, 12};
constexpr Point kPresetTabCentre{202, 12};
constexpr int kLabelAbove = 20;
constexpr int kNoticeAbovePicture = 13;  // centre of the preview's notice

// Red channel of the direction mask.
enum PadCode : int {
    kPadCodeLeft = 10,
    kPadCodeUp = 20,
    kPadCodeRight = 30,
    kPadCodeDown = 40,
    kPadCodeHome = 50
};

// Edit limits.
constexpr std::size_t kAddressMaxChars = 15;
constexpr std::size_t kCameraIdMaxChars = 3;
constexpr std::size_t kMicIdMaxChars = 6;
constexpr int kPelcoMaxAddress = 255;
constexpr int kViscaMaxAddress = 7;

inline Size SizeOr(const QImage& image, Size fallback) {
    return image.isNull() ? fallback : Size{image.width(), image.height()};
}

inline bool IsDigit(unsigned code) {
    return code >= '0' && code <= '9';
}

inline bool IsEditingCode(unsigned code) {
    return code == kCharLeft || code == kCharRight || code == kCharBackspace;
}

inline Point TopLeft(const Rect& r) {
    return Point{r.left, r.top};
}

// Position of text in a list, or -1.
inline int FindItem(const std::vector<tr::TrText>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace camwnd

// Captions and labels, converted to GBK once.
struct CCameraWnd::Texts {
    std::string configTab = gbk::FromUtf8("摄像头配置");
    std::string presetTab = gbk::FromUtf8("预置位配置");
    std::string apply = gbk::FromUtf8("应   用");
    std::string exit = gbk::FromUtf8("退   出");
    std::string savePreset = gbk::FromUtf8("保存预置位");
    std::string bind = gbk::FromUtf8("关联开麦话筒");
    std::string baudLabel = gbk::FromUtf8("波特率：");
    std::string dataBitsLabel = gbk::FromUtf8("数据位：");
    std::string stopBitsLabel = gbk::FromUtf8("停止位：");
    std::string parityLabel = gbk::FromUtf8("校验位：");
    std::string protocolLabel = gbk::FromUtf8("控制协议：");
    std::string addressLabel = gbk::FromUtf8("预览地址");
    std::string cameraIdLabel = gbk::FromUtf8("摄像头ID:");
    std::string presetLabel = gbk::FromUtf8("预置位：");
    std::string openMicRadio = gbk::FromUtf8("开麦话筒");
    std::string micIdRadio = gbk::FromUtf8("话筒ID");
    std::string zoomIn = "ZOOM IN";
    std::string zoomOut = "ZOOM OUT";
    // Status line pieces.
    std::string baudPart = gbk::FromUtf8("，波特率");
    std::string dataBitsPart = gbk::FromUtf8("，数据位");
    std::string stopBitsPart = gbk::FromUtf8("，停止位");
    std::string parityPart = gbk::FromUtf8("，校验位");
    std::string protocolPart = gbk::FromUtf8("，协议");
    std::string previewStarted = gbk::FromUtf8("预览已启动");
    std::string previewNotStarted = gbk::FromUtf8("预览未启动");
    // What the preview does, beside the picture.
    std::string previewConnecting = gbk::FromUtf8("正在连接预览…");
    std::string previewFailed = gbk::FromUtf8("预览无法打开");
    std::string previewStalled = gbk::FromUtf8("预览已中断");
};

}  // namespace varna
