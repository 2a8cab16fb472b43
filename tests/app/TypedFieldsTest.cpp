// Every field an operator types into, in the main window off-screen with its
// room linked to a plain socket: a bad value gets a warning and nothing is set
// at the room, and the window agrees with varna-ctl's check of the same value
// wherever the catalogue has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "OffscreenPanelHost.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "camera/CCameraWnd.h"
#include "dialogs/CWarnDlg.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "settings/CIdPage.h"
#include "settings/CModePage.h"
#include "settings/CNetworkPage.h"
#include "settings/CSettingsPanel.h"
#include "skin/SkinSet.h"
#include "snapshot/ValueCatalog.h"
#include "snapshot/ValueCheck.h"
#include "unitmap/CUnitManageWnd.h"
#include "widgets/Look.h"

namespace varna::test {
namespace {

using Json = nlohmann::json;
using Panel = CSettingsPanel;
namespace keys = ctl::keys;

// Enters good and bad values into the operator's fields and watches three results: the warnings
// shown, the password prompts, and the set lines that reach a plain UDP socket at the room's
// address. Each case takes one path: Enter fills the field and presses its control, Run gathers
// the outcome, and the test compares it with the command-line check under the key from
// CatalogueKey. Distinct warnings are afterwards measured against the dialog's width. The cases
// share one window, so Enter must leave the settings fields fit for the next case, and floating
// windows must be open before their fields are used.
enum class FieldId {
    Invalid = 0,
    IdStart,
    IdPort1,
    IdPort4,
    NetAddress,
    NetMask,
    NetGateway,
    NetMac,
    ModeHostId,
    ModeGroup,
    CameraMicId,
    AddUnitId,
};

struct Case {
    FieldId field;
    std::string text;
    // The verdict expected from both the window and ctl::CheckValue, so a value on which the two
    // differ fails the test.
    bool valid;
};

// What the window did with one value.
struct Outcome {
    std::vector<ScriptedDialogHost::Warning> warnings;
    std::vector<std::string> setLines;  // datagrams holding a set line
    // Counted apart from the set lines, because a guarded write that stops at the password was
    // still accepted as a value.
    int passwordAsks = 0;
};

class TypedFieldsTest : public ::testing::Test {
  protected:
    // The socket binds this address and the room is pointed at it, so whatever the room sends
    // lands in unit.
    const protocol::Ipv4 unitAddress = protocol::MakeIpv4(127, 0, 1, 1);
    ManualReactor reactor;
    // Tall enough that the ID page's button is inside the panel.
    OffscreenWindow window{Size{1600, 981}};
    testing::RecordingSink sink;
    CVARNADlg dlg{reactor, window, sink};
    testing::UdpPeer unit{unitAddress, CHost::kDevicePort};
    CHost room{reactor, sink, &dlg};
    ScriptedDialogHost dialogs;

    void SetUp() override {
        EnsureQtApp();
        ASSERT_TRUE(unit.Bound());
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        room.ip = unitAddress;
        // No test here answers from the socket, so the room's mask, gateway and MAC are filled in
        // by hand. This is done before ShowRoom, so that a case changes one field among good ones.
        room.state.mask = protocol::MakeIpv4(255, 255, 255, 0);
        room.state.gate = protocol::MakeIpv4(127, 0, 1, 254);
        room.state.mac = "00.11.22.33.44.55";
        ASSERT_TRUE(room.Connect());
        dlg.ShowRoom(&room);
        // Throws away what connecting and showing the room sent, which would otherwise be counted
        // with the first case.
        unit.Drain(200);
    }
    void TearDown() override { dlg.ShowRoom(nullptr); }

