#pragma once

#include <string>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class CDropList;
class CHost;
class PageServices;
class SkinSet;

// What the panel does after a press on its open page.
enum class PressResult {
    Invalid = 0,
    Ignored,          // nothing changed
    Handled,          // the panel redraws
    HoldsPointer,     // the page takes the mouse until a release it reports done; redraw
    ReleasesPointer,  // the page gives the mouse back; redraw
    // With a room current the page opened a floating window over the whole
    // client area and everything repaints; without one nothing opened and
    // the page keeps the presses that follow (the mouse is not grabbed).
    OpensWindow,
};

// One page of the settings accordion (also the camera and zone launcher
// entries). The panel lays it out in content coordinates, draws it under its
// header and feeds it page-local points.
//
// A page owns its contract: what opening its entry asks the room for,
// whether it shows the room's values, whether it takes keys, and what a
// press means to the panel. The panel acts on these answers alone, so a
// new page is one class plus its place in the panel's page list; each page
// answers only what it needs, the rest keep the defaults.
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

    // The lines sent to the current room, as one datagram, each time the
    // entry opens; empty sends nothing.
    virtual std::string OpenRequest() const { return {}; }
    // The lines sent when another room is shown while the entry is open:
    // what the page's buttons need fresh before they can act; empty sends nothing.
    virtual std::string RoomChangeRequest() const { return {}; }
    // true: the page shows the room's values, so it is bound to the room
    // (BindRoom) whenever the room changes and whenever the entry opens.
    virtual bool ShowsRoomValues() const { return false; }
    // true: keys go to the page while it holds the pointer.
    virtual bool TakesKeys() const { return false; }
    // true: every level datagram of the room repaints the page while open.
    virtual bool RepaintsOnLevels() const { return false; }
    // true: each press on the page enters its entry again, as opening it
    // does (request, binding, header scrolled back into sight, new layout).
    virtual bool ReentersOnPress() const { return false; }

    // A press on the open page (or on the page that holds the pointer). The
    // default reads OnPress as a launcher's: a hit opens its window.
    virtual PressResult Press(unsigned flags, Point p) {
        return OnPress(flags, p) ? PressResult::OpensWindow : PressResult::Ignored;
    }
    // The page's own press handling; true: the press hit something the page
    // keeps (its meaning to the panel is Press's answer).
    virtual bool OnPress(unsigned /*flags*/, Point /*p*/) { return false; }
    // true: the page is done with the pointer.
    virtual bool OnRelease(unsigned /*flags*/, Point /*p*/) { return false; }
    // While the page holds the pointer; true: something changed, redraw.
    virtual bool OnMove(unsigned /*flags*/, Point /*p*/) { return false; }
    // Only for pages that take keys.
    virtual void OnChar(unsigned /*code*/) {}
    // The shared drop-down list was picked from (the page opened it).
    virtual void DropPicked() {}
    // The room whose values the page shows (pages that show them); may be null.
    virtual void BindRoom(CHost* /*room*/) {}

    const Rect& Area() const { return area_; }

  protected:
    PageServices* services_ = nullptr;
    const SkinSet* skin_ = nullptr;
    Rect area_;
};

}  // namespace varna
