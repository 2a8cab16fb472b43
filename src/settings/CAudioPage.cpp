/*
 * Draws eight volume sliders and four phantom switches for one room and turns pointer input on
 * them into commands. BindRoom copies the room's volumes and switch states into the page, Draw
 * paints from that copy, and the pointer handlers change the positions and send through room_. A
 * drag lives in draggedRow_: OnPress sets it, OnMove follows the pointer, and OnRelease sends the
 * volume and clears it. Rows 0 to 3 are inputs and 4 to 7 outputs, while the commands count each
 * group from 1. Initialise has to run before Draw, which uses the captions made there.
 */
#include "CAudioPage.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

namespace cmd = protocol::cmd;

constexpr int kFirstInputTopPx = 30;
constexpr int kFirstOutputTopPx = 194;
constexpr int kRowPitchPx = 36;
// The knob's travel plus the knob itself, 125 + 30 = 155 px: at the last position the knob's right
// edge meets the track's end at x 200.
constexpr int kTrackWidthPx = CAudioPage::kMaxPosition + CAudioPage::kKnobWidthPx;
constexpr int kTrackHeightPx = 8;
// A track click counts from this x to the end of the travel.
constexpr int kTrackClickRightPx = 200;
constexpr int kValueLeftPx = 203;
constexpr int kTitleLeftPx = 82;
constexpr int kOutputTitleTopPx = 161;
constexpr int kTextRaisePx = 3;
// Half the difference between the 16 px knob and the 8 px track, which centres the drawn knob on
// its track.
constexpr int kKnobRaisePx = 4;

// Phantom switches: two columns of two, sized after the ON picture.
constexpr int kSwitchWidthPx = 58;
constexpr int kSwitchHeightPx = 30;
constexpr int kSwitchGapPx = 10;
constexpr int kSwitchTopPx = 378;
constexpr int kOffPictureShiftPx = 6;
constexpr int kChannelLabelGapPx = 8;
constexpr int kChannelLabelDropPx = 3;
constexpr int kPhantomTitleGapPx = 20;

constexpr Rgb kTrackColour{10, 10, 10};
constexpr Rgb kLevelColour{252, 96, 15};
constexpr Rgb kKnobColour{250, 250, 250};

constexpr std::string_view kOnPicture = "res/PNG/ON.png";
constexpr std::string_view kOffPicture = "res/PNG/Off.png";

// Output scale below index 7, in dB.
constexpr int kOutputSteps[] = {-42, -36, -33, -30, -28, -26};

// The space flag in the format holds the place of a sign: 12 gives " 12dB" and -30 gives "-30dB",
// so the digits start at the same place.
std::string FormatDb(int db) {
    char text[16];
    std::snprintf(text, sizeof text, "% ddB", db);
    return text;
}

// Input scale: two coarse steps, then 1 dB per index from index 3 (-30 dB).
std::string InputText(int index) {
    // The index that reads 0 dB: index 3 gives 3 - 33 = -30 and the top index 45 gives 12.
    constexpr int kZeroIndex = 33;
    if (index <= 0) return "-∞";
    if (index == 1) return FormatDb(-40);
    if (index == 2) return FormatDb(-35);
    return FormatDb(index - kZeroIndex);
}

// The table serves indexes 1 to 6. From 7 on each index is 1 dB, and 7 - 32 = -25 follows directly
// on the table's last step of -26.
std::string OutputText(int index) {
    constexpr int kZeroIndex = 32;
    if (index <= 0) return "-∞";
    if (index <= static_cast<int>(std::size(kOutputSteps)))
        return FormatDb(kOutputSteps[index - 1]);
    return FormatDb(index - kZeroIndex);
}

}  // namespace

// Rounds down, as LoadedPosition does, so a round trip can lose steps: position 63 is sent as 49,
// 49 loads as position 61, and 61 would be sent as 48.
int CAudioPage::SentValue(int position) {
    return position * kMaxVolume / kMaxPosition;
}

int CAudioPage::LoadedPosition(int volume) {
    // Values a central unit reports out of range stand at the slider's end;
    // checked before the scaling, which a large report would overflow.
    if (volume < 0 || volume > kMaxVolume) return kMaxPosition;
    return volume * kMaxPosition / kMaxVolume;
}

// The position is first scaled to an index. At 125 that is 45 with phantom power (12 dB), 35
// without it (2 dB) and 32 for an output (0 dB), so an input's text changes with its switch even
// when the knob stands still.
std::string CAudioPage::LevelText(Scale scale, int position) {
    switch (scale) {
        case Scale::InputPhantomOn:
            return InputText(position * 45 / kMaxPosition);
        case Scale::InputPhantomOff:
            return InputText(position * 35 / kMaxPosition);
        case Scale::Output:
            return OutputText(position * 32 / kMaxPosition);
        case Scale::Invalid:
            break;
    }
    return {};
}

