/*
 * Draws a floating window with four output knobs for one of four zones, and turns presses and
 * drags into changes of the current room's zoneGain. Initialise lays out the rectangles that both
 * hit tests and drawing use. A knob's position in pixels is its step times kStepPx, and zoneGain
 * holds the step itself. A drag writes the room's state as it goes, while the command is sent on
 * release. Open and Refresh refill the knobs and summaries from that state, and drawing reads
 * these copies.
 */
#include "zones/CAreaWnd.h"

#include <QImage>
#include <algorithm>
#include <cstdio>

#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

constexpr std::string_view kBackground = "res/PNG/AreaWndbackground.png";
constexpr std::string_view kSwitchOn = "res/PNG/ON.png";
constexpr std::string_view kSwitchOff = "res/PNG/Off.png";
constexpr std::string_view kFieldFace = "res/ComboBox.bmp";
// Sizes as shipped, standing in for a picture that failed to load.
constexpr Size kBackgroundSize{701, 416};
constexpr Size kSwitchSize{58, 30};

constexpr FontSpec kTitleFont{FontFace::Hei, 12};
constexpr FontSpec kTextFont{FontFace::Song, 10};

// Step 0 is -42 dB and step 7 is -42 + 6 * 7 = 0 dB.
constexpr int kMinDb = -42;
constexpr int kDbPerStep = 6;

// Geometry (window-local). Columns: outputs 1 and 2 on the left, 3 and 4
// right of the middle; rows: outputs 1 and 3 above, 2 and 4 below.
constexpr Point kSwitchPos{152, 40};
constexpr Rect kZoneFieldRect{50, 80, 150, 105};
constexpr int kLeftTrackX = 120;
constexpr int kRightTrackFromMiddle = 90;
constexpr int kUpperTrackY = 140;
constexpr int kLowerTrackY = 200;
constexpr int kTrackHeightPx = 20;
constexpr int kKnobHeightPx = 16;
constexpr int kExitFromRight = 130;
constexpr int kExitFromBottom = 50;
constexpr Size kExitSize{80, 30};
constexpr int kSummaryMargin = 50;
constexpr int kSummaryAboveExit = 105;
constexpr int kSummaryGapAboveExit = 15;
constexpr Point kTitleCentre{67, 12};
constexpr int kSwitchCaptionDrop = 2;

// The zone list opens under the field, short of its arrow.
constexpr int kListDrop = 25;
constexpr int kListArrowWidth = 26;
// The field's text is centred in the width left of the arrow.
constexpr int kFieldArrowWidth = 27;

// Scales between the rows; a tick sits under each knob's centre.
constexpr int kScaleY = 178;
constexpr Rgb kScaleColour{170, 170, 170};
struct ScaleLabel {
    int step;
    std::string_view text;
};
// The texts are fixed and have to agree with GainDb: step 4 is -42 + 6 * 4 = -18.
constexpr ScaleLabel kScaleLabels[] = {{0, "-42dB"}, {4, "-18dB"}, {7, "0dB"}};

constexpr int kPillHeightPx = 8;
constexpr int kKnobRise = 4;
constexpr Rgb kTrackColour{10, 10, 10};
constexpr Rgb kKnobColour{250, 250, 250};

constexpr int kSummaryTextX = 60;
constexpr int kSummaryFirstLine = 10;
constexpr int kSummaryLineStep = 20;
constexpr int kGainTextGap = 35;

// Applied where a step from the room's state is shown or sent, so a value outside 0 to 7 can
// neither put a knob off its track nor give a negative attenuation.
int ClampStep(int step) {
    return std::clamp(step, 0, CAreaWnd::kMaxStep);
}

// "% 3ddB": right-aligned in three characters, a blank where a plus would be.
std::string GainText(int db) {
    char text[16];
    std::snprintf(text, sizeof text, "% 3ddB", db);
    return text;
}

}  // namespace

// The callback is asked anew whenever the room is needed, so no room pointer is kept from one call
// to the next.
CAreaWnd::CAreaWnd(std::function<CHost*()> currentRoom) : currentRoom_(std::move(currentRoom)) {}

void CAreaWnd::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    dropList_.Initialise(host, [this] { Repaint(); });
    title_ = tr::TrText("CAreaWnd", "区域配置");
    switchCaption_ = tr::TrText("CAreaWnd", "分区扩声启用:");
    exitCaption_ = tr::TrText("CAreaWnd", "退   出");
    // Cleared first so that a second Initialise does not double the list.
    zoneItems_.clear();
    // One loop names both zones and outputs, which works only while kZoneCount equals kOutputCount
    // (both 4).
    for (int zone = 1; zone <= kZoneCount; ++zone) {
        zoneItems_.push_back(gbk::FromUtf8("区域" + std::to_string(zone)));
        outputLabels_[zone - 1] = gbk::FromUtf8("输出" + std::to_string(zone) + "增益：");
    }
    // Needs skin_, so it has to follow the base class's Initialise.
    ComputeGeometry();
}

