/*
 * Lets the operator edit one name and hands it back as GBK. The caller sets the title and the
 * current name before running the dialog; OnOk checks the typed text, and either replaces the
 * title with the reason and stays open, or stores the name and finishes. Name() therefore changes
 * only on a successful OK.
 */
#include "CRename.h"

#include <QLineEdit>

#include "GbkLengthValidator.h"
#include "NamePrompt.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/TextMeter.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

// The glyphs whose height sizes the field's backdrop ("字高").
constexpr std::string_view kMeasureText = "字高";
constexpr int kSignTop = 25;
constexpr int kSignLeftOfField = 20;
constexpr int kBackdropPadX = 10;
constexpr int kBackdropPadY = 5;
constexpr int kFieldExtraHeight = 2;

}  // namespace

CRename::CRename(QWidget* parent, const SkinSet& skin) : SkinnedDialog(parent, skin) {
    TextMeter meter(look::kEditFont);
    textHeight_ = meter.Extent(gbk::FromUtf8(kMeasureText)).height;
    const Rect place = DialogUnitsToPixels(42, 59, 175, 15);
    // The bottom given by the dialog units is dropped in favour of the measured text height, so
    // the field fits the font.
    fieldRect_ = {place.left, place.top, place.right, place.top + textHeight_ + kFieldExtraHeight};
    field_ = MakeField(fieldRect_);
    // The limit is in bytes: 20 allow ten Chinese characters or twenty ASCII ones. The field is
    // the validator's parent and deletes it.
    field_->setValidator(new GbkLengthValidator(kMaxNameBytes, field_));
}

void CRename::SetTitle(std::string_view utf8Title) {
    title_ = gbk::FromUtf8(utf8Title);
    update();
}

// Qt does not run the validator on text set from code, so a longer current name is still shown
// whole.
void CRename::SetName(std::string_view gbkName) {
    field_->setText(QString::fromStdU16String(gbk::ToUtf16(gbkName)));
}

void CRename::OnOk() {
    // A name that cannot be stored as typed stays in the field, and the
    // title line says why.
    const gbk::NameFault fault = CheckTypedName(field_->text());
    if (fault != gbk::NameFault::None) {
        title_ = VARNA_TR("NamePrompt", NamePrompt(fault));
        update();
        return;
    }
    name_ = gbk::FromUtf16(field_->text().toStdU16String());
    Finish(DialogResult::Ok);
}

void CRename::DrawContent(Canvas& canvas) {
    canvas.FillRect(
        {fieldRect_.left - kBackdropPadX, fieldRect_.top - kBackdropPadY,
         fieldRect_.right + kBackdropPadX, fieldRect_.top + textHeight_ + kBackdropPadY},
        look::kFieldFill);
    const QImage& sign = Skin().Get(look::kWarningSign);
    canvas.DrawAlpha(sign, fieldRect_.left - kSignLeftOfField, kSignTop);
    canvas.SetFont(look::kDialogLineFont);
    // The sign starts 20 pixels left of the field, so adding its width to the field's left edge
    // leaves a 20 pixel gap before the title.
    const int titleLeft = fieldRect_.left + sign.width();
    DrawCentredText(canvas, Rect{titleLeft, kSignTop, titleLeft, kSignTop + sign.height()}, title_,
                    look::kTextSelected, Centring::Vertical);
}

}  // namespace varna