int CAudioPage::RowTop(int row) {
    return row < kInputCount ? kFirstInputTopPx + row * kRowPitchPx
                             : kFirstOutputTopPx + (row - kInputCount) * kRowPitchPx;
}

Rect CAudioPage::KnobRect(int row) const {
    const int left = kTrackLeftPx + volumePos_[row];
    return Rect::FromSize(left, RowTop(row), kKnobWidthPx, kKnobHeightPx);
}

// Channels fill the columns downwards: 0 and 1 stand at x 52, 2 and 3 at x 172, with the odd ones
// 40 px lower, at 418 instead of 378.
Rect CAudioPage::SwitchRect(int channel) {
    const int left = channel < 2 ? kWidthPx / 2 - kSwitchWidthPx - kSwitchGapPx
                                 : kWidthPx - kSwitchWidthPx - kSwitchGapPx;
    const int top = kSwitchTopPx + (channel % 2) * (kSwitchHeightPx + kSwitchGapPx);
    return Rect::FromSize(left, top, kSwitchWidthPx, kSwitchHeightPx);
}

void CAudioPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    for (int row = 0; row < kRowCount; ++row) {
        labels_[row] = gbk::FromUtf8("音量" + std::to_string(row % kInputCount + 1));
    }
    for (int channel = 0; channel < kInputCount; ++channel) {
        channelLabels_[channel] = gbk::FromUtf8("通道" + std::to_string(channel + 1));
    }
    inputTitle_ = tr::TrText("CAudioPage", "输入");
    outputTitle_ = tr::TrText("CAudioPage", "输出");
    phantomTitle_ = tr::TrText("CAudioPage", "幻象电源开关");
}

// Entry i of the room's arrays feeds input row i and output row i + 4. A null room sets knobs and
// kept input volumes to 0, and from then on nothing is sent.
void CAudioPage::BindRoom(CHost* room) {
    room_ = room;
    for (int i = 0; i < kInputCount; ++i) {
        SetPosition(i, room ? LoadedPosition(room->state.aiVol[i]) : 0);
        inputVolume_[i] = room ? std::clamp(room->state.aiVol[i], 0, kMaxVolume) : 0;
        SetPosition(i + kInputCount, room ? LoadedPosition(room->state.aoVol[i]) : 0);
        if (room) phantom_[i] = room->state.inputSwitch[i];
    }
}

// The clamp here lets callers pass raw pointer arithmetic, which runs below 0 or above 125 as soon
// as the pointer leaves the track.
void CAudioPage::SetPosition(int row, int position) {
    volumePos_[row] = std::clamp(position, 0, kMaxPosition);
}

void CAudioPage::SendRow(int row) {
    if (room_ == nullptr) return;
    const int value = SentValue(volumePos_[row]);
    // Kept at once, without waiting for a report, so that a phantom switch pressed next sends this
    // volume and not the one before it.
    if (row < kInputCount) inputVolume_[row] = value;
    room_->Send(row < kInputCount ? cmd::SetAiVol(row + 1, value)
                                  : cmd::SetAoVol(row - kInputCount + 1, value));
}

void CAudioPage::DrawRow(Canvas& canvas, Point origin, int row) {
    const int x0 = origin.x;
    const int top = origin.y + RowTop(row);
    const int position = volumePos_[row];
    Scale scale = Scale::Output;
    if (row < kInputCount) scale = phantom_[row] ? Scale::InputPhantomOn : Scale::InputPhantomOff;
    canvas.TextOut(x0, top - kTextRaisePx, labels_[row], look::kTextNormal);
    canvas.TextOut(x0 + kValueLeftPx, top - kTextRaisePx, gbk::FromUtf8(LevelText(scale, position)),
                   look::kTextNormal);
    const auto pill = [&canvas](Rgb colour, int x, int y, int w, int h) {
        canvas.SetPen(colour);
        canvas.SetBrush(colour);
        DrawPill(canvas, x, y, w, h);
    };
    pill(kTrackColour, x0 + kTrackLeftPx, top, kTrackWidthPx, kTrackHeightPx);
    // The level bar is longer than the position by the knob's width, so it ends under the knob.
    // The three shapes overlap and must be drawn in this order, with the knob last.
    pill(kLevelColour, x0 + kTrackLeftPx, top, position + kKnobWidthPx, kTrackHeightPx);
    pill(kKnobColour, x0 + kTrackLeftPx + position, top - kKnobRaisePx, kKnobWidthPx,
         kKnobHeightPx);
}

int CAudioPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(look::kEditFont);
    canvas.TextOut(origin.x + kTitleLeftPx, origin.y - kTextRaisePx, inputTitle_,
                   look::kTextNormal);
    for (int row = 0; row < kInputCount; ++row) DrawRow(canvas, origin, row);
    canvas.TextOut(origin.x + kTitleLeftPx, origin.y + kOutputTitleTopPx, outputTitle_,
                   look::kTextNormal);
    for (int row = kInputCount; row < kRowCount; ++row) DrawRow(canvas, origin, row);

    const Size title = canvas.TextExtent(phantomTitle_);
    canvas.TextOut(origin.x + (kWidthPx - title.width + kPhantomTitleGapPx) / 2,
                   origin.y + kSwitchTopPx - title.height - kPhantomTitleGapPx, phantomTitle_,
                   look::kTextNormal);
    // The last label's width serves all four channels, so the labels of a column start at the same
    // x.
    const int labelWidth = canvas.TextExtent(channelLabels_[kInputCount - 1]).width;
    const QImage& on = skin_->Get(kOnPicture);
    const QImage& off = skin_->Get(kOffPicture);
    for (int channel = 0; channel < kInputCount; ++channel) {
        const Rect r = SwitchRect(channel).Offset(origin.x, origin.y);
        canvas.TextOut(r.left - kChannelLabelGapPx - labelWidth, r.top + kChannelLabelDropPx,
                       channelLabels_[channel], look::kTextNormal);
        if (phantom_[channel]) {
            canvas.DrawAlpha(on, r.left, r.top);
        } else {
            canvas.DrawAlpha(off, r.left - kOffPictureShiftPx, r.top);
        }
    }
    return kHeightPx;
}

// Returns true when the pointer is to be held for a drag. Knobs are tested before the track
// because a knob lies on it: the other way round, grabbing a knob would make it jump.
bool CAudioPage::OnPress(unsigned /*flags*/, Point p) {
    if (draggedRow_ != kNoRow) return true;
    for (int row = 0; row < kRowCount; ++row) {
        const Rect knob = KnobRect(row);
        if (!knob.ContainsStrictly(p)) continue;
        draggedRow_ = row;
        // Where inside the knob it was grabbed. OnMove subtracts this, so a knob grabbed 10 px
        // from its left edge stands at position 45 when the pointer is at x 100 (100 - 45 - 10).
        grabOffsetX_ = p.x - knob.left;
        return true;
    }
    for (int channel = 0; channel < kInputCount; ++channel) {
        if (!SwitchRect(channel).ContainsStrictly(p)) continue;
        if (room_ != nullptr) {
            const int input = channel + 1;
            const cmd::OnOff state = phantom_[channel] ? cmd::OnOff::Off : cmd::OnOff::On;
            // The room's own value: recomputed from the knob (two integer
            // divisions) it would lower the volume a step at every switch.
            room_->Send(cmd::SetInputSwitch(input, state, inputVolume_[channel]));
        }
        return false;
    }
    if (p.x <= kTrackLeftPx || p.x >= kTrackClickRightPx) return false;
    for (int row = 0; row < kRowCount; ++row) {
        const int top = RowTop(row);
        if (p.y <= top - kKnobRaisePx || p.y >= top + kKnobHeightPx - kKnobRaisePx) continue;
        // The knob's left edge goes to the pointer: x 100 gives position 55, and from x 170 on the
        // clamp holds it at 125.
        SetPosition(row, p.x - kTrackLeftPx);
        SendRow(row);
        return false;
    }
    return false;
}

bool CAudioPage::OnMove(unsigned /*flags*/, Point p) {
    if (draggedRow_ == kNoRow) return false;
    SetPosition(draggedRow_, p.x - kTrackLeftPx - grabOffsetX_);
    return true;
}

bool CAudioPage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    if (draggedRow_ == kNoRow) return true;
    SendRow(draggedRow_);
    draggedRow_ = kNoRow;
    return true;
}

// Twelve queries joined into one string: four input volumes, four output volumes and four
// switches.
std::string CAudioPage::OpenRequest() const {
    constexpr int kOutputCount = kRowCount - kInputCount;
    std::string request;
    for (int i = 1; i <= kInputCount; ++i) request += cmd::GetAiVol(i);
    for (int i = 1; i <= kOutputCount; ++i) request += cmd::GetAoVol(i);
    // The phantom switches, one per input.
    for (int i = 1; i <= kInputCount; ++i) request += cmd::GetHc595(i);
    return request;
}

PressResult CAudioPage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::Handled;
}

}  // namespace varna
