#include "CMeetingPage.h"

#include "PageFields.h"
#include "PageServices.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "skin/SkinSet.h"
#include "widgets/CDropList.h"
#include "widgets/Look.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

namespace cmd = protocol::cmd;

constexpr std::string_view kFieldPicture = "res/ComboBox.bmp";
constexpr int kLabelLeftPx = 10;
constexpr int kMicMaxCount = 8;
// Speaking modes as the central unit numbers them: 1 (and 0, 2) first in
// first out, 3 normal, 4 free. Mode 2 is never sent.
constexpr int kFirstInFirstOut = 1;
constexpr int kNormalMode = 3;
constexpr int kFreeMode = 4;
// List positions, in the order in which Initialise fills speakModes_.
enum SpeakMode : int { kFifoIndex = 0, kNormalIndex = 1, kFreeIndex = 2 };

}  // namespace

// Every input yields a valid position: 0, 1 and 2 give 0, 3 gives 1, and 4, 7 or -1 give 2.
int CMeetingPage::SpeakModeIndex(int micMode) {
    // Compared unsigned: a negative report counts as a large value.
    const unsigned mode = static_cast<unsigned>(micMode);
    if (mode <= 2) return kFifoIndex;
    if (mode == kNormalMode) return kNormalIndex;
    return kFreeIndex;
}

// The result stays within 0 to 7: 0 and 1 give 0, 5 gives 4, 12 gives 7. A negative value wraps to
// a large unsigned one and also gives 7.
int CMeetingPage::MicMaxIndex(int micMax) {
    const unsigned value = static_cast<unsigned>(micMax);
    if (value == 0) return 0;
    if (value > kMicMaxCount) return kMicMaxCount - 1;
    return static_cast<int>(value) - 1;
}

int CMeetingPage::SpeakModeValue(int index) {
    static_assert(kNormalMode == kNormalIndex + 2 && kFreeMode == kFreeIndex + 2);
    return index == kFifoIndex ? kFirstInFirstOut : index + 2;
}

Rect CMeetingPage::FieldRect(int field) {
    constexpr int kFieldHeightPx = 25;
    return field == kSpeakModeField ? Rect{90, 10, 240, 10 + kFieldHeightPx}
                                    : Rect{110, 45, 240, 45 + kFieldHeightPx};
}

void CMeetingPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    speakModes_ = {tr::TrText("CMeetingPage", "先进先出"), tr::TrText("CMeetingPage", "普通模式"),
                   tr::TrText("CMeetingPage", "自由模式")};
    micMaxima_.clear();
    for (int n = 1; n <= kMicMaxCount; ++n) micMaxima_.push_back(std::to_string(n));
    speakModeLabel_ = tr::TrText("CMeetingPage", "发言模式:");
    micMaxLabel_ = tr::TrText("CMeetingPage", "最大开麦数:");
}

const std::vector<tr::TrText>& CMeetingPage::Items(int field) const {
    return field == kSpeakModeField ? speakModes_ : micMaxima_;
}

void CMeetingPage::BindRoom(CHost* room) {
    room_ = room;
    speakModeIndex_ = room ? SpeakModeIndex(room->state.micMode) : 0;
    micMaxIndex_ = room ? MicMaxIndex(room->state.micMax) : 0;
}

int CMeetingPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(look::kEditFont);
    canvas.TextOut(origin.x + kLabelLeftPx, origin.y + 14, speakModeLabel_, look::kTextNormal);
    canvas.TextOut(origin.x + kLabelLeftPx, origin.y + 49, micMaxLabel_, look::kTextNormal);
    // Neither list index is checked below: the conversions and the range test in DropPicked keep
    // both within their lists.
    const QImage& face = skin_->Get(kFieldPicture);
    DrawFieldFace(canvas, face, FieldRect(kSpeakModeField).Offset(origin.x, origin.y),
                  speakModes_[speakModeIndex_]);
    DrawFieldFace(canvas, face, FieldRect(kMicMaxField).Offset(origin.x, origin.y),
                  micMaxima_[micMaxIndex_]);
    return kHeightPx;
}

bool CMeetingPage::OnPress(unsigned /*flags*/, Point p) {
    if (pressedField_ == kNoField) {
        if (FieldRect(kSpeakModeField).ContainsStrictly(p)) {
            pressedField_ = kSpeakModeField;
        } else if (FieldRect(kMicMaxField).ContainsStrictly(p)) {
            pressedField_ = kMicMaxField;
        } else {
            return false;
        }
    }
    CDropList& list = services_->DropList();
    const int fieldHeight = FieldHeight(*skin_, kFieldPicture);
    list.Open(DropAnchor(services_->ClientRect(), area_, FieldRect(pressedField_), fieldHeight),
              &Items(pressedField_));
    listField_ = pressedField_;
    list.Show();
    return true;
}

bool CMeetingPage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    const bool pressed = pressedField_ != kNoField;
    pressedField_ = kNoField;
    return pressed;
}

void CMeetingPage::DropPicked() {
    const int position = services_->DropList().ChosenItem();
    // Tested against the list that was opened: position 5 is refused for the speaking mode but
    // means six microphones for the maximum.
    if (position < 0 || position >= static_cast<int>(Items(listField_).size())) return;
    // Sent even when it equals the shown choice.
    if (listField_ == kSpeakModeField) {
        speakModeIndex_ = position;
        if (room_) room_->Send(cmd::SetMicMode(SpeakModeValue(position)));
    } else if (listField_ == kMicMaxField) {
        micMaxIndex_ = position;
        if (room_) room_->Send(cmd::SetMicMax(position + 1));
    }
}

std::string CMeetingPage::OpenRequest() const {
    return cmd::GetMicMax() + cmd::GetMicMode();
}

PressResult CMeetingPage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::Ignored;
}

}  // namespace varna
