#pragma once

#include <QMessageBox>
#include <string_view>

class QWidget;

namespace varna {

// Room the window manager takes from a caption: its icon and the close,
// minimise and maximise buttons, with some slack for a larger title font.
inline constexpr int kCaptionFrameAllowancePx = 160;

// A stock message box with an OK button, at least as wide as its caption
// needs: otherwise the box sizes itself to a short text and the window
// manager cuts the caption down to its first and last characters. UTF-8.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, std::string_view caption,
                    std::string_view text);

// The width ShowMessageBox gives at least, for a caption in font.
int MessageBoxMinWidth(const QFont& font, std::string_view caption);

}  // namespace varna
