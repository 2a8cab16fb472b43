/*
 * Measures a line of text once, when it is set, and paints it later in a padded box pushed back
 * from the right and bottom edges. SetOwner has to come before SetText, since the box size is
 * worked out only with an owner.
 */
#include "CHoverTip.h"

#include <QImage>

#include "Look.h"
#include "TextMeter.h"
#include "platform/Canvas.h"

namespace varna {
namespace {

constexpr int kPadX = 20;
constexpr int kPadY = 5;

}  // namespace

CHoverTip::CHoverTip() : meter_(std::make_unique<TextMeter>(look::kTipFont)) {}

CHoverTip::~CHoverTip() = default;

void CHoverTip::SetOwner(PanelHost& owner) {
    owner_ = &owner;
}

void CHoverTip::SetText(std::string_view gbkText, const Rect& bounds) {
    text_ = gbkText;
    // Only the size is kept, so Draw expects x and y relative to the bounds' own corner.
    bounds_ = {0, 0, bounds.Width(), bounds.Height()};
    if (!owner_) return;
    const Size text = meter_->Extent(text_);
    boxSize_ = {text.width + 2 * kPadX, text.height + 2 * kPadY};
}

void CHoverTip::Draw(Canvas& canvas, int x, int y) const {
    if (boxSize_.width <= 0 || boxSize_.height <= 0) return;
    // With bounds 400 wide and a box of 100, x = 350 becomes 300. A box wider than the bounds gets
    // a negative x and loses its left part.
    if (x > bounds_.Width() - boxSize_.width) x = bounds_.Width() - boxSize_.width;
    if (y > bounds_.Height() - boxSize_.height) y = bounds_.Height() - boxSize_.height;
    QImage box(boxSize_.width, boxSize_.height, QImage::Format_ARGB32_Premultiplied);
    {
        Canvas boxCanvas(box);
        boxCanvas.FillRect({0, 0, boxSize_.width, boxSize_.height}, look::kTipBackground);
        boxCanvas.SetFont(look::kTipFont);
        boxCanvas.TextOut(kPadX, kPadY, text_, look::kTextNormal);
    }
    canvas.Copy(box, x, y);
}

}  // namespace varna
