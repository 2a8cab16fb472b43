#include "camera/CCameraWnd.h"

#include <QColor>

#include "camera/VideoSurface.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/Reactor.h"
#include "protocol/Commands.h"
#include "protocol/Numbers.h"
#include "protocol/ReportReaders.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/ShortenText.h"

namespace varna {

namespace cmd = protocol::cmd;

namespace {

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
constexpr int kTagTextDrop = 3;
constexpr int kComboArrowWidth = 27;
constexpr int kComboHeight = 25;
constexpr int kListAnchorInset = 26;
constexpr Point kConfigTabCentre{67, 12};
constexpr Point kPresetTabCentre{202, 12};
constexpr int kLabelAbove = 20;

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

Size SizeOr(const QImage& image, Size fallback) {
    return image.isNull() ? fallback : Size{image.width(), image.height()};
}

bool IsDigit(unsigned code) {
    return code >= '0' && code <= '9';
}

bool IsEditingCode(unsigned code) {
    return code == kCharLeft || code == kCharRight || code == kCharBackspace;
}

Point TopLeft(const Rect& r) {
    return Point{r.left, r.top};
}

// Position of text in a list, or -1.
int FindItem(const std::vector<std::string>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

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
};

CCameraWnd::CCameraWnd() : texts_(std::make_unique<Texts>()) {}

CCameraWnd::~CCameraWnd() {
    if (host_ != nullptr) host_->TimerReactor().StopTimers(this);
}

void CCameraWnd::SetVideoSurface(VideoSurface* surface) {
    surface_ = surface;
    player_.SetVideoWindow(surface);
}

int* CCameraWnd::SelectionRef(ListId list) {
    switch (list) {
        case kListCameraCfg:
            return &cameraCfg_;
        case kListBaud:
            return &baudIndex_;
        case kListDataBits:
            return &dataBitsIndex_;
        case kListStopBits:
            return &stopBitsIndex_;
        case kListParity:
            return &parityIndex_;
        case kListProtocol:
            return &protocolIndex_;
        case kListCameraPtz:
            return &cameraPtz_;
        case kListPreset:
        case kListCount:
            break;
    }
    return &presetIndex_;
}

int CCameraWnd::Selection(ListId list) const {
    return *const_cast<CCameraWnd*>(this)->SelectionRef(list);
}

void CCameraWnd::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    dropList_.Initialise(host, [this] { Redraw(); });
    directionMask_ = skin.Get(skin::kDirectionMask);
    ComputeLayout();
    FillLists();
    constexpr Size kEditSize{120, 20};
    for (CMyEdit* edit : {&addressEdit_, &cameraIdEdit_, &micIdEdit_}) {
        edit->Create(host);
        edit->SetPanelRect(rect_);
        edit->Place(Rect::FromSize(0, 0, kEditSize.width, kEditSize.height));
    }
    addressEdit_.Place(configHits_[kCfgAddressEdit]);
    cameraIdEdit_.Place(configHits_[kCfgCameraIdEdit]);
    micIdEdit_.Place(presetHits_[kPtzMicIdEdit]);
    player_.SetVideoWindow(surface_);
}

void CCameraWnd::ComputeLayout() {
    size_ = skin_->SizeOr(kConfigBackground, kShippedBackground);
    const int w = size_.width;
    const int h = size_.height;
    const int a = w / 5 - 50;
    const Rect exitRect{w - 100, h - 50, w - 20, h - 20};
    configHits_ = {
        Rect{50, 50, 180, 75},
        Rect{50, 125, a + 50, 150},
        Rect{a + 90, 125, 2 * a + 90, 150},
        Rect{2 * a + 130, 125, 3 * a + 130, 150},
        Rect{3 * a + 170, 125, 4 * a + 170, 150},
        Rect{4 * a + 200, 125, 5 * a + 200, 150},
        Rect{120, 180, 270, 200},
        Rect{3 * a + 200, 180, 4 * a + 200, 200},
        Rect{280, 185, 295, 200},
        Rect{50, 225, 150, 255},
        Rect{0, 0, 134, 24},
        Rect{135, 0, 270, 24},
        exitRect,
    };
    const Size zoomIn = skin_->SizeOr(kZoomIn, kShippedZoomIn);
    const Size zoomOut = skin_->SizeOr(kZoomOut, kShippedZoomOut);
    const Size home = skin_->SizeOr(kPadHome.normal, kShippedPad);
    const Size tag = skin_->SizeOr(kTag, kShippedTag);
    presetHits_ = {};
    presetHits_[kPtzCamera] = Rect{50, 235, 180, 260};
    presetHits_[kPtzZoomIn] = Rect{w / 2, 125, w / 2 + zoomIn.width, 125 + zoomIn.height};
    presetHits_[kPtzZoomOut] = Rect{w - zoomOut.width - 20, 125, w - 20, 125 + zoomOut.height};
    presetHits_[kPtzPad] = Rect{2 * w / 3 + 2, 87, 2 * w / 3 + home.width - 2, home.height + 83};
    presetHits_[kPtzPreset] = Rect{w / 2 + 60, 234, w / 2 + 160, 259};
    presetHits_[kPtzSavePreset] = Rect{w - 140, 232, w - 20, 262};
    presetHits_[kPtzBind] = Rect{w / 2, 280, w / 2 + 120, 310};
    presetHits_[kPtzOpenMicRadio] = Rect{50, 288, 150, 303};
    presetHits_[kPtzMicIdRadio] = Rect{50, 330, 129, 350};
    presetHits_[kPtzMicIdEdit] = Rect{130, 330, 200, 350};
    presetHits_[kPtzOpenMicTag] = Rect{160, 275, 260, 275 + tag.height};
    presetHits_[kPtzBindingTag] = Rect{w / 2 + 5, 317, w / 2 + tag.width + 5, 348};
    presetHits_[kPtzConfigTab] = Rect{0, 0, 134, 24};
    presetHits_[kPtzPresetTab] = Rect{135, 0, 270, 24};
    presetHits_[kPtzExit] = exitRect;
    videoRect_ = Rect{50, 50, w / 2 - 30, 220};
}

void CCameraWnd::FillLists() {
    auto fromUtf8 = [](std::initializer_list<const char*> texts) {
        std::vector<std::string> out;
        for (const char* t : texts) out.push_back(gbk::FromUtf8(t));
        return out;
    };
    lists_[kListCameraCfg] = fromUtf8({"摄像头1", "摄像头2", "摄像头3", "摄像头4"});
    lists_[kListBaud] =
        fromUtf8({"2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"});
    lists_[kListDataBits] = fromUtf8({"5", "6", "7", "8"});
    lists_[kListStopBits] = fromUtf8({"1", "1.5", "2"});
    lists_[kListParity] = fromUtf8({"无", "奇", "偶"});
    lists_[kListProtocol] = fromUtf8({"VISCA", "PELCO-D", "PELCO-P"});
    lists_[kListCameraPtz] = lists_[kListCameraCfg];
    std::vector<std::string>& presets = lists_[kListPreset];
    presets.push_back(gbk::FromUtf8("全景 0"));
    const std::string shot = gbk::FromUtf8("镜头");
    for (int i = 1; i < kPresetCount; ++i) presets.push_back(shot + std::to_string(i));
}

void CCameraWnd::Send(const std::string& lines) {
    if (CHost* room = Room()) room->Send(lines);
}

// --- opening and closing ---

void CCameraWnd::Open() {
    const Size client = host_->ClientSize();
    const int left = (client.width - size_.width) / 2;
    const int top = (client.height - size_.height) / 2;
    rect_ = Rect::FromSize(left, top, size_.width, size_.height);
    for (CMyEdit* edit : {&addressEdit_, &cameraIdEdit_, &micIdEdit_}) {
        edit->SetPanelRect(rect_);
        edit->Place(edit->LocalRect());
        edit->SetText("");
    }
    if (surface_ != nullptr) surface_->MoveSurface(videoRect_.Offset(left, top));
    if (mode_ == CameraMode::Preset) {
        if (surface_ != nullptr) surface_->ShowSurface();
        return;
    }
    if (Room() != nullptr) {
        Send(cmd::GetCameraConfig(CameraNumberCfg()) +
             cmd::GetCameraBinding(CameraNumberPtz(), presetIndex_));
    }
}

void CCameraWnd::Close() {
    pressed_.exitConfig = false;
    pressed_.exitPreset = false;
    if (surface_ != nullptr) surface_->HideSurface();
    host_->SetCaptureOwner(PanelHost::kNoOwner);
    if (launcherSelection_ != nullptr) *launcherSelection_ = -1;
    host_->InvalidateAll();
    player_.Stop();
}

void CCameraWnd::SwitchToPreset() {
    mode_ = CameraMode::Preset;
    if (launcherSelection_ != nullptr) *launcherSelection_ = 1;
    if (surface_ != nullptr) surface_->ShowSurface();
    host_->InvalidateAll();
}

void CCameraWnd::SwitchToConfig() {
    // The preview keeps running behind the hidden surface.
    if (surface_ != nullptr) surface_->HideSurface();
    mode_ = CameraMode::Configuration;
    if (launcherSelection_ != nullptr) *launcherSelection_ = 0;
    Send(cmd::GetCameraConfig(CameraNumberCfg()));
    host_->InvalidateAll();
}

// --- drawing ---

void CCameraWnd::Redraw() {
    if (host_ == nullptr) return;
    selfRedraw_ = true;
    host_->PaintOnWindow(rect_, [this](Canvas& window) { Draw(window, TopLeft(rect_)); });
    selfRedraw_ = false;
}

void CCameraWnd::Draw(Canvas& target, Point origin) {
    if (image_.size() != QSize(size_.width, size_.height)) {
        image_ = QImage(size_.width, size_.height, QImage::Format_ARGB32_Premultiplied);
    }
    image_.fill(Qt::black);
    {
        Canvas canvas(image_);
        if (mode_ == CameraMode::Preset) {
            DrawPreset(canvas);
        } else {
            DrawConfig(canvas);
        }
        if (dropList_.IsVisible()) dropList_.Draw(canvas);
    }
    CopyToTarget(target, origin);
}

void CCameraWnd::CopyToTarget(Canvas& target, Point origin) {
    // A self-redraw in preset mode leaves the video rectangle to the live
    // picture: the bands above and below, the part left of it and
    // everything right of it.
    if (mode_ == CameraMode::Preset && selfRedraw_) {
        const int w = size_.width;
        const int h = size_.height;
        const Rect& v = videoRect_;
        const Rect pieces[] = {
            {0, 0, w, v.top},
            {0, v.bottom, w, h},
            {0, v.top, v.left, v.bottom},
            {v.right, 0, w, h},
        };
        for (const Rect& piece : pieces) {
            if (!piece.IsEmpty())
                target.Copy(image_, piece, origin.x + piece.left, origin.y + piece.top);
        }
        return;
    }
    target.Copy(image_, origin.x, origin.y);
}

void CCameraWnd::DrawTabs(Canvas& canvas) {
    canvas.SetFont(kTabFont);
    for (const auto& [text, centre] : {std::pair{&texts_->configTab, kConfigTabCentre},
                                       std::pair{&texts_->presetTab, kPresetTabCentre}}) {
        const Size extent = canvas.TextExtent(*text);
        canvas.TextOut(centre.x - extent.width / 2, centre.y - extent.height / 2, *text,
                       look::kTextNormal);
    }
    canvas.SetFont(kTextFont);
}

void CCameraWnd::DrawField(Canvas& canvas, const Rect& field, const std::string& text) {
    const QImage& combo = skin_->Get(kComboBox);
    const int w = field.Width();
    const int h = field.Height();
    // The skin's left part, then its right part so that the arrow stays at
    // the field's right end.
    if (!combo.isNull() && combo.width() >= w) {
        canvas.Copy(combo, Rect::FromSize(0, 0, w / 2, h), field.left, field.top);
        canvas.Copy(combo, Rect::FromSize(combo.width() - w / 2, 0, w / 2, h), field.left + w / 2,
                    field.top);
    }
    const Size extent = canvas.TextExtent(text);
    canvas.TextOut(field.left + (w - extent.width - kComboArrowWidth) / 2,
                   field.top + (h - extent.height) / 2, text, look::kTextNormal);
}

void CCameraWnd::DrawButton(Canvas& canvas, const Rect& r, const std::string& caption,
                            bool pressed) {
    canvas.StretchSmooth(skin_->Get(pressed ? look::kButtonFacePressed : look::kButtonFace), r);
    const Size extent = canvas.TextExtent(caption);
    canvas.TextOut(r.left + (r.Width() - extent.width) / 2,
                   r.top + (r.Height() - extent.height) / 2, caption,
                   pressed ? look::kTextSelected : look::kTextNormal);
}

Rect CCameraWnd::DrawTag(Canvas& canvas, Point topLeft, const std::string& text) {
    const QImage& tag = skin_->Get(kTag);
    const Size tagSize = SizeOr(tag, kShippedTag);
    const int bodyWidth = tagSize.width - kTagCloseColumns;
    const Size extent = canvas.TextExtent(text);
    Rect r = Rect::FromSize(topLeft.x, topLeft.y, tagSize.width, tagSize.height);
    if (extent.width < bodyWidth) {
        canvas.DrawAlpha(tag, topLeft.x, topLeft.y);
    } else {
        canvas.DrawAlpha(tag, Rect::FromSize(0, 0, bodyWidth, tagSize.height),
                         Rect::FromSize(topLeft.x, topLeft.y, extent.width, tagSize.height));
        canvas.DrawAlpha(
            tag, Rect::FromSize(bodyWidth, 0, kTagCloseColumns, tagSize.height),
            Rect::FromSize(topLeft.x + extent.width, topLeft.y, kTagCloseColumns, tagSize.height));
        r.right = r.left + extent.width + kTagCloseColumns;
    }
    canvas.TextOut(r.left + kTagTextLeft, r.top + r.Height() / 2 - extent.height / 2 + kTagTextDrop,
                   text, look::kTextNormal);
    return r;
}

void CCameraWnd::DrawConfig(Canvas& canvas) {
    canvas.Copy(skin_->Get(kConfigBackground), 0, 0);
    DrawTabs(canvas);
    const ListId fieldLists[] = {kListCameraCfg, kListBaud,   kListDataBits,
                                 kListStopBits,  kListParity, kListProtocol};
    for (int item = kCfgCamera; item <= kCfgProtocol; ++item) {
        const ListId list = fieldLists[item];
        const std::vector<std::string>& items = lists_[list];
        const int position = Selection(list);
        const bool valid = position >= 0 && position < static_cast<int>(items.size());
        DrawField(canvas, configHits_[item], valid ? items[position] : std::string());
    }
    addressEdit_.Draw(canvas, Point{0, 0});
    cameraIdEdit_.Draw(canvas, Point{0, 0});
    const Rect& check = configHits_[kCfgPreviewCheck];
    canvas.DrawAlpha(skin_->Get(kCheckBox), check.left, check.top);
    if (previewCheck_) canvas.DrawAlpha(skin_->Get(kCheckMark), check.left, check.top);

    const std::pair<int, const std::string*> labels[] = {
        {kCfgBaud, &texts_->baudLabel},         {kCfgDataBits, &texts_->dataBitsLabel},
        {kCfgStopBits, &texts_->stopBitsLabel}, {kCfgParity, &texts_->parityLabel},
        {kCfgProtocol, &texts_->protocolLabel},
    };
    for (const auto& [item, text] : labels) {
        canvas.TextOut(configHits_[item].left, configHits_[item].top - kLabelAbove, *text,
                       look::kTextNormal);
    }
    const Rect& addressEdit = configHits_[kCfgAddressEdit];
    const Size addressExtent = canvas.TextExtent(texts_->addressLabel);
    const int labelY = addressEdit.top + 10 - addressExtent.height / 2;
    canvas.TextOut(50, labelY, texts_->addressLabel, look::kTextNormal);
    const Size idExtent = canvas.TextExtent(texts_->cameraIdLabel);
    canvas.TextOut(configHits_[kCfgCameraIdEdit].left - 5 - idExtent.width, labelY,
                   texts_->cameraIdLabel, look::kTextNormal);

    const Rect& apply = configHits_[kCfgApply];
    const Rect& exit = configHits_[kCfgExit];
    canvas.FillRect(Rect{50, apply.bottom + 15, size_.width - 25, exit.top - 15}, look::kFieldFill);
    for (int camera = 0; camera < kCameraCount; ++camera) {
        canvas.TextOut(60, apply.bottom + 20 * (camera + 1), statusLines_[camera],
                       look::kTextNormal);
    }
    DrawButton(canvas, apply, texts_->apply, pressed_.apply);
    DrawButton(canvas, exit, texts_->exit, pressed_.exitConfig);
}

void CCameraWnd::DrawPreset(Canvas& canvas) {
    canvas.Copy(skin_->Get(kPresetBackground), 0, 0);
    DrawTabs(canvas);
    DrawField(canvas, presetHits_[kPtzCamera], lists_[kListCameraPtz][cameraPtz_]);
    DrawField(canvas, presetHits_[kPtzPreset], lists_[kListPreset][presetIndex_]);

    const Point pad = TopLeft(presetHits_[kPtzPad]);
    const std::pair<const PadPart*, bool> parts[] = {
        {&kPadUp, pressed_.up},     {&kPadLeft, pressed_.left}, {&kPadRight, pressed_.right},
        {&kPadDown, pressed_.down}, {&kPadHome, pressed_.home},
    };
    for (const auto& [part, down] : parts) {
        canvas.DrawAlpha(skin_->Get(down ? part->pressed : part->normal), pad.x, pad.y);
    }
    const Rect& zoomIn = presetHits_[kPtzZoomIn];
    const Rect& zoomOut = presetHits_[kPtzZoomOut];
    canvas.DrawAlpha(skin_->Get(pressed_.zoomOut ? kZoomOutPressed : kZoomOut), zoomOut.left,
                     zoomOut.top);
    canvas.DrawAlpha(skin_->Get(pressed_.zoomIn ? kZoomInPressed : kZoomIn), zoomIn.left,
                     zoomIn.top);

    const bool openMic = bindSource_ == BindSource::OpenMic;
    canvas.DrawAlpha(skin_->Get(openMic ? kRadioChosen : kRadio), 50, 288);
    canvas.DrawAlpha(skin_->Get(openMic ? kRadio : kRadioChosen), 50, 332);

    const Rect& preset = presetHits_[kPtzPreset];
    const Size presetExtent = canvas.TextExtent(texts_->presetLabel);
    canvas.TextOut(preset.left - 60, preset.top + presetExtent.height / 2, texts_->presetLabel,
                   look::kTextNormal);
    canvas.TextOut(80, 288, texts_->openMicRadio, look::kTextNormal);
    canvas.TextOut(80, 333, texts_->micIdRadio, look::kTextNormal);
    canvas.TextOut(zoomIn.left, zoomIn.bottom + 5, texts_->zoomIn, look::kTextNormal);
    canvas.TextOut(zoomOut.left - 5, zoomOut.bottom + 5, texts_->zoomOut, look::kTextNormal);
    micIdEdit_.Draw(canvas, Point{0, 0});

    canvas.FillRect(videoRect_, kVideoFill);
    canvas.FillRect(Rect{size_.width / 2, 315, size_.width - 20, 353}, look::kFieldFill);
    if (openMicTag_.shown) {
        // Shortened to end before the bind button, its close mark clear of the text.
        const Rect r =
            DrawTag(canvas, TopLeft(presetHits_[kPtzOpenMicTag]),
                    FitTagText(canvas, openMicTag_.label,
                               presetHits_[kPtzBind].left - presetHits_[kPtzOpenMicTag].left,
                               {kTagTextLeft, kTagCloseColumns}));
        presetHits_[kPtzOpenMicTag].right = r.right;
    }
    if (bindingTag_.shown) {
        const Rect r = DrawTag(canvas, TopLeft(presetHits_[kPtzBindingTag]), bindingTag_.text);
        presetHits_[kPtzBindingTag].right = r.right;
    }
    DrawButton(canvas, presetHits_[kPtzSavePreset], texts_->savePreset, pressed_.savePreset);
    DrawButton(canvas, presetHits_[kPtzBind], texts_->bind, pressed_.bind);
    DrawButton(canvas, presetHits_[kPtzExit], texts_->exit, pressed_.exitPreset);
}

// --- input shared by both modes ---

void CCameraWnd::OpenList(ListId list, const Rect& anchor) {
    openList_ = list;
    dropList_.Open(anchor, &lists_[list]);
    dropList_.Show();
}

// A press while the list is open: inside commits the hovered row (and is
// used up), outside closes the list and goes on.
bool CCameraWnd::HandleListPress(Point p) {
    if (!dropList_.IsVisible()) return false;
    if (dropList_.ListRect().ContainsStrictly(p)) {
        const int position = dropList_.ChosenItem();
        dropList_.Hide();
        CommitList(position);
        return true;
    }
    dropList_.Hide();
    return false;
}

void CCameraWnd::CommitList(int position) {
    if (position < 0 || position >= static_cast<int>(lists_[openList_].size())) return;
    switch (openList_) {
        case kListCameraCfg:
            if (position != cameraCfg_) {
                cameraCfg_ = position;
                Send(cmd::GetCameraConfig(CameraNumberCfg()));
            }
            break;
        case kListProtocol:
            if (position != protocolIndex_) {
                protocolIndex_ = position;
                cameraIdEdit_.SetText("");
            }
            break;
        case kListCameraPtz:
            if (position != cameraPtz_) {
                cameraPtz_ = position;
                if (previewOn_[position]) PlayPreview(position);
            }
            break;
        case kListPreset:
            presetIndex_ = position;
            Send(cmd::GetCameraBinding(CameraNumberPtz(), presetIndex_));
            break;
        case kListBaud:
        case kListDataBits:
        case kListStopBits:
        case kListParity:
            *SelectionRef(openList_) = position;
            break;
        case kListCount:
            break;
    }
    Redraw();
}

void CCameraWnd::PlayPreview(int camera) {
    player_.Stop();
    const std::string address = "rtsp://" + previewAddress_[camera] + ":554/live/av1";
    player_.Play(gbk::ToUtf8(address));
}

bool CCameraWnd::EditPress(CMyEdit& edit, int item, int& pressed, unsigned flags, Point p) {
    const Rect& r = edit.LocalRect();
    if (pressed == item) {
        // The edit in use takes every press: inside moves its caret, outside
        // ends the editing and re-posts the press to the main window.
        edit.Click(flags, Point{p.x - r.left, p.y - r.top});
        if (!edit.Focused()) {
            host_->ReleaseMouse();
            pressed = -1;
            if (&edit == &cameraIdEdit_) LimitCameraId();
        }
        return true;
    }
    if (pressed != -1 || !r.ContainsStrictly(p)) return false;
    pressed = item;
    edit.Click(flags, Point{p.x - r.left, p.y - r.top});
    host_->CaptureMouse();
    return true;
}

void CCameraWnd::LimitCameraId() {
    const int value = protocol::FoldDigits(cameraIdEdit_.Text());
    const int limit = protocolIndex_ == kVisca ? kViscaMaxAddress : kPelcoMaxAddress;
    if (value > limit) cameraIdEdit_.SetText(std::to_string(limit));
    Redraw();
}

void CCameraWnd::OnLButtonDown(unsigned flags, Point p) {
    if (mode_ == CameraMode::Preset) {
        PresetDown(flags, p);
    } else {
        ConfigDown(flags, p);
    }
}

void CCameraWnd::OnLButtonUp(unsigned /*flags*/, Point /*p*/) {
    // The release acts on the item its press took, even if that press
    // switched the mode.
    if (configPressed_ != -1) {
        ConfigUp();
    } else if (presetPressed_ != -1) {
        PresetUp();
    } else {
        host_->ReleaseMouse();
    }
}

void CCameraWnd::OnMouseMove(unsigned /*flags*/, Point p) {
    if (!dropList_.IsVisible()) return;
    const Rect& list = dropList_.ListRect();
    dropList_.Hover(list.ContainsStrictly(p) ? p.y - list.top : CDropList::kPointerOutside);
}

void CCameraWnd::OnWheel(int distance) {
    if (dropList_.IsVisible()) dropList_.Wheel(distance);
}

void CCameraWnd::OnChar(unsigned code) {
    CMyEdit* edit = nullptr;
    bool accept = false;
    if (mode_ == CameraMode::Preset) {
        if (presetPressed_ == kPtzMicIdEdit) {
            edit = &micIdEdit_;
            accept = IsEditingCode(code) || (IsDigit(code) && edit->Text().size() < kMicIdMaxChars);
        }
    } else if (configPressed_ == kCfgAddressEdit) {
        edit = &addressEdit_;
        accept = IsEditingCode(code) ||
                 ((IsDigit(code) || code == '.') && edit->Text().size() < kAddressMaxChars);
    } else if (configPressed_ == kCfgCameraIdEdit) {
        edit = &cameraIdEdit_;
        accept = IsEditingCode(code) || (IsDigit(code) && edit->Text().size() < kCameraIdMaxChars);
    }
    if (edit != nullptr && accept) edit->OnChar(code);
}

// --- configuration mode ---

void CCameraWnd::ConfigDown(unsigned flags, Point p) {
    if (HandleListPress(p)) return;
    if (configPressed_ == kCfgAddressEdit || configPressed_ == kCfgCameraIdEdit) {
        CMyEdit& edit = configPressed_ == kCfgAddressEdit ? addressEdit_ : cameraIdEdit_;
        EditPress(edit, configPressed_, configPressed_, flags, p);
        return;
    }
    if (configPressed_ == -1) {
        for (int item = 0; item < kConfigItemCount; ++item) {
            if (configHits_[item].ContainsStrictly(p)) {
                configPressed_ = item;
                break;
            }
        }
    }
    const int item = configPressed_;
    switch (item) {
        case kCfgCamera:
        case kCfgBaud:
        case kCfgDataBits:
        case kCfgStopBits:
        case kCfgParity:
        case kCfgProtocol: {
            const Rect& f = configHits_[item];
            OpenList(static_cast<ListId>(item),
                     Rect{f.left, f.top + kComboHeight, f.right - kListAnchorInset,
                          f.bottom + kComboHeight});
            Redraw();
            break;
        }
        case kCfgAddressEdit:
        case kCfgCameraIdEdit: {
            int none = -1;
            EditPress(item == kCfgAddressEdit ? addressEdit_ : cameraIdEdit_, item, none, flags, p);
            break;
        }
        case kCfgApply:
            pressed_.apply = true;
            host_->CaptureMouse();
            Redraw();
            break;
        case kCfgPresetTab:
            SwitchToPreset();
            break;
        case kCfgExit:
            pressed_.exitConfig = true;
            pressed_.exitPreset = true;
            host_->CaptureMouse();
            Redraw();
            break;
        default:
            break;
    }
}

void CCameraWnd::ConfigUp() {
    const int item = configPressed_;
    switch (item) {
        case kCfgPreviewCheck:
            previewCheck_ = !previewCheck_;
            Redraw();
            break;
        case kCfgApply:
            Apply();
            break;
        case kCfgExit:
            Close();
            break;
        default:
            break;
    }
    if (item == kCfgAddressEdit || item == kCfgCameraIdEdit) return;
    host_->ReleaseMouse();
    configPressed_ = -1;
}

void CCameraWnd::Apply() {
    pressed_.apply = false;
    const std::string& camera = lists_[kListCameraCfg][cameraCfg_];
    const std::string& baud = lists_[kListBaud][baudIndex_];
    const std::string& dataBits = lists_[kListDataBits][dataBitsIndex_];
    const std::string& stopBits = lists_[kListStopBits][stopBitsIndex_];
    const std::string& parity = lists_[kListParity][parityIndex_];
    const std::string& protocolText = lists_[kListProtocol][protocolIndex_];
    previewAddress_[cameraCfg_] = addressEdit_.Text();
    previewOn_[cameraCfg_] = previewCheck_;
    const Texts& t = *texts_;
    statusLines_[cameraCfg_] =
        camera + t.baudPart + baud + t.dataBitsPart + dataBits + t.stopBitsPart + stopBits +
        t.parityPart + parity + t.protocolPart + protocolText + " " + addressEdit_.Text() + " " +
        (previewCheck_ ? t.previewStarted : t.previewNotStarted) + ",ID " + cameraIdEdit_.Text();
    constexpr int kBaudDivisor = 100;
    Send(cmd::SetCameraConfig(CameraNumberCfg(), protocol::FoldDigits(cameraIdEdit_.Text()),
                              protocol::FoldDigits(baud) / kBaudDivisor, dataBits, parityIndex_ + 1,
                              stopBitsIndex_ + 1, protocolIndex_ + 1));
    Redraw();
}

void CCameraWnd::OnConfigReport(std::string_view line) {
    constexpr std::size_t kCameraOffset = 14;
    if (line.size() <= kCameraOffset ||
        line[kCameraOffset] != static_cast<char>('0' + CameraNumberCfg()))
        return;
    protocol::CameraConfig report;
    if (!protocol::ReadCameraConfig(line, report)) return;
    const int baud = FindItem(lists_[kListBaud], std::to_string(report.baudDiv100 * 100));
    const int dataBits = FindItem(lists_[kListDataBits], std::to_string(report.dataBits));
    if (baud < 0 || dataBits < 0) return;
    // Reported parity, stop bits and protocol run from 1 to 3, as Apply sends them.
    auto inRange = [](int v) { return v >= 1 && v <= 3; };
    if (!inRange(report.parity) || !inRange(report.stopBits) || !inRange(report.protocol)) return;
    baudIndex_ = baud;
    dataBitsIndex_ = dataBits;
    parityIndex_ = report.parity - 1;
    stopBitsIndex_ = report.stopBits - 1;
    protocolIndex_ = report.protocol - 1;
    cameraAddress_ = report.address;
    cameraIdEdit_.SetText(std::to_string(cameraAddress_));
    const Texts& t = *texts_;
    statusLines_[cameraCfg_] =
        lists_[kListCameraCfg][cameraCfg_] + t.baudPart + lists_[kListBaud][baudIndex_] +
        t.dataBitsPart + lists_[kListDataBits][dataBitsIndex_] + t.stopBitsPart +
        lists_[kListStopBits][stopBitsIndex_] + t.parityPart + lists_[kListParity][parityIndex_] +
        t.protocolPart + lists_[kListProtocol][protocolIndex_] + " " + previewAddress_[cameraCfg_] +
        " " + (previewOn_[cameraCfg_] ? t.previewStarted : t.previewNotStarted) + " ID " +
        std::to_string(cameraAddress_);
    Redraw();
}

// --- preset mode ---

void CCameraWnd::PresetDown(unsigned flags, Point p) {
    if (HandleListPress(p)) return;
    if (presetPressed_ == kPtzMicIdEdit) {
        EditPress(micIdEdit_, kPtzMicIdEdit, presetPressed_, flags, p);
        return;
    }
    if (presetPressed_ == -1) {
        for (int item = 0; item < kPresetItemCount; ++item) {
            if (presetHits_[item].ContainsStrictly(p)) {
                presetPressed_ = item;
                break;
            }
        }
    }
    const int camera = CameraNumberPtz();
    switch (presetPressed_) {
        case kPtzCamera:
            OpenList(kListCameraPtz, Rect{50, 260, 154, 285});
            Redraw();
            break;
        case kPtzZoomIn:
        case kPtzZoomOut: {
            const bool in = presetPressed_ == kPtzZoomIn;
            (in ? pressed_.zoomIn : pressed_.zoomOut) = true;
            host_->CaptureMouse();
            Send(cmd::CameraZoom(camera, in ? cmd::Zoom::In : cmd::Zoom::Out));
            Redraw();
            break;
        }
        case kPtzPad:
            PadDown(p);
            break;
        case kPtzPreset: {
            const Rect& f = presetHits_[kPtzPreset];
            OpenList(kListPreset, Rect{f.left, f.top + kComboHeight, f.right - kListAnchorInset,
                                       f.bottom + kComboHeight});
            Redraw();
            break;
        }
        case kPtzSavePreset:
            pressed_.savePreset = true;
            host_->CaptureMouse();
            Redraw();
            break;
        case kPtzBind:
            pressed_.bind = true;
            if (bindSource_ == BindSource::OpenMic) {
                if (openMicTag_.shown)
                    Send(cmd::BindUnit(camera, presetIndex_, openMicTag_.unitId));
            } else {
                Send(cmd::BindUnitText(camera, presetIndex_, micIdEdit_.Text()));
            }
            host_->CaptureMouse();
            Redraw();
            break;
        case kPtzOpenMicRadio:
        case kPtzMicIdRadio:
            bindSource_ =
                presetPressed_ == kPtzOpenMicRadio ? BindSource::OpenMic : BindSource::MicId;
            Redraw();
            break;
        case kPtzMicIdEdit: {
            int none = -1;
            EditPress(micIdEdit_, kPtzMicIdEdit, none, flags, p);
            presetPressed_ = kPtzMicIdEdit;
            if (bindSource_ != BindSource::MicId) {
                bindSource_ = BindSource::MicId;
                Redraw();
            }
            break;
        }
        case kPtzOpenMicTag:
            if (openMicTag_.shown && InTagCloseBox(presetHits_[kPtzOpenMicTag], p)) {
                openMicTag_.shown = false;
                Redraw();
            }
            presetPressed_ = -1;
            break;
        case kPtzBindingTag:
            if (bindingTag_.shown && InTagCloseBox(presetHits_[kPtzBindingTag], p)) {
                Send(cmd::BindUnit(camera, presetIndex_, 0));
                bindingTag_.shown = false;
                Redraw();
            }
            presetPressed_ = -1;
            break;
        case kPtzConfigTab:
            SwitchToConfig();
            break;
        case kPtzExit:
            pressed_.exitConfig = true;
            pressed_.exitPreset = true;
            host_->CaptureMouse();
            Redraw();
            break;
        default:
            break;
    }
}

bool CCameraWnd::InTagCloseBox(const Rect& tag, Point p) {
    return p.x > tag.right - kTagCloseBox && p.x < tag.right && p.y > tag.top &&
           p.y < tag.top + kTagCloseBox;
}

void CCameraWnd::PadDown(Point p) {
    const Rect& pad = presetHits_[kPtzPad];
    const int mx = p.x - pad.left;
    const int my = p.y - pad.top;
    int code = 0;
    if (!directionMask_.isNull() && mx >= 0 && my >= 0 && mx < directionMask_.width() &&
        my < directionMask_.height()) {
        code = qRed(directionMask_.pixel(mx, my));
    }
    const int camera = CameraNumberPtz();
    const int speed = protocolIndex_ == kVisca ? cmd::kViscaSpeed : cmd::kPelcoSpeed;
    struct Part {
        int code;
        bool Flags::*flag;
        cmd::PanTilt direction;
    };
    constexpr Part kParts[] = {
        {kPadCodeLeft, &Flags::left, cmd::PanTilt::Left},
        {kPadCodeUp, &Flags::up, cmd::PanTilt::Up},
        {kPadCodeRight, &Flags::right, cmd::PanTilt::Right},
        {kPadCodeDown, &Flags::down, cmd::PanTilt::Down},
        {kPadCodeHome, &Flags::home, cmd::PanTilt::Home},
    };
    presetPressed_ = -1;
    for (const Part& part : kParts) {
        if (part.code != code) continue;
        pressed_.*part.flag = true;
        presetPressed_ = kPtzPad;
        // Home always turns at its own speed.
        Send(cmd::CameraMove(camera, part.direction,
                             part.direction == cmd::PanTilt::Home ? cmd::kHomeSpeed : speed));
    }
    host_->CaptureMouse();
    Redraw();
}

void CCameraWnd::PresetUp() {
    const int item = presetPressed_;
    const int camera = CameraNumberPtz();
    switch (item) {
        case kPtzZoomIn:
        case kPtzZoomOut:
            (item == kPtzZoomIn ? pressed_.zoomIn : pressed_.zoomOut) = false;
            Send(cmd::CameraZoomStop(camera));
            Redraw();
            break;
        case kPtzPad:
            if (!pressed_.home) Send(cmd::CameraStop(camera));
            pressed_.up = pressed_.down = pressed_.left = pressed_.right = pressed_.home = false;
            Redraw();
            break;
        case kPtzSavePreset:
            pressed_.savePreset = false;
            Send(cmd::StorePreset(camera, presetIndex_));
            Redraw();
            break;
        case kPtzBind:
            pressed_.bind = false;
            Redraw();
            break;
        case kPtzExit:
            Close();
            break;
        default:
            break;
    }
    if (item == kPtzMicIdEdit) return;
    host_->ReleaseMouse();
    presetPressed_ = -1;
}

void CCameraWnd::OnBindingReport(std::string_view unitIdText) {
    bindingTag_.text = std::string(unitIdText);
    bindingTag_.shown = unitIdText != "0";
    Redraw();
}

void CCameraWnd::OnMicOpened(std::string_view labelGbk, int unitId) {
    openMicTag_.label = std::string(labelGbk);
    openMicTag_.unitId = unitId;
    openMicTag_.shown = true;
    Redraw();
}

}  // namespace varna
