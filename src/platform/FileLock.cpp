#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varna {

int TryExclusiveFileLock(const std::string& path, LockFileMode mode) {
    const int fd = mode == LockFileMode::Create
                       ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR)
                       : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;  // for the caller's message
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace varna
