#pragma once

#include <memory>
#include <string>

#include "camera/VideoEngine.h"

namespace varna {

class VideoSurface;

// Plays one camera's RTSP stream into the video surface. The player itself
// (libVLC, libavformat) is in the video module, loaded on the first Play, so
// that a start-up without a preview does not load its libraries; without the
// module Play fails and says why on stderr once.
//
//   no instance -> instance (first Play) -> released (Release / destruction)
//   player: none -> playing (Play) -> none (Stop, or the next Play)
//
// Every call comes from the user-interface thread and returns without
// waiting for the network. Whenever no stream plays the surface is cleared,
// so that no earlier picture stays on it.
class CVideoPlayer {
  public:
    CVideoPlayer();
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    // The surface to draw into (its native window is asked for at Play).
    void SetVideoWindow(VideoSurface* surface);
    // Address as UTF-8; false when nothing was started.
    bool Play(const std::string& utf8Address);
    void Stop();
    void Release();

    bool HasInstance() const { return engine_ && engine_->HasInstance(); }
    bool IsPlaying() const { return engine_ && engine_->IsPlaying(); }
    const std::string& Address() const { return address_; }
    // Size of the decoded picture; false until a frame was decoded.
    bool VideoSize(unsigned& width, unsigned& height) const;
    StreamState State() const { return engine_ ? engine_->State() : StreamState::Idle; }
    // Stream workers not yet joined (ended or still ending), for tests.
    int PendingWorkers() { return engine_ ? engine_->PendingWorkers() : 0; }

  private:
    std::unique_ptr<VideoEngine> engine_;
    VideoSurface* surface_ = nullptr;
    std::string address_;
};

}  // namespace varna
