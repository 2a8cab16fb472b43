#pragma once

namespace varna {

class CHost;
struct CUnitIcon;

// What choosing a unit on the map changes outside it: the unit parameters
// page shows the unit (or none) and the settings panel opens its entry. The
// main window implements it.
class UnitSelectionTarget {
  public:
    enum class Entry { Invalid = 0, Keep, Open };

    virtual ~UnitSelectionTarget() = default;
    // unit is null when a press hit no unit; entry is Open for a hit.
    virtual void ShowUnit(CUnitIcon* unit, CHost* room, Entry entry) = 0;
};

}  // namespace varna
