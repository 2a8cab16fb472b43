#include "camera/CVideoPlayer.h"

#include "camera/VideoModule.h"
#include "camera/VideoSurface.h"

namespace varna {

CVideoPlayer::CVideoPlayer() = default;

CVideoPlayer::~CVideoPlayer() {
    SetVideoWindow(nullptr);
    Release();
}

void CVideoPlayer::SetVideoWindow(VideoSurface* surface) {
    if (surface_ == surface) return;
    if (surface_ != nullptr) surface_->SetWindowGoingListener({});
    surface_ = surface;
    // Nothing may draw into a native window that is about to go.
    if (surface_ != nullptr) surface_->SetWindowGoingListener([this] { Stop(); });
}

bool CVideoPlayer::Play(const std::string& utf8Address) {
    // The engine lives as long as the player: Release keeps it, so that
    // stream workers still ending are joined here and not at a Release.
    if (!engine_) engine_ = VideoModule::ForProcess().CreateEngine();
    if (!engine_) return false;
    // An empty address is refused without touching the current stream, and
    // without creating the surface's native window.
    std::uintptr_t window = 0;
    if (!utf8Address.empty() && surface_ != nullptr) window = surface_->NativeHandle();
    const bool started = engine_->Play(utf8Address.c_str(), window);
    if (!engine_->IsPlaying()) {
        address_.clear();
        if (surface_ != nullptr) surface_->ClearSurface();
    } else if (!utf8Address.empty()) {
        address_ = utf8Address;
    }
    return started;
}

void CVideoPlayer::Stop() {
    if (engine_) engine_->Stop();
    address_.clear();
    if (surface_ != nullptr) surface_->ClearSurface();
}

void CVideoPlayer::Release() {
    if (engine_) engine_->Release();
    address_.clear();
    if (surface_ != nullptr) surface_->ClearSurface();
}

bool CVideoPlayer::VideoSize(unsigned& width, unsigned& height) const {
    width = height = 0;
    return engine_ && engine_->VideoSize(width, height);
}

}  // namespace varna
