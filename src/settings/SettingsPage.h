#pragma once

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class CDropList;
class CHost;
class PageServices;
class SkinSet;

// One page of the settings accordion (also the camera and zone launcher
// entries). The panel lays it out in content coordinates, draws it under its
// header and feeds it page-local points; each page answers only what its
// entry needs, the rest keep the defaults.
class SettingsPage {
  public:
    virtual ~SettingsPage() = default;

    // Once, from the panel's own initialisation.
    virtual void Initialise(PageServices& services, const SkinSet& skin) {
        services_ = &services;
        skin_ = &skin;
    }
    // Area rectangle (panel coordinates, already scrolled) -> the one to keep.
    virtual Rect Layout(const Rect& area) {
        area_ = area;
        return area_;
    }
    // Draws with the area's top-left at origin; returns the height used.
    virtual int Draw(Canvas& canvas, Point origin) = 0;

    // true: the page keeps the pointer.
    virtual bool OnPress(unsigned /*flags*/, Point /*p*/) { return false; }
    // true: the page is done with the pointer.
    virtual bool OnRelease(unsigned /*flags*/, Point /*p*/) { return false; }
    // true: something changed and the panel should redraw.
    virtual bool OnMove(unsigned /*flags*/, Point /*p*/) { return false; }
    virtual void OnChar(unsigned /*code*/) {}
    // The shared drop-down list was picked from (pages 1 to 4).
    virtual void DropPicked() {}
    // The room whose values the page shows (pages 1, 2, 3 and 5); may be null.
    virtual void BindRoom(CHost* /*room*/) {}

    const Rect& Area() const { return area_; }

  protected:
    PageServices* services_ = nullptr;
    const SkinSet* skin_ = nullptr;
    Rect area_;
};

}  // namespace varna
