#pragma once

#include <memory>

#include "camera/RtspRemuxer.h"
#include "camera/VideoEngine.h"

struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace varna {

// The video module's engine: plays with libVLC. The libVLC build here has no
// RTSP client: the stream is read and remuxed to MPEG-TS in-process
// (RtspRemuxer) and libVLC plays that from a local socket as a live stream,
// with a short cache for a small delay behind the camera.
class VlcVideoEngine final : public VideoEngine {
  public:
    // libVLC's own buffering of the remuxed stream. With its clock following
    // the stream as it arrives, a single decoding thread (Play) and each
    // picture passed on whole (RtspRemuxer), 20 ms keeps the picture moving
    // on a busy machine at about 20 ms behind a direct decoder
    // (bench/preview_latency.sh).
    static constexpr int kCachingMs = 20;

    VlcVideoEngine() = default;
    ~VlcVideoEngine() override;
    VlcVideoEngine(const VlcVideoEngine&) = delete;
    VlcVideoEngine& operator=(const VlcVideoEngine&) = delete;

    bool Play(const char* utf8Address, std::uintptr_t nativeWindow) override;
    void Stop() override;
    void Release() override;

    bool HasInstance() const override { return instance_ != nullptr; }
    bool IsPlaying() const override { return player_ != nullptr; }
    bool VideoSize(unsigned& width, unsigned& height) const override;
    StreamState State() const override;
    int PendingWorkers() override { return remuxer_.PendingWorkers(); }

  private:
    struct InstanceRelease {
        void operator()(libvlc_instance_t* p) const;
    };
    struct PlayerRelease {
        void operator()(libvlc_media_player_t* p) const;
    };

    // Declared before the player so that the player goes first.
    RtspRemuxer remuxer_;
    std::unique_ptr<libvlc_instance_t, InstanceRelease> instance_;
    std::unique_ptr<libvlc_media_player_t, PlayerRelease> player_;
    // The picture's size once the player has shown one: the output is
    // rebuilt when the picture's format settles, and meanwhile the player
    // reports no size though the stream is still showing.
    mutable unsigned shownWidth_ = 0;
    mutable unsigned shownHeight_ = 0;
};

}  // namespace varna
