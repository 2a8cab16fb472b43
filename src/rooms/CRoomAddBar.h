#pragma once

#include <string>

#include "widgets/Panel.h"
#include "widgets/Tr.h"

namespace varna {

class CRoomList;
class DialogHost;

// The strip under the room list (panel slot 1) with the "添 加" button that
// opens the add-device window. It has no background of its own.
//
//   press (or double-click) on the button -> pressed look, the bar takes the mouse
//   release, wherever the pointer is      -> add-device window; on OK the room is added
class CRoomAddBar : public Panel {
  public:
    static constexpr int kHeightPx = 120;
    static constexpr int kButtonHeightPx = 30;

    explicit CRoomAddBar(CRoomList& rooms);

    // Without a dialog host the button only shows its pressed look.
    void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    // Keeps the proposed rectangle at 120 pixels high; the button fills the
    // bottom 30 pixels.
    Rect Layout(const Rect& proposed) override;
    void Draw(Canvas& canvas, Point origin) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override { OnLButtonDown(flags, p); }
    void OnLButtonUp(unsigned flags, Point p) override;
    bool DrawsTransparently() const override { return true; }

    const Rect& ButtonRect() const { return buttonRect_; }
    bool Pressed() const { return pressed_; }

  private:
    enum class PressedItem {
        Invalid = 0,
        None,
        AddButton,
    };

    void Repaint();
    void AddFromWindow();

    CRoomList& rooms_;
    DialogHost* dialogs_ = nullptr;
    Rect buttonRect_;  // panel-local
    tr::TrText caption_;
    bool pressed_ = false;
    PressedItem pressedItem_ = PressedItem::None;
};

}  // namespace varna
