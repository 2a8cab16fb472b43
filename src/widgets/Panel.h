#pragma once

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class PanelHost;
class SkinSet;

// Button and modifier flags that come with every mouse event.
enum MouseFlags : unsigned {
    kMouseLeft = 0x0001,
    kMouseRight = 0x0002,
    kMouseShift = 0x0004,
    kMouseControl = 0x0008,
    kMouseMiddle = 0x0010,
    // Alt only changes what a drag does; it is no reason to take the mouse.
    kMouseAlt = 0x0020,
};

// Character codes the main window produces from keys.
enum CharCode : unsigned {
    kCharLeft = 5,
    kCharRight = 7,
    kCharBackspace = 8,
    kCharEnter = 9,
};

// A windowless panel: the main window lays it out, draws it into its
// off-screen picture and feeds it input with panel-local points.
class Panel {
  public:
    virtual ~Panel() = default;

    // Once at start-up, in slot order. Panels load their own pictures here.
    virtual void Initialise(PanelHost& host, int slot, const SkinSet& skin) {
        host_ = &host;
        slot_ = slot;
        skin_ = &skin;
    }
    // Proposed rectangle in client coordinates -> the rectangle to keep.
    virtual Rect Layout(const Rect& proposed) {
        rect_ = proposed;
        return rect_;
    }
    // Draws with the panel's top-left corner at origin.
    virtual void Draw(Canvas& canvas, Point origin) = 0;

    virtual void OnLButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnMouseMove(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnChar(unsigned /*code*/) {}
    // Wheel distance already divided by 10 (one notch = +-12).
    virtual void OnWheel(int /*distance*/) {}

    // Pop-up (context menu, drop-down list) the main window closes when a
    // press lands in another slot.
    virtual bool IsPopupVisible() const { return false; }
    virtual void ClosePopup() {}
    // Panels drawn over the background picture in a quick repaint.
    virtual bool DrawsTransparently() const { return false; }
    // The part of the panel (panel-local) that every Draw covers with opaque
    // pixels: what lies beneath need not be drawn first. Empty for none.
    virtual Rect OpaqueRect() const { return Rect{}; }

    const Rect& PanelRect() const { return rect_; }
    int Slot() const { return slot_; }

  protected:
    PanelHost* host_ = nullptr;
    const SkinSet* skin_ = nullptr;
    int slot_ = -1;
    Rect rect_;
};

}  // namespace varna
