#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/Canvas.h"
#include "protocol/Ipv4.h"
#include "settings/CSettingsPanel.h"
#include "skin/SkinSet.h"
#include "widgets/Panel.h"

namespace varna::test {

using Datagrams = std::vector<std::string>;

// The settings panel off-screen in a 1280 x 800 window, its room linked to a
// plain socket on 127.0.1.1:6000 that records what the room sends.
class SettingsFixture : public ::testing::Test {
  protected:
    static constexpr Rect kPanelRect{1017, 100, 1273, 780};  // 256 x 680
    static constexpr int kSlot = 4;
    const protocol::Ipv4 unitAddress = protocol::MakeIpv4(127, 0, 1, 1);

    OffscreenPanelHost window{{1280, 800}};
    testing::RecordingSink sink;
    testing::UdpPeer unit{unitAddress, CHost::kDevicePort};
    CHost room{window.Clock(), sink, nullptr};
    SkinSet skin;
    ScriptedDialogHost dialogs;
    CSettingsPanel panel;
    CHost* current = &room;

    void SetUp() override {
        EnsureQtApp();
        skin.Load();
        ASSERT_TRUE(unit.Bound());
        room.name = "room";
        room.ip = unitAddress;
        ASSERT_TRUE(room.Connect());
        unit.Drain(1000);  // the presence poll
        panel.SetCurrentHostSource([this] { return current; });
        panel.SetDialogHost(&dialogs);
        panel.Initialise(window, kSlot, skin);
        panel.Layout(kPanelRect);
        panel.SetRoom(&room);
    }

    // What the room sent since the last call.
    Datagrams Sent() { return unit.Drain(50); }

    void Click(Point p) {
        panel.OnLButtonDown(kMouseLeft, p);
        DeliverPosted();
        panel.OnLButtonUp(0, p);
    }
    // Presses a text edit handed on, delivered as the window would after
    // the current press (all of this test's presses land on the panel).
    void DeliverPosted() {
        while (delivered < window.Posted().size()) {
            const Point client = window.Posted()[delivered++].clientPoint;
            panel.OnLButtonDown(kMouseLeft,
                                {client.x - kPanelRect.left, client.y - kPanelRect.top});
        }
    }
    std::size_t delivered = 0;
    // Presses the middle of a header band, as seen now (panel point).
    void ClickHeader(int entry) {
        int y = entry * CSettingsPanel::kHeaderHeightPx + 20 - panel.ScrollOffset();
        const int open = panel.OpenEntry();
        if (open >= 0 && entry > open) y += panel.EntryRect(open).Height();
        Click({100, y});
    }
    // Panel point of a point of the open page.
    Point PanelPoint(Point pagePoint) const {
        const Rect& area = panel.PageAt(panel.OpenEntry())->Area();
        return {area.left + pagePoint.x, area.top + pagePoint.y};
    }
    void ClickPage(Point pagePoint) { Click(PanelPoint(pagePoint)); }
    // Picks an item of the open drop-down list as the pointer would:
    // scrolls it into view, hovers its row and presses inside.
    void PickItem(int item) {
        CDropList& list = panel.DropList();
        ASSERT_TRUE(list.IsVisible());
        while (item - list.FirstVisible() >= CDropList::kMaxRows) panel.OnWheel(-12);
        const Rect& r = list.ListRect();
        const Point client{r.left + r.Width() / 2,
                           r.top + (item - list.FirstVisible()) * CDropList::kRowHeight + 15};
        const Point p{client.x - kPanelRect.left, client.y - kPanelRect.top};
        panel.OnMouseMove(0, p);
        Click(p);
        ASSERT_FALSE(list.IsVisible());
    }
    // Opens an entry from the closed accordion and forgets its requests.
    void Open(int entry) {
        if (panel.OpenEntry() != entry) ClickHeader(entry);
        ASSERT_EQ(panel.OpenEntry(), entry);
        Sent();
    }
    void Type(std::string_view text) {
        for (char c : text) panel.OnChar(static_cast<unsigned char>(c));
    }

    // The window's picture with the panel drawn over a plain background.
    QImage Render() {
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40, 40, 40));
        Canvas canvas(image);
        panel.Draw(canvas, {kPanelRect.left, kPanelRect.top});
        return image.copy(kPanelRect.left, kPanelRect.top, kPanelRect.Width(), kPanelRect.Height());
    }
};

}  // namespace varna::test
