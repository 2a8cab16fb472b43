/*
 * Shared drawing and geometry for the drop-down fields, kept free of state so that each page
 * passes in its own picture and rectangles.
 */
#include "PageFields.h"

#include "platform/Canvas.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"

namespace varna {

namespace {
// The arrow at the picture's right end; text is centred left of it.
constexpr int kArrowWidthPx = 27;
// The list is narrower than the field by the arrow's width.
constexpr int kListRightInsetPx = 26;
constexpr int kShippedFieldHeightPx = 25;
}  // namespace

void DrawFieldFace(Canvas& canvas, const QImage& face, const Rect& field,
                   std::string_view gbkText) {
    const int w = field.Width();
    const int h = field.Height();
    // A narrower picture is skipped, but the text is still drawn.
    if (face.width() >= w) {
        // The right part takes the odd pixel: width 121 splits into 60 and 61.
        const int half = w / 2;
        canvas.Copy(face, Rect::FromSize(0, 0, half, h), field.left, field.top);
        canvas.Copy(face, Rect::FromSize(face.width() - (w - half), 0, w - half, h),
                    field.left + half, field.top);
    }
    if (gbkText.empty()) return;
    DrawCentredText(canvas, Rect{field.left, field.top, field.right - kArrowWidthPx, field.bottom},
                    gbkText, look::kTextNormal);
}

// The result is the field moved down by its height: with both origins at 0 and height 25, {120,
// 45, 240, 70} gives {120, 70, 214, 95}.
Rect DropAnchor(const Rect& panel, const Rect& area, const Rect& field, int fieldHeight) {
    const int x0 = panel.left + area.left;
    const int y0 = panel.top + area.top;
    return {x0 + field.left, y0 + field.top + fieldHeight, x0 + field.right - kListRightInsetPx,
            y0 + field.bottom + fieldHeight};
}

int FieldHeight(const SkinSet& skin, std::string_view path) {
    return skin.SizeOr(path, Size{0, kShippedFieldHeightPx}).height;
}

}  // namespace varna
