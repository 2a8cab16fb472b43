/*
 * Takes, tests and drops the lock through one descriptor, fd_, where -1 means not held; a failed
 * attempt leaves its errno in error_ until the next attempt.
 */
#include "DatabaseLock.h"

#include <unistd.h>

#include <cerrno>

#include "platform/FileLock.h"

namespace varna {

DatabaseLock::~DatabaseLock() {
    Release();
}

bool DatabaseLock::TryHold() {
    if (fd_ >= 0) return true;
    fd_ = TryExclusiveFileLock(path_, LockFileMode::MustExist);
    error_ = fd_ >= 0 ? 0 : errno;
    return fd_ >= 0;
}

bool DatabaseLock::HeldElsewhere() const {
    return error_ == EWOULDBLOCK;
}

void DatabaseLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
}

}  // namespace varna
