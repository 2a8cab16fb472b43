#pragma once

#include <QImage>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

class QEventLoop;

namespace varna {

// A small pop-up menu drawn like the drop-down list: grey rows 30 pixels
// high, texts centred in the 11-point face, the row under the pointer
// lighter. A real pop-up window, so it may reach beyond the main window.
//
//   move over a row        -> that row is hovered
//   release on the hovered row -> that row is chosen, the menu closes
//   press outside, Esc     -> closes, nothing chosen
//   Up / Down, Enter       -> move the hover, choose the hovered row
//   an item's marked letter -> chooses that item
class SkinnedMenu : public QWidget {
  public:
    static constexpr int kMinWidthPx = 100;
    static constexpr int kTextPadPx = 20;
    static constexpr int kOffsetFromPointerPx = 2;

    explicit SkinnedMenu(QWidget* parent);
    ~SkinnedMenu() override;

    // UTF-8; "&" marks the item's letter and is not shown.
    void AddItem(std::string_view text);

    // Shows the menu with its top-left at a global point and waits until it
    // closes; the chosen item, or -1.
    int Exec(const QPoint& globalPos);

    // Client points; what Qt's events call, and tests directly.
    void MoveTo(Point p);
    void ReleaseAt(Point p);
    bool PressKey(int qtKey, const QString& text = {});

    int Hovered() const { return hovered_; }
    int Chosen() const { return chosen_; }
    int ItemCount() const { return static_cast<int>(items_.size()); }
    QImage Compose() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Item {
        std::string gbkText;  // as shown
        QChar mnemonic;       // upper case; null when none
    };

    int RowAt(Point p) const;
    void Choose(int item);
    void Resize();

    std::vector<Item> items_;
    int hovered_ = -1;
    int chosen_ = -1;
    QEventLoop* loop_ = nullptr;
};

}  // namespace varna
