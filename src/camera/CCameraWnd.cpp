// The camera window's shared part: layout, opening and closing, the modes'
// switch, the drop-down lists and the routing of mouse and characters to the
// tab in use. The tabs are in CCameraWndConfig.cpp and CCameraWndPreset.cpp,
// the preview in CameraVideoArea.
#include "camera/CCameraWnd.h"

#include "camera/CameraWndParts.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/Reactor.h"
#include "protocol/Commands.h"
#include "protocol/Numbers.h"
#include "protocol/ReportReaders.h"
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

CCameraWnd::CCameraWnd() : texts_(std::make_unique<Texts>()) {}

CCameraWnd::~CCameraWnd() {
    if (host_ != nullptr) host_->TimerReactor().StopTimers(this);
}

void CCameraWnd::SetVideoSurface(VideoSurface* surface) {
    video_.SetSurface(surface);
}

// Gives the place of a list's selected row, so that Selection can read it and CommitList can write
// it. The preset list, and kListCount, which is no list, both end at presetIndex_.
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

// The order counts: Panel::Initialise comes before the uses of host_ and skin_, ComputeLayout
// needs the skin's sizes, and the edits take their places from the rectangles it fills. Open later
// centres rect_ and places the edits again.
void CCameraWnd::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    dropList_.Initialise(host, [this] { Redraw(); });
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
    // What the preview says shows at once, only while the window is open.
    video_.Initialise(host.TimerReactor(), [this] {
        if (host_->CaptureOwner() == Slot() && mode_ == CameraMode::Preset) Redraw();
    });
}

void CCameraWnd::ComputeLayout() {
    size_ = skin_->SizeOr(kConfigBackground, kShippedBackground);
    const int w = size_.width;
    const int h = size_.height;
    // Five fields share the width. At w = 800, a is 110 and they span 50-160, 200-310, 350-460,
    // 500-610 and 640-750, so the last one ends 50 pixels before the right edge.
    const int a = w / 5 - 50;
    const Rect exitRect{w - 100, h - 50, w - 20, h - 20};
    // The positions in this list are the kCfg indexes, so a rectangle added or moved here must
    // keep in step with them.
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
    // Relative to the panel, like the hit rectangles; at w = 800 the preview is 320 by 170 pixels.
    video_.SetLocalRect(Rect{50, 50, w / 2 - 30, 220});
}

