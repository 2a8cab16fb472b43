/*
 * Runs a camera preview and turns the player's stream state into a notice for the window. Play
 * starts the stream and a timer; on each tick Watch polls the state, and stops the stream once it
 * has failed or ended. Initialise must precede Play: without a reactor nothing polls and the
 * notice stays at Connecting.
 */
#include "camera/CameraVideoArea.h"

#include "camera/VideoSurface.h"
#include "platform/Reactor.h"

namespace varna {

namespace {
constexpr int kWatchTimer = 1;
}

CameraVideoArea::~CameraVideoArea() {
    // The timer's callback captures this, so it must not outlive the area.
    if (reactor_ != nullptr) reactor_->StopTimers(this);
}

void CameraVideoArea::Initialise(Reactor& reactor, std::function<void()> onNoticeChange) {
    reactor_ = &reactor;
    onNoticeChange_ = std::move(onNoticeChange);
}

void CameraVideoArea::SetSurface(VideoSurface* surface) {
    surface_ = surface;
    player_.SetVideoWindow(surface);
}

void CameraVideoArea::Place(int windowLeft, int windowTop) {
    if (surface_ != nullptr) surface_->MoveSurface(rect_.Offset(windowLeft, windowTop));
}

void CameraVideoArea::Show() {
    if (surface_ != nullptr) surface_->ShowSurface();
}

void CameraVideoArea::Hide() {
    if (surface_ != nullptr) surface_->HideSurface();
}

void CameraVideoArea::Play(const std::string& utf8Address) {
    // The engine refuses an empty address without stopping the current stream; stopping first
    // makes that case end in Failed.
    player_.Stop();
    player_.Play(utf8Address);
    if (!player_.IsPlaying()) {
        SetNotice(Notice::Failed);
        return;
    }
    SetNotice(Notice::Connecting);
    if (reactor_ != nullptr)
        reactor_->StartTimer(this, kWatchTimer, kWatchIntervalMs, [this] { Watch(); });
}

void CameraVideoArea::Stop() {
    if (reactor_ != nullptr) reactor_->StopTimer(this, kWatchTimer);
    player_.Stop();
    SetNotice(Notice::None);
}

void CameraVideoArea::Watch() {
    const StreamState state = player_.State();
    switch (state) {
        case StreamState::Connecting:
            SetNotice(Notice::Connecting);
            return;
        case StreamState::Showing:
            SetNotice(Notice::None);
            return;
        case StreamState::Failed:
        case StreamState::Ended: {
            const Notice notice = state == StreamState::Failed ? Notice::Failed : Notice::Stalled;
            // Stopping takes the last frame off the surface.
            Stop();
            // Set after Stop, which resets the notice to None; from Connecting the listener hears
            // None, then Failed.
            SetNotice(notice);
            return;
        }
        // Reached when the player was stopped directly, as by its window-going listener.
        case StreamState::Idle:
        case StreamState::Invalid:
            Stop();
            return;
    }
}

void CameraVideoArea::SetNotice(Notice notice) {
    if (notice == notice_) return;
    notice_ = notice;
    if (onNoticeChange_) onNoticeChange_();
}

}  // namespace varna
