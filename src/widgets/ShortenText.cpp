/*
 * Cuts GBK text to a pixel width by measuring ever longer prefixes in the canvas's font. The tag
 * variant first sets aside room for the close mark and the trailing blanks, then shortens to what
 * remains.
 */
#include "widgets/ShortenText.h"

#include "platform/Canvas.h"
#include "platform/Gbk.h"

namespace varna {

std::string ShortenToWidth(Canvas& canvas, std::string_view gbkText, int maxWidthPx) {
    if (canvas.TextExtent(gbkText).width <= maxWidthPx) return std::string(gbkText);
    static const std::string kEllipsis = gbk::FromUtf8("…");
    std::string best;
    std::size_t end = 0;
    while (end < gbkText.size()) {
        end += gbk::CharLength(gbkText, end);
        std::string candidate(gbkText.substr(0, end));
        candidate += kEllipsis;
        // Stops at the first prefix that is too wide; best still holds the one before it, or
        // nothing.
        if (canvas.TextExtent(candidate).width > maxWidthPx) break;
        best = std::move(candidate);
    }
    return best;
}

std::string FitTagText(Canvas& canvas, std::string_view gbkText, int maxTagWidthPx,
                       TagGeometry geometry) {
    if (gbkText.empty()) return {};
    std::string blanks;
    // At most one blank per pixel, whatever the font makes of a blank.
    while (canvas.TextExtent(blanks).width < geometry.textInsetPx &&
           static_cast<int>(blanks.size()) < geometry.textInsetPx) {
        blanks += ' ';
    }
    const int blanksPx = canvas.TextExtent(blanks).width;
    // A 100 pixel tag with a 16 pixel mark and 8 pixels of blanks leaves 76 for the text.
    std::string text =
        ShortenToWidth(canvas, gbkText, maxTagWidthPx - geometry.closeMarkPx - blanksPx);
    if (text.empty()) return {};
    return text + blanks;
}

}  // namespace varna
