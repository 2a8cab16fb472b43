#include "app/AboutDialog.h"

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"

#ifndef VARNA_VERSION
#error "VARNA_VERSION comes from the project's version"
#endif

namespace varna {

namespace {
constexpr std::string_view kTitle = "关于 VARNA系统配置工具";
constexpr std::string_view kProductLine = "VARNA  VARNA系统配置工具 " VARNA_VERSION_SHORT " 版";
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
      title_(gbk::FromUtf8(kTitle)),
      lines_{gbk::FromUtf8(kProductLine), gbk::FromUtf8(kVersionLine),
             gbk::FromUtf8(kVendorAddress)} {
    SetButtons(Buttons::OkOnly);
    setWindowTitle(QString::fromUtf8(kTitle.data(), static_cast<qsizetype>(kTitle.size())));
}

std::string_view AboutDialog::Version() {
    return VARNA_VERSION;
}

void AboutDialog::DrawContent(Canvas& canvas) {
    const QImage& logo = Skin().Logo();
    const int markSide = logo.height();
    canvas.DrawAlpha(logo, Rect{0, 0, markSide, markSide},
                     Rect::FromSize(kMarkLeft, kMarkTop, kMarkSizePx, kMarkSizePx));
    canvas.SetFont(look::kDialogLineFont);
    const int titleLeft = kMarkLeft + kMarkSizePx + kTitleGap;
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