    void ClickClient(Point p) {
        dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, p);
        dlg.OnMouse(MouseEvent::LButtonUp, 0, p);
    }
    Panel& panel() { return dlg.SettingsPanel(); }
    // Opens an entry by clicking its header, and does nothing when that entry is already open.
    void OpenEntry(int entry) {
        if (panel().OpenEntry() == entry) return;
        const Rect& pr = panel().PanelRect();
        int y = entry * Panel::kHeaderHeightPx + 20 - panel().ScrollOffset();
        const int open = panel().OpenEntry();
        // Only headers below the open entry are pushed down by its height: with entry 1 open, a
        // click on entry 3 needs the extra distance and one on entry 0 does not. A negative index
        // means that none is open.
        if (open >= 0 && entry > open) y += panel().EntryRect(open).Height();
        ClickClient({pr.left + 100, pr.top + y});
        ASSERT_EQ(panel().OpenEntry(), entry);
    }
    // A point of the open page in client coordinates.
    Point PagePoint(Point p) {
        // An entry must be open, since its page supplies the second offset.
        const Rect& pr = panel().PanelRect();
        const Rect& area = panel().PageAt(panel().OpenEntry())->Area();
        return {pr.left + area.left + p.x, pr.top + area.top + p.y};
    }
    static Point Middle(const Rect& r) { return {r.left + r.Width() / 2, r.top + r.Height() / 2}; }

    // Puts the text into the field and presses what sends it.
    void Enter(FieldId field, const std::string& text) {
        // These three points are in page coordinates and follow the page layouts; if a button
        // moves, its point has to move with it.
        constexpr Point kIdOk{105, 292};
        constexpr Point kIdSwitch{189, 25};
        constexpr Point kNetModify{40, 162};
        switch (field) {
            case FieldId::IdStart:
            case FieldId::IdPort1:
            case FieldId::IdPort4: {
                OpenEntry(Panel::kIdEntry);
                CIdPage& page = panel().IdPage();
                const auto f = field == FieldId::IdStart   ? CIdPage::Field::StartId
                               : field == FieldId::IdPort1 ? CIdPage::Field::Port1
                                                           : CIdPage::Field::Port4;
                // Sets the text directly instead of typing it, so that a value such as "1a001"
                // gets in whatever the edit accepts from the keyboard.
                page.Edit(f).SetText(text);
                // The start ID is sent by the switch, the port IDs by the OK button.
                ClickClient(PagePoint(field == FieldId::IdStart ? kIdSwitch : kIdOk));
                // Leaves a good ID behind. The table goes from "1a001" in port 1 straight to a
                // valid port 4 case, where a leftover bad value could raise a warning of its own.
                page.Edit(f).SetText("10001");
                break;
            }
            case FieldId::NetAddress:
            case FieldId::NetMask:
            case FieldId::NetGateway:
            case FieldId::NetMac: {
                OpenEntry(Panel::kNetworkEntry);
                CNetworkPage& page = panel().NetworkPage();
                // Turns the position in FieldId into the page's own field: NetGateway is 2 after
                // NetAddress and becomes field 2. Address, mask, gateway and MAC must therefore
                // keep the same order in both enums.
                const auto f = static_cast<CNetworkPage::Field>(
                    static_cast<int>(field) - static_cast<int>(FieldId::NetAddress));
                // Kept so that the field can be put back after the click; a bad address must not
                // spoil the mask cases that follow.
                const std::string before = page.Text(f);
                page.Edit(f).SetText(text);
                ClickClient(PagePoint(kNetModify));
                page.Edit(f).SetText(before);
                break;
            }
            case FieldId::ModeHostId:
            case FieldId::ModeGroup: {
                OpenEntry(Panel::kModeEntry);
                const int row =
                    field == FieldId::ModeHostId ? CModePage::kIdRow : CModePage::kGroupRow;
                // The click puts the focus into the row's edit, which then receives the
                // characters.
                ClickClient(PagePoint(Middle(panel().ModePage().RowRect(row))));
                // The edits take only what can be typed: clear, then type.
                for (int i = 0; i < 20; ++i) dlg.OnChar(kCharRight);
                // Backspace removes what lies left of the cursor, hence the moves to the right
                // first. Twenty of each is more than a dotted address needs, which has at most 15
                // characters.
                for (int i = 0; i < 20; ++i) dlg.OnChar(kCharBackspace);
                for (char c : text) dlg.OnChar(static_cast<unsigned char>(c));
                // Enter is what submits the row. For an empty text nothing is typed, so it submits
                // the cleared edit.
                dlg.OnChar(kCharEnter);
                break;
            }
            case FieldId::CameraMicId: {
                CCameraWnd& camera = dlg.CameraWindow();
                const Rect& at = camera.PanelRect();
                // The hit rectangles are relative to the camera panel, so its origin is added to
                // their middle.
                const auto client = [&at](const Rect& r) {
                    const Point m = Middle(r);
                    return Point{at.left + m.x, at.top + m.y};
                };
                ClickClient(client(camera.PresetHit(CCameraWnd::kPtzMicIdRadio)));
                camera.MicIdEdit().SetText(text);
                ClickClient(client(camera.PresetHit(CCameraWnd::kPtzBind)));
                break;
            }
            case FieldId::AddUnitId: {
                CUnitManageWnd& units = dlg.UnitsWindow();
                // The units window must already be open, as the click below goes to its add
                // button; the table test sees to that.
                units.Edit().SetText(text);
                const Rect& at = units.PanelRect();
                const Point m = Middle(units.RegionRect(CUnitManageWnd::kAdd));
                ClickClient({at.left + m.x, at.top + m.y});
                break;
            }
            default:
                // Ends only this function; Run still goes on to collect an outcome.
                FAIL();
        }
    }