// Lays everything out from the background's size; with a width of 701 the right tracks start at
// 701 / 2 + 90 = 440. The tracks must be set before the knobs are placed, because each knob's hit
// rectangle is derived from its track.
void CAreaWnd::ComputeGeometry() {
    size_ = skin_->SizeOr(kBackground, kBackgroundSize);
    const Size switchSize = skin_->SizeOr(kSwitchOn, kSwitchSize);
    const int w = size_.width;
    const int h = size_.height;
    const int rightTrackX = w / 2 + kRightTrackFromMiddle;
    const Point trackOrigins[kOutputCount] = {{kLeftTrackX, kUpperTrackY},
                                              {kLeftTrackX, kLowerTrackY},
                                              {rightTrackX, kUpperTrackY},
                                              {rightTrackX, kLowerTrackY}};
    for (int i = 0; i < kOutputCount; ++i) {
        tracks_[i] =
            Rect::FromSize(trackOrigins[i].x, trackOrigins[i].y, kTrackLengthPx, kTrackHeightPx);
    }
    hitRects_[kSwitch] =
        Rect::FromSize(kSwitchPos.x, kSwitchPos.y, switchSize.width, switchSize.height);
    hitRects_[kZoneField] = kZoneFieldRect;
    const Rect exit =
        Rect::FromSize(w - kExitFromRight, h - kExitFromBottom, kExitSize.width, kExitSize.height);
    hitRects_[kExit] = exit;
    // With a 701 x 416 background the exit button's top is 416 - 50 = 366, so the summary box
    // spans y 261 to 351 and x 50 to 651.
    summaryRect_ = {kSummaryMargin, exit.top - kSummaryAboveExit, w - kSummaryMargin,
                    exit.top - kSummaryGapAboveExit};
    for (int i = 0; i < kOutputCount; ++i) PlaceKnob(i, knobPos_[i]);
}

void CAreaWnd::Repaint() {
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

int CAreaWnd::GainDb(int step) {
    return kMinDb + kDbPerStep * ClampStep(step);
}

// Built in UTF-8 and converted once at the end. Commas part the outputs and a semicolon follows
// the last.
std::string CAreaWnd::ZoneSummary(int zone, const std::array<int, kOutputCount>& steps) {
    std::string text = "区域" + std::to_string(zone) + "：";
    for (int i = 0; i < kOutputCount; ++i) {
        text += "输出" + std::to_string(i + 1) + "增益为" + GainText(GainDb(steps[i]));
        text += i + 1 < kOutputCount ? "," : ";";
    }
    return gbk::FromUtf8(text);
}

// Without a room the gains stay zero, so each line reads -42 dB for its outputs.
void CAreaWnd::RebuildSummaries() {
    std::array<std::array<int, kOutputCount>, kZoneCount> gains{};
    if (const CHost* room = Room()) gains = room->state.zoneGain;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        summaries_[zone] = ZoneSummary(zone + 1, gains[zone]);
    }
}

// The one place that writes knobPos_, so the drawn position and the hit rectangle cannot drift
// apart.
void CAreaWnd::PlaceKnob(int output, int posPx) {
    knobPos_[output] = posPx;
    const Rect& track = tracks_[output];
    hitRects_[kKnob1 + output] =
        Rect::FromSize(track.left + posPx, track.top, kKnobWidthPx, kKnobHeightPx);
}

// Step 5 puts a knob at 5 * 24 = 120 px. Without a room the knobs go to the left end.
void CAreaWnd::LoadKnobs() {
    const CHost* room = Room();
    for (int i = 0; i < kOutputCount; ++i) {
        const int step = room ? room->state.zoneGain[zoneIndex_][i] : 0;
        PlaceKnob(i, ClampStep(step) * kStepPx);
    }
}

// Limits the offset to the track, then rounds down to a whole step: 100 / 24 * 24 = 96, which is
// step 4 or -18 dB. Without a room the knob still moves but nothing is stored. The gain is written
// before the summaries are rebuilt, since they are made from the room's state.
void CAreaWnd::SetKnobFromOffset(int output, int offsetPx) {
    const int pos = std::clamp(offsetPx, 0, kTrackLengthPx) / kStepPx * kStepPx;
    PlaceKnob(output, pos);
    CHost* room = Room();
    if (room == nullptr) return;
    room->state.zoneGain[zoneIndex_][output] = pos / kStepPx;
    RebuildSummaries();
}

