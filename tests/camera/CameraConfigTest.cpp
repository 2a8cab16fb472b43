// Configuration mode of the camera window: the lines it sends, the
// configuration report it reads, its edits and its opening and closing.
#include "CameraFixture.h"

namespace varna {
namespace {

using L = CCameraWnd;

// Adds nothing to the fixture; deriving gives these tests a suite name of their own, while each
// test still gets a fresh window, linked room and peer socket.
class CameraConfigTest : public test::CameraFixture {};

// The selections come before OpenIn because opening builds the request from them. Camera positions
// count from 0 but are sent from 1: position 2 becomes config-3, and camera position 0 with preset
// position 5 becomes bindid-1,5. Both lines must arrive as one entry, since Sent() keeps one entry
// per datagram.
TEST_F(CameraConfigTest, OpeningAsksForTheCameraAndTheBindingInOneDatagram) {
    window.Select(L::kListCameraCfg, 2);
    window.Select(L::kListCameraPtz, 0);
    window.Select(L::kListPreset, 5);
    OpenIn(CameraMode::Configuration);
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-g-config-3\r\ncame-g-bindid-1,5\r\n"});
    // Centred in the client area, at the background's size.
    EXPECT_EQ(window.PanelRect(), Rect::FromSize((1335 - 700) / 2, (705 - 416) / 2, 700, 416));

    // Preset mode asks for nothing.
    OpenIn(CameraMode::Preset);
    // The earlier Sent() call has already taken the first opening's datagram, so anything found
    // here would come from this second opening.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CameraConfigTest, ApplySendsTheConfigurationAndWritesTheStatusLine) {
    OpenIn(CameraMode::Configuration);
    // Throws away the requests made by opening, so that the next check sees only what choosing the
    // camera sends.
    Sent();
    // Through the lists as the operator does it: camera 2 asks for its
    // configuration when chosen.
    ChooseConfig(L::kCfgCamera, 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-g-config-2\r\n"});
    ChooseConfig(L::kCfgBaud, 7);
    ChooseConfig(L::kCfgDataBits, 3);
    ChooseConfig(L::kCfgStopBits, 0);
    ChooseConfig(L::kCfgParity, 2);
    ChooseConfig(L::kCfgProtocol, 1);
    // The ID is typed after the protocol is chosen, because a change of protocol empties this
    // field. PELCO-D also lets 12 stand when the focus leaves, where VISCA would cut it to 7.
    TypeInto(window.CameraIdEdit(), "12");
    TypeInto(window.AddressEdit(), "127.0.0.9");
    // The address edit still has the focus here, so the press first ends the editing and is posted
    // again; the fixture delivers that second press, which then reaches the check box.
    Click(window.ConfigHit(L::kCfgPreviewCheck));
    Click(window.ConfigHit(L::kCfgApply));
    // The fields are camera, ID, baud in hundreds, data bits, parity, stop bits and protocol.
    // Parity goes before stop bits although the status line names them the other way round. The
    // last three are list positions plus one: parity 2 gives 3, stop bits 0 gives 1, protocol 1
    // gives 2.
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-config-2,12,576,8,3,1,2\r\n"});
    EXPECT_EQ(window.StatusLine(1), G("摄像头2，波特率57600，数据位8，停止位1，校验位偶，协议PELCO-"
                                      "D 127.0.0.9 预览已启动,ID 12"));
    EXPECT_EQ(window.PreviewAddress(1), "127.0.0.9");
    EXPECT_TRUE(window.PreviewOn(1));
    EXPECT_FALSE(window.PreviewOn(0));
    EXPECT_FALSE(host.MouseCaptured());
}

TEST_F(CameraConfigTest, ApplyCasesByFieldPositions) {
    // The numbers are list positions, not the values sent: data bits position 0 stands for 5 and
    // position 3 for 8, and stop bits position 1 stands for 1.5, sent as 2.
    struct Case {
        const char* name;
        int camera, baud, dataBits, stopBits, parity, protocol;
        const char* cameraId;
        bool room;
        std::vector<std::string> sent;
        const char* status;
    };
    const Case cases[] = {
        {"empty ID sends 0 and ends the status after the label",
         0,
         0,
         0,
         2,
         1,
         0,
         "",
         true,
         {"came-s-config-1,0,24,5,2,3,1\r\n"},
         "摄像头1，波特率2400，数据位5，停止位2，校验位奇，协议VISCA  预览未启动,ID "},
        {"115200 baud is sent as 1152",
         3,
         8,
         2,
         1,
         0,
         2,
         "255",
         true,
         {"came-s-config-4,255,1152,7,1,2,3\r\n"},
         "摄像头4，波特率115200，数据位7，停止位1.5，校验位无，协议PELCO-P  预览未启动,ID 255"},
        {"without a room nothing is sent, the status still changes",
         2,
         2,
         3,
         0,
         0,
         0,
         "3",
         false,
         {},
         "摄像头3，波特率9600，数据位8，停止位1，校验位无，协议VISCA  预览未启动,ID 3"},
    };
    OpenIn(CameraMode::Configuration);
    Sent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The room source reads this flag whenever the window asks for its room, so the change
        // takes effect without opening the window again.
        roomSelected = c.room;
        // Select only sets the position; unlike a choice made through the open list it sends no
        // camera request, so Sent() below holds Apply's output alone.
        window.Select(L::kListCameraCfg, c.camera);
        window.Select(L::kListBaud, c.baud);
        window.Select(L::kListDataBits, c.dataBits);
        window.Select(L::kListStopBits, c.stopBits);
        window.Select(L::kListParity, c.parity);
        window.Select(L::kListProtocol, c.protocol);
        window.CameraIdEdit().SetText(c.cameraId);
        window.Apply();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(window.StatusLine(c.camera), G(c.status));
    }
}

// A report is taken only if it names the chosen camera and every field is valid; otherwise it is
// dropped whole. In the accepted line, camera 1 matches position 0, 3 is the ID, 96 means 9600
// baud at position 2, and 8 data bits are position 3.
TEST_F(CameraConfigTest, ConfigurationReports) {
    struct Case {
        const char* line;
        int chosenCamera;
        bool accepted;
    };
    const Case cases[] = {
        {"came-r-config-1,3,96,8,1,1,1\r\n", 0, true},
        {"came-r-config-1,3,96,8,1,1,1\r\n", 1, false},   // another camera
        {"came-r-config-1,3,100,8,1,1,1\r\n", 0, false},  // 10000 baud is no list entry
        {"came-r-config-1,3,96,9,1,1,1\r\n", 0, false},   // nor 9 data bits
        {"came-r-config-1,3,96,8,4,1,1\r\n", 0, false},   // parity beyond 3
        {"came-r-config-1,3,96,8,1,1,0\r\n", 0, false},   // protocol 0
        {"came-r-config-1,3,96,8\r\n", 0, false},         // four numbers only
        {"came-r-config-1,3,9x,8,1,1,1\r\n", 0, false},   // not a digit
        {"came-r-config-1\r\n", 0, false},
        // Numbers beyond what the controls hold: dropped, never wrapped.
        {"came-r-config-1,4294967295,96,8,1,1,1\r\n", 0, false},  // would read as -1
        {"came-r-config-1,4294967299,96,8,1,1,1\r\n", 0, false},  // would read as 3
        {"came-r-config-1,8,96,8,1,1,1\r\n", 0, false},           // beyond VISCA's 7
        {"came-r-config-1,256,96,8,1,1,2\r\n", 0, false},         // beyond PELCO's 255
        {"came-r-config-1,3,21474837,8,1,1,1\r\n", 0, false},     // baud x 100 beyond an int
        {"came-r-config-1,3,96,8,1,1,4294967297\r\n", 0, false},  // protocol would read as 1
    };
    OpenIn(CameraMode::Configuration);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        window.Select(L::kListCameraCfg, c.chosenCamera);
        // Each control starts at a value the accepted report does not contain, so an applied
        // report and a dropped one cannot look alike.
        window.Select(L::kListBaud, 8);
        window.Select(L::kListDataBits, 0);
        window.Select(L::kListParity, 2);
        window.Select(L::kListStopBits, 2);
        window.Select(L::kListProtocol, 2);
        window.CameraIdEdit().SetText("77");
        // Taken afresh for each case, because an accepted report rewrites the camera's status line
        // and later cases start from that text.
        const std::string statusBefore = window.StatusLine(c.chosenCamera);
        window.OnConfigReport(c.line);
        if (c.accepted) {
            EXPECT_EQ(window.Selection(L::kListBaud), 2);  // "9600"
            EXPECT_EQ(window.Selection(L::kListDataBits), 3);
            EXPECT_EQ(window.Selection(L::kListParity), 0);
            EXPECT_EQ(window.Selection(L::kListStopBits), 0);
            EXPECT_EQ(window.Selection(L::kListProtocol), 0);
            EXPECT_EQ(window.CameraAddress(), 3);
            EXPECT_EQ(window.CameraIdEdit().Text(), "3");
            EXPECT_EQ(
                window.StatusLine(0),
                G("摄像头1，波特率9600，数据位8，停止位1，校验位无，协议VISCA  预览未启动 ID 3"));
        } else {
            // Several rejected lines are faulty only in a late field, such as the protocol. The
            // unchanged baud and data bits show that no earlier, valid field was applied first.
            EXPECT_EQ(window.Selection(L::kListBaud), 8);
            EXPECT_EQ(window.Selection(L::kListDataBits), 0);
            EXPECT_EQ(window.Selection(L::kListProtocol), 2);
            EXPECT_EQ(window.CameraIdEdit().Text(), "77");
            EXPECT_EQ(window.StatusLine(c.chosenCamera), statusBefore);
        }
    }
    // The highest address a report may give reaches Apply unchanged.
    window.Select(L::kListCameraCfg, 0);
    // 255 is accepted because the report itself names protocol 2, PELCO-D; under VISCA the highest
    // ID is 7.
    window.OnConfigReport("came-r-config-1,255,96,8,1,1,2\r\n");
    EXPECT_EQ(window.CameraIdEdit().Text(), "255");
    Sent();
    window.Apply();
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-s-config-1,255,96,8,1,1,2\r\n"});
}

TEST_F(CameraConfigTest, CameraIdEditKeepsThreeDigitsAndIsLimitedByProtocolOnLeaving) {
    // Two limits act at different times. While typing, only digits are taken and at most three, so
    // 1234 stays 123. On leaving, the protocol's maximum replaces a larger number: 123 becomes 7
    // under VISCA and 300 becomes 255 under PELCO-D.
    struct Case {
        int protocol;
        const char* typed;
        const char* kept;
        const char* afterLeaving;
    };
    const Case cases[] = {
        {L::kVisca, "1234", "123", "7"},   {L::kPelcoP, "1234", "123", "123"},
        {L::kPelcoD, "300", "300", "255"}, {L::kVisca, "7", "7", "7"},
        {L::kVisca, "a1.", "1", "1"},  // digits only
    };
    OpenIn(CameraMode::Configuration);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window.Select(L::kListProtocol, c.protocol);
        // Clears what the previous case left, since those digits would count towards the three
        // allowed.
        window.CameraIdEdit().SetText("");
        TypeInto(window.CameraIdEdit(), c.typed);
        EXPECT_EQ(window.CameraIdEdit().Text(), c.kept);
        EXPECT_TRUE(host.MouseCaptured());
        // A press elsewhere ends the editing and is then a normal press.
        Click(Point{20, 390});
        EXPECT_EQ(window.CameraIdEdit().Text(), c.afterLeaving);
        EXPECT_FALSE(window.CameraIdEdit().Focused());
        EXPECT_FALSE(host.MouseCaptured());
    }
}

