#pragma once

#include "platform/Geometry.h"

namespace varna {

class Reactor;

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
