#pragma once

#include <functional>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class Reactor;

// How panels stretch their pictures: smoothly, or quickly while the operator
// drags the window's edge (the window paints smoothly again once it stops).
enum class StretchQuality { Invalid = 0, Smooth, Fast };

// Pointer shapes a panel asks for over the main window.
enum class PointerShape { Invalid = 0, Arrow, Hand };

// What panels use of the main window. The main window implements it; panel
// tests use a small off-screen host.
class PanelHost {
  public:
    static constexpr int kNoOwner = -1;

    virtual ~PanelHost() = default;

    virtual int CaptureOwner() const = 0;
    virtual void SetCaptureOwner(int slot) = 0;
    // Grabs / releases the pointer on the main window (no effect on the owner).
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;

    // Quick repaint of one panel's rectangle, and a full repaint.
    virtual void RedrawPanel(int slot) = 0;
    virtual void InvalidateAll() = 0;

    // Timers of panels run on the main window's reactor (owner = the panel).
    virtual Reactor& TimerReactor() = 0;
    virtual Size ClientSize() const = 0;

    // Draws straight onto what the window shows, inside clientRect (client
    // coordinates, clipped to it), and shows the result at once without
    // composing the panels again: the text edit's quick repaint and its
    // blinking caret. The default falls back to a full repaint, in which the
    // caret simply stays visible.
    virtual void PaintOnWindow(const Rect& clientRect, const std::function<void(Canvas&)>& paint) {
        (void)clientRect;
        (void)paint;
        InvalidateAll();
    }
    // Queues a left-button press at a client point, delivered after the
    // current handler returns and routed like a real press (hit test,
    // pop-ups, lastPressedPanel). A focused text edit hands on the press
    // that ended its focus this way. The default drops it.
    virtual void PostLButtonDown(unsigned flags, Point clientPoint) {
        (void)flags;
        (void)clientPoint;
    }

    // The pointer's shape over the window, and moving the pointer to a
    // client point (the map puts it back into its view while dragging).
    // The defaults do nothing.
    virtual void SetPointerShape(PointerShape shape) { (void)shape; }
    virtual void MovePointerTo(Point clientPoint) { (void)clientPoint; }

    virtual StretchQuality PictureQuality() const { return StretchQuality::Smooth; }

    // A press takes the mouse: owner = slot, pointer grabbed.
    void TakeMouse(int slot) {
        SetCaptureOwner(slot);
        CaptureMouse();
    }
    // Gives it back only if this slot still owns it.
    void GiveBackMouse(int slot) {
        if (CaptureOwner() != slot) return;
        SetCaptureOwner(kNoOwner);
        ReleaseMouse();
    }
};

}  // namespace varna
