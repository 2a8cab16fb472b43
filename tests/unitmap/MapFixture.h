#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/UdpPeer.h"
#include "platform/Canvas.h"
#include "protocol/Ipv4.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"
#include "unitmap/CMapToolbar.h"
#include "unitmap/CUnitManageWnd.h"
#include "unitmap/CUnitMap.h"
#include "unitmap/UnitSelectionTarget.h"

namespace varna::test {

// The main window's side of the map: pointer moves and shapes, and which
// units the unit page was asked to show.
class MapHost : public OffscreenPanelHost {
  public:
    using OffscreenPanelHost::OffscreenPanelHost;
    void SetPointerShape(PointerShape shape) override { shapes.push_back(shape); }
    void MovePointerTo(Point clientPoint) override { pointerMoves.push_back(clientPoint); }
    std::vector<PointerShape> shapes;
    std::vector<Point> pointerMoves;
};

struct ShownUnits : UnitSelectionTarget {
    void ShowUnit(CUnitIcon* unit, CHost* /*room*/, Entry entry) override {
        shown.push_back(unit);
        entries.push_back(entry);
    }
    std::vector<CUnitIcon*> shown;
    std::vector<Entry> entries;
};

// Records the dispatcher's calls and, like the main window, makes the map
// forget a record before it is destroyed.
struct MapViews : testing::ViewsRecorder {
    void UnitDestroyed(CHost& host, CUnitIcon& unit) override {
        if (map != nullptr) map->ForgetUnit(unit);
        ViewsRecorder::UnitDestroyed(host, unit);
    }
    CUnitMap* map = nullptr;
};

// A map of 800 x 500 (proposed with the toolbar strip) at client (276, 80),
// its toolbar, its units window, and a room whose central unit is a plain
// UDP socket on 127.0.0.2:6000 that records what the tool sends.
class MapFixture : public ::testing::Test {
  protected:
    static constexpr Rect kMapProposal{276, 80, 1076, 670};  // view 800 x 500
    static constexpr Rect kToolbarProposal{276, 595, 1076, 670};

    void SetUp() override {
        EnsureQtApp();
        skin.Load();
        views.map = &map;
        map.SetToolbar(&toolbar);
        map.SetDialogHost(&dialogs);
        map.SetSelectionTarget(&target);
        window.SetToolbar(&toolbar);
        window.SetDialogHost(&dialogs);
        map.Initialise(host, 2, skin);
        toolbar.Initialise(host, 3, skin);
        window.Initialise(host, 6, skin);
        map.Layout(kMapProposal);
        toolbar.Layout(kToolbarProposal);
        room.ip = protocol::MakeIpv4(127, 0, 0, 2);
        ASSERT_TRUE(peer.Bound());
        ASSERT_TRUE(room.Connect());
        peer.Drain(200);
        map.SetRoom(&room);
    }

    // A unit on the map at canvas (x, y), bound like a database record.
    CUnitIcon& AddUnit(int id, int x, int y, std::string name = {}) {
        auto unit = std::make_unique<CUnitIcon>();
        unit->info.id = id;
        unit->info.x = x;
        unit->info.y = y;
        unit->info.name = std::move(name);
        map.Painter().Bind(*unit);
        CUnitIcon& ref = *unit;
        room.units.AddMapUnit(std::move(unit));
        return ref;
    }
    // Registers IDs at the room (as a complete registration list would).
    void Register(std::initializer_list<int> ids) {
        for (int id : ids) room.units.pendingRegistration[id] = 2;
        room.units.MergeRegistration();
    }
    // Everything the central unit received since the last call, joined.
    std::string Sent() {
        std::string all;
        for (const std::string& d : peer.Drain(50)) all += d;
        return all;
    }
    QImage Render() {
        QImage image(1335, 705, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        Canvas canvas(image);
        const Rect r = map.PanelRect();
        map.Draw(canvas, {r.left, r.top});
        const Rect t = toolbar.PanelRect();
        toolbar.Draw(canvas, {t.left, t.top});
        if (window.IsOpen()) window.Draw(canvas, {window.PanelRect().left, window.PanelRect().top});
        return image;
    }

    SkinSet skin;
    MapHost host{Size{1335, 705}};
    ScriptedDialogHost dialogs;
    ShownUnits target;
    MapViews views;
    CUnitMap map;
    CUnitManageWnd window{map};
    CMapToolbar toolbar{map, window};
    testing::UdpPeer peer{protocol::MakeIpv4(127, 0, 0, 2), 6000};
    ScriptedDialogHost roomMessages;
    CHost room{host.Clock(), roomMessages, &views};
};

}  // namespace varna::test
