/*
 * Paints up to two centred lines of text on the skinned dialog. SetLines stores them as GBK and
 * asks for a repaint, and DrawContent places each line that is not empty.
 */
#include "CWarnDlg.h"

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"

namespace varna {

CWarnDlg::CWarnDlg(QWidget* parent, const SkinSet& skin) : SkinnedDialog(parent, skin) {}

void CWarnDlg::SetLines(std::string_view firstLine, std::string_view secondLine) {
    firstLine_ = gbk::FromUtf8(firstLine);
    secondLine_ = gbk::FromUtf8(secondLine);
    update();
}

void CWarnDlg::DrawContent(Canvas& canvas) {
    const int width = ClientSize().width;
    canvas.SetFont(look::kDialogLineFont);
    if (!firstLine_.empty()) {
        DrawCentredText(canvas, Rect{0, kFirstLineY, width, kFirstLineY}, firstLine_,
                        look::kTextSelected, Centring::Horizontal);
    }
    if (!secondLine_.empty()) {
        const Size text = canvas.TextExtent(secondLine_);
        // The text's own height is part of the offset: 16 pixel text starts at 76. A line wider
        // than the window gets a negative x and overhangs both sides equally.
        canvas.TextOut((width - text.width) / 2, kSecondLineGap + text.height, secondLine_,
                       look::kTextSelected);
    }
}

}  // namespace varna
