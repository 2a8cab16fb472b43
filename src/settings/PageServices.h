#pragma once

#include "platform/Geometry.h"
#include "widgets/PanelHost.h"

namespace varna {

class CDropList;
class CHost;
class DialogHost;
struct CUnitIcon;

// What the settings pages use of the panel and the main window. The panel
// implements it over the main window; page tests pass a small off-screen one.
class PageServices {
  public:
    virtual ~PageServices() = default;

    // The main window (capture, timers, repaint) the pages draw into.
    virtual PanelHost& Host() = 0;
    // The room whose link the pages send through; null when none is selected.
    virtual CHost* CurrentHost() = 0;
    // Warnings, the password window, message boxes; null when there are none.
    virtual DialogHost* Dialogs() = 0;
    // The one drop-down list pages 1 to 4 share.
    virtual CDropList& DropList() = 0;
    // Repaints the settings panel.
    virtual void RedrawPanel() = 0;
    // The settings panel's rectangle in main-window client coordinates: the
    // drop-down list opens in client coordinates and text edits need it.
    // Defaults keep page hosts that need neither (launcher tests) short.
    virtual Rect ClientRect() const { return {}; }
    // The unit selected on the unit map, or null.
    virtual CUnitIcon* SelectedUnit() { return nullptr; }

    // Dialogs() for a page about to open one: the panel grabbed the pointer
    // at the press (an active edit keeps it for typing), and a grabbed
    // pointer never reaches a modal dialog, so the grab goes first.
    DialogHost* DialogsFreeingPointer() {
        Host().ReleaseMouse();
        return Dialogs();
    }
};

}  // namespace varna