// The texts are written in UTF-8 and kept in GBK. The selections store row indexes, so the order
// of the rows matters. The presets are appended, so a second call would double them.
void CCameraWnd::FillLists() {
    auto fromUtf8 = [](std::initializer_list<const char*> texts) {
        std::vector<tr::TrText> out;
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
    std::vector<tr::TrText>& presets = lists_[kListPreset];
    presets.push_back(VARNA_TR("CCameraWnd", "全景 0"));
    const std::string shot = VARNA_TR("CCameraWnd", "镜头");
    // Row i stands for preset i, with row 0 added above, which gives kPresetCount rows in all.
    for (int i = 1; i < kPresetCount; ++i) presets.push_back(shot + std::to_string(i));
}

// Without a current room the lines are dropped silently.
void CCameraWnd::Send(const std::string& lines) {
    if (CHost* room = Room()) room->Send(lines);
}

// --- opening and closing ---

void CCameraWnd::Open() {
    // Centres the panel in the client area as it is now: a client of 1280 by 800 and a panel of
    // 800 by 500 give left 240 and top 150. A client smaller than the panel gives negative values.
    const Size client = host_->ClientSize();
    const int left = (client.width - size_.width) / 2;
    const int top = (client.height - size_.height) / 2;
    rect_ = Rect::FromSize(left, top, size_.width, size_.height);
    for (CMyEdit* edit : {&addressEdit_, &cameraIdEdit_, &micIdEdit_}) {
        edit->SetPanelRect(rect_);
        // The local place stays the same, but the panel under it may have moved, so each edit is
        // placed again.
        edit->Place(edit->LocalRect());
        edit->SetText("");
    }
    video_.Place(left, top);
    // Close leaves mode_ alone, so the window can open straight in preset mode; it then turns to
    // the preview and asks the room nothing.
    if (mode_ == CameraMode::Preset) {
        video_.Show();
        ShowCameraPreview();
        return;
    }
    if (Room() != nullptr) {
        Send(cmd::GetCameraConfig(CameraNumberCfg()) +
             cmd::GetCameraBinding(CameraNumberPtz(), presetIndex_));
    }
}

// Gives up the capture, after which the callback handed to video_ no longer redraws, and clears
// the launcher's entry. The mode and the lists' selections stay for the next opening.
void CCameraWnd::Close() {
    pressed_.exitConfig = false;
    pressed_.exitPreset = false;
    video_.Hide();
    host_->SetCaptureOwner(PanelHost::kNoOwner);
    if (launcherSelection_ != nullptr) *launcherSelection_ = -1;
    host_->InvalidateAll();
    video_.Stop();
}

// The mode is set before the preview starts, because the callback handed to video_ in Initialise
// redraws only in preset mode. The 1 is the launcher's preset entry, as 0 is its configuration
// entry.
void CCameraWnd::SwitchToPreset() {
    mode_ = CameraMode::Preset;
    if (launcherSelection_ != nullptr) *launcherSelection_ = 1;
    video_.Show();
    ShowCameraPreview();
    host_->InvalidateAll();
}

void CCameraWnd::SwitchToConfig() {
    // The preview keeps running behind the hidden surface.
    video_.Hide();
    mode_ = CameraMode::Configuration;
    if (launcherSelection_ != nullptr) *launcherSelection_ = 0;
    Send(cmd::GetCameraConfig(CameraNumberCfg()));
    host_->InvalidateAll();
}

// --- drawing ---

void CCameraWnd::Redraw() {
    if (host_ == nullptr) return;
    Render();
    // In preset mode the live picture keeps the video rectangle: the bands
    // above and below, the part left of it and everything right of it.
    std::vector<Rect> pieces;
    const int w = size_.width;
    const int h = size_.height;
    if (mode_ == CameraMode::Preset) {
        const Rect& v = video_.LocalRect();
        // With a video rectangle from 50,50 to 370,220 in a panel of 800 by 500, the bands are
        // rows 0-50 and 220-500, the left part is columns 0-50 between them and the right part is
        // columns 370-800 over the full height. It overlaps the bands, which does no harm: both
        // copy the same pixels.
        for (const Rect& piece : {Rect{0, 0, w, v.top}, Rect{0, v.bottom, w, h},
                                  Rect{0, v.top, v.left, v.bottom}, Rect{v.right, 0, w, h}}) {
            if (!piece.IsEmpty()) pieces.push_back(piece);
        }
    } else {
        pieces.push_back(Rect{0, 0, w, h});
    }
    // The window may copy it later: the copy keeps this picture.
    host_->PaintOnWindow(rect_, [picture = image_, pieces = std::move(pieces),
                                 origin = TopLeft(rect_)](Canvas& window) {
        // picture shares its pixels with image_ instead of copying them; this is what makes
        // isDetached false in Render for as long as the paint is waiting.
        for (const Rect& piece : pieces) {
            window.Copy(picture, piece, origin.x + piece.left, origin.y + piece.top);
        }
    });
}

// Copies the whole picture, the video rectangle included, which Redraw leaves out in preset mode.
void CCameraWnd::Draw(Canvas& target, Point origin) {
    Render();
    target.Copy(image_, origin.x, origin.y);
}

void CCameraWnd::Render() {
    // A picture still held by a waiting copy on the window is left to it.
    if (image_.size() != QSize(size_.width, size_.height) || !image_.isDetached()) {
        // Drawing into the shared image instead would make QImage copy all its pixels first, only
        // for the fill to wipe them.
        image_ = QImage(size_.width, size_.height, QImage::Format_ARGB32_Premultiplied);
    }
    image_.fill(Qt::black);
    Canvas canvas(image_);
    if (mode_ == CameraMode::Preset) {
        DrawPreset(canvas);
    } else {
        DrawConfig(canvas);
    }
    // Last, so that the open list lies over the fields and buttons.
    if (dropList_.IsVisible()) dropList_.Draw(canvas);
}

void CCameraWnd::DrawTabs(Canvas& canvas) {
    canvas.SetFont(kTabFont);
    for (const auto& [text, centre] : {std::pair{&texts_->configTab, kConfigTabCentre},
                                       std::pair{&texts_->presetTab, kPresetTabCentre}}) {
        DrawCentredText(canvas, centre, *text, look::kTextNormal);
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
        // A field 110 wide and a picture 150 wide use the picture's columns 0 to 54 and then 95 to
        // 149. Where the picture is missing or narrower than the field, only the text is drawn.
        canvas.Copy(combo, Rect::FromSize(0, 0, w / 2, h), field.left, field.top);
        canvas.Copy(combo, Rect::FromSize(combo.width() - w / 2, 0, w / 2, h), field.left + w / 2,
                    field.top);
    }
    DrawCentredText(canvas,
                    Rect{field.left, field.top, field.right - kComboArrowWidth, field.bottom}, text,
                    look::kTextNormal);
}

void CCameraWnd::DrawButton(Canvas& canvas, const Rect& r, const std::string& caption,
                            bool pressed) {
    canvas.StretchSmooth(skin_->Get(pressed ? look::kButtonFacePressed : look::kButtonFace), r);
    DrawCentredText(canvas, r, caption, pressed ? look::kTextSelected : look::kTextNormal);
}

// --- input shared by both modes ---

void CCameraWnd::OpenList(ListId list, const Rect& anchor) {
    // Remembers whose rows are shown; CommitList needs it to tell which selection the chosen row
    // belongs to.
    openList_ = list;
    dropList_.Open(anchor, &lists_[list]);
    dropList_.Show();
}

// A press while the list is open is used up: inside commits the row under
// it, on the scroll strip scrolls, beside the list only closes it.
bool CCameraWnd::HandleListPress(Point p) {
    if (!dropList_.IsVisible()) return false;
    switch (dropList_.Press(p)) {
        case CDropList::PressResult::Item: {
            // The row is fetched first, and the list is hidden before CommitList, whose Redraw
            // would otherwise draw it still open.
            const int position = dropList_.ChosenItem();
            dropList_.Hide();
            CommitList(position);
            break;
        }
        case CDropList::PressResult::Scroll:
            // Held until OnLButtonUp, so the drag goes on when the pointer leaves the window.
            if (dropList_.DraggingThumb()) host_->CaptureMouse();
            break;
        case CDropList::PressResult::Outside:
        case CDropList::PressResult::Invalid:
            break;
    }
    return true;
}

// Stores the chosen row and does what the change calls for. The two camera lists and the protocol
// react only to a different row, a preset asks the room for its binding even when chosen again,
// and the four serial line settings are just stored. A row outside the list changes nothing.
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
                // A camera without a preview shows none, not the last one's.
                if (previewOn_[position]) {
                    PlayPreview(position);
                } else {
                    video_.Stop();
                }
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

// Must give the same text for the same camera and address, because ShowCameraPreview compares it
// with what the player has open.
std::string CCameraWnd::PreviewUrl(int camera) const {
    return gbk::ToUtf8("rtsp://" + previewAddress_[camera] + ":554/live/av1");
}

void CCameraWnd::PlayPreview(int camera) {
    video_.Play(PreviewUrl(camera));
}

// Preset mode shows the shown camera's preview from the moment it opens; a
// stream of that camera still running (behind configuration mode) goes on.
void CCameraWnd::ShowCameraPreview() {
    if (!previewOn_[cameraPtz_]) {
        video_.Stop();
        return;
    }
    CVideoPlayer& player = video_.Player();
    // Only a running stream of this very address is left alone; a stopped player, another camera
    // or a changed address starts afresh.
    if (player.IsPlaying() && player.Address() == PreviewUrl(cameraPtz_)) return;
    PlayPreview(cameraPtz_);
}

// True when the press is used up. pressed is the caller's record of the item in use, -1 for none;
// it stays on an edit while that has the focus, and OnChar finds by it where characters belong.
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
    // The point is made relative to the edit: a press at 60,130 on an edit whose corner is at
    // 50,125 arrives as 10,5.
    edit.Click(flags, Point{p.x - r.left, p.y - r.top});
    // Captured for as long as the edit is in use, so that a press outside it also arrives and can
    // end the editing.
    host_->CaptureMouse();
    return true;
}

