#pragma once

#include <string>

namespace varna::ctl {

// The per-user data folder the desktop launcher runs the window in:
// $XDG_DATA_HOME/varna when that is an absolute path, else
// ~/.local/share/varna (the launcher ignores a relative XDG_DATA_HOME too).
std::string UserDataFolder();

// The database varna-ctl uses without --db: demodb.db in the working folder
// when there is one (a window started there by hand keeps it there), else the
// one in UserDataFolder(), which need not exist yet.
std::string DefaultDatabasePath();

// Creates the folders of path's parent as needed (mkdir -p); false when one
// cannot be made.
bool MakeParentFolders(const std::string& path);

}  // namespace varna::ctl
