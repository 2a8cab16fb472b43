#pragma once

#include <memory>
#include <string>

#include "camera/RtspRemuxer.h"

struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace varna {

class VideoSurface;

// Plays one camera's RTSP stream into the video surface with libVLC. The
// libVLC build here has no RTSP client: the stream is read and remuxed to
// MPEG-TS in-process (RtspRemuxer) and libVLC plays that from a local
// socket, with a short cache for a small delay behind the camera.
//
//   no instance -> instance (first Play) -> released (Release / destruction)
//   player: none -> playing (Play) -> none (Stop, or the next Play)
//
// Every call comes from the user-interface thread and returns without
// waiting for the network.
class CVideoPlayer {
  public:
    // libVLC's own buffering of the remuxed stream: 100 ms froze the picture
    // on a busy machine (frames dropped as late); 200 ms kept it moving at
    // about 250 ms behind the source (bench/preview_latency.sh).
    static constexpr int kCachingMs = 200;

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

    bool HasInstance() const { return instance_ != nullptr; }
    bool IsPlaying() const { return player_ != nullptr; }
    const std::string& Address() const { return address_; }
    // Size of the decoded picture; false until a frame was decoded.
    bool VideoSize(unsigned& width, unsigned& height) const;
    RtspRemuxer& Remuxer() { return remuxer_; }

  private:
    struct InstanceRelease {
        void operator()(libvlc_instance_t* p) const;
    };
    struct PlayerRelease {
        void operator()(libvlc_media_player_t* p) const;
    };

    std::unique_ptr<libvlc_instance_t, InstanceRelease> instance_;
    std::unique_ptr<libvlc_media_player_t, PlayerRelease> player_;
    VideoSurface* surface_ = nullptr;
    RtspRemuxer remuxer_;
    std::string address_;
};

}  // namespace varna
