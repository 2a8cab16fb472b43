#include "camera/CVideoPlayer.h"

#include <vlc/vlc.h>

#include <string_view>

#include "camera/VideoSurface.h"

namespace varna {

namespace {

// No title over the picture, no console chatter. On X11 the plain shared
// memory output: a small preview needs no OpenGL, and that output starts at
// once on any X server.
#ifdef _WIN32
constexpr const char* kInstanceArgs[] = {"--no-video-title-show", "--quiet"};
#else
constexpr const char* kInstanceArgs[] = {"--no-video-title-show", "--quiet", "--vout=xcb_x11"};
#endif
constexpr std::string_view kRtspScheme = "rtsp://";
#ifdef _WIN32
constexpr const char* kMediaOptions[] = {};
#else
constexpr const char* kMediaOptions[] = {":vout=xcb_x11"};
#endif

}  // namespace

void CVideoPlayer::InstanceRelease::operator()(libvlc_instance_t* p) const {
    libvlc_release(p);
}

void CVideoPlayer::PlayerRelease::operator()(libvlc_media_player_t* p) const {
    libvlc_media_player_stop(p);
    libvlc_media_player_release(p);
}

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
    if (!instance_) {
        instance_.reset(libvlc_new(static_cast<int>(std::size(kInstanceArgs)), kInstanceArgs));
    }
    if (utf8Address.empty() || !instance_) return false;
    Stop();

    libvlc_media_t* media = nullptr;
    if (std::string_view(utf8Address).starts_with(kRtspScheme)) {
        // Remuxed in-process; libVLC reads MPEG-TS from the socket.
        const int fd = remuxer_.Start(utf8Address);
        if (fd < 0) return false;
        media = libvlc_media_new_fd(instance_.get(), fd);
        if (media != nullptr) {
            const std::string caching = ":file-caching=" + std::to_string(kCachingMs);
            libvlc_media_add_option(media, caching.c_str());
            libvlc_media_add_option(media, ":demux=ts");
            for (const char* option : kMediaOptions) libvlc_media_add_option(media, option);
        }
    } else {
        media = libvlc_media_new_location(instance_.get(), utf8Address.c_str());
    }
    if (media == nullptr) {
        remuxer_.Stop();
        return false;
    }
    player_.reset(libvlc_media_player_new_from_media(media));
    bool started = false;
    if (player_) {
        const std::uintptr_t window = surface_ != nullptr ? surface_->NativeHandle() : 0;
#ifdef _WIN32
        libvlc_media_player_set_hwnd(player_.get(), reinterpret_cast<void*>(window));
#else
        libvlc_media_player_set_xwindow(player_.get(), static_cast<std::uint32_t>(window));
#endif
        started = libvlc_media_player_play(player_.get()) == 0;
        address_ = utf8Address;
    } else {
        remuxer_.Stop();
    }
    libvlc_media_release(media);
    return started;
}

void CVideoPlayer::Stop() {
    // The stream ends first, so that libVLC's reader sees the end instead of
    // waiting for data while it stops; the socket closes only after libVLC
    // has let go of it.
    remuxer_.Interrupt();
    player_.reset();
    remuxer_.Stop();
    address_.clear();
}

void CVideoPlayer::Release() {
    Stop();
    instance_.reset();
}

bool CVideoPlayer::VideoSize(unsigned& width, unsigned& height) const {
    width = height = 0;
    if (!player_) return false;
    return libvlc_video_get_size(player_.get(), 0, &width, &height) == 0 && width > 0;
}

}  // namespace varna
