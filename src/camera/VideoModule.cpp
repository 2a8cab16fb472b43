#include "camera/VideoModule.h"

#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <system_error>

namespace varna {

namespace {

void Report(const std::filesystem::path& path, const std::string& reason) {
    // The loader's reason usually names the path already.
    if (reason.find(path.string()) != std::string::npos) {
        std::fprintf(stderr, "varna: no camera preview: %s\n", reason.c_str());
    } else {
        std::fprintf(stderr, "varna: no camera preview: %s: %s\n", path.c_str(), reason.c_str());
    }
}

std::string LoaderError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

}  // namespace

VideoModule::VideoModule(const std::vector<std::filesystem::path>& folders) {
    // What went wrong with the first module found, or else with the first place.
    std::string reason = "the program's folder is unknown";
    bool reasonFromFile = false;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path path = folder / kFileName;
        // Resolved at once, so that a broken installation fails here and not
        // in the middle of a preview; local, so that its libraries' symbols
        // stay out of the program's way. The handle is kept for good.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto factory =
            handle != nullptr
                ? reinterpret_cast<VideoEngineFactory>(dlsym(handle, kVideoEngineFactory))
                : nullptr;
        if (factory != nullptr) {
            path_ = path;
            factory_ = factory;
            return;
        }
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        if (path_.empty() || (exists && !reasonFromFile)) {
            path_ = path;
            reason = LoaderError();
            reasonFromFile = exists;
        }
    }
    Report(path_.empty() ? std::filesystem::path(kFileName) : path_, reason);
}

std::vector<std::filesystem::path> VideoModule::DefaultFolders() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) return {};
    const std::filesystem::path folder = program.parent_path();
    return {folder, (folder / VARNA_VIDEO_MODULE_FROM_BINDIR).lexically_normal()};
}

VideoModule& VideoModule::ForProcess() {
    // Lives until the process ends, and the module with it.
    static VideoModule module = [] {
        LimitAllocatorArenas();
        return VideoModule(DefaultFolders());
    }();
    return module;
}

void VideoModule::LimitAllocatorArenas() {
#if defined(__GLIBC__)
    // Every preview starts stream and decoder threads; glibc gives each new
    // thread an arena of its own up to eight per core, and arenas are never
    // given back: memory climbed with every camera change. Two arenas keep
    // it flat (bench/camera_changes.sh).
    constexpr int kArenaMax = 2;
    mallopt(M_ARENA_MAX, kArenaMax);
#endif
}

std::unique_ptr<VideoEngine> VideoModule::CreateEngine() const {
    if (factory_ == nullptr) return nullptr;
    std::unique_ptr<VideoEngine> engine(factory_(kVideoEngineAbi));
    if (!engine) Report(path_, "built for another version of the program");
    return engine;
}

}  // namespace varna