void CAreaWnd::SendZoneGains() {
    CHost* room = Room();
    if (room == nullptr) return;
    // The wire carries attenuation: 0 is 0 dB, 7 is -42 dB.
    const auto& steps = room->state.zoneGain[zoneIndex_];
    // Zones count from 1 in the command. Step 5 (-12 dB) goes out as 7 - 5 = 2.
    room->Send(protocol::cmd::SetZoneGains(
        zoneIndex_ + 1, kMaxStep - ClampStep(steps[0]), kMaxStep - ClampStep(steps[1]),
        kMaxStep - ClampStep(steps[2]), kMaxStep - ClampStep(steps[3])));
}

// Keeps launcherSelection for Close to write through, so the int must live until the window is
// closed. The knobs and summaries are filled from what the room's state holds at the time of the
// call.
void CAreaWnd::Open(int* launcherSelection) {
    launcherSelection_ = launcherSelection;
    const Size client = host_ != nullptr ? host_->ClientSize() : Size{};
    rect_ = Rect::FromSize((client.width - size_.width) / 2, (client.height - size_.height) / 2,
                           size_.width, size_.height);
    if (CHost* room = Room()) room->Send(protocol::cmd::GetZoneGainsAndMode());
    // Must be reset before LoadKnobs, which reads this zone's gains.
    zoneIndex_ = 0;
    pressedItem_ = kNoItem;
    exitPressed_ = false;
    dropList_.Hide();
    RebuildSummaries();
    LoadKnobs();
}

void CAreaWnd::Refresh() {
    RebuildSummaries();
    LoadKnobs();
    Repaint();
}

// The zone changes even without a room, so the field shows the pick. Picking the zone already
// shown sends nothing.
void CAreaWnd::PickZone() {
    const int position = dropList_.ChosenItem();
    if (position < 0) return;
    const bool changed = position != zoneIndex_;
    zoneIndex_ = position;
    CHost* room = Room();
    if (!changed || room == nullptr) return;
    // Shows what is held now; the answer refreshes the knobs again.
    room->Send(protocol::cmd::GetZoneGains(zoneIndex_ + 1));
    LoadKnobs();
}

void CAreaWnd::OnLButtonDown(unsigned /*flags*/, Point p) {
    // While the list is open it takes the whole press: an item picks a zone, anything else just
    // hides the list, and nothing beneath it reacts.
    if (dropList_.IsVisible()) {
        // Four zones fit in the rows: no scroll strip here.
        if (dropList_.Press(p) == CDropList::PressResult::Item) PickZone();
        dropList_.Hide();
        return;
    }
    if (pressedItem_ == kNoItem) {
        for (int item = 0; item < kHitItemCount; ++item) {
            const Rect& r = hitRects_[item];
            if (!r.ContainsStrictly(p)) continue;
            pressedItem_ = item;
            // The distance into the item lets a dragged knob keep its place under the pointer
            // instead of jumping to it.
            grab_ = Point{p.x - r.left, p.y - r.top};
            break;
        }
    }
    // Tracks are tried only after the items, so a press on a knob starts a drag and does not also
    // count as a press on the track under it.
    if (pressedItem_ == kNoItem) {
        // A press on a track (or just past its end, under a knob at 0 dB)
        // moves the knob there and sends at once.
        for (int i = 0; i < kOutputCount; ++i) {
            const Rect& track = tracks_[i];
            const Rect& knob = hitRects_[kKnob1 + i];
            // The band is 168 + 30 = 198 px wide, as far as a knob at step 7 reaches, and as high
            // as the knob rather than the track.
            if (p.x > track.left && p.x < track.right + kKnobWidthPx && p.y > knob.top &&
                p.y < knob.bottom) {
                // pressedItem_ stays kNoItem here, so moving on does not drag the knob and the
                // release does not send a second time.
                SetKnobFromOffset(i, p.x - track.left);
                SendZoneGains();
                Repaint();
                return;
            }
        }
        return;
    }
    switch (pressedItem_) {
        case kSwitch:
            if (CHost* room = Room()) {
                room->Send(protocol::cmd::SetZoneMode(
                    room->state.zoneMode ? protocol::cmd::OnOff::Off : protocol::cmd::OnOff::On));
            }
            break;
        case kZoneField: {
            // The field's box moved down by 25 and cut by 26 at the right: x 50 to 124, y 105 to
            // 130.
            const Rect anchor{kZoneFieldRect.left, kZoneFieldRect.top + kListDrop,
                              kZoneFieldRect.right - kListArrowWidth,
                              kZoneFieldRect.bottom + kListDrop};
            dropList_.Open(anchor, &zoneItems_);
            dropList_.Show();
            Repaint();
            break;
        }
        case kExit:
            exitPressed_ = true;
            if (host_ != nullptr) host_->CaptureMouse();
            Repaint();
            break;
        default:  // a knob: the drag starts
            break;
    }
}

