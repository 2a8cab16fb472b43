/*
 * Works out where the user's database lives and creates the folders above a path, using the
 * environment first and the password database as a fallback.
 */
#include "DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "db/RoomDatabase.h"

namespace varna::ctl {

namespace {

constexpr const char* kAppFolder = "/varna";
constexpr const char* kDataHomeUnderHome = "/.local/share";

std::string HomeFolder() {
    // An empty HOME counts as unset, as otherwise the data path would start at the root.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) return entry->pw_dir;
    return ".";
}

}  // namespace

std::string UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome) + kAppFolder;
    return HomeFolder() + kDataHomeUnderHome + kAppFolder;
}

std::string DefaultDatabasePath() {
    struct stat info {};
    if (::stat(RoomDatabase::kDefaultPath, &info) == 0) return RoomDatabase::kDefaultPath;
    return UserDataFolder() + "/" + RoomDatabase::kDefaultPath;
}

bool MakeParentFolders(const std::string& path) {
    constexpr mode_t kFolderMode = 0755;
    // The search starts at 1 to skip a leading slash: "/a/b/c.db" makes "/a", then "/a/b", and
    // never "c.db".
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace varna::ctl
