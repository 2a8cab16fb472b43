#pragma once

#include <cstdint>
#include <functional>

#include "platform/Geometry.h"

namespace varna {

// The native child window of the main window that the preview draws into.
// The main window implements it over a real widget; without one (off-screen
// tests) the camera window simply has no surface.
class VideoSurface {
  public:
    virtual ~VideoSurface() = default;

    virtual void ShowSurface() = 0;
    virtual void HideSurface() = 0;
    // Client coordinates of the main window; repaints the surface.
    virtual void MoveSurface(const Rect& clientRect) = 0;
    // Makes the surface black again once no picture plays in it (a player
    // may leave its last frame behind). A surface is black until something
    // draws into it.
    virtual void ClearSurface() = 0;
    // The native window (X11 window id, Windows HWND), created on first use;
    // 0 when there is none.
    virtual std::uintptr_t NativeHandle() = 0;
    // Called right before the native window is destroyed, so that nothing is
    // left drawing into it. One listener; an empty function removes it.
    virtual void SetWindowGoingListener(std::function<void()> listener) = 0;
};

}  // namespace varna
