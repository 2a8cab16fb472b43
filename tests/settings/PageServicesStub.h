#pragma once

#include "settings/PageServices.h"
#include "widgets/CDropList.h"

namespace varna::test {

// What a launcher page sees of the settings panel: the host, the room and a
// drop-down list of its own; no dialogs.
class PageServicesStub : public PageServices {
  public:
    PageServicesStub(PanelHost& host, CHost*& room) : host_(host), room_(room) {}
    PanelHost& Host() override { return host_; }
    CHost* CurrentHost() override { return room_; }
    DialogHost* Dialogs() override { return nullptr; }
    CDropList& DropList() override { return dropList_; }
    void RedrawPanel() override {}

  private:
    PanelHost& host_;
    CHost*& room_;
    CDropList dropList_;
};

}  // namespace varna::test
