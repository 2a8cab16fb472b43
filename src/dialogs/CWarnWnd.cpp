#include "CWarnWnd.h"

#include <QEvent>
#include <QLineEdit>

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/TextMeter.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

constexpr std::string_view kPlaceholder = VARNA_TR_NOOP("CWarnWnd", "请输入密码！");
constexpr std::string_view kWarningLine = VARNA_TR_NOOP("CWarnWnd", "NOTE:请慎重操作！！！");
constexpr std::string_view kWrongPassword =
    VARNA_TR_NOOP("CWarnWnd", "输入密码错误，请重新输入密码!");

constexpr int kSignTop = 25;
constexpr int kSignLeftOfField = 10;
constexpr int kLineGapAfterSign = 15;
constexpr int kErrorLineAboveField = 40;
constexpr int kBackdropPadX = 10;
constexpr int kBackdropPadY = 8;
constexpr int kFieldExtraHeight = 2;

}  // namespace

CWarnWnd::CWarnWnd(QWidget* parent, const SkinSet& skin, PasswordCheck check)
    : SkinnedDialog(parent, skin),
      check_(std::move(check)),
      warningLine_(VARNA_TR("CWarnWnd", kWarningLine)),
      placeholderGbk_(VARNA_TR("CWarnWnd", kPlaceholder)) {
    TextMeter meter(look::kEditFont);
    placeholderHeight_ = meter.Extent(placeholderGbk_).height;
    const Rect place = DialogUnitsToPixels(41, 58, 175, 15);
    fieldRect_ = {place.left, place.top, place.right,
                  place.top + placeholderHeight_ + kFieldExtraHeight};

    // Created first so that it is first in the focus chain.
    focusHolder_ = new QWidget(this);
    focusHolder_->setGeometry(0, 0, 0, 0);
    focusHolder_->setFocusPolicy(Qt::StrongFocus);
    field_ = MakeField(fieldRect_);
    field_->installEventFilter(this);
    // Shown by the field itself while it has the focus and is empty.
    field_->setPlaceholderText(QString::fromStdString(VARNA_TR_UTF8("CWarnWnd", kPlaceholder)));
    QObject::connect(field_, &QLineEdit::textEdited, this, [this] { OnTyped(); });
    ShowPlaceholder();
    focusHolder_->setFocus();
}

void CWarnWnd::SetErrorLine(std::string_view line) {
    errorLine_ = gbk::FromUtf8(line);
    update();
}

void CWarnWnd::ShowPlaceholder() {
    field_->setEchoMode(QLineEdit::Normal);
    field_->setText(QString::fromStdString(VARNA_TR_UTF8("CWarnWnd", kPlaceholder)));
    showingPlaceholder_ = true;
}

void CWarnWnd::OnFieldFocusIn() {
    if (showingPlaceholder_) {
        field_->clear();
        showingPlaceholder_ = false;
    }
    field_->setEchoMode(QLineEdit::Password);
}

void CWarnWnd::OnTyped() {
    // The line says why the window is open or why the last try failed: it
    // stays until the operator starts typing, not until the field is entered.
    if (!errorLine_.empty()) {
        errorLine_.clear();
        update();
    }
}

void CWarnWnd::FocusField() {
    field_->setFocus();
    // A field that had the focus already gets no focus event.
    if (field_->hasFocus()) OnFieldFocusIn();
}

void CWarnWnd::OnFieldFocusOut() {
    // Typed text stays, still masked, when the focus moves away.
    if (field_->text().isEmpty()) ShowPlaceholder();
}

void CWarnWnd::RunCheck() {
    const std::string typed =
        showingPlaceholder_ ? std::string() : gbk::FromUtf16(field_->text().toStdU16String());
    if (check_ && check_(typed)) {
        Finish(DialogResult::Ok);
        return;
    }
    errorLine_ = VARNA_TR("CWarnWnd", kWrongPassword);
    ShowPlaceholder();
    focusHolder_->setFocus();
    // Typed again at once, without a click into the field first.
    if (isVisible()) FocusField();
    update();
}

void CWarnWnd::BeforePress() {
    // Taking the focus from an empty field brings its placeholder back through OnFieldFocusOut.
    focusHolder_->setFocus();
}

void CWarnWnd::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    // Typing starts at once: the field has the keyboard focus from the start.
    FocusField();
}

bool CWarnWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::FocusIn) OnFieldFocusIn();
        if (event->type() == QEvent::FocusOut) OnFieldFocusOut();
    }
    // The focus events are observed, not consumed, so the base class still decides whether the
    // field receives them.
    return SkinnedDialog::eventFilter(watched, event);
}

void CWarnWnd::DrawContent(Canvas& canvas) {
    canvas.FillRect(
        {fieldRect_.left - kBackdropPadX, fieldRect_.top - kBackdropPadY,
         fieldRect_.right + kBackdropPadX, fieldRect_.top + placeholderHeight_ + kBackdropPadY},
        look::kFieldFill);
    const QImage& sign = Skin().Get(look::kWarningSign);
    canvas.DrawAlpha(sign, fieldRect_.left - kSignLeftOfField, kSignTop);
    const int textX = fieldRect_.left + sign.width() + kLineGapAfterSign;
    canvas.SetFont(look::kDialogLineFont);
    DrawCentredText(canvas, Rect{textX, kSignTop, textX, kSignTop + sign.height()}, warningLine_,
                    look::kTextSelected, Centring::Vertical);
    if (!errorLine_.empty()) {
        canvas.SetFont(look::kEditFont);
        canvas.TextOut(textX, fieldRect_.top - kErrorLineAboveField, errorLine_,
                       look::kTextSelected);
    }
}

}  // namespace varna
