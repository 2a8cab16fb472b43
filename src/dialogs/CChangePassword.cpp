/*
 * Asks for the old password and twice for the new one, and stores the new one through
 * AdminPassword. The constructor lays out three rows whose rectangles serve both the edit fields
 * and the painting. OnOk checks the fields in a fixed order; a failed check goes through Reject,
 * which sets the error line that DrawContent paints and leaves the dialog open. Only a stored
 * change reaches Finish.
 */
#include "CChangePassword.h"

#include <QLineEdit>

#include "auth/AdminPassword.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/TextMeter.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

constexpr std::string_view kTitle = VARNA_TR_NOOP("CChangePassword", "修改管理员密码");
constexpr std::string_view kLabels[] = {VARNA_TR_NOOP("CChangePassword", "原密码"),
                                        VARNA_TR_NOOP("CChangePassword", "新密码"),
                                        VARNA_TR_NOOP("CChangePassword", "确认新密码")};
constexpr std::string_view kWrongOld = VARNA_TR_NOOP("CChangePassword", "原密码错误，请重新输入!");
constexpr std::string_view kEmptyNew = VARNA_TR_NOOP("CChangePassword", "新密码不能为空!");
constexpr std::string_view kMismatch = VARNA_TR_NOOP("CChangePassword", "两次输入的新密码不一致!");
constexpr std::string_view kNotSaved = VARNA_TR_NOOP("CChangePassword", "新密码无法保存!");

// Taller than the other small dialogs to hold three fields.
constexpr int kClientHeight = 290;
constexpr int kSignLeft = 30;
constexpr int kSignTop = 20;
constexpr int kTitleGap = 15;
constexpr int kLabelLeft = 40;
constexpr int kFieldLeft = 160;
constexpr int kFieldRightInset = 40;
constexpr int kFirstFieldTop = 80;
// Rows start at 80, 122 and 164. With text 16 pixels high a backdrop covers 32 of the 42, leaving
// 10 between rows.
constexpr int kFieldPitch = 42;
constexpr int kBackdropPadX = 10;
constexpr int kBackdropPadY = 8;
constexpr int kErrorLineBelowBackdrop = 10;
constexpr int kMaxPasswordChars = 64;

// Passwords are checked and stored as GBK bytes, so each field goes through this same conversion.
std::string FieldBytes(const QLineEdit& field) {
    return gbk::FromUtf16(field.text().toStdU16String());
}

}  // namespace

CChangePassword::CChangePassword(QWidget* parent, const SkinSet& skin, AdminPassword& password)
    : SkinnedDialog(parent, skin),
      password_(password),
      title_(VARNA_TR("CChangePassword", kTitle)) {
    // The height must be set before the fields are placed, and the width read back here also fixes
    // their right edge.
    SetClientSize({ClientSize().width, kClientHeight});
    TextMeter meter(look::kEditFont);
    textHeight_ = meter.Extent(VARNA_TR("CChangePassword", kLabels[0])).height;
    // The index carries meaning: 0 is the old password, 1 the new one, 2 its repetition. OnOk and
    // the field accessors rely on this order.
    for (int i = 0; i < kFieldCount; ++i) {
        labels_[i] = VARNA_TR("CChangePassword", kLabels[i]);
        const int top = kFirstFieldTop + i * kFieldPitch;
        fieldRects_[i] = {kFieldLeft, top, ClientSize().width - kFieldRightInset,
                          top + textHeight_ + 2};
        fields_[i] = MakeField(fieldRects_[i]);
        fields_[i]->setEchoMode(QLineEdit::Password);
        // Counts characters, not GBK bytes, so a password of Chinese characters can be longer than
        // 64 bytes.
        fields_[i]->setMaxLength(kMaxPasswordChars);
    }
}

// With -1 for both bounds the i >= 0 test ends the loop at once and the focus stays where it was.
// With 1 and 2 both new fields are emptied and the first of them gets the focus.
void CChangePassword::Reject(std::string_view utf8Reason, int firstWrong, int lastWrong) {
    errorLine_ = gbk::FromUtf8(utf8Reason);
    // Only the fields found wrong are emptied; what was right stays typed.
    for (int i = firstWrong; i <= lastWrong && i >= 0; ++i) fields_[i]->clear();
    if (firstWrong >= 0) fields_[firstWrong]->setFocus();
    update();
}

// The order decides which message appears: a wrong old password hides faults in the new one, and
// an empty new password is reported as empty even if the repetition holds text. Change runs only
// after the other checks have passed.
void CChangePassword::OnOk() {
    const std::string newPassword = FieldBytes(*fields_[1]);
    if (!password_.Matches(FieldBytes(*fields_[0])))
        return Reject(VARNA_TR_UTF8("CChangePassword", kWrongOld), 0, 0);
    if (newPassword.empty()) return Reject(VARNA_TR_UTF8("CChangePassword", kEmptyNew), 1, 2);
    if (newPassword != FieldBytes(*fields_[2]))
        return Reject(VARNA_TR_UTF8("CChangePassword", kMismatch), 1, 2);
    // Nothing typed was wrong here, so no field is emptied and OK can be pressed again as it
    // stands.
    if (!password_.Change(newPassword))
        return Reject(VARNA_TR_UTF8("CChangePassword", kNotSaved), -1, -1);
    // The dialog object can outlive its closing, so the typed passwords are removed from the
    // fields first.
    for (QLineEdit* field : fields_) field->clear();
    Finish(DialogResult::Ok);
}

void CChangePassword::DrawContent(Canvas& canvas) {
    const QImage& sign = Skin().Get(look::kWarningSign);
    canvas.DrawAlpha(sign, kSignLeft, kSignTop);
    canvas.SetFont(look::kDialogLineFont);
    const int titleLeft = kSignLeft + sign.width() + kTitleGap;
    // The rectangle has no width: only vertical centring is asked for, so the title starts at
    // titleLeft.
    DrawCentredText(canvas, Rect{titleLeft, kSignTop, titleLeft, kSignTop + sign.height()}, title_,
                    look::kTextSelected, Centring::Vertical);
    canvas.SetFont(look::kEditFont);
    for (int i = 0; i < kFieldCount; ++i) {
        const Rect& f = fieldRects_[i];
        canvas.FillRect({f.left - kBackdropPadX, f.top - kBackdropPadY, f.right + kBackdropPadX,
                         f.top + textHeight_ + kBackdropPadY},
                        look::kFieldFill);
        canvas.TextOut(kLabelLeft, f.top, labels_[i], look::kTextNormal);
    }
    // Placed from the last row's backdrop: with text 16 pixels high, 164 + 16 + 8 + 10 puts it at
    // 198.
    if (!errorLine_.empty()) {
        const Rect& last = fieldRects_[kFieldCount - 1];
        canvas.TextOut(kLabelLeft, last.top + textHeight_ + kBackdropPadY + kErrorLineBelowBackdrop,
                       errorLine_, look::kTextSelected);
    }
}

}  // namespace varna
