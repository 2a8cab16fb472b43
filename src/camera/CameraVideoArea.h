#pragma once

#include <functional>
#include <string>

#include "camera/CVideoPlayer.h"
#include "platform/Geometry.h"

namespace varna {

class Reactor;
class VideoSurface;

// The preview area of the camera window: the native surface over it, the
// player drawing into it, and what the window says about the stream beside
// the picture. The surface is black whenever no picture plays: a stream that
// fails or goes silent is stopped, so that no frozen frame stays behind.
//
//   Play -> Connecting -> (picture) None
//                      -> (ended before data) Failed, player stopped
//   (picture) None     -> (source gone or silent) Stalled, player stopped
//   Stop               -> None
class CameraVideoArea {
  public:
    // How often a running preview is looked at; a stalled one is noticed
    // once the remuxer's silence timeout has passed.
    static constexpr int kWatchIntervalMs = 250;

    enum class Notice { Invalid = 0, None, Connecting, Failed, Stalled };

    CameraVideoArea() = default;
    ~CameraVideoArea();
    CameraVideoArea(const CameraVideoArea&) = delete;
    CameraVideoArea& operator=(const CameraVideoArea&) = delete;

    // The reactor whose timer watches the stream; onNoticeChange redraws.
    void Initialise(Reactor& reactor, std::function<void()> onNoticeChange);
    // The native child window for the preview; none off-screen.
    void SetSurface(VideoSurface* surface);

    // Window-local rectangle of the picture.
    void SetLocalRect(const Rect& rect) { rect_ = rect; }
    const Rect& LocalRect() const { return rect_; }
    // The window moved to windowLeft, windowTop (main window client area).
    void Place(int windowLeft, int windowTop);
    void Show();
    void Hide();

    void Play(const std::string& utf8Address);
    void Stop();
    Notice CurrentNotice() const { return notice_; }
    CVideoPlayer& Player() { return player_; }

  private:
    void Watch();
    void SetNotice(Notice notice);

    Reactor* reactor_ = nullptr;
    std::function<void()> onNoticeChange_;
    VideoSurface* surface_ = nullptr;
    CVideoPlayer player_;
    Rect rect_;
    Notice notice_ = Notice::None;
};

}  // namespace varna
