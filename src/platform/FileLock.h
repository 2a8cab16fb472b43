#pragma once

#include <string>

namespace varna {

enum class LockFileMode { Invalid = 0, MustExist, Create };

// Takes an advisory flock(2) on the file without waiting and returns the
// descriptor that holds it (closing it drops the lock, as does the end of
// the process however it ends), or -1 when another descriptor holds it or
// the file cannot be opened, with errno telling which (EWOULDBLOCK: held).
int TryExclusiveFileLock(const std::string& path, LockFileMode mode);

}  // namespace varna
