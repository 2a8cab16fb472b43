#pragma once

namespace varna {

class CHost;

// What selecting a room changes outside the room list. The main window
// implements it: the current room of the window (with its level stream), the
// unit map, the settings panel and the unit parameter page.
class RoomSelectionTarget {
  public:
    virtual ~RoomSelectionTarget() = default;

    // Makes host the current room everywhere; null shows no room. The unit
    // parameter page starts with no unit chosen.
    virtual void ShowRoom(CHost* host) = 0;
    // The room the unit map shows now, or null.
    virtual CHost* MapRoom() const = 0;
};

}  // namespace varna
