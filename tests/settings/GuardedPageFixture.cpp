/*
 * Sets up a room list, page services and scripted dialogs off-screen, so a settings page can be
 * driven and drawn without the real panel. Selecting a list row comes back through ShowRoom, which
 * sets the room that pages then act on.
 */
#include "GuardedPageFixture.h"

#include "platform/Canvas.h"

namespace varna::test {

void GuardedPageTest::SetUp() {
    EnsureQtApp();
    skin.Load();
    list.SetDialogHost(&dialogs);
    list.SetSelectionTarget(this);
    list.Initialise(host, 0, skin);
    list.Layout({7, 90, 263, 90 + 13 * 40});
}

void GuardedPageTest::ShowRoom(CHost* room) {
    // Both copies must change together; null, as after SelectRoom(-1), leaves pages without a
    // room.
    services.current = room;
    views.current = room;
}

CHost& GuardedPageTest::AddRoom(const std::string& name, protocol::Ipv4 address,
                                const std::vector<StoredUnit>& units) {
    list.AddRoom(name, address, 0, units);
    return list.HostAt(list.FindRow(protocol::FormatIpv4(address)));
}

void GuardedPageTest::Select(const CHost& room) {
    list.SelectRoom(list.FindRow(protocol::FormatIpv4(room.ip)));
}

void GuardedPageTest::Install(SettingsPage& page, int top) {
    page.Initialise(services, skin);
    page.Layout({0, top, 300, top + 1000});
}

QImage GuardedPageTest::Render(SettingsPage& page, const char* name, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(45, 45, 45));
    Canvas canvas(image);
    const int drawn = page.Draw(canvas, {0, 0});
    // Not fatal, so a page taller than the image still gets its picture saved.
    EXPECT_LE(drawn, height);
    SaveTestPicture(image, name);
    return image;
}

std::vector<std::string> GuardedPageTest::Heard(testing::UdpPeer& peer) {
    // Runs due work first so its datagrams are included; draining also discards earlier traffic
    // before a check.
    reactor.Poll();
    return peer.Drain(50);
}

}  // namespace varna::test
