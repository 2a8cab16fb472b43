// The settings page that opens the camera window: which entry opens which
// mode, the entry kept selected in step with the window's tabs and closing,
// and nothing opened without a room.
#include "CameraFixture.h"
#include "camera/CCameraLauncher.h"
#include "settings/PageServicesStub.h"
#include "widgets/CDropList.h"

namespace varna {
namespace {

using L = CCameraWnd;

// Presses points on the launcher's page and checks the selection, the camera window's mode, the
// capture owner and the messages sent. The launcher and the window share state both ways: a press
// opens the window, and the window's tabs and exit button change the launcher's selection. The
// base SetUp runs before the launcher is initialised with the services and the skin. The drawing
// test renders into an image and looks for exact colours.
class CameraLauncherTest : public test::CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        launcher.Initialise(services, skin);
    }
    static constexpr Point kConfigEntry{100, 20};
    static constexpr Point kPresetEntry{100, 55};

    // Declared before services, which is built from it; a test sets it to null later and expects
    // the launcher to notice.
    CHost* current = &room;
    test::PageServicesStub services{host, current};
    CCameraLauncher launcher{window};
};

TEST_F(CameraLauncherTest, EntriesOpenTheirModeAndFollowTheWindow) {
    struct Case {
        Point press;
        bool hit;
        CameraMode mode;
        int selected;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {kConfigEntry,
         true,
         CameraMode::Configuration,
         0,
         {"came-g-config-1\r\ncame-g-bindid-1,0\r\n"}},
        {kPresetEntry, true, CameraMode::Preset, 1, {}},
        {Point{60, 20}, false, CameraMode::Invalid, -1, {}},   // on the edge: no entry
        {Point{100, 40}, false, CameraMode::Invalid, -1, {}},  // between the entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(launcher.OnPress(kMouseLeft, c.press), c.hit);
        EXPECT_EQ(Sent(), c.sent);
        if (!c.hit) {
            EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
            // A miss opens no window to click in, so the row's mode and selection are not
            // compared.
            continue;
        }
        EXPECT_EQ(host.CaptureOwner(), kSlot);
        EXPECT_EQ(window.Mode(), c.mode);
        EXPECT_EQ(launcher.Selected(), c.selected);
        // The tabs move the entry; closing clears it.
        Click(c.mode == CameraMode::Preset ? window.PresetHit(L::kPtzConfigTab)
                                           : window.ConfigHit(L::kCfgPresetTab));
        // Entries are 0 and 1, so the subtraction gives the other one: 1 becomes 0 after the
        // configuration tab.
        EXPECT_EQ(launcher.Selected(), 1 - c.selected);
        Click(window.ConfigHit(L::kCfgExit));  // the same place in both modes
        EXPECT_EQ(launcher.Selected(), -1);
        EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
        // Drops whatever the clicks sent, so that the next row compares only its own press.
        Sent();
    }
}

TEST_F(CameraLauncherTest, WithoutARoomTheEntryIsOnlySelected) {
    current = nullptr;
    EXPECT_TRUE(launcher.OnPress(kMouseLeft, kPresetEntry));
    EXPECT_EQ(launcher.Selected(), 1);
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_TRUE(Sent().empty());
    // True only while there is a selection to clear, hence false the second time.
    EXPECT_TRUE(launcher.Reset());
    EXPECT_FALSE(launcher.Reset());
}

TEST_F(CameraLauncherTest, DrawsTheSelectedEntryInOrange) {
    launcher.OnPress(kMouseLeft, kPresetEntry);
    QImage image(230, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; the fill keeps stray colours from matching below.
    image.fill(qRgb(30, 30, 30));
    Canvas canvas(image);
    EXPECT_EQ(launcher.Draw(canvas, Point{0, 0}), 80);
    test::SaveTestPicture(image, "camera_launcher");
    // One exactly matching pixel is enough, so blended text edges do no harm; right and bottom are
    // exclusive.
    auto has = [&](const Rect& r, QRgb colour) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (image.pixel(x, y) == colour) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has({60, 45, 200, 70}, qRgb(252, 96, 15)));
    EXPECT_FALSE(has({60, 10, 200, 35}, qRgb(252, 96, 15)));
    EXPECT_TRUE(has({60, 10, 200, 35}, qRgb(140, 140, 140)));
}

}  // namespace
}  // namespace varna
