#pragma once

#include <string>
#include <utility>

namespace varna {

// Marks a rooms database as held by a window. The window loads the file at
// start and saves it over at close, so anything another process writes into
// it meanwhile would be lost; writers take the lock first and refuse while
// it is held. An advisory flock(2) on the database file itself: it creates
// no file, and it does not touch SQLite's own byte-range locks. The
// descriptor stays open for the life of the lock, because closing another
// descriptor of the file would drop SQLite's locks in this process.
class DatabaseLock {
  public:
    explicit DatabaseLock(std::string path) : path_(std::move(path)) {}
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // Takes the lock without waiting. False when another process holds it or
    // the file cannot be opened (it must exist).
    bool TryHold();
    void Release();
    bool Held() const { return fd_ >= 0; }
    // After a failed TryHold: errno of the failure, and whether it was
    // another holder rather than a file that could not be opened.
    int Error() const { return error_; }
    bool HeldElsewhere() const;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace varna
