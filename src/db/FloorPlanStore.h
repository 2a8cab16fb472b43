#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace varna {

// The floor plan of each room: the picture file's bytes as they were chosen,
// by room address, in a table of its own beside the rooms file's two
// (FloorPlan(IP INTEGER PRIMARY KEY, Picture BLOB NOT NULL), IP as the Unit
// table stores it). The table is created by the first write that has a
// picture to keep, so a file whose rooms have none stays as it was; a file
// without it reads as having no floor plans. No handle is kept.
class FloorPlanStore {
  public:
    using Pictures = std::map<std::uint32_t, std::string>;  // by IPv4, network order

    explicit FloorPlanStore(std::string path);

    // Every stored picture, read-only. False with `reason` (plain English)
    // when the file cannot be read; a missing table is no failure.
    bool ReadAll(Pictures& out, std::string& reason) const;
    // One room's picture; `found` false when it has none.
    bool Read(std::uint32_t ip, std::string& bytes, bool& found, std::string& reason) const;
    // Gives one room this picture (replacing any), or none for empty bytes.
    bool Put(std::uint32_t ip, std::string_view bytes, std::string& reason);
    // Makes the table hold exactly these pictures, in one transaction:
    // unchanged rows are not rewritten, rows of other addresses go.
    bool Replace(const std::map<std::uint32_t, const std::string*>& pictures, std::string& reason);

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace varna
