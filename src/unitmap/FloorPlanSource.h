#pragma once

#include <memory>
#include <string>

namespace varna {

class CHost;

// Where the map finds and keeps the floor plan of a room: the picture file's
// bytes, shared and never changed once set. The main window implements it
// over the room registry.
class FloorPlanSource {
  public:
    using Picture = std::shared_ptr<const std::string>;

    virtual ~FloorPlanSource() = default;
    // Null when the room has none.
    virtual Picture FloorPlanOf(const CHost& room) const = 0;
    // Null clears it.
    virtual void SetFloorPlan(const CHost& room, Picture picture) = 0;
};

}  // namespace varna