void CAreaWnd::OnMouseMove(unsigned /*flags*/, Point p) {
    if (dropList_.IsVisible()) {
        dropList_.PointerAt(p);
        return;
    }
    // The knobs are items 2 to 5; the exit, item 6, must not be taken for one.
    if (pressedItem_ < kKnob1 || pressedItem_ >= kKnob1 + kOutputCount) return;
    const int output = pressedItem_ - kKnob1;
    // Taking off grab_ gives the knob's new left edge: held 10 px in, with the pointer 82 px along
    // the track, the offset is 72, which is step 3.
    SetKnobFromOffset(output, p.x - tracks_[output].left - grab_.x);
    Repaint();
}

void CAreaWnd::OnLButtonUp(unsigned /*flags*/, Point /*p*/) {
    if (pressedItem_ >= kKnob1 && pressedItem_ < kKnob1 + kOutputCount) {
        // The moves only wrote the room's state, so a drag over several steps sends one command. A
        // press and release without a move sends too.
        SendZoneGains();
    } else if (pressedItem_ == kExit) {
        // The release point is not looked at: after a press on the exit the window closes wherever
        // the button comes up.
        Close();
    }
    // Has to be cleared on each release, because the next press looks for an item only when none
    // is held.
    pressedItem_ = kNoItem;
    if (host_ != nullptr) host_->ReleaseMouse();
}

// Writes -1 through the pointer given to Open, so the launcher's entry loses its mark, and redraws
// the whole host because the window lay over other panels. Without a host only the exit's pressed
// look is undone.
void CAreaWnd::Close() {
    exitPressed_ = false;
    if (host_ == nullptr) return;
    host_->SetCaptureOwner(PanelHost::kNoOwner);
    if (launcherSelection_ != nullptr) *launcherSelection_ = -1;
    host_->InvalidateAll();
}

// Draws one scale: a labelled step gets its text with a tick above and below, any other step a
// single tick at the text's height. Ticks stand under the centre of a knob at that step; for a
// track at 120, step 4 is at 120 + 15 + 96 = 231.
void CAreaWnd::DrawScale(Canvas& canvas, int trackLeft) {
    const int textHeight = canvas.TextExtent("0dB").height;
    const int half = textHeight / 2;
    auto tickX = [trackLeft](int step) { return trackLeft + kKnobWidthPx / 2 + kStepPx * step; };
    auto vertical = [&canvas](int x, int top, int bottom) {
        canvas.FillRect({x, top, x + 1, bottom}, kScaleColour);
    };
    // Indexed by step, so the steps in kScaleLabels have to lie within 0 to 7.
    bool labelled[kMaxStep + 1] = {};
    for (const ScaleLabel& label : kScaleLabels) {
        labelled[label.step] = true;
        const int x = tickX(label.step);
        DrawCentredText(canvas, Point{x, kScaleY}, label.text, look::kTextNormal);
        vertical(x, kScaleY - textHeight, kScaleY - half);
        vertical(x, kScaleY + half, kScaleY + textHeight);
    }
    for (int step = 0; step <= kMaxStep; ++step) {
        if (!labelled[step]) vertical(tickX(step), kScaleY - half, kScaleY + half);
    }
}

