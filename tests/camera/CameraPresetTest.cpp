// Preset mode of the camera window: pad, zoom, presets, microphone binding,
// the two tags, the camera change that starts the preview, and drawing that
// leaves the video rectangle to the live picture.
#include <QColor>

#include <chrono>
#include <thread>

#include "CameraFixture.h"
#include "skin/SkinCatalog.h"

namespace varna {
namespace {

using L = CCameraWnd;

class CameraPresetTest : public test::CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        OpenIn(CameraMode::Preset);
        Sent();
    }
    // A window point on the pad whose direction mask has this red code.
    Point PadPoint(int code) {
        const QImage& mask = skin.Get(skin::kDirectionMask);
        std::vector<Point> hits;
        for (int y = 1; y < mask.height(); ++y) {
            for (int x = 1; x < mask.width(); ++x) {
                if (qRed(mask.pixel(x, y)) == code) hits.push_back(Point{x, y});
            }
        }
        EXPECT_FALSE(hits.empty()) << code;
        const Point m = hits.empty() ? Point{} : hits[hits.size() / 2];
        const Rect& pad = window.PresetHit(L::kPtzPad);
        return Point{pad.left + m.x, pad.top + m.y};
    }
};

TEST_F(CameraPresetTest, PadMovesByProtocolAndStopsOnRelease) {
    struct Case {
        const char* name;
        int protocol;
        int camera;
        int code;
        std::vector<std::string> onPress;
        std::vector<std::string> onRelease;
    };
    const Case cases[] = {
        {"up, VISCA", L::kVisca, 0, 20, {"came-s-move-1,1,10\r\n"}, {"came-s-move-1,0,0\r\n"}},
        {"up, PELCO-D", L::kPelcoD, 0, 20, {"came-s-move-1,1,30\r\n"}, {"came-s-move-1,0,0\r\n"}},
        {"left, PELCO-P", L::kPelcoP, 2, 10, {"came-s-move-3,3,30\r\n"}, {"came-s-move-3,0,0\r\n"}},
        {"left, VISCA", L::kVisca, 2, 10, {"came-s-move-3,3,10\r\n"}, {"came-s-move-3,0,0\r\n"}},
        {"right", L::kVisca, 1, 30, {"came-s-move-2,4,10\r\n"}, {"came-s-move-2,0,0\r\n"}},
        {"down", L::kPelcoD, 3, 40, {"came-s-move-4,2,30\r\n"}, {"came-s-move-4,0,0\r\n"}},
        {"home has its own speed and no stop", L::kPelcoD, 1, 50, {"came-s-move-2,5,20\r\n"}, {}},
        {"home, VISCA", L::kVisca, 1, 50, {"came-s-move-2,5,20\r\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.Select(L::kListProtocol, c.protocol);
        window.Select(L::kListCameraPtz, c.camera);
        const Point p = PadPoint(c.code);
        Press(p);
        EXPECT_EQ(Sent(), c.onPress);
        EXPECT_TRUE(host.MouseCaptured());
        Release(Point{-10, -10});
        EXPECT_EQ(Sent(), c.onRelease);
        EXPECT_FALSE(host.MouseCaptured());
    }
    // A corner of the pad outside every part: nothing pressed, nothing sent.
    const Rect& pad = window.PresetHit(L::kPtzPad);
    Click(Point{pad.left + 1, pad.top + 1});
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(host.MouseCaptured());
}

TEST_F(CameraPresetTest, ZoomSendsOnPressAndStopsOnReleaseAnywhere) {
    window.Select(L::kListCameraPtz, 1);
    Press(Centre(window.PresetHit(L::kPtzZoomIn)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-inout-2,1,10\r\n"});
    Release(Point{5, 5});
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-inout-2,0,0\r\n"});
    Press(Centre(window.PresetHit(L::kPtzZoomOut)));
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-inout-2,2,10\r\n"});
    Release(Point{900, 600});
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-inout-2,0,0\r\n"});
}

TEST_F(CameraPresetTest, SavingAndChoosingPresets) {
    ChoosePreset(L::kPtzCamera, 1);
    EXPECT_TRUE(Sent().empty());  // a camera change asks nothing
    ChoosePreset(L::kPtzPreset, 5);
    EXPECT_EQ(window.Items(L::kListPreset)[5], G("镜头5"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-g-bindid-2,5\r\n"});
    ChoosePreset(L::kPtzPreset, 5);  // asked again when unchanged
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-g-bindid-2,5\r\n"});
    Click(window.PresetHit(L::kPtzSavePreset));
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-preset-2,5,1\r\n"});
    // The far end of the list, scrolled to with the wheel.
    ChoosePreset(L::kPtzPreset, 63);
    Sent();
    window.Select(L::kListPreset, 0);
    EXPECT_EQ(window.Items(L::kListPreset)[0], G("全景 0"));
    Click(window.PresetHit(L::kPtzSavePreset));
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-preset-2,0,1\r\n"});
}

TEST_F(CameraPresetTest, LongListScrollsByThumbAndAPressBesideItOnlyClosesIt) {
    window.Select(L::kListCameraPtz, 1);
    Sent();
    const CDropList& list = window.DropList();
    // The thumb dragged past the strip's end shows the last five presets.
    Click(window.PresetHit(L::kPtzPreset));
    ASSERT_TRUE(list.IsVisible());
    const Rect strip = list.ScrollStrip();
    ASSERT_FALSE(strip.IsEmpty());
    Press(Centre(list.ThumbRect()));
    window.OnMouseMove(kMouseLeft, Point{strip.left + 3, strip.bottom + 40});
    Release(Point{strip.left + 3, strip.bottom + 40});
    EXPECT_EQ(list.FirstVisible(), 59);
    EXPECT_TRUE(list.IsVisible());
    test::SaveTestPicture(Render(), "camera_preset_list_end");
    EXPECT_TRUE(Sent().empty());
    const Point lastRow{list.ListRect().left + 10, list.ListRect().bottom - 10};
    window.OnMouseMove(kMouseLeft, lastRow);
    Click(lastRow);
    EXPECT_FALSE(list.IsVisible());
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-g-bindid-2,63\r\n"});

    // Presses on the strip page through the list; the thumb follows.
    Click(window.PresetHit(L::kPtzPreset));
    test::SaveTestPicture(Render(), "camera_preset_list_open");
    Click(Point{strip.left + 3, strip.bottom - 3});
    EXPECT_EQ(list.FirstVisible(), 5);
    EXPECT_GT(list.ThumbRect().top, strip.top);
    Click(Point{strip.left + 3, strip.top + 1});
    EXPECT_EQ(list.FirstVisible(), 0);
    ASSERT_TRUE(list.IsVisible());

    // A press on a button beside the open list closes it and does nothing else.
    Click(window.PresetHit(L::kPtzSavePreset));
    EXPECT_FALSE(list.IsVisible());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(host.CaptureOwner(), kSlot);
}

TEST_F(CameraPresetTest, BindingByOpenMicrophoneOrTypedId) {
    window.Select(L::kListCameraPtz, 0);
    window.Select(L::kListPreset, 3);
    const Rect bind = window.PresetHit(L::kPtzBind);
    // Open microphone chosen but no tag: nothing.
    EXPECT_EQ(window.Binding(), BindSource::OpenMic);
    Click(bind);
    EXPECT_TRUE(Sent().empty());
    window.OnMicOpened(G("主席 10001"), 10001);
    Click(bind);
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-bindid-1,3,10001\r\n"});

    // Clicking into the ID edit chooses the typed ID; six digits at most.
    // Only 0 (unbind) or a unit ID leaves; anything else is warned about
    // and the button is not held.
    TypeInto(window.MicIdEdit(), "1234567x");
    EXPECT_EQ(window.Binding(), BindSource::MicId);
    EXPECT_EQ(window.MicIdEdit().Text(), "123456");
    Click(bind);  // ends the editing first, then binds
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    window.MicIdEdit().SetText("");
    Click(bind);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    window.MicIdEdit().SetText("99999");
    Click(bind);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    ASSERT_EQ(dialogs.warnings.size(), 3u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "话筒ID不符合ID范围[1X001~1X254]");
    EXPECT_EQ(dialogs.warnings[1].firstLine, "话筒ID为空");
    EXPECT_FALSE(host.MouseCaptured());
    window.MicIdEdit().SetText("10005");
    Click(bind);
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-bindid-1,3,10005\r\n"});

    Click(window.PresetHit(L::kPtzOpenMicRadio));
    EXPECT_EQ(window.Binding(), BindSource::OpenMic);
    Click(window.PresetHit(L::kPtzMicIdRadio));
    EXPECT_EQ(window.Binding(), BindSource::MicId);
    EXPECT_FALSE(host.MouseCaptured());
}

TEST_F(CameraPresetTest, TagsAndTheirCloseBoxes) {
    window.Select(L::kListCameraPtz, 3);
    window.Select(L::kListPreset, 7);
    window.OnBindingReport("10002");
    EXPECT_TRUE(window.BindingTagShown());
    window.OnBindingReport("0");
    EXPECT_FALSE(window.BindingTagShown());
    window.OnBindingReport("10003");
    window.OnMicOpened(G("未命名 10004"), 10004);
    Render();  // the tags' right edges follow the drawn tags

    // A click on a tag's body does nothing; its close box removes it.
    const Rect binding = window.PresetHit(L::kPtzBindingTag);
    Click(Point{binding.left + 5, binding.top + 5});
    EXPECT_TRUE(window.BindingTagShown());
    Click(Point{binding.right - 9, binding.top + 9});
    EXPECT_FALSE(window.BindingTagShown());
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-bindid-4,7,0\r\n"});

    const Rect openMic = window.PresetHit(L::kPtzOpenMicTag);
    Click(Point{openMic.right - 9, openMic.top + 9});
    EXPECT_FALSE(window.OpenMicTagShown());
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(host.MouseCaptured());
}

TEST_F(CameraPresetTest, LongTagTextStretchesTheTag) {
    const std::string shortLabel = "7";
    const std::string longLabel = G("第一排左侧主席话筒 10004");
    window.OnMicOpened(shortLabel, 10004);
    Render();
    EXPECT_EQ(window.PresetHit(L::kPtzOpenMicTag).Width(), 78);
    window.OnMicOpened(longLabel, 10004);
    Render();
    EXPECT_GT(window.PresetHit(L::kPtzOpenMicTag).Width(), 78);
}

// However long the open microphone's label, the tag ends before the bind
// button (which takes the presses it covers) and its close box removes it.
TEST_F(CameraPresetTest, LongOpenMicTagKeepsItsCloseBoxClickable) {
    const Rect bind = window.PresetHit(L::kPtzBind);
    const char* labels[] = {
        "主席 10001",
        "第一排左侧主席话筒 10004",
        "第一排左侧主席话筒第一排右侧代表话筒第二排 10004",
        "第一排左侧主席话筒第一排右侧代表话筒第二排左侧代表话筒第三排右侧代表话筒 10004",
    };
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        window.OnMicOpened(G(label), 10004);
        const QImage picture = Render();
        const Rect tag = window.PresetHit(L::kPtzOpenMicTag);
        EXPECT_LE(tag.right, bind.left);
        EXPECT_GE(tag.Width(), 78);
        const Rect& r = window.PanelRect();
        test::SaveTestPicture(picture.copy(r.left, r.top, r.Width(), r.Height()),
                              "camera_open_mic_tag");
        Click(Point{tag.right - 9, tag.top + 9});
        EXPECT_FALSE(window.OpenMicTagShown());
        EXPECT_TRUE(Sent().empty());
    }
}

// A long binding report stays inside the window, its close box clickable.
TEST_F(CameraPresetTest, LongBindingTagEndsInsideTheWindow) {
    const Rect& panel = window.PanelRect();
    for (const char* text :
         {"10002", "10002000300040005000600070008000900010001100120013001400150016"}) {
        SCOPED_TRACE(text);
        window.OnBindingReport(text);
        const QImage picture = Render();
        test::SaveTestPicture(picture.copy(panel.left, panel.top, panel.Width(), panel.Height()),
                              "camera_binding_tag");
        const Rect tag = window.PresetHit(L::kPtzBindingTag);
        EXPECT_LE(tag.right, panel.Width() - 20);
        Click(Point{tag.right - 9, tag.top + 9});
        EXPECT_FALSE(window.BindingTagShown());
    }
}

TEST_F(CameraPresetTest, ChoosingACameraWithPreviewStartsItOnce) {
    // Camera 2 applied with a preview address; the address is not routable
    // in the test's namespace, so nothing leaves the machine.
    OpenIn(CameraMode::Configuration);
    ChooseConfig(L::kCfgCamera, 1);
    TypeInto(window.AddressEdit(), "192.168.1.20");
    Click(window.ConfigHit(L::kCfgPreviewCheck));
    Click(window.ConfigHit(L::kCfgApply));
    Click(window.ConfigHit(L::kCfgPresetTab));
    EXPECT_FALSE(window.Player().IsPlaying());

    ChoosePreset(L::kPtzCamera, 1);
    EXPECT_TRUE(window.Player().IsPlaying());
    EXPECT_EQ(window.Player().Address(), "rtsp://192.168.1.20:554/live/av1");
    // Switching to configuration mode keeps it.
    Click(window.PresetHit(L::kPtzConfigTab));
    EXPECT_TRUE(window.Player().IsPlaying());
    Click(window.ConfigHit(L::kCfgPresetTab));
    // Camera 1 has no preview: camera 2's picture does not stay under its name.
    ChoosePreset(L::kPtzCamera, 0);
    EXPECT_FALSE(window.Player().IsPlaying());
    ChoosePreset(L::kPtzCamera, 1);
    EXPECT_TRUE(window.Player().IsPlaying());
    // Closing stops it.
    Click(window.PresetHit(L::kPtzConfigTab));
    Click(window.ConfigHit(L::kCfgExit));
    EXPECT_FALSE(window.Player().IsPlaying());
    EXPECT_TRUE(window.Player().HasInstance());  // kept for the next preview
    EXPECT_TRUE(Sent().size() >= 1);
}

TEST_F(CameraPresetTest, OpeningPresetModeStartsTheShownCamerasPreview) {
    // Camera 1, the one preset mode shows first, applied with a preview.
    OpenIn(CameraMode::Configuration);
    TypeInto(window.AddressEdit(), "192.168.1.21");
    Click(window.ConfigHit(L::kCfgPreviewCheck));
    Click(window.ConfigHit(L::kCfgApply));
    ASSERT_TRUE(window.PreviewOn(0));
    const std::string url = "rtsp://192.168.1.21:554/live/av1";
    // The tab into preset mode starts it; no camera needs choosing.
    Click(window.ConfigHit(L::kCfgPresetTab));
    EXPECT_TRUE(window.Player().IsPlaying());
    EXPECT_EQ(window.Player().Address(), url);
    // Back and forth between the modes: the same stream goes on.
    Click(window.PresetHit(L::kPtzConfigTab));
    Click(window.ConfigHit(L::kCfgPresetTab));
    EXPECT_TRUE(window.Player().IsPlaying());
    // Closed and opened again straight in preset mode (as the launcher does).
    Click(window.PresetHit(L::kPtzExit));
    EXPECT_FALSE(window.Player().IsPlaying());
    OpenIn(CameraMode::Preset);
    EXPECT_TRUE(window.Player().IsPlaying());
    EXPECT_EQ(window.Player().Address(), url);
    Click(window.PresetHit(L::kPtzExit));
    EXPECT_FALSE(window.Player().IsPlaying());
    // A camera whose preview is off shows nothing when preset mode opens.
    OpenIn(CameraMode::Configuration);
    Click(window.ConfigHit(L::kCfgPreviewCheck));
    Click(window.ConfigHit(L::kCfgApply));
    ASSERT_FALSE(window.PreviewOn(0));
    Click(window.ConfigHit(L::kCfgPresetTab));
    EXPECT_FALSE(window.Player().IsPlaying());
}

TEST_F(CameraPresetTest, APreviewThatCannotOpenIsStoppedAndSaidAboveThePicture) {
    // Nobody listens on 127.0.0.3 in the test's namespace: the open is refused.
    OpenIn(CameraMode::Configuration);
    ChooseConfig(L::kCfgCamera, 1);
    TypeInto(window.AddressEdit(), "127.0.0.3");
    Click(window.ConfigHit(L::kCfgPreviewCheck));
    Click(window.ConfigHit(L::kCfgApply));
    Click(window.ConfigHit(L::kCfgPresetTab));
    const QImage before = Render();
    ChoosePreset(L::kPtzCamera, 1);
    ASSERT_TRUE(window.Player().IsPlaying());
    EXPECT_EQ(window.PreviewNotice(), CameraVideoArea::Notice::Connecting);
    // The refusal comes from the stream's worker; the watch sees it on a tick.
    for (int i = 0; i < 400 && window.PreviewNotice() != CameraVideoArea::Notice::Failed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        host.Clock().Advance(CameraVideoArea::kWatchIntervalMs);
    }
    EXPECT_EQ(window.PreviewNotice(), CameraVideoArea::Notice::Failed);
    EXPECT_FALSE(window.Player().IsPlaying());
    const QImage after = Render();
    test::SaveTestPicture(after, "camera_preview_failed");
    // The notice is drawn outside the picture, which stays black.
    const Rect& r = window.PanelRect();
    const Rect video = window.VideoRect().Offset(r.left, r.top);
    int changedAbove = 0;
    for (int y = r.top + 25; y < video.top; ++y) {
        for (int x = video.left; x < video.right; ++x) {
            if (after.pixel(x, y) != before.pixel(x, y)) ++changedAbove;
        }
    }
    EXPECT_GT(changedAbove, 0);
    for (int y = video.top; y < video.bottom; y += 7) {
        for (int x = video.left; x < video.right; x += 7) {
            ASSERT_EQ(after.pixel(x, y), qRgb(1, 1, 1)) << x << "," << y;
        }
    }
    // Another camera's choice (no preview) takes the notice away.
    ChoosePreset(L::kPtzCamera, 0);
    EXPECT_EQ(window.PreviewNotice(), CameraVideoArea::Notice::None);
}

TEST_F(CameraPresetTest, SelfRedrawLeavesTheVideoRectangleAlone) {
    const Rect& r = window.PanelRect();
    const Rect video = window.VideoRect().Offset(r.left, r.top);
    QImage& screen = host.Window();
    screen.fill(qRgb(0, 200, 0));                // stands for the live picture
    window.OnMicOpened(G("话筒 10001"), 10001);  // redraws itself
    const QPoint inside(video.left + 5, video.top + 5);
    const QPoint below(video.left + 5, video.bottom + 5);
    EXPECT_EQ(screen.pixel(inside), qRgb(0, 200, 0));
    EXPECT_NE(screen.pixel(below), qRgb(0, 200, 0));
    // A full paint draws the whole window, the video rectangle in RGB(1, 1, 1).
    const QImage full = Render();
    EXPECT_EQ(full.pixel(inside), qRgb(1, 1, 1));
    // In configuration mode a self-redraw paints everything.
    window.SetMode(CameraMode::Configuration);
    screen.fill(qRgb(0, 200, 0));
    window.Redraw();
    EXPECT_NE(screen.pixel(inside), qRgb(0, 200, 0));
}

TEST_F(CameraPresetTest, RendersOfBothModes) {
    window.Select(L::kListCameraPtz, 1);
    window.Select(L::kListPreset, 5);
    window.OnMicOpened(G("主席 10001"), 10001);
    window.OnBindingReport("10001");
    Press(PadPoint(30));
    Press(Centre(window.PresetHit(L::kPtzZoomIn)));
    test::SaveTestPicture(Render(), "camera_preset_mode");
    Release(Point{0, 0});

    OpenIn(CameraMode::Configuration);
    window.Select(L::kListBaud, 7);
    window.Select(L::kListProtocol, 1);
    window.AddressEdit().SetText("192.168.1.20");
    window.CameraIdEdit().SetText("12");
    Click(window.ConfigHit(L::kCfgPreviewCheck));
    Click(window.ConfigHit(L::kCfgApply));
    window.OnConfigReport("came-r-config-1,3,96,8,1,1,1\r\n");
    Press(Centre(window.ConfigHit(L::kCfgApply)));
    test::SaveTestPicture(Render(), "camera_config_mode");
    Release(Point{0, 0});
    Click(window.ConfigHit(L::kCfgParity));
    window.OnMouseMove(
        0, Point{window.DropList().ListRect().left + 5, window.DropList().ListRect().top + 40});
    test::SaveTestPicture(Render(), "camera_config_list");
    const QImage image = Render();
    // The status panel's fill shows below the list.
    const Rect& r = window.PanelRect();
    EXPECT_EQ(image.pixel(r.left + 52, r.top + 349), qRgb(70, 70, 70));
}

}  // namespace
}  // namespace varna
