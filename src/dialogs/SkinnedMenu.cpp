/*
 * Shows a pop-up list of items and makes the caller wait until it closes. Exec runs a nested event
 * loop; the Qt event handlers only convert their arguments and pass them to MoveTo, ReleaseAt and
 * PressKey. Mouse and keys share one hovered row, and a choice goes through Choose, which stores
 * the index and hides the window. Hiding is what ends the wait, through hideEvent, so a close with
 * no choice takes the same way out.
 */
#include "SkinnedMenu.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "widgets/CDropList.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/TextMeter.h"

namespace varna {

SkinnedMenu::SkinnedMenu(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    // Compose fills the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Resize();
}

SkinnedMenu::~SkinnedMenu() = default;

// "&Open" is shown as "Open" with the letter O. If several letters are marked the last one counts,
// and an "&" at the very end is shown as text.
void SkinnedMenu::AddItem(std::string_view text) {
    Item item;
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString shown;
    for (qsizetype i = 0; i < wide.size(); ++i) {
        if (wide[i] == QLatin1Char('&') && i + 1 < wide.size()) {
            item.mnemonic = wide[i + 1].toUpper();
            continue;
        }
        shown += wide[i];
    }
    item.gbkText = gbk::FromUtf16(shown.toStdU16String());
    items_.push_back(std::move(item));
    Resize();
}

void SkinnedMenu::Resize() {
    TextMeter meter(look::kEditFont);
    int width = kMinWidthPx;
    for (const Item& item : items_) {
        // A text 70 pixels wide gives 70 + 2 * 20 = 110; one of 50 gives 90 and the minimum of 100
        // stands.
        width = std::max(width, meter.Width(item.gbkText) + 2 * kTextPadPx);
    }
    const int rows = std::max(ItemCount(), 1);
    setFixedSize(width, rows * CDropList::kRowHeight);
}

int SkinnedMenu::Exec(const QPoint& globalPos) {
    chosen_ = -1;
    hovered_ = -1;
    // Just off the pointer, so that it starts on no row.
    move(globalPos + QPoint(kOffsetFromPointerPx, kOffsetFromPointerPx));
    show();
    QEventLoop loop;
    loop_ = &loop;
    // If the menu was hidden again during show, its quit came before the loop ran and would be
    // lost; exec would then wait with nothing to end it.
    if (isVisible()) loop.exec();
    // The loop lives on this stack frame, so a later hideEvent must not find its address.
    loop_ = nullptr;
    return chosen_;
}

int SkinnedMenu::RowAt(Point p) const {
    // A negative y must be refused before the division, which rounds toward zero and would make -5
    // row 0.
    if (p.x < 0 || p.x >= width() || p.y < 0) return -1;
    const int row = p.y / CDropList::kRowHeight;
    return row < ItemCount() ? row : -1;
}

void SkinnedMenu::MoveTo(Point p) {
    const int row = RowAt(p);
    if (row == hovered_) return;
    hovered_ = row;
    update();
}

void SkinnedMenu::ReleaseAt(Point p) {
    // Only a row the pointer has moved onto counts: the release of the
    // press that opened the menu must not choose anything.
    const int row = RowAt(p);
    if (row >= 0 && row == hovered_) Choose(row);
}

bool SkinnedMenu::PressKey(int qtKey, const QString& text) {
    switch (qtKey) {
        case Qt::Key_Escape:
            Choose(-1);
            return true;
        case Qt::Key_Up:
            // From the first row, or from none, Up wraps to the last row.
            hovered_ = hovered_ <= 0 ? ItemCount() - 1 : hovered_ - 1;
            update();
            return true;
        case Qt::Key_Down:
            hovered_ = hovered_ + 1 >= ItemCount() ? 0 : hovered_ + 1;
            update();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no row hovered, Enter is swallowed and the menu stays open.
            if (hovered_ >= 0) Choose(hovered_);
            return true;
        default:
            break;
    }
    if (text.size() == 1) {
        const QChar letter = text[0].toUpper();
        // When two items share a letter, the first one added is chosen.
        for (int i = 0; i < ItemCount(); ++i) {
            if (!items_[static_cast<std::size_t>(i)].mnemonic.isNull() &&
                items_[static_cast<std::size_t>(i)].mnemonic == letter) {
                Choose(i);
                return true;
            }
        }
    }
    return false;
}

void SkinnedMenu::Choose(int item) {
    chosen_ = item;
    hide();
}

QImage SkinnedMenu::Compose() const {
    QImage picture(width(), height(), QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(picture);
    canvas.FillRect({0, 0, width(), height()}, look::kListBackground);
    canvas.SetFont(look::kEditFont);
    const int rowHeight = CDropList::kRowHeight;
    for (int k = 0; k < ItemCount(); ++k) {
        const int top = rowHeight * k;
        if (k == hovered_) canvas.FillRect({0, top, width(), top + rowHeight}, look::kListHover);
        const std::string& text = items_[static_cast<std::size_t>(k)].gbkText;
        DrawCentredText(canvas, Rect{0, top, width(), top + rowHeight}, text, look::kTextNormal);
    }
    return picture;
}

void SkinnedMenu::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(0, 0, Compose());
}

void SkinnedMenu::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MoveTo({p.x(), p.y()});
}

void SkinnedMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    const QPoint p = event->position().toPoint();
    ReleaseAt({p.x(), p.y()});
}

void SkinnedMenu::keyPressEvent(QKeyEvent* event) {
    if (!PressKey(event->key(), event->text())) QWidget::keyPressEvent(event);
}

void SkinnedMenu::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The pointer is null when the widget is hidden outside Exec.
    if (loop_ != nullptr) loop_->quit();
}

}  // namespace varna
