#pragma once

#include <string>

namespace varna {

class CHost;

// Where the seat plan and the room list report the edits the operator makes
// to the tool's own data, so that they are recorded and can be taken back.
// before and after are JSON text.
class EditLog {
  public:
    // withPrevious: the edit belongs to the one before it (one drag of
    // several units) and is taken back with it.
    virtual void Edited(const CHost& room, const std::string& what, const std::string& before,
                        const std::string& after, bool withPrevious = false) = 0;

  protected:
    ~EditLog() = default;
};

}  // namespace varna
