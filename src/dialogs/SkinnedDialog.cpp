/*
 * Lays out, paints and closes a frameless dialog whose subclasses supply the content and may
 * override what OK and Cancel do. Mouse events become PressAt and ReleaseAt, keys become PressKey,
 * and these end in OnOk or OnCancel. By default those call Finish, which records the outcome and
 * ends the modal loop. Painting goes through Compose, which draws the entire client area from the
 * current state, so a state change needs only update(). SetClientSize is the one place where the
 * button rectangles are computed, and both hit testing and drawing use them.
 */
#include "SkinnedDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"
#include "widgets/TextButton.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

// Buttons sit 25 pixels in from the sides and 15 up from the bottom.
constexpr int kButtonInset = 25;
constexpr int kButtonWidth = 100;
constexpr int kButtonBottomGap = 15;
constexpr int kButtonHeight = 30;

// Base units of the standard dialog font at 96 DPI.
constexpr int kDialogBaseWidth = 6;
constexpr int kDialogBaseHeight = 13;

constexpr char kPasswordEchoChar = '*';

// The leading blanks of the address label are what separates it from the room name.
constexpr std::string_view kRoomLabel = VARNA_TR_NOOP("SkinnedDialog", "房间：");
constexpr std::string_view kAddressLabel = VARNA_TR_NOOP("SkinnedDialog", "  IP：");
// The room line keeps the buttons' inset on both sides.
constexpr int kRoomLineInset = 25;

constexpr std::string_view kCancelCaption = VARNA_TR_NOOP("SkinnedDialog", "取 消");
constexpr std::string_view kOkCaption = VARNA_TR_NOOP("SkinnedDialog", "确 定");

}  // namespace

// The captions are translated once, here; a dialog that already exists keeps the text it was built
// with.
SkinnedDialog::SkinnedDialog(QWidget* parent, const SkinSet& skin)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      skin_(skin),
      cancelCaption_(VARNA_TR("SkinnedDialog", kCancelCaption)),
      okCaption_(VARNA_TR("SkinnedDialog", kOkCaption)) {
    setModal(true);
    const QImage& background = skin_.Get(look::kDialogBackground);
    SetClientSize(background.isNull() ? kFallbackSize
                                      : Size{background.width(), background.height()});
}

// For the 450 by 200 fallback the buttons span 155 to 185 vertically, Cancel from 25 to 125 and OK
// from 325 to 425; a lone OK runs from 175 to 275. The empty Cancel rectangle in that case is what
// tells Compose to skip the button.
void SkinnedDialog::SetClientSize(Size size) {
    clientSize_ = size;
    const int w = size.width;
    const int h = size.height;
    const int top = h - kButtonBottomGap - kButtonHeight;
    const int bottom = h - kButtonBottomGap;
    if (buttons_ == Buttons::OkOnly) {
        cancelRect_ = {};
        okRect_ = {(w - kButtonWidth) / 2, top, (w + kButtonWidth) / 2, bottom};
    } else {
        cancelRect_ = {kButtonInset, top, kButtonInset + kButtonWidth, bottom};
        okRect_ = {w - kButtonInset - kButtonWidth, top, w - kButtonInset, bottom};
    }
    setFixedSize(w, h);
}

void SkinnedDialog::SetButtons(Buttons buttons) {
    buttons_ = buttons;
    // Same size again, only to recompute the button rectangles for the new set.
    SetClientSize(clientSize_);
    update();
}

void SkinnedDialog::SetRoom(const DialogRoom& room) {
    room_ = room;
    update();
}

// Widths are measured with the font the canvas holds at the time, so the caller must select the
// drawing font first, as DrawRoomLine does.
std::string SkinnedDialog::RoomLine(Canvas& canvas) const {
    if (!room_.has_value()) return {};
    // The address is what tells rooms apart for sure: a long name gives way,
    // the address stays whole.
    const std::string head = VARNA_TR("SkinnedDialog", kRoomLabel);
    const std::string tail = VARNA_TR("SkinnedDialog", kAddressLabel) + room_->address;
    // What is left for the name: in a 450 pixel window, with a label of 45 and an address part of
    // 115, it is 450 - 50 - 160 = 240 pixels.
    const int room = clientSize_.width - 2 * kRoomLineInset - canvas.TextExtent(head).width -
                     canvas.TextExtent(tail).width;
    return head + ShortenToWidth(canvas, room_->gbkName, room) + tail;
}

