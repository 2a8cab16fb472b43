#include "CMyEdit.h"

#include "Look.h"
#include "Panel.h"
#include "PanelHost.h"
#include "TextMeter.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/Reactor.h"

namespace varna {
namespace {

// First local rectangle, before the owner places the field.
constexpr Rect kInitialRect{0, 0, 120, 20};
// Where the caret line ends inside the field; the line stops short of its
// end point, so it covers rows 0 to 19.
constexpr int kCaretBottom = 20;
// Pixels the caret or the scroll steps back at a time.
constexpr int kStepBackPx = 3;
// The glyph whose height centres the text vertically ("高").
constexpr std::string_view kTallGlyphUtf8 = "高";

}  // namespace

CMyEdit::CMyEdit() : meter_(std::make_unique<TextMeter>(look::kEditFont)) {}

CMyEdit::~CMyEdit() {
    if (owner_) owner_->TimerReactor().StopTimers(this);
}

void CMyEdit::Create(PanelHost& owner) {
    owner_ = &owner;
    text_.clear();
    left_.clear();
    right_.clear();
    localRect_ = kInitialRect;
    windowRect_ = localRect_.Offset(panelRect_.left, panelRect_.top);
    owner_->TimerReactor().StartTimer(this, kBlinkTimerId, kBlinkIntervalMs,
                                      [this] { ToggleCaretOnWindow(); });
}

void CMyEdit::SetPanelRect(const Rect& panelRect) {
    panelRect_ = panelRect;
    windowRect_ = localRect_.Offset(panelRect_.left, panelRect_.top);
}

Rect CMyEdit::Place(const Rect& localRect) {
    localRect_ = localRect;
    windowRect_ = localRect_.Offset(panelRect_.left, panelRect_.top);
    return localRect_;
}

void CMyEdit::SetText(std::string_view gbkText) {
    text_ = gbkText;
    left_ = text_;
    right_.clear();
}

CMyEdit::Boundary CMyEdit::SnapToBoundary(int x) {
    int before = 0;
    for (std::size_t i = 0; i < text_.size();) {
        const std::size_t end = i + gbk::CharLength(text_, i);
        const int through = meter_->Width(std::string_view(text_).substr(0, end));
        if (x < through) return {i, before};
        before = through;
        i = end;
    }
    return {text_.size(), meter_->Width(text_)};
}

void CMyEdit::Settle() {
    const Boundary caret = SnapToBoundary(caretX_);
    caretIndex_ = caret.index;
    caretX_ = caret.x;
    left_ = text_.substr(0, caretIndex_);
    right_ = text_.substr(caretIndex_);

    // First matching rule only; the last two step back a little at a time.
    const int fieldWidth = localRect_.Width();
    const int textWidth = meter_->Width(text_);
    if (caretX_ > fieldWidth + scroll_) {
        scroll_ = caretX_ - fieldWidth;
    } else if (scroll_ + textWidth < fieldWidth) {
        scroll_ = 0;
    } else if (caretX_ < scroll_) {
        scroll_ = SnapToBoundary(caretX_ - kStepBackPx).x;
    } else if (textWidth - scroll_ < fieldWidth) {
        scroll_ = SnapToBoundary(scroll_ - kStepBackPx).x;
    }
}

int CMyEdit::CaretLineX() const {
    return caretX_ == scroll_ ? 1 : caretX_ - scroll_ - 1;
}

QImage CMyEdit::Compose() {
    const int width = localRect_.Width();
    const int height = localRect_.Height();
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(picture);
    canvas.FillRect({0, 0, width, height}, look::kFieldFill);
    canvas.SetFont(look::kEditFont);
    static const std::string tallGlyph = gbk::FromUtf8(kTallGlyphUtf8);
    const int textY = (height - meter_->Extent(tallGlyph).height) / 2;
    if (focused_) Settle();
    canvas.TextOut(-scroll_, textY, text_, look::kTextNormal);
    if (focused_) {
        const int x = CaretLineX();
        canvas.InvertLine({x, caretTop_}, {x, kCaretBottom - 1});
    }
    return picture;
}

void CMyEdit::Draw(Canvas& canvas, Point panelOrigin) {
    if (localRect_.IsEmpty()) return;
    const QImage picture = Compose();
    canvas.Copy(picture, panelOrigin.x + localRect_.left, panelOrigin.y + localRect_.top);
}

void CMyEdit::RepaintNow() {
    if (localRect_.IsEmpty()) return;
    const QImage picture = Compose();
    if (!owner_) return;
    const Rect at = windowRect_;
    owner_->PaintOnWindow(at,
                          [picture, at](Canvas& window) { window.Copy(picture, at.left, at.top); });
}

void CMyEdit::ToggleCaretOnWindow() {
    if (!focused_ || !owner_) return;
    // Only while the field shows inside its panel; the line is clipped to it.
    if (!(panelRect_.top < windowRect_.bottom && windowRect_.top < panelRect_.bottom)) return;
    const int x = windowRect_.left + CaretLineX();
    // The end is exclusive: a pixel below the field or the panel would be
    // toggled by every tick but never restored by the field's repaint.
    const int top = std::max(windowRect_.top, panelRect_.top);
    const int end = std::min(panelRect_.bottom, windowRect_.top + kCaretBottom);
    if (end <= top) return;
    owner_->PaintOnWindow({x, top, x + 1, end}, [x, top, end](Canvas& window) {
        window.InvertLine({x, top}, {x, end - 1});
    });
}

void CMyEdit::Click(unsigned flags, Point p) {
    if (p.x > 0 && p.x < localRect_.Width() && p.y > 0 && p.y < localRect_.Height()) {
        focused_ = true;
        if (owner_) {
            owner_->TimerReactor().StartTimer(this, kBlinkTimerId, kBlinkIntervalMs,
                                              [this] { ToggleCaretOnWindow(); });
        }
        caretX_ = p.x + scroll_;
        RepaintNow();
        return;
    }
    LoseFocus();
    if (owner_) owner_->PostLButtonDown(flags, {p.x + windowRect_.left, p.y + windowRect_.top});
}

void CMyEdit::LoseFocus() {
    if (owner_) owner_->TimerReactor().StopTimer(this, kBlinkTimerId);
    focused_ = false;
    RepaintNow();
}

void CMyEdit::OnChar(unsigned code) {
    switch (code) {
        case kCharBackspace:
            Backspace();
            break;
        case kCharLeft:
            MoveLeft();
            break;
        case kCharRight:
            MoveRight();
            break;
        default:
            InsertByte(static_cast<unsigned char>(code));
            break;
    }
}

void CMyEdit::Backspace() {
    if (left_.empty()) return;
    // Walks from the start, so a double-byte character whose second byte
    // looks like a single character still goes as a whole.
    left_.erase(gbk::PreviousCharStart(left_, left_.size()));
    text_ = left_ + right_;
    caretX_ = left_.empty() ? 0 : meter_->Width(left_);
    RepaintNow();
}

void CMyEdit::MoveLeft() {
    if (caretX_ <= kStepBackPx) return;
    caretX_ -= kStepBackPx;  // the repaint snaps it to the character start
    RepaintNow();
}

void CMyEdit::MoveRight() {
    if (right_.empty()) return;
    const std::size_t moved = gbk::CharLength(right_, 0);
    left_ += right_.substr(0, moved);
    right_.erase(0, moved);
    caretX_ = meter_->Width(left_);
    RepaintNow();
}

void CMyEdit::InsertByte(unsigned char byte) {
    if (awaitingTrail_) {
        left_.push_back(static_cast<char>(pendingLead_));
        left_.push_back(static_cast<char>(byte));
        awaitingTrail_ = false;
    } else if (gbk::IsLeadByte(byte)) {
        pendingLead_ = byte;
        awaitingTrail_ = true;
        return;
    } else {
        left_.push_back(static_cast<char>(byte));
    }
    AfterAppend();
}

void CMyEdit::AfterAppend() {
    text_ = left_ + right_;
    caretX_ = meter_->Width(left_);
    RepaintNow();
}

}  // namespace varna
