// The camera window's preset tab: steering, presets, microphone binding and
// its drawing around the preview.
#include "camera/CCameraWnd.h"

#include "camera/CameraWndParts.h"
#include "dialogs/DialogHost.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Numbers.h"
#include "protocol/TypedValues.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/ShortenText.h"
#include "widgets/Tr.h"

namespace varna {

using namespace camwnd;
namespace cmd = protocol::cmd;

// Text narrower than the tag's body leaves the picture at its own size. Otherwise the body is
// stretched to the text width and the closing columns are drawn unstretched after it, so the close
// mark keeps its shape. With a body of 80 and 20 closing columns, a text 120 wide would give a tag
// 140 wide.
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

// Besides painting, this updates the right edges of the two tag rectangles in presetHits_, so hit
// testing of the tags depends on the last drawing.
void CCameraWnd::DrawPreset(Canvas& canvas) {
    canvas.Copy(skin_->Get(kPresetBackground), 0, 0);
    DrawTabs(canvas);
    // Both selections index their lists directly here, unlike the fields in DrawConfig, so they
    // must be valid positions.
    DrawField(canvas, presetHits_[kPtzCamera], lists_[kListCameraPtz][cameraPtz_]);
    DrawField(canvas, presetHits_[kPtzPreset], lists_[kListPreset][presetIndex_]);

    const Point pad = TopLeft(presetHits_[kPtzPad]);
    const std::pair<const PadPart*, bool> parts[] = {
        {&kPadUp, pressed_.up},     {&kPadLeft, pressed_.left}, {&kPadRight, pressed_.right},
        {&kPadDown, pressed_.down}, {&kPadHome, pressed_.home},
    };
    for (const auto& [part, down] : parts) {
        // All five pad pictures go to the same corner, so a part's place within the pad has to
        // come from its picture.
        canvas.DrawAlpha(skin_->Get(down ? part->pressed : part->normal), pad.x, pad.y);
    }
    const Rect& zoomIn = presetHits_[kPtzZoomIn];
    const Rect& zoomOut = presetHits_[kPtzZoomOut];
    canvas.DrawAlpha(skin_->Get(pressed_.zoomOut ? kZoomOutPressed : kZoomOut), zoomOut.left,
                     zoomOut.top);
    canvas.DrawAlpha(skin_->Get(pressed_.zoomIn ? kZoomInPressed : kZoomIn), zoomIn.left,
                     zoomIn.top);

    const bool openMic = bindSource_ == BindSource::OpenMic;
    // Exactly one radio button is drawn as chosen; any source other than OpenMic shows the
    // microphone ID one.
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

    // Under the surface, and what shows off-screen: black, nothing drawn in it.
    canvas.FillRect(video_.LocalRect(), kVideoFill);
    DrawPreviewNotice(canvas);
    canvas.FillRect(Rect{size_.width / 2, 315, size_.width - 20, 353}, look::kFieldFill);
    if (openMicTag_.shown) {
        // Shortened to end before the bind button, its close mark clear of the text.
        const Rect r =
            DrawTag(canvas, TopLeft(presetHits_[kPtzOpenMicTag]),
                    FitTagText(canvas, openMicTag_.label,
                               presetHits_[kPtzBind].left - presetHits_[kPtzOpenMicTag].left,
                               {kTagTextLeft, kTagCloseColumns}));
        // The tag grows with its text, and InTagCloseBox measures from the right edge, so the
        // drawn edge is stored for PresetDown to find the close mark where it appears.
        presetHits_[kPtzOpenMicTag].right = r.right;
    }
    if (bindingTag_.shown) {
        // Shortened to end inside the window, like the buttons' right margin.
        const int room = size_.width - kTagRightMarginPx - presetHits_[kPtzBindingTag].left;
        const Rect r =
            DrawTag(canvas, TopLeft(presetHits_[kPtzBindingTag]),
                    FitTagText(canvas, bindingTag_.text, room, {kTagTextLeft, kTagCloseColumns}));
        presetHits_[kPtzBindingTag].right = r.right;
    }
    DrawButton(canvas, presetHits_[kPtzSavePreset], texts_->savePreset, pressed_.savePreset);
    DrawButton(canvas, presetHits_[kPtzBind], texts_->bind, pressed_.bind);
    DrawButton(canvas, presetHits_[kPtzExit], texts_->exit, pressed_.exitPreset);
}

bool CCameraWnd::CheckTypedBinding() {
    int id = 0;
    if (protocol::ReadBindingText(micIdEdit_.Text(), id)) return true;
    if (dialogs_ == nullptr) return false;
    if (micIdEdit_.Text().empty()) {
        dialogs_->ShowWarning(VARNA_TR_UTF8("CCameraWnd", "话筒ID为空"),
                              VARNA_TR_UTF8("CCameraWnd", "请输入ID号！"));
    } else {
        dialogs_->ShowWarning(VARNA_TR_UTF8("CCameraWnd", "话筒ID不符合ID范围[1X001~1X254]"),
                              VARNA_TR_UTF8("CCameraWnd", "其中X取值为0至4，0为解除关联"));
    }
    return false;
}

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
            // Refused before the button is held: the warning takes the mouse.
            if (bindSource_ == BindSource::MicId && !CheckTypedBinding()) {
                presetPressed_ = -1;
                break;
            }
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

void CCameraWnd::DrawPreviewNotice(Canvas& canvas) {
    const tr::TrText* text = nullptr;
    switch (video_.CurrentNotice()) {
        case CameraVideoArea::Notice::Connecting:
            text = &texts_->previewConnecting;
            break;
        case CameraVideoArea::Notice::Failed:
            text = &texts_->previewFailed;
            break;
        case CameraVideoArea::Notice::Stalled:
            text = &texts_->previewStalled;
            break;
        case CameraVideoArea::Notice::None:
        case CameraVideoArea::Notice::Invalid:
            return;
    }
    // Above the picture, between it and the tabs.
    const Rect& picture = video_.LocalRect();
    const int middle = picture.top - kNoticeAbovePicture;
    DrawCentredText(canvas, Rect{picture.left, middle, picture.left, middle}, *text,
                    look::kTextNormal, Centring::Vertical);
}

// The close mark is a square in the tag's top right corner, with its borders excluded. If
// kTagCloseBox were 10 and the right edge 200, x from 191 to 199 would hit.
bool CCameraWnd::InTagCloseBox(const Rect& tag, Point p) {
    return p.x > tag.right - kTagCloseBox && p.x < tag.right && p.y > tag.top &&
           p.y < tag.top + kTagCloseBox;
}

void CCameraWnd::PadDown(Point p) {
    const Rect& pad = presetHits_[kPtzPad];
    const int mx = p.x - pad.left;
    const int my = p.y - pad.top;
    int code = 0;
    // Decoded at the first press on the pad, not when the window is made.
    const QImage& mask = skin_->Get(skin::kDirectionMask);
    if (!mask.isNull() && mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height()) {
        code = qRed(mask.pixel(mx, my));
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

// Ends what PresetDown or PadDown began, judged by the stored item alone, as no point is passed
// in.
void CCameraWnd::PresetUp() {
    const int item = presetPressed_;
    const int camera = CameraNumberPtz();
    switch (item) {
        case kPtzZoomIn:
        case kPtzZoomOut:
            (item == kPtzZoomIn ? pressed_.zoomIn : pressed_.zoomOut) = false;
            // One stop command serves both zoom directions.
            Send(cmd::CameraZoomStop(camera));
            Redraw();
            break;
        case kPtzPad:
            // Home is a movement that gets no stop command. The test has to precede the next line,
            // which clears the flag it reads.
            if (!pressed_.home) Send(cmd::CameraStop(camera));
            pressed_.up = pressed_.down = pressed_.left = pressed_.right = pressed_.home = false;
            Redraw();
            break;
        case kPtzSavePreset:
            pressed_.savePreset = false;
            // The preset goes out as its list position counted from 0, while the camera number
            // counts from 1.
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
    // The microphone ID edit stays pressed after the release so that it can go on taking
    // characters; a later press ends it through EditPress.
    if (item == kPtzMicIdEdit) return;
    host_->ReleaseMouse();
    presetPressed_ = -1;
}

// The text is copied because the view may not outlive the call. A report of "0" is stored too but
// hides the tag.
void CCameraWnd::OnBindingReport(std::string_view unitIdText) {
    bindingTag_.text = std::string(unitIdText);
    bindingTag_.shown = unitIdText != "0";
    Redraw();
}

// The unit ID is kept beside the label because the bind button sends the ID, not the text. A newly
// opened microphone replaces the previous one and shows the tag again if it had been closed.
void CCameraWnd::OnMicOpened(std::string_view labelGbk, int unitId) {
    openMicTag_.label = std::string(labelGbk);
    openMicTag_.unitId = unitId;
    openMicTag_.shown = true;
    Redraw();
}

}  // namespace varna