// Paints from back to front in window-local points. TextExtent measures in the font set at that
// moment, so each measurement has to stay after the SetFont for the text it places.
void CAreaWnd::DrawContent(Canvas& canvas) {
    const CHost* room = Room();
    canvas.DrawAlpha(skin_->Get(kBackground), 0, 0);

    canvas.SetFont(kTitleFont);
    DrawCentredText(canvas, kTitleCentre, title_, look::kTextNormal);
    const Rect& switchRect = hitRects_[kSwitch];
    canvas.TextOut(switchRect.left - canvas.TextExtent(switchCaption_).width,
                   switchRect.top + kSwitchCaptionDrop, switchCaption_, look::kTextNormal);

    canvas.SetFont(kTextFont);
    // The field face: both ends of the wide picture, so the arrow stays.
    const QImage& face = skin_->Get(kFieldFace);
    const int fw = kZoneFieldRect.Width();
    const int fh = kZoneFieldRect.Height();
    // The field is 100 px wide, so 50 px come from each end of the picture. A picture narrower
    // than the field is not drawn.
    if (!face.isNull() && face.width() >= fw) {
        canvas.Copy(face, Rect::FromSize(0, 0, fw / 2, fh), kZoneFieldRect.left,
                    kZoneFieldRect.top);
        canvas.Copy(face, Rect::FromSize(face.width() - fw / 2, 0, fw / 2, fh),
                    kZoneFieldRect.left + fw / 2, kZoneFieldRect.top);
    }
    const std::string& zoneText = zoneItems_[zoneIndex_];
    DrawCentredText(canvas,
                    Rect{kZoneFieldRect.left, kZoneFieldRect.top,
                         kZoneFieldRect.right - kFieldArrowWidth, kZoneFieldRect.bottom},
                    zoneText, look::kTextNormal);

    // Without a room there is no mode to show, so neither switch picture is drawn.
    if (room != nullptr) {
        if (room->state.zoneMode) {
            canvas.DrawAlpha(skin_->Get(kSwitchOn), switchRect.left + 4, switchRect.top);
        } else {
            canvas.DrawAlpha(skin_->Get(kSwitchOff), switchRect.left, switchRect.top);
        }
    }

    // Tracks 0 and 2 are the upper ones of the two columns. The lower track has the same left
    // edge, so one scale serves both.
    DrawScale(canvas, tracks_[0].left);
    DrawScale(canvas, tracks_[2].left);

    // The first label's width places all four, so labels in a column start at the same x.
    const int labelWidth = canvas.TextExtent(outputLabels_[0]).width;
    for (int i = 0; i < kOutputCount; ++i) {
        const Rect& track = tracks_[i];
        canvas.TextOut(track.left - labelWidth, track.top, outputLabels_[i], look::kTextNormal);
        // Three layers whose order matters: the whole groove, the coloured part up to the knob's
        // right edge, then the knob. The groove is 168 + 30 = 198 px long so that a knob at 0 dB
        // still ends on it.
        canvas.SetPen(kTrackColour);
        canvas.SetBrush(kTrackColour);
        DrawPill(canvas, track.left, track.top, kTrackLengthPx + kKnobWidthPx, kPillHeightPx);
        canvas.SetPen(look::kTextSelected);
        canvas.SetBrush(look::kTextSelected);
        DrawPill(canvas, track.left, track.top, knobPos_[i] + kKnobWidthPx, kPillHeightPx);
        canvas.SetPen(kKnobColour);
        canvas.SetBrush(kKnobColour);
        DrawPill(canvas, track.left + knobPos_[i], track.top - kKnobRise, kKnobWidthPx,
                 kKnobHeightPx);
    }

    canvas.FillRect(summaryRect_, look::kFieldFill);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // The x is window-local while the y counts from the box's top: with the top at 261 the
        // fourth line is at 261 + 10 + 60 = 331.
        canvas.TextOut(kSummaryTextX,
                       summaryRect_.top + kSummaryFirstLine + kSummaryLineStep * zone,
                       summaries_[zone], look::kTextNormal);
    }

    // The figures come from the knob positions, not the room's state, so they follow a drag even
    // without a room.
    for (int i = 0; i < kOutputCount; ++i) {
        const Rect& track = tracks_[i];
        canvas.TextOut(track.right + kGainTextGap, track.top,
                       GainText(GainDb(knobPos_[i] / kStepPx)), look::kTextSelected);
    }

    const Rect& exit = hitRects_[kExit];
    canvas.StretchSmooth(skin_->Get(exitPressed_ ? look::kButtonFacePressed : look::kButtonFace),
                         exit);
    DrawCentredText(canvas, exit, exitCaption_,
                    exitPressed_ ? look::kTextSelected : look::kTextNormal);

    // Drawn last so that the open list covers what lies below the field.
    if (dropList_.IsVisible()) dropList_.Draw(canvas);
}

// Composes the window in a picture of its own, which lets DrawContent ignore origin, and then
// blends it onto the target.
void CAreaWnd::Draw(Canvas& canvas, Point origin) {
    if (skin_ == nullptr || size_.width <= 0 || size_.height <= 0) return;
    QImage picture(size_.width, size_.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is blended onto it.
    picture.fill(Qt::transparent);
    {
        // The inner block ends this canvas's life before the picture is drawn from.
        Canvas window(picture);
        DrawContent(window);
    }
    canvas.DrawAlpha(picture, origin.x, origin.y);
}

}  // namespace varna
