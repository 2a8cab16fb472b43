#pragma once

#include <string>
#include <string_view>

namespace varna::ctl {

// Writes text to PATH.new and renames it over path, so a reader never sees
// half a file and a failed write (a full disk, a file size limit, a folder
// that takes no new file) leaves the old file as it was. False with the
// reason; the draft is removed.
bool WriteFileAside(const std::string& path, std::string_view text, std::string& error);

}  // namespace varna::ctl
