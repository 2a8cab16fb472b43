#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "protocol/Ipv4.h"
#include "rooms/CRoomList.h"
#include "rooms/RoomSelectionTarget.h"
#include "settings/PageServices.h"
#include "settings/RoomOperations.h"
#include "settings/SettingsPage.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"
#include "widgets/CDropList.h"

namespace varna::test {

// What the settings panel gives its pages, over an off-screen main window.
struct GuardedPageServices : PageServices {
    GuardedPageServices(OffscreenPanelHost& host, DialogHost& dialogs)
        : host_(host), dialogs_(dialogs) {}
    PanelHost& Host() override { return host_; }
    CHost* CurrentHost() override { return current; }
    DialogHost* Dialogs() override { return &dialogs_; }
    CDropList& DropList() override { return dropList_; }
    void RedrawPanel() override { ++redraws; }
    Rect ClientRect() const override { return {kPanelLeft, kPanelTop, kPanelLeft + 256, 800}; }
    CUnitIcon* SelectedUnit() override { return nullptr; }

    static constexpr int kPanelLeft = 1000;
    static constexpr int kPanelTop = 100;

    CHost* current = nullptr;
    int redraws = 0;

  private:
    OffscreenPanelHost& host_;
    DialogHost& dialogs_;
    CDropList dropList_;
};

// Scripted answers that also note whether the window still held the pointer
// when a dialog opened: a grabbed pointer never reaches a modal dialog.
struct PointerCheckingDialogs : ScriptedDialogHost {
    explicit PointerCheckingDialogs(OffscreenPanelHost& host) : host_(host) {}
    DialogResult ShowWarning(std::string_view first, std::string_view second) override {
        if (host_.MouseCaptured()) ++openedWhileGrabbed;
        return ScriptedDialogHost::ShowWarning(first, second);
    }
    DialogResult AskPassword(std::string_view line) override {
        if (host_.MouseCaptured()) ++openedWhileGrabbed;
        return ScriptedDialogHost::AskPassword(line);
    }

    int openedWhileGrabbed = 0;

  private:
    OffscreenPanelHost& host_;
};

// The main window's side of the room operations, over the real room list.
struct ListRoomOperations : RoomOperations {
    explicit ListRoomOperations(CRoomList& list) : list_(list) {}
    bool RoomListed(std::string_view address) const override { return list_.FindRow(address) >= 0; }
    bool RekeyRoom(std::string_view oldAddress, std::string_view newAddress) override {
        return list_.RekeyRoom(oldAddress, newAddress);
    }
    void RoomUnitsCleared(CHost& room) override { cleared.push_back(&room); }

    std::vector<CHost*> cleared;

  private:
    CRoomList& list_;
};

// The window as far as unit records go: the unit selected on the map, the
// unit whose tip shows and the unit the unit page shows. Every map refresh
// reads them, as drawing would, so a pointer left to a destroyed record is a
// use after free.
struct UnitViews : testing::ViewsRecorder {
    const CUnitIcon* selected = nullptr;
    const CUnitIcon* tipUnit = nullptr;
    std::string lastDrawn;

    void RefreshUnitMap() override {
        ViewsRecorder::RefreshUnitMap();
        lastDrawn.clear();
        for (const CUnitIcon* unit : {selected, tipUnit, shown}) {
            if (unit != nullptr) lastDrawn += unit->info.name + std::to_string(unit->info.id);
        }
    }
    void UnitDestroyed(CHost& host, CUnitIcon& unit) override {
        if (selected == &unit) selected = nullptr;
        if (tipUnit == &unit) tipUnit = nullptr;
        ViewsRecorder::UnitDestroyed(host, unit);
    }
};

// A room list with its rooms' links, a page wired as the panel wires it and
// scripted dialogs. The room made current is the one the pages act on.
class GuardedPageTest : public ::testing::Test, public RoomSelectionTarget {
  protected:
    void SetUp() override;

    // RoomSelectionTarget: the current room of the window and the panel.
    void ShowRoom(CHost* host) override;
    CHost* MapRoom() const override { return services.current; }

    // Adds a room under the address and returns its host.
    CHost& AddRoom(const std::string& name, protocol::Ipv4 address,
                   const std::vector<StoredUnit>& units = {});
    // Selects the room in the list, which makes it current.
    void Select(const CHost& room);
    CHost& Current() { return *services.current; }
    // Initialises and lays out a page at the given top of the panel.
    void Install(SettingsPage& page, int top = 240);
    // Renders a page on the panel's grey ground and saves it as name.png.
    QImage Render(SettingsPage& page, const char* name, int width, int height);
    // Datagrams waiting at a peer, after the reactor has run what is due.
    std::vector<std::string> Heard(testing::UdpPeer& peer);

    OffscreenPanelHost host{{1300, 900}};
    ManualReactor& reactor = host.Clock();
    testing::RecordingSink messages;
    UnitViews views;
    PointerCheckingDialogs dialogs{host};
    GuardedPageServices services{host, dialogs};
    SkinSet skin;
    CRoomList list{reactor, messages, views};
    ListRoomOperations rooms{list};
};

}  // namespace varna::test
