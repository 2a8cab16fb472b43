#include "DatabaseLock.h"

#include <unistd.h>

#include "platform/FileLock.h"

namespace varna {

DatabaseLock::~DatabaseLock() {
    Release();
}

bool DatabaseLock::TryHold() {
    if (fd_ < 0) fd_ = TryExclusiveFileLock(path_, LockFileMode::MustExist);
    return fd_ >= 0;
}

void DatabaseLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
}

}  // namespace varna
