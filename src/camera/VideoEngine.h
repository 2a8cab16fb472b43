#pragma once

#include <cstdint>

namespace varna {

// What the current stream does, as the camera window tells the operator.
enum class StreamState {
    Invalid = 0,
    Idle,        // nothing started (or stopped)
    Connecting,  // started, no picture yet
    Showing,     // a picture was decoded
    Failed,      // ended before any picture data arrived
    Ended,       // ended after data arrived (source gone or silent)
};

// The preview's player behind a small C++ interface, so that libVLC and
// libavformat live in a module loaded on the first preview instead of in
// every start-up of the tool (their ~160 shared libraries cost the dynamic
// loader more than the rest of the start-up's linking).
//
//   no instance -> instance (first Play) -> no instance (Release)
//   player: none -> playing (Play) -> none (Stop, Release, or the next Play)
//
// Called from one thread; nothing waits for the network.
class VideoEngine {
  public:
    virtual ~VideoEngine() = default;

    // Plays a UTF-8 address into a native window (X11 window id, Windows
    // HWND; 0 = none). Creates the player's instance on first use, also for
    // an empty address, which is refused without stopping the current one.
    virtual bool Play(const char* utf8Address, std::uintptr_t nativeWindow) = 0;
    virtual void Stop() = 0;
    // Stops and drops the instance; workers still ending are kept.
    virtual void Release() = 0;

    virtual bool HasInstance() const = 0;
    virtual bool IsPlaying() const = 0;
    // Size of the decoded picture; false until a frame was decoded.
    virtual bool VideoSize(unsigned& width, unsigned& height) const = 0;
    virtual StreamState State() const = 0;
    // Stream workers not yet joined (ended or still ending), for tests.
    virtual int PendingWorkers() = 0;
};

// The module's one export. A module built from other headers answers null
// instead of handing out an object of another layout.
inline constexpr int kVideoEngineAbi = 2;
inline constexpr char kVideoEngineFactory[] = "varna_create_video_engine";
using VideoEngineFactory = VideoEngine* (*)(int abi);

}  // namespace varna
