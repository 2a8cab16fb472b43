#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera/VideoEngine.h"

namespace varna {

// The loaded video module (libvarna-video.so). It is looked for only beside
// the running program and in the installed module folder relative to it,
// never in the working directory or the loader's search path. A module is
// never unloaded: libVLC does not survive being unloaded.
class VideoModule {
  public:
    static constexpr char kFileName[] = "libvarna-video.so";

    // Loads from the first folder holding the module. When nothing loads,
    // one line naming the path and the loader's reason goes to stderr.
    explicit VideoModule(const std::vector<std::filesystem::path>& folders);
    VideoModule(const VideoModule&) = delete;
    VideoModule& operator=(const VideoModule&) = delete;

    // The running program's folder, then the installed module folder.
    static std::vector<std::filesystem::path> DefaultFolders();
    // This process's module from the default folders, loaded on first use
    // (which also limits the allocator's per-thread arenas, see below).
    static VideoModule& ForProcess();
    // Bounds the memory the preview's many short-lived threads keep.
    static void LimitAllocatorArenas();

    bool Loaded() const { return factory_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }
    // Null when the module is not loaded or was built for other headers.
    std::unique_ptr<VideoEngine> CreateEngine() const;

  private:
    std::filesystem::path path_;
    VideoEngineFactory factory_ = nullptr;
};

}  // namespace varna