    Outcome Run(const Case& c) {
        // The host keeps adding to its lists, so they are emptied first to make the counts belong
        // to this case alone.
        dialogs.warnings.clear();
        dialogs.passwordPrompts.clear();
        Enter(c.field, c.text);
        Outcome out;
        out.warnings = dialogs.warnings;
        out.passwordAsks = static_cast<int>(dialogs.passwordPrompts.size());
        // Nothing polls the reactor here, so a write is counted only if it leaves during the click
        // or key press itself.
        for (const std::string& d : unit.Drain(100)) {
            // The link may carry other traffic, so only datagrams containing "-s-" are kept. One
            // datagram counts once, however many set lines it holds.
            if (d.find("-s-") != std::string::npos) out.setLines.push_back(d);
        }
        return out;
    }

    void OpenFloatingWindows() {
        dlg.SetCaptureOwner(5);
        // Enter looks up its camera controls with PresetHit, so the window has to be in preset
        // mode.
        dlg.CameraWindow().SetMode(CameraMode::Preset);
        dlg.CameraWindow().Open();
    }
};

// The value as a snapshot would carry it: digits as a number, else text.
Json AsSnapshotValue(const std::string& text) {
    // "10001" becomes a number, while "10x05" and "" stay text. The empty test is needed because
    // all_of is true for an empty range, and fewer than ten digits cannot overflow stoll.
    const bool digits =
        !text.empty() && text.size() < 10 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? Json(std::stoll(text)) : Json(text);
}

// The catalogue key varna-ctl checks the same value under.
std::string CatalogueKey(FieldId field) {
    switch (field) {
        case FieldId::IdStart:
        case FieldId::IdPort1:
        case FieldId::IdPort4:
        // These four fields share one key, so the window has to apply the same rule to each: 10255
        // is refused for port 1 and for the add box alike.
        case FieldId::AddUnitId:
            return std::string(keys::kUnitId);
        case FieldId::NetAddress:
            return std::string(keys::kIp);
        case FieldId::NetMask:
            return std::string(keys::kMask);
        case FieldId::NetGateway:
            return std::string(keys::kGate);
        case FieldId::NetMac:
            return std::string(keys::kMac);
        case FieldId::ModeHostId:
            return std::string(keys::kHostId);
        case FieldId::ModeGroup:
            return std::string(keys::kAudioGroup);
        case FieldId::CameraMicId:
            return keys::Binding(1, 0);
        // Invalid has no key and gives an empty string.
        default:
            return {};
    }
}

// Kinds of bad value per field: empty, out of range, not a number, malformed.
// (No typed field holds a list: the four port IDs are four fields.)
const Case kCases[] = {
    {FieldId::IdPort1, "10001", true},
    {FieldId::IdPort1, "", false},
    {FieldId::IdPort1, "999999", false},
    {FieldId::IdPort1, "10255", false},
    {FieldId::IdPort1, "15001", false},
    {FieldId::IdPort1, "1a001", false},
    {FieldId::IdPort4, "14254", true},
    {FieldId::IdPort4, "", false},
    {FieldId::IdPort4, "10000", false},
    {FieldId::IdStart, "12001", true},
    {FieldId::IdStart, "", false},
    {FieldId::IdStart, "99999", false},
    {FieldId::NetAddress, "127.0.1.1", true},
    {FieldId::NetAddress, "", false},
    {FieldId::NetAddress, "127.0.1", false},
    {FieldId::NetAddress, "127.0.1.256", false},
    {FieldId::NetAddress, "127.0.1.1.5", false},
    {FieldId::NetAddress, "127..1.1", false},
    {FieldId::NetMask, "255.255.0.0", true},
    {FieldId::NetMask, "255.255.0", false},
    {FieldId::NetMask, "abc", false},
    {FieldId::NetGateway, "127.0.1.254", true},
    {FieldId::NetGateway, "127.0.1.300", false},
    {FieldId::NetGateway, "", false},
    {FieldId::NetMac, "00.11.22.33.44.66", true},
    {FieldId::NetMac, "00:11:22:33:44:66", false},
    {FieldId::NetMac, "00.11.22.33.44", false},
    {FieldId::NetMac, "00.11.22.33.44.6G", false},
    {FieldId::NetMac, "", false},
    {FieldId::ModeHostId, "50001", true},
    {FieldId::ModeHostId, "", false},
    {FieldId::ModeHostId, "60001", false},
    {FieldId::ModeHostId, "50255", false},
    {FieldId::ModeGroup, "224.1.1.7", true},
    {FieldId::ModeGroup, "224.1.1", false},
    {FieldId::ModeGroup, "", false},
    {FieldId::ModeGroup, "10.1.1.1", false},
    {FieldId::ModeGroup, "224.1.1.256", false},
    {FieldId::ModeGroup, "224.1.1.1.1", false},
    {FieldId::CameraMicId, "10005", true},
    {FieldId::CameraMicId, "0", true},  // unbinds
    {FieldId::CameraMicId, "", false},
    {FieldId::CameraMicId, "99999", false},
    {FieldId::CameraMicId, "123456", false},
    {FieldId::CameraMicId, "10x05", false},
    {FieldId::AddUnitId, "10061", true},
    {FieldId::AddUnitId, "", false},
    {FieldId::AddUnitId, "10255", false},
    {FieldId::AddUnitId, "99999", false},
};

// A warning line wider than the dialog would be cut at its edges.
void ExpectFitsTheDialog(const ScriptedDialogHost::Warning& w, const std::string& picture) {
    SkinSet skin;
    skin.Load();
    CWarnDlg dialog(nullptr, skin);
    dialog.SetLines(w.firstLine, w.secondLine);
    // The composed picture supplies the width that the lines have to fit.
    QImage image = dialog.Compose();
    Canvas measure(image);
    // Must be the font the dialog draws its lines with, or the measured widths say nothing about
    // the real ones.
    measure.SetFont(look::kDialogLineFont);
    constexpr int kMarginPx = 10;
    for (const std::string& line : {w.firstLine, w.secondLine}) {
        // Both sides keep a margin, so a picture 400 pixels wide would allow a line of 380. The
        // text is converted to GBK before it is measured.
        EXPECT_LE(measure.TextExtent(gbk::FromUtf8(line)).width, image.width() - 2 * kMarginPx)
            << line;
    }
    // Composed afresh, so the saved picture is not the one the measuring canvas worked on. An
    // empty name saves nothing.
    if (!picture.empty()) SaveTestPicture(dialog.Compose(), picture);
}

TEST_F(TypedFieldsTest, BadValuesAreRefusedWithAWarningAndAgreeWithTheCommandLine) {
    std::vector<ScriptedDialogHost::Warning> seen;
    // Stays true after the camera window is closed for the unit cases, so camera cases must come
    // before those in the table; a later one would find the window shut.
    bool cameraOpen = false;
    for (const Case& c : kCases) {
        if (c.field == FieldId::CameraMicId && !cameraOpen) {
            OpenFloatingWindows();
            cameraOpen = true;
        }
        // Asks the window itself instead of keeping a flag, so it is opened again should a case
        // have closed it.
        if (c.field == FieldId::AddUnitId && !dlg.UnitsWindow().IsOpen()) {
            dlg.CameraWindow().Close();
            dlg.SetCaptureOwner(6);
            dlg.UnitsWindow().Open({0, 0}, room);
        }
        SCOPED_TRACE(CatalogueKey(c.field) + " \"" + c.text + "\"");
        const Outcome out = Run(c);
        if (c.valid) {
            // GoogleTest evaluates the streamed message only when the check fails, so warnings[0]
            // is not read from an empty list. The same goes for the set lines below.
            EXPECT_TRUE(out.warnings.empty()) << out.warnings[0].firstLine;
            // A guarded write asks for the password first (and is cancelled here).
            EXPECT_TRUE(!out.setLines.empty() || out.passwordAsks == 1);
        } else {
            // Exactly one warning: a silent refusal fails as much as a second dialog. It is fatal
            // because the lines below read the first element.
            ASSERT_EQ(out.warnings.size(), 1u) << (out.setLines.empty() ? "" : out.setLines[0]);
            EXPECT_FALSE(out.warnings[0].firstLine.empty());
            EXPECT_TRUE(out.setLines.empty()) << out.setLines[0];
            EXPECT_EQ(out.passwordAsks, 0);
            const auto& w = out.warnings[0];
            // Two warnings count as the same only when both lines match, so each wording is
            // measured and pictured once.
            if (std::none_of(seen.begin(), seen.end(), [&w](const auto& s) {
                    return s.firstLine == w.firstLine && s.secondLine == w.secondLine;
                })) {
                seen.push_back(w);
            }
        }
        std::string reason;
        // Runs for good and bad values alike. The camera's "0" has to pass here too, because it
        // removes a binding.
        EXPECT_EQ(ctl::CheckValue(CatalogueKey(c.field), AsSnapshotValue(c.text), reason), c.valid)
            << reason;
    }
    // Pictures are numbered in the order in which the warnings first appeared, so a new case in
    // the middle of the table can shift the later names.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].firstLine);
        ExpectFitsTheDialog(seen[i], "typed_field_warning_" + std::to_string(i));
    }
}