TEST_F(CameraConfigTest, AddressEditTakesDigitsAndDotsUpToFifteen) {
    OpenIn(CameraMode::Configuration);
    // The first 15 characters fill the field exactly. The hyphen and the x are not permitted
    // characters, and the 9 between them is refused for length alone.
    TypeInto(window.AddressEdit(), "192.168.100.200-9x");
    EXPECT_EQ(window.AddressEdit().Text(), "192.168.100.200");
    window.OnChar(kCharBackspace);
    EXPECT_EQ(window.AddressEdit().Text(), "192.168.100.20");
    // The re-posted press that ends the editing opens the list it landed on.
    Click(window.ConfigHit(L::kCfgBaud));
    EXPECT_TRUE(window.DropList().IsVisible());
    // The edit lost the focus to the list, so this digit must not reach the address, although
    // there is room for it after the backspace.
    Type("5");
    EXPECT_EQ(window.AddressEdit().Text(), "192.168.100.20");
}

// Only a real change of protocol empties the ID, as the permitted range depends on the protocol;
// choosing the current entry again keeps it.
TEST_F(CameraConfigTest, ChoosingAnotherProtocolEmptiesTheCameraId) {
    OpenIn(CameraMode::Configuration);
    window.CameraIdEdit().SetText("5");
    ChooseConfig(L::kCfgProtocol, L::kVisca);  // the same
    EXPECT_EQ(window.CameraIdEdit().Text(), "5");
    ChooseConfig(L::kCfgProtocol, L::kPelcoD);
    EXPECT_EQ(window.CameraIdEdit().Text(), "");
}

