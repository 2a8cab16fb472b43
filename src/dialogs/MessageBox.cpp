#include "MessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include "RunModal.h"

namespace varna {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window manager's title font is not known here; the box's own font,
// half as wide again, stands in for it.
constexpr int kTitleFontScalePercent = 150;

}  // namespace

int MessageBoxMinWidth(const QFont& font, std::string_view caption) {
    const int captionPx = QFontMetrics(font).horizontalAdvance(FromUtf8(caption));
    return captionPx * kTitleFontScalePercent / 100 + kCaptionFrameAllowancePx;
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, std::string_view caption,
                    std::string_view text) {
    QMessageBox box(icon, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok, parent);
    // QMessageBox fixes its own size from its contents and ignores a minimum
    // width; a spacer across the bottom of its grid is what it honours.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(MessageBoxMinWidth(box.font(), caption), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    RunModal(box);
}

}  // namespace varna
