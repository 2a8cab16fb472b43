/*
 * Replaces a file in one step: the text goes to a draft beside the target, and only a draft that
 * was written and closed without error is renamed over it.
 */
#include "FileAside.h"

#include <cstdio>
#include <fstream>

namespace varna::ctl {

bool WriteFileAside(const std::string& path, std::string_view text, std::string& error) {
    const std::string temp = path + ".new";
    {
        std::ofstream file(temp, std::ios::trunc | std::ios::binary);
        if (!file) {
            error = "cannot write " + temp;
            return false;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the last buffer: a full disk may show only there.
        file.close();
        if (!file) {
            std::remove(temp.c_str());
            error = "cannot write " + temp;
            return false;
        }
    }
    // The draft lies in the target's own folder because rename cannot move a file between file
    // systems.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

}  // namespace varna::ctl
