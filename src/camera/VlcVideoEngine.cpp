#include "camera/VlcVideoEngine.h"

#include <vlc/vlc.h>

#include <cstdarg>
#include <string>
#include <string_view>

namespace varna {

namespace {

// No title over the picture and no console chatter. On X11 the plain shared
// memory output: a small preview needs no OpenGL, and that output starts at
// once on any X server. Embedding in our window resets the player's choice
// of output, so the OpenGL outputs are also left without a context to run
// on: each would load a GL driver (with a software renderer, over 50 MB)
// that stays in memory for the life of the process.
// A preview has no subtitles or on-screen text and leaves the screensaver
// alone: each opening of the output otherwise built a font database and
// asked the session bus to hold the screensaver off (20-180 ms before the
// first picture).
#ifdef _WIN32
constexpr const char* kInstanceArgs[] = {"--no-video-title-show", "--quiet"};
#else
constexpr const char* kInstanceArgs[] = {"--no-video-title-show",
                                         "--quiet",
                                         "--vout=xcb_x11",
                                         "--gl=none",
                                         "--gles2=none",
                                         "--no-spu",
                                         "--no-osd",
                                         "--text-renderer=none",
                                         "--no-disable-screensaver"};
#endif

// libVLC's messages go nowhere: the tool's stderr is its own.
void DropLogMessage(void* /*data*/, int /*level*/, const libvlc_log_t* /*ctx*/, const char* /*fmt*/,
                    va_list /*args*/) {}
constexpr std::string_view kRtspScheme = "rtsp://";
// No hardware decoding: a small preview decodes fast enough in software, and
// probing the GPU interfaces prints their drivers' complaints on every start.
// The player takes this choice only from the media; on the instance it is
// overridden.
constexpr const char* kMediaOptions[] = {":avcodec-hw=none"};
// The remuxed stream is live although it comes from a local socket:
// - its clock follows the pictures as they arrive. A local socket counts as
//   a file, whose clock is fixed when the first picture is read; the decoder
//   is still loading then, so every picture stayed that much late (60-250 ms).
// - one decoding thread: each further thread holds a picture back, more than
//   the short cache allows. A preview picture decodes in milliseconds.
// - a late picture is decoded whole and shown, not skipped or dropped: on a
//   busy machine dropping froze the picture.
constexpr const char* kLiveOptions[] = {":demux=ts",          ":clock-synchro=1",
                                        ":avcodec-threads=1", ":no-avcodec-hurry-up",
                                        ":no-skip-frames",    ":no-drop-late-frames"};

}  // namespace

void VlcVideoEngine::InstanceRelease::operator()(libvlc_instance_t* p) const {
    libvlc_release(p);
}

void VlcVideoEngine::PlayerRelease::operator()(libvlc_media_player_t* p) const {
    libvlc_media_player_stop(p);
    libvlc_media_player_release(p);
}

VlcVideoEngine::~VlcVideoEngine() {
    Release();
}

bool VlcVideoEngine::Play(const char* utf8Address, std::uintptr_t nativeWindow) {
    if (!instance_) {
        instance_.reset(libvlc_new(static_cast<int>(std::size(kInstanceArgs)), kInstanceArgs));
        if (instance_) libvlc_log_set(instance_.get(), DropLogMessage, nullptr);
    }
    const std::string_view address = utf8Address != nullptr ? utf8Address : "";
    if (address.empty() || !instance_) return false;
    Stop();

    libvlc_media_t* media = nullptr;
    if (address.starts_with(kRtspScheme)) {
        // Remuxed in-process; libVLC reads MPEG-TS from the socket.
        const int fd = remuxer_.Start(std::string(address));
        if (fd < 0) return false;
        media = libvlc_media_new_fd(instance_.get(), fd);
        if (media != nullptr) {
            const std::string caching = ":file-caching=" + std::to_string(kCachingMs);
            libvlc_media_add_option(media, caching.c_str());
            for (const char* option : kLiveOptions) libvlc_media_add_option(media, option);
        }
    } else {
        media = libvlc_media_new_location(instance_.get(), utf8Address);
    }
    if (media == nullptr) {
        remuxer_.Stop();
        return false;
    }
    for (const char* option : kMediaOptions) libvlc_media_add_option(media, option);
    player_.reset(libvlc_media_player_new_from_media(media));
    bool started = false;
    if (player_) {
#ifdef _WIN32
        libvlc_media_player_set_hwnd(player_.get(), reinterpret_cast<void*>(nativeWindow));
#else
        libvlc_media_player_set_xwindow(player_.get(), static_cast<std::uint32_t>(nativeWindow));
#endif
        started = libvlc_media_player_play(player_.get()) == 0;
    } else {
        remuxer_.Stop();
    }
    libvlc_media_release(media);
    return started;
}

void VlcVideoEngine::Stop() {
    // The stream ends first, so that libVLC's reader sees the end instead of
    // waiting for data while it stops; the socket closes only after libVLC
    // has let go of it.
    remuxer_.Interrupt();
    player_.reset();
    remuxer_.Stop();
    shownWidth_ = shownHeight_ = 0;
}

StreamState VlcVideoEngine::State() const {
    if (!player_) return StreamState::Idle;
    switch (remuxer_.CurrentOutcome()) {
        case RtspRemuxer::Outcome::Failed:
            return StreamState::Failed;
        case RtspRemuxer::Outcome::Ended:
            return StreamState::Ended;
        case RtspRemuxer::Outcome::Running:
        case RtspRemuxer::Outcome::None:
        case RtspRemuxer::Outcome::Invalid:
            break;
    }
    // Addresses libVLC opens itself report their own end.
    unsigned width = 0;
    unsigned height = 0;
    const StreamState running =
        VideoSize(width, height) ? StreamState::Showing : StreamState::Connecting;
    switch (libvlc_media_player_get_state(player_.get())) {
        case libvlc_Error:
            return StreamState::Failed;
        case libvlc_Ended:
            return StreamState::Ended;
        default:
            return running;
    }
}

void VlcVideoEngine::Release() {
    Stop();
    instance_.reset();
}

bool VlcVideoEngine::VideoSize(unsigned& width, unsigned& height) const {
    width = height = 0;
    if (!player_) return false;
    if (libvlc_video_get_size(player_.get(), 0, &width, &height) == 0 && width > 0) {
        shownWidth_ = width;
        shownHeight_ = height;
        return true;
    }
    width = shownWidth_;
    height = shownHeight_;
    return width > 0;
}

}  // namespace varna

extern "C" __attribute__((visibility("default"))) varna::VideoEngine* varna_create_video_engine(
    int abi) {
    if (abi != varna::kVideoEngineAbi) return nullptr;
    return new varna::VlcVideoEngine();
}
