/*
 * Takes and drops an exclusive flock on the database file; fd_ is open exactly while the lock is
 * held, so repeated TryHold or Release calls do nothing.
 */
#include "DatabaseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varna {

DatabaseLock::~DatabaseLock() {
    Release();
}

bool DatabaseLock::TryHold() {
    if (fd_ >= 0) return true;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock past Release.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void DatabaseLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
}

}  // namespace varna
