#pragma once

#include <functional>

#include "platform/Geometry.h"
#include "widgets/PanelHost.h"

namespace varna {

class Canvas;

// Whether the operator may resize or maximise the window from its frame.
enum class FrameLock {
    Invalid = 0,
    Free,
    Locked,  // a floating window is open: the size stays as it is
};

// Whether the window works on something the operator waits for.
enum class Activity {
    Invalid = 0,
    Idle,
    Busy,
};

// What the main window logic needs of the real window on screen. MainWidget
// implements it over a QWidget; off-screen tests use OffscreenWindow.
class WindowPort {
  public:
    virtual ~WindowPort() = default;

    // Pointer grab (all mouse events to the window, even outside it).
    virtual void GrabPointer() = 0;
    virtual void ReleasePointer() = 0;
    // Schedules a repaint of part of the client area (client coordinates).
    virtual void Repaint(const Rect& area) = 0;
    // Draws onto the picture on screen inside area (clipped to it) and shows
    // it without composing the panels again. The paint may run later, at the
    // window's next paint, or not at all if a compose comes first: it must
    // own what it draws, and draw only what a compose would also show.
    virtual void PaintDirect(const Rect& area, const std::function<void(Canvas&)>& paint) = 0;
    virtual void HideWindow() = 0;
    virtual void SetFrameLock(FrameLock lock) = 0;
    virtual Size ClientSize() const = 0;
    // Pointer shape over the window and moving the pointer (client point).
    virtual void SetPointerShape(PointerShape shape) { (void)shape; }
    virtual void MovePointerTo(Point clientPoint) { (void)clientPoint; }
    // The busy pointer over the window while work runs in the background
    // (the window still takes input); Idle gives the panels' shape back.
    virtual void SetBusy(Activity activity) { (void)activity; }
};

// A window that is never shown: the client size is set by the test, repaint
// requests are only counted.
class OffscreenWindow : public WindowPort {
  public:
    explicit OffscreenWindow(Size size) : size_(size) {}

    void GrabPointer() override { grabbed_ = true; }
    void ReleasePointer() override { grabbed_ = false; }
    void Repaint(const Rect& /*area*/) override { ++repaints_; }
    void PaintDirect(const Rect& /*area*/, const std::function<void(Canvas&)>& /*paint*/) override {
        ++repaints_;
    }
    void HideWindow() override { hidden_ = true; }
    void SetFrameLock(FrameLock lock) override { lock_ = lock; }
    Size ClientSize() const override { return size_; }
    void SetBusy(Activity activity) override { activity_ = activity; }
    void SetPointerShape(PointerShape shape) override { pointer_ = shape; }

    void Resize(Size size) { size_ = size; }
    bool Grabbed() const { return grabbed_; }
    bool Hidden() const { return hidden_; }
    int Repaints() const { return repaints_; }
    FrameLock Lock() const { return lock_; }
    Activity CurrentActivity() const { return activity_; }
    PointerShape Pointer() const { return pointer_; }

  private:
    Size size_;
    bool grabbed_ = false;
    bool hidden_ = false;
    int repaints_ = 0;
    FrameLock lock_ = FrameLock::Free;
    Activity activity_ = Activity::Idle;
    PointerShape pointer_ = PointerShape::Arrow;
};

}  // namespace varna
