/*
 * Lays out and paints the content of the About box. The constructor composes the title and the
 * three lines below it once, so DrawContent only places finished strings beside and under the
 * mark, which it cuts from the left end of the skin's logo.
 */
#include "app/AboutDialog.h"

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/Tr.h"

#ifndef VARNA_VERSION
#error "VARNA_VERSION comes from the project's version"
#endif

namespace varna {

namespace {
constexpr char kTitle[] = VARNA_TR_NOOP("AboutDialog", "关于 VARNA系统配置工具");
// %1: the short version.
constexpr char kProductLine[] = VARNA_TR_NOOP("AboutDialog", "VARNA  VARNA系统配置工具 %1 版");
// Adjacent literals are joined at compile time, so VARNA_VERSION has to be a string literal.
constexpr std::string_view kVersionLine = "Ver" VARNA_VERSION;
constexpr std::string_view kVendorAddress = "www.varna.example";

// The product mark (the logo's square left end) where the other dialogs
// show their warning sign, and the title line beside it.
constexpr int kMarkLeft = 40;
constexpr int kMarkTop = 22;
constexpr int kMarkSizePx = 36;
constexpr int kTitleGap = 15;
constexpr int kFirstLineTop = 78;
constexpr int kLinePitch = 24;
constexpr FontSpec kLineFont{FontFace::Hei, 12};
}  // namespace

AboutDialog::AboutDialog(QWidget* parent, const SkinSet& skin)
    : SkinnedDialog(parent, skin),
      title_(VARNA_TR("AboutDialog", kTitle)),
      lines_{gbk::FromUtf8(QString::fromStdString(VARNA_TR_UTF8("AboutDialog", kProductLine))
                               .arg(QStringLiteral(VARNA_VERSION_SHORT))
                               .toStdString()),
             gbk::FromUtf8(kVersionLine), gbk::FromUtf8(kVendorAddress)} {
    SetButtons(Buttons::OkOnly);
    setWindowTitle(QString::fromStdString(VARNA_TR_UTF8("AboutDialog", kTitle)));
}

std::string_view AboutDialog::Version() {
    return VARNA_VERSION;
}

void AboutDialog::DrawContent(Canvas& canvas) {
    const QImage& logo = Skin().Logo();
    // The logo's height gives the side of the square taken from its left end, so a logo of another
    // size still yields a whole mark, scaled to 36 by 36 pixels.
    const int markSide = logo.height();
    canvas.DrawAlpha(logo, Rect{0, 0, markSide, markSide},
                     Rect::FromSize(kMarkLeft, kMarkTop, kMarkSizePx, kMarkSizePx));
    canvas.SetFont(look::kDialogLineFont);
    // 40 + 36 + 15 puts the text at x = 91; the lines below the title share this edge and start at
    // y = 78, 102 and 126.
    const int titleLeft = kMarkLeft + kMarkSizePx + kTitleGap;
    // Centring is vertical only, so the rectangle supplies the left edge and the height, and its
    // width can be zero.
    DrawCentredText(canvas, Rect{titleLeft, kMarkTop, titleLeft, kMarkTop + kMarkSizePx}, title_,
                    look::kTextSelected, Centring::Vertical);
    canvas.SetFont(kLineFont);
    int top = kFirstLineTop;
    for (const std::string& line : lines_) {
        canvas.TextOut(kMarkLeft + kMarkSizePx + kTitleGap, top, line, look::kTextNormal);
        top += kLinePitch;
    }
}

}  // namespace varna
