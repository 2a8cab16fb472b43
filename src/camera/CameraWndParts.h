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

// Captions and labels, in the chosen language.
struct CCameraWnd::Texts {
    tr::TrText configTab = tr::TrText("CCameraWnd", "摄像头配置");
    tr::TrText presetTab = tr::TrText("CCameraWnd", "预置位配置");
    tr::TrText apply = tr::TrText("CCameraWnd", "应   用");
    tr::TrText exit = tr::TrText("CCameraWnd", "退   出");
    tr::TrText savePreset = tr::TrText("CCameraWnd", "保存预置位");
    tr::TrText bind = tr::TrText("CCameraWnd", "关联开麦话筒");
    tr::TrText baudLabel = tr::TrText("CCameraWnd", "波特率：");
    tr::TrText dataBitsLabel = tr::TrText("CCameraWnd", "数据位：");
    tr::TrText stopBitsLabel = tr::TrText("CCameraWnd", "停止位：");
    tr::TrText parityLabel = tr::TrText("CCameraWnd", "校验位：");
    tr::TrText protocolLabel = tr::TrText("CCameraWnd", "控制协议：");
    tr::TrText addressLabel = tr::TrText("CCameraWnd", "预览地址");
    tr::TrText cameraIdLabel = tr::TrText("CCameraWnd", "摄像头ID:");
    tr::TrText presetLabel = tr::TrText("CCameraWnd", "预置位：");
    tr::TrText openMicRadio = tr::TrText("CCameraWnd", "开麦话筒");
    tr::TrText micIdRadio = tr::TrText("CCameraWnd", "话筒ID");
    std::string zoomIn = "ZOOM IN";
    std::string zoomOut = "ZOOM OUT";
    // Status line pieces.
    tr::TrText baudPart = tr::TrText("CCameraWnd", "，波特率");
    tr::TrText dataBitsPart = tr::TrText("CCameraWnd", "，数据位");
    tr::TrText stopBitsPart = tr::TrText("CCameraWnd", "，停止位");
    tr::TrText parityPart = tr::TrText("CCameraWnd", "，校验位");
    tr::TrText protocolPart = tr::TrText("CCameraWnd", "，协议");
    tr::TrText previewStarted = tr::TrText("CCameraWnd", "预览已启动");
    tr::TrText previewNotStarted = tr::TrText("CCameraWnd", "预览未启动");
    // What the preview does, beside the picture.
    tr::TrText previewConnecting = tr::TrText("CCameraWnd", "正在连接预览…");
    tr::TrText previewFailed = tr::TrText("CCameraWnd", "预览无法打开");
    tr::TrText previewStalled = tr::TrText("CCameraWnd", "预览已中断");
};

}  // namespace varna