void CCameraWnd::OnLButtonDown(unsigned flags, Point p) {
    if (mode_ == CameraMode::Preset) {
        PresetDown(flags, p);
    } else {
        ConfigDown(flags, p);
    }
}

void CCameraWnd::OnLButtonUp(unsigned /*flags*/, Point /*p*/) {
    // Ends the capture that HandleListPress began for the thumb, before the pressed items are
    // looked at.
    if (dropList_.DraggingThumb()) {
        dropList_.Release();
        host_->ReleaseMouse();
        return;
    }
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
    if (dropList_.IsVisible()) dropList_.PointerAt(p);
}

void CCameraWnd::OnWheel(int distance) {
    if (dropList_.IsVisible()) dropList_.Wheel(distance);
}

// Characters go to the edit in use in the current mode; without one they are dropped.
void CCameraWnd::OnChar(unsigned code) {
    CMyEdit* edit = nullptr;
    bool accept = false;
    if (mode_ == CameraMode::Preset) {
        if (presetPressed_ == kPtzMicIdEdit) {
            edit = &micIdEdit_;
            // The length is tested before the character goes in, so typing stops at
            // kMicIdMaxChars; editing codes skip that test and still reach a full field.
            accept = IsEditingCode(code) || (IsDigit(code) && edit->Text().size() < kMicIdMaxChars);
        }
    } else if (configPressed_ == kCfgAddressEdit) {
        edit = &addressEdit_;
        // Digits and dots are let through one by one; whether they form a whole address is not
        // checked here.
        accept = IsEditingCode(code) ||
                 ((IsDigit(code) || code == '.') && edit->Text().size() < kAddressMaxChars);
    } else if (configPressed_ == kCfgCameraIdEdit) {
        edit = &cameraIdEdit_;
        accept = IsEditingCode(code) || (IsDigit(code) && edit->Text().size() < kCameraIdMaxChars);
    }
    if (edit != nullptr && accept) edit->OnChar(code);
}

}  // namespace varna
