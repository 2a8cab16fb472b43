#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "camera/CCameraWnd.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "skin/SkinSet.h"

namespace varna::test {

// The camera window off-screen, its room linked over real loopback UDP to a
// plain socket playing the central unit (inside the test's own namespace).
class CameraFixture : public ::testing::Test {
  protected:
    static constexpr int kSlot = 5;
    static constexpr Size kClient{1335, 705};

    void SetUp() override {
        EnsureQtApp();
        skin.Load();
        ASSERT_TRUE(peer.Bound());
        room.name = "room";
        room.ip = kRoomIp;
        ASSERT_TRUE(room.Connect());
        window.SetRoomSource([this] { return roomSelected ? &room : nullptr; });
        window.SetDialogHost(&dialogs);
        window.Initialise(host, kSlot, skin);
        peer.Drain(50);  // the presence handshake
    }
    void TearDown() override { room.Disconnect(); }

    void OpenIn(CameraMode mode) {
        host.SetCaptureOwner(kSlot);
        window.SetMode(mode);
        window.Open();
    }

    // Camera lines the central unit received since the last call, one entry
    // per datagram.
    std::vector<std::string> Sent() {
        std::vector<std::string> got;
        for (std::string& d : peer.Drain(20)) {
            if (d.starts_with("came-")) got.push_back(std::move(d));
        }
        return got;
    }

    void Press(Point p) {
        window.OnLButtonDown(kMouseLeft, p);
        DeliverPosted();
    }
    void Release(Point p) { window.OnLButtonUp(0, p); }
    void Click(Point p) {
        Press(p);
        Release(p);
    }
    void Click(const Rect& r) { Click(Centre(r)); }
    void Type(std::string_view text) {
        for (char c : text) window.OnChar(static_cast<unsigned char>(c));
    }
    static Point Centre(const Rect& r) {
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Presses the main window re-posts (an edit's focus ending), routed back
    // the way the main window does while the camera window is open.
    void DeliverPosted() {
        while (delivered < host.Posted().size()) {
            const Point c = host.Posted()[delivered++].clientPoint;
            const Rect& r = window.PanelRect();
            window.OnLButtonDown(kMouseLeft, Point{c.x - r.left, c.y - r.top});
        }
    }

    // Opens a field's list and picks an item, scrolling with the wheel.
    void Choose(const Rect& field, int position) {
        Click(field);
        const CDropList& list = window.DropList();
        EXPECT_TRUE(list.IsVisible());
        while (position - list.FirstVisible() >= CDropList::kMaxRows) window.OnWheel(-12);
        const Rect& r = list.ListRect();
        const Point row{r.left + 10,
                        r.top + (position - list.FirstVisible()) * CDropList::kRowHeight + 15};
        window.OnMouseMove(kMouseLeft, row);
        Click(row);
        EXPECT_FALSE(list.IsVisible());
    }
    void ChooseConfig(CCameraWnd::ConfigItem field, int position) {
        Choose(window.ConfigHit(field), position);
    }
    void ChoosePreset(CCameraWnd::PresetItem field, int position) {
        Choose(window.PresetHit(field), position);
    }

    void TypeInto(CMyEdit& edit, std::string_view text) {
        Click(edit.LocalRect());
        Type(text);
    }

    QImage Render() {
        QImage image(kClient.width, kClient.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(40, 40, 40));
        Canvas canvas(image);
        const Rect& r = window.PanelRect();
        window.Draw(canvas, Point{r.left, r.top});
        return image;
    }

    static std::string G(const char* utf8) { return gbk::FromUtf8(utf8); }

    const protocol::Ipv4 kRoomIp = protocol::MakeIpv4(127, 0, 0, 2);
    OffscreenPanelHost host{kClient};
    varna::testing::RecordingSink messages;
    varna::testing::UdpPeer peer{protocol::MakeIpv4(127, 0, 0, 2), CHost::kDevicePort};
    CHost room{host.Clock(), messages, nullptr};
    bool roomSelected = true;
    SkinSet skin;
    ScriptedDialogHost dialogs;
    CCameraWnd window;
    std::size_t delivered = 0;
};

}  // namespace varna::test