// The press decides the action: it captures the mouse, and the release closes the window even at a
// point far outside the panel.
TEST_F(CameraConfigTest, ExitReleasedOutsideStillClosesAndKeepsTheSettings) {
    int launcherSelection = 0;
    // The window keeps this pointer and writes the launcher's entry through it: closing sets -1,
    // the tabs set 0 for configuration and 1 for presets.
    window.SetLauncherSelection(&launcherSelection);
    OpenIn(CameraMode::Configuration);
    window.Select(L::kListBaud, 4);
    Press(Centre(window.ConfigHit(L::kCfgExit)));
    EXPECT_TRUE(host.MouseCaptured());
    // 5 is the fixture's kSlot, which OpenIn made the capture owner; closing has to give it up as
    // well as the mouse capture.
    EXPECT_EQ(host.CaptureOwner(), 5);
    Release(Point{-50, 900});
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_FALSE(host.MouseCaptured());
    EXPECT_EQ(launcherSelection, -1);
    // Closing hides the panel but resets nothing, so the next opening finds the same selections
    // and mode.
    EXPECT_EQ(window.Selection(L::kListBaud), 4);
    EXPECT_EQ(window.Mode(), CameraMode::Configuration);
}

TEST_F(CameraConfigTest, TabsSwitchModesAndTheLauncherEntry) {
    int launcherSelection = 0;
    window.SetLauncherSelection(&launcherSelection);
    OpenIn(CameraMode::Configuration);
    Sent();
    Click(window.ConfigHit(L::kCfgPresetTab));
    EXPECT_EQ(window.Mode(), CameraMode::Preset);
    EXPECT_EQ(launcherSelection, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(window.Player().IsPlaying());  // the tab starts no preview
    Click(window.PresetHit(L::kPtzConfigTab));
    EXPECT_EQ(window.Mode(), CameraMode::Configuration);
    EXPECT_EQ(launcherSelection, 0);
    // Returning by the tab asks for the configuration only, whereas opening the window also asks
    // for the preset binding. Camera position 0 is sent as 1.
    EXPECT_EQ(Sent(), std::vector<std::string>{"came-g-config-1\r\n"});
    EXPECT_FALSE(host.MouseCaptured());
}

}  // namespace
}  // namespace varna