void SkinnedDialog::DrawRoomLine(Canvas& canvas) const {
    canvas.SetFont(look::kEditFont);
    DrawCentredText(canvas, Rect{0, kRoomLineTop, clientSize_.width, kRoomLineTop},
                    RoomLine(canvas), look::kTextSelected, Centring::Horizontal);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// Multiplying before dividing keeps the fraction until the end: x = 7 gives 42 / 4 = 10, y = 10
// gives 130 / 8 = 16, both rounded down.
Rect SkinnedDialog::DialogUnitsToPixels(int x, int y, int w, int h) {
    return Rect::FromSize(x * kDialogBaseWidth / 4, y * kDialogBaseHeight / 8,
                          w * kDialogBaseWidth / 4, h * kDialogBaseHeight / 8);
}

// The dialog is the field's Qt parent and deletes it, so callers keep a plain pointer and must not
// free it.
QLineEdit* SkinnedDialog::MakeField(const Rect& r) {
    auto* field = new QLineEdit(this);
    field->setGeometry(r.left, r.top, r.Width(), r.Height());
    field->setFont(Canvas::MakeFont(look::kEditFont));
    field->setFrame(false);
    // The backdrop is part of the dialog's own picture; the field only
    // draws its text over it. Hidden characters show as '*', not as the
    // style's dot.
    const Rgb text = look::kControlText;
    // The style sheet wants the mask character as a number. The int conversion picks the numeric
    // arg() overload, which writes 42; a char would insert the asterisk itself.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                        "color: rgb(%1, %2, %3); "
                                        "lineedit-password-character: %4; }")
                             .arg(text.r)
                             .arg(text.g)
                             .arg(text.b)
                             .arg(int{kPasswordEchoChar}));
    return field;
}

// BeforePress runs before the hit test, so a subclass can move the focus even when the press hits
// no button.
void SkinnedDialog::PressAt(Point p) {
    BeforePress();
    if (cancelRect_.ContainsStrictly(p)) {
        pressed_ = PressedButton::Cancel;
    } else if (okRect_.ContainsStrictly(p)) {
        pressed_ = PressedButton::Ok;
    } else {
        pressed_ = PressedButton::None;
    }
    update();
}

void SkinnedDialog::ReleaseAt(Point /*p*/) {
    // The state is cleared before the handler runs, because OnOk may leave the dialog open, as a
    // refused password does, and the button must not stay pressed then. A release with no press
    // before it finds None and does nothing.
    const PressedButton was = pressed_;
    pressed_ = PressedButton::None;
    update();
    if (was == PressedButton::Cancel) OnCancel();
    if (was == PressedButton::Ok) OnOk();
}

bool SkinnedDialog::PressKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnOk();
            return true;
        case Qt::Key_Escape:
            OnCancel();
            return true;
        default:
            return false;
    }
}

// Calls the base done() directly, with the outcome already set. Nothing resets outcome_, so each
// run should use a fresh dialog.
void SkinnedDialog::Finish(DialogResult result) {
    outcome_ = result;
    QDialog::done(result == DialogResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void SkinnedDialog::done(int r) {
    // Closing through the window system counts as Cancel.
    if (outcome_ == DialogResult::Invalid) {
        outcome_ = r == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    }
    QDialog::done(r);
}

// Later layers cover earlier ones: background, subclass content, room line, buttons. The black
// fill comes first because a new QImage holds undefined pixels and the background is blended over
// them.
QImage SkinnedDialog::Compose() {
    QImage picture(clientSize_.width, clientSize_.height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    Canvas canvas(picture);
    const QImage& background = skin_.Get(look::kDialogBackground);
    if (background.width() == clientSize_.width && background.height() == clientSize_.height) {
        canvas.DrawAlpha(background, 0, 0);
    } else {
        canvas.DrawAlpha(background, {0, 0, clientSize_.width, clientSize_.height});
    }
    DrawContent(canvas);
    if (room_.has_value()) DrawRoomLine(canvas);
    // Selected again here because the content and the room line may have left another font in the
    // canvas.
    canvas.SetFont(look::kButtonFont);
    if (!cancelRect_.IsEmpty()) {
        DrawTextButton(
            canvas, skin_, cancelRect_, cancelCaption_,
            pressed_ == PressedButton::Cancel ? ButtonLook::Pressed : ButtonLook::Normal);
    }
    DrawTextButton(canvas, skin_, okRect_, okCaption_,
                   pressed_ == PressedButton::Ok ? ButtonLook::Pressed : ButtonLook::Normal);
    return picture;
}

void SkinnedDialog::paintEvent(QPaintEvent* /*event*/) {
    const QImage picture = Compose();
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void SkinnedDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    PressAt({p.x(), p.y()});
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button while the left one is held must not trigger the pressed button.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    ReleaseAt({p.x(), p.y()});
}

// Enter and Esc are used up by PressKey, so QDialog's own handling of them does not run; other
// keys are passed on.
void SkinnedDialog::keyPressEvent(QKeyEvent* event) {
    if (!PressKey(event->key())) QDialog::keyPressEvent(event);
}

}  // namespace varna