// The three values the operator saw leave the window, each named in its warning.
TEST_F(TypedFieldsTest, WarningsNameTheFieldAndWhatItTakes) {
    struct Named {
        Case c;
        std::string firstLine;
        std::string secondLine;
    };
    // The range text reads as 1X001 to 1X254 with X from 0 to 4, that is 10001 up to 14254. In the
    // table above, 15001 fails on X, while 10255 and 10000 fail on the last three digits.
    const Named named[] = {
        {{FieldId::IdPort1, "", false}, "端口1的ID为空", "请输入ID号！"},
        {{FieldId::IdPort4, "999999", false},
         "端口4的ID不符合ID范围[1X001~1X254]",
         "其中X取值为0至4"},
        {{FieldId::ModeGroup, "224.1.1", false},
         "主机组播地址格式不正确",
         "请设置为224.0.0.0~239.255.255.255"},
        // The network page's own warnings stand as they were.
        {{FieldId::NetAddress, "127.0.1.1.5", false}, "IP格式不正确", "请重新设置IP！"},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.firstLine);
        const Outcome out = Run(n.c);
        ASSERT_EQ(out.warnings.size(), 1u);
        EXPECT_EQ(out.warnings[0].firstLine, n.firstLine);
        EXPECT_EQ(out.warnings[0].secondLine, n.secondLine);
    }
    // Opened only after the settings cases, as the camera field is the one here that needs a
    // floating window.
    OpenFloatingWindows();
    // Run reads only the field and the text; the flag is there to complete the Case.
    const Outcome out = Run({FieldId::CameraMicId, "99999", false});
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0].firstLine, "话筒ID不符合ID范围[1X001~1X254]");
}

}  // namespace
}  // namespace varna::test
