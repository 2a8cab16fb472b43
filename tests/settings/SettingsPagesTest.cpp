// The pages behind entries 0 to 4 through the panel: value mappings, the
// exact datagrams a socket standing in for the central unit receives for
// each press sequence, values reported out of range, and renders.
#include <gtest/gtest.h>

#include <climits>

#include <QColor>

#include "SettingsFixture.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "state/CUnitIcon.h"

namespace varna::test {
namespace {

using Panel = CSettingsPanel;
using Scale = CAudioPage::Scale;

// ---------------------------------------------------------------- audio

TEST(AudioScale, KnobPositionsAndVolumesConvertBothWays) {
    // The pairs fit position * 99 / 125 with the fraction dropped: 63 gives 49.9 and is sent as
    // 49, 1 gives 0.8 and is sent as 0. Only the last position, 125, reaches 99.
    const struct {
        int position;
        int sent;
    } sent[] = {{125, 99}, {63, 49}, {0, 0}, {1, 0}, {124, 98}};
    for (const auto& c : sent) EXPECT_EQ(CAudioPage::SentValue(c.position), c.sent) << c.position;

    // 49 loads as 61: the knob settles a little left of where it was dropped.
    // Values out of range stand at the right end.
    const struct {
        // The way back fits volume * 125 / 99, again cut off: 49 gives 61.9 and loads as 61, which
        // would be sent as 48, so a round trip can lose a step. The INT_MAX and INT_MIN rows need
        // the range check before the multiplication, whose product would overflow an int.
        int volume;
        int position;
    } loaded[] = {{99, 125},  {49, 61},  {0, 0},         {100, 125},
                  {255, 125}, {-1, 125}, {INT_MAX, 125}, {INT_MIN, 125}};
    for (const auto& c : loaded) {
        EXPECT_EQ(CAudioPage::LoadedPosition(c.volume), c.position) << c.volume;
    }
}

TEST(AudioScale, DecibelTextsOfTheThreeScales) {
    // The same position reads differently per scale: 10 is -30dB with phantom power on and -35dB
    // with it off. Values from zero up carry a leading space where the others carry the minus
    // sign, and the comparison includes it.
    const struct {
        Scale scale;
        int position;
        const char* text;
    } cases[] = {
        {Scale::InputPhantomOn, 0, "-∞"},
        {Scale::InputPhantomOff, 0, "-∞"},
        {Scale::InputPhantomOn, 125, " 12dB"},
        {Scale::InputPhantomOff, 125, " 2dB"},
        {Scale::InputPhantomOn, 10, "-30dB"},
        {Scale::InputPhantomOff, 10, "-35dB"},
        {Scale::InputPhantomOn, 3, "-40dB"},
        {Scale::InputPhantomOn, 92, " 0dB"},
        {Scale::Output, 0, "-∞"},
        {Scale::Output, 4, "-42dB"},
        {Scale::Output, 24, "-26dB"},
        {Scale::Output, 28, "-25dB"},
        {Scale::Output, 125, " 0dB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CAudioPage::LevelText(c.scale, c.position), c.text)
            << static_cast<int>(c.scale) << " " << c.position;
    }
}

// Starts each test with known volumes on the open audio page. Rows 0 to 3 are the inputs and rows
// 4 to 7 the outputs, while the datagrams number each group from 1.
class AudioPage : public SettingsFixture {
  protected:
    CAudioPage& page() { return panel.AudioPage(); }
    void SetUp() override {
        SettingsFixture::SetUp();
        // These load as positions 125, 61, 0 and 125; the 150 is out of range on purpose and
        // stands at the right end. The outputs below load as 0, 125, 12 and 63.
        room.state.aiVol = {99, 49, 0, 150};
        room.state.aoVol = {0, 99, 10, 50};
        room.state.inputSwitch = {false, false, true, false};
        // The base SetUp bound the room before these values were stored, so it is bound again for
        // the page to load them.
        panel.SetRoom(&room);
        Open(Panel::kAudioEntry);
    }
    // Page point in the middle of a row's knob. The rectangle moves with the knob, so this is
    // asked for right before each press.
    Point KnobCentre(int row) {
        const Rect k = page().KnobRect(row);
        return {k.left + k.Width() / 2, k.top + k.Height() / 2};
    }
};

TEST_F(AudioPage, KnobDragSendsOnlyOnRelease) {
    ASSERT_EQ(page().Position(1), 61);
    const Point grab = KnobCentre(1);
    panel.OnLButtonDown(kMouseLeft, PanelPoint(grab));
    EXPECT_EQ(window.CaptureOwner(), kSlot);
    // Each offset counts from the press, not from the last move, so the knob ends at 61 + 30 = 91
    // and not at 61 + 60. The pointer is also 40 pixels below the knob, which must not end the
    // drag.
    for (int dx : {10, 20, 30}) {
        panel.OnMouseMove(kMouseLeft, PanelPoint({grab.x + dx, grab.y + 40}));
    }
    EXPECT_EQ(Sent(), Datagrams{});
    EXPECT_EQ(page().Position(1), 91);
    panel.OnLButtonUp(0, PanelPoint({grab.x + 30, grab.y}));
    // 91 * 99 / 125 is 72.07, sent as 72; row 1 is input 2 on the wire.
    EXPECT_EQ(Sent(), Datagrams{"pxm-s-aivol-2,2,72\r\n"});
    EXPECT_EQ(window.CaptureOwner(), PanelHost::kNoOwner);

    // Dragged past either end the knob stops there.
    const struct {
        int row;
        int dx;
        const char* sent;
    } ends[] = {{4, -300, "pxm-s-aovol-1,2,0\r\n"}, {7, 300, "pxm-s-aovol-4,2,99\r\n"}};
    // 300 pixels is more than the 125 positions of a track, so both drags run past their end
    // whatever the start: output 1 from position 0, output 4 from 63.
    for (const auto& e : ends) {
        const Point p = KnobCentre(e.row);
        panel.OnLButtonDown(kMouseLeft, PanelPoint(p));
        panel.OnMouseMove(kMouseLeft, PanelPoint({p.x + e.dx, p.y}));
        panel.OnLButtonUp(0, PanelPoint({p.x + e.dx, p.y}));
        EXPECT_EQ(Sent(), Datagrams{e.sent});
    }
}

TEST_F(AudioPage, ClicksOnTracksAndSwitchesSendAtOnce) {
    const struct {
        Point at;  // page point
        Datagrams sent;
    } cases[] = {
        // Empty track right of output 1's knob (at 0): the knob jumps to x - 45.
        {{150, 198}, {"pxm-s-aovol-1,2,83\r\n"}},
        // Input 3's track right of its knob (at 0).
        {{120, 105}, {"pxm-s-aivol-3,2,59\r\n"}},
        // Phantom switches: the switch line and the input's volume line.
        {{81, 393}, {"pxm-s-hc595-1,1\r\npxm-s-aivol-1,2,99\r\n"}},
        {{201, 393}, {"pxm-s-hc595-3,0\r\npxm-s-aivol-3,2,59\r\n"}},
        // Between the switch columns, under the last slider, past the track.
        {{141, 393}, {}},
        {{120, 460}, {}},
        {{120, 340}, {}},
        {{210, 34}, {}},
    };
    // The order of the cases matters. The second click puts input 3 at 120 - 45 = 75, which is
    // volume 59, and the fourth case expects that 59 beside the phantom line, not the 0 that SetUp
    // stored. Output 1 goes to 150 - 45 = 105 in the same way, sent as 83.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
        ClickPage(c.at);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(window.CaptureOwner(), PanelHost::kNoOwner);
    }
    // The switch itself waits for the central unit's report.
    EXPECT_FALSE(page().Phantom(0));
    // Input 3 was clicked to off and input 1 to on, yet both still show the old state because no
    // report has come in.
    EXPECT_TRUE(page().Phantom(2));
}

// Each switch sends the input's volume as the room reported it; the unit's
// answers come back between the switches, as they would from the room.
TEST_F(AudioPage, PhantomSwitchesKeepTheRoomsVolume) {
    // Most of these volumes do not survive a trip through the knob position: 60 loads as 75, which
    // converts back to 59, then 58. A page that sent the knob's value would lower the volume with
    // each switch; 0 and 99 are the ends that would hold.
    for (int volume : {60, 50, 1, 98, 99, 0}) {
        SCOPED_TRACE(volume);
        room.ParseReports("pxm-r-aivol-1," + std::to_string(volume) + "\r\npxm-r-hc595-1,0\r\n");
        panel.SetRoom(&room);
        // Several toggles in a row let a loss of one step per switch add up, and cover switching
        // both on and off.
        for (int toggle = 0; toggle < 4; ++toggle) {
            const std::string state = page().Phantom(0) ? "0" : "1";
            ClickPage({81, 393});
            const std::string volumeText = std::to_string(volume);
            EXPECT_EQ(Sent(), Datagrams{"pxm-s-hc595-1," + state + "\r\npxm-s-aivol-1,2," +
                                        volumeText + "\r\n"});
            // Plays the unit's answer. The page's switch state follows the report, so without this
            // the next round would read the old state and expect the same line again.
            room.ParseReports("pxm-r-hc595-1," + state + "\r\npxm-r-aivol-1," + volumeText +
                              "\r\n");
            panel.SetRoom(&room);
        }
    }
}

TEST_F(AudioPage, ReportedValueMovesTheKnob) {
    room.ParseReports("pxm-r-aivol-2,60\r\npxm-r-hc595-2,1\r\n");
    panel.SetRoom(&room);
    // Gives 75, the fraction dropped as in the AudioScale tests.
    EXPECT_EQ(page().Position(1), 60 * 125 / 99);
    EXPECT_TRUE(page().Phantom(1));
    // Out of range: at the right end, inside the page.
    EXPECT_EQ(page().Position(3), 125);
    EXPECT_LE(page().KnobRect(3).right, CAudioPage::kWidthPx);
}

// -------------------------------------------------------------- meeting

TEST(MeetingMapping, ReportedValuesPickListPositions) {
    // Modes 0 to 2 share the first entry, 3 has the second, and other values, negative ones
    // included, fall to the third.
    const struct {
        int micMode;
        int index;
    } modes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {-1, 2}};
    for (const auto& c : modes) EXPECT_EQ(CMeetingPage::SpeakModeIndex(c.micMode), c.index);
    // A limit of n stands at index n - 1 and 0 shares the first entry. Both 12 and -3 go to the
    // last one, so a negative value is not treated as a small one.
    const struct {
        int micMax;
        int index;
    } maxima[] = {{0, 0}, {1, 0}, {5, 4}, {8, 7}, {12, 7}, {-3, 7}};
    for (const auto& c : maxima) EXPECT_EQ(CMeetingPage::MicMaxIndex(c.micMax), c.index);
}

class MeetingPage : public SettingsFixture {
  protected:
    static constexpr Point kModeField{150, 20};
    static constexpr Point kMaxField{200, 55};
};

TEST_F(MeetingPage, PicksSendTheMappedValuesNeverMode2) {
    Open(Panel::kMeetingEntry);
    const struct {
        Point field;
        int item;
        const char* sent;
    } cases[] = {
        {kModeField, 1, "sys-s-micmode-3\r\n"},
        {kModeField, 0, "sys-s-micmode-1\r\n"},
        {kModeField, 2, "sys-s-micmode-4\r\n"},
        {kMaxField, 7, "sys-s-micmax-8\r\n"},
        {kMaxField, 0, "sys-s-micmax-1\r\n"},
        // The same choice again is sent again.
        {kMaxField, 0, "sys-s-micmax-1\r\n"},
    };
    // The speaking modes are mapped, not counted: items 0, 1 and 2 go out as 1, 3 and 4. The limit
    // is the item plus one. Each pass opens the field afresh, because PickItem leaves the list
    // closed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ClickPage(c.field);
        EXPECT_EQ(window.CaptureOwner(), PanelHost::kNoOwner);
        PickItem(c.item);
        EXPECT_EQ(Sent(), Datagrams{c.sent});
    }
}

TEST_F(MeetingPage, ShowsReportedValuesAndFirstEntriesWithoutARoom) {
    // Mode 2 can be reported and shown, though picking the entry it shares sends mode 1.
    room.ParseReports("sys-r-micmode-2\r\n");
    // Reports carry one digit; a wider value can only be stored directly.
    room.state.micMax = 12;
    panel.SetRoom(&room);
    EXPECT_EQ(panel.MeetingPage().SpeakModeIndexShown(), 0);  // "先进先出"
    EXPECT_EQ(panel.MeetingPage().MicMaxIndexShown(), 7);     // "8"

    // The panel has two ways to a room, the source set by the fixture and SetRoom, so both are
    // cleared.
    current = nullptr;
    panel.SetRoom(nullptr);
    Open(Panel::kMeetingEntry);
    EXPECT_EQ(panel.MeetingPage().SpeakModeIndexShown(), 0);
    EXPECT_EQ(panel.MeetingPage().MicMaxIndexShown(), 0);
    ClickPage(kModeField);
    PickItem(1);
    // Without a room the pick still changes the shown entry; only the datagram is left out.
    EXPECT_EQ(panel.MeetingPage().SpeakModeIndexShown(), 1);
    EXPECT_EQ(Sent(), Datagrams{});
}

// ----------------------------------------------------------------- mode

class ModePage : public SettingsFixture {
  protected:
    static constexpr Point kModeField{150, 20};
    static constexpr Point kIdEdit{100, 57};
    static constexpr Point kGroupEdit{150, 92};
    static constexpr Point kLineOutField{150, 127};
    CModePage& page() { return panel.ModePage(); }

    // Replaces the text of an edit. The click may put the caret anywhere, so it is first moved to
    // the end; twenty steps are enough for the longest content, a group address of 15 characters.
    void Retype(Point edit, std::string_view text) {
        ClickPage(edit);
        for (int i = 0; i < 20; ++i) panel.OnChar(kCharRight);
        for (int i = 0; i < 20; ++i) panel.OnChar(kCharBackspace);
        Type(text);
    }
};

TEST_F(ModePage, IdsOutsideTheirRangeAreRefusedAndAskedForAgain) {
    // A host ID is 5X001 to 5X254 with X from 0 to 9, a unit ID 1X001 to 1X254 with X from 0 to 4.
    // So 50255 fails on its last three digits although it lies between two valid IDs, and 15001
    // fails on its X. An empty edit is refused like a wrong number.
    const struct {
        int devMode;
        const char* typed;
        const char* sent;
        bool warned;
    } cases[] = {
        {1, "50001", "sys-s-devid-50001\r\n", false},
        {1, "59254", "sys-s-devid-59254\r\n", false},
        {1, "49999", "sys-g-devid\r\n", true},
        {1, "60001", "sys-g-devid\r\n", true},
        {1, "50000", "sys-g-devid\r\n", true},
        {1, "50255", "sys-g-devid\r\n", true},
        {2, "10001", "sys-s-unitid-10001\r\n", false},
        {2, "14254", "sys-s-unitid-14254\r\n", false},
        {2, "15001", "sys-g-unitid\r\n", true},
        {2, "10255", "sys-g-unitid\r\n", true},
        {2, "", "sys-g-unitid\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        room.state.devMode = c.devMode;
        panel.SetRoom(&room);
        Open(Panel::kModeEntry);
        dialogs.warnings.clear();
        Retype(kIdEdit, c.typed);
        panel.OnChar(kCharEnter);
        // A refused ID leaves exactly one datagram, the question for the current value; the typed
        // number must not go out before it or with it.
        EXPECT_EQ(Sent(), Datagrams{c.sent});
        ASSERT_EQ(dialogs.warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(dialogs.warnings[0].firstLine, c.devMode == 1
                                                         ? "主机ID不符合ID范围[5X001~5X254]"
                                                         : "单元ID不符合ID范围[1X001~1X254]");
            EXPECT_EQ(dialogs.warnings[0].secondLine,
                      c.devMode == 1 ? "其中X取值为0至9" : "其中X取值为0至4");
        }
    }
}

// The edit keeps the window's pointer grab for typing; a warning opened with
// the grab still held could not be clicked.
TEST_F(ModePage, IdWarningOpensWithThePointerFree) {
    // Notes whether the window still holds the pointer at the moment the warning opens. Checking
    // after OnChar returns would be too late to tell a grab released before the dialog from one
    // released after it.
    struct GrabNotingDialogs : ScriptedDialogHost {
        explicit GrabNotingDialogs(OffscreenPanelHost& w) : window(w) {}
        DialogResult ShowWarning(std::string_view first, std::string_view second) override {
            grabbedAtWarning.push_back(window.MouseCaptured());
            return ScriptedDialogHost::ShowWarning(first, second);
        }
        OffscreenPanelHost& window;
        std::vector<bool> grabbedAtWarning;
    } checking{window};
    panel.SetDialogHost(&checking);
    for (int devMode : {1, 2}) {
        SCOPED_TRACE(devMode);
        room.state.devMode = devMode;
        panel.SetRoom(&room);
        Open(Panel::kModeEntry);
        checking.grabbedAtWarning.clear();
        Retype(kIdEdit, "1");
        // Makes sure there is a grab to release; otherwise the check after Enter would pass
        // without testing anything.
        ASSERT_TRUE(window.MouseCaptured());
        panel.OnChar(kCharEnter);
        EXPECT_EQ(checking.grabbedAtWarning, std::vector<bool>{false});
    }
}

TEST_F(ModePage, EditsKeepTheirLengthAndSendOnEnter) {
    Open(Panel::kModeEntry);
    // Five characters fit, so the sixth digit and the letter are dropped. The group edit below
    // stops at 15, the length of the longest dotted address.
    Retype(kIdEdit, "123456x");
    EXPECT_EQ(page().IdEdit().Text(), "12345");
    Retype(kGroupEdit, "239.255.255.2501a");
    EXPECT_EQ(page().GroupEdit().Text(), "239.255.255.250");
    panel.OnChar(kCharEnter);
    EXPECT_EQ(Sent(), Datagrams{"net-s-amip-239.255.255.250\r\n"});

    // While typing the page keeps the pointer; the first press outside the
    // edit only ends the editing and hands the press on to the window.
    EXPECT_EQ(panel.PointerPage(), Panel::kModeEntry);
    EXPECT_EQ(window.CaptureOwner(), kSlot);
    const std::size_t posted = window.Posted().size();
    ClickPage({10, 180});
    EXPECT_FALSE(page().GroupEdit().Focused());
    EXPECT_EQ(panel.PointerPage(), -1);
    EXPECT_EQ(window.CaptureOwner(), PanelHost::kNoOwner);
    // Click delivers the posted press to the panel once more. Exactly one new entry shows that
    // this second press was handled and not handed on again, which would otherwise go round
    // without end.
    EXPECT_EQ(window.Posted().size(), posted + 1);
    // The edit has lost the focus, so the key must not reach its text.
    panel.OnChar('7');
    EXPECT_EQ(page().GroupEdit().Text(), "239.255.255.250");
}

TEST_F(ModePage, FieldPicksSendAndModeSwitchesTheLabels) {
    Open(Panel::kModeEntry);
    ASSERT_EQ(page().IdLabel(), gbk::FromUtf8("主机 ID:"));
    ClickPage(kModeField);
    PickItem(1);  // "单元模式"
    // The mode and the question for the ID that belongs to it travel in one datagram. The mode is
    // the item plus one, while the two audio fields further down send the item's index as it is.
    EXPECT_EQ(Sent(), Datagrams{"sys-s-devmode-2\r\nsys-g-unitid\r\n"});
    EXPECT_EQ(page().IdLabel(), gbk::FromUtf8("单元 ID:"));
    ClickPage(kModeField);
    PickItem(0);
    EXPECT_EQ(Sent(), Datagrams{"sys-s-devmode-1\r\nsys-g-devid\r\n"});
    ClickPage(kLineOutField);
    PickItem(2);  // "背景音乐"
    EXPECT_EQ(Sent(), Datagrams{"sys-s-mainaud-2\r\n"});
    ClickPage({150, 162});
    PickItem(3);
    EXPECT_EQ(Sent(), Datagrams{"sys-s-chanaud-3\r\n"});
}

TEST_F(ModePage, ReportedValuesOutOfRangeFallBack) {
    // An unknown mode such as 7 falls back to the first entry, but 0 gives -1, no entry at all.
    // The audio values fall back to 0 outside their lists, as 9, -1 and 4 show.
    const struct {
        int devMode, mainAud, chanAud;
        int modeIndex, lineOut, headphone;
    } cases[] = {{2, 3, 1, 1, 3, 1}, {7, 9, -1, 0, 0, 0}, {0, 0, 4, -1, 0, 0}};
    for (const auto& c : cases) {
        room.state.devMode = c.devMode;
        room.state.mainAud = c.mainAud;
        room.state.chanAud = c.chanAud;
        panel.SetRoom(&room);
        EXPECT_EQ(page().ModeIndex(), c.modeIndex) << c.devMode;
        EXPECT_EQ(page().LineOutIndex(), c.lineOut);
        EXPECT_EQ(page().HeadphoneIndex(), c.headphone);
    }
    // Mode index -1 counts as unit mode: the unit's ID and group show.
    room.state.unitId = 12005;
    // The last case above left devMode at 0, and with it index -1, which this part relies on; a
    // case added after it would change what is tested here.
    room.state.unitAmip = protocol::MakeIpv4(239, 0, 0, 9);
    panel.SetRoom(&room);
    EXPECT_EQ(page().IdEdit().Text(), "12005");
    EXPECT_EQ(page().GroupEdit().Text(), "239.0.0.9");
}

// ------------------------------------------------------- unit parameters

class UnitPage : public SettingsFixture {
  protected:
    static constexpr Point kCheckBox{225, 22};
    static constexpr Point kMicGain{180, 57};
    static constexpr Point kHpVol{180, 127};
    static constexpr Point kType{180, 162};
    static constexpr Point kZone{180, 197};
    CUnitIcon unit;
    CUnitParamPage& page() { return panel.UnitPage(); }

    // Shows unit 10005 of the fixture's room and opens its entry. The closing Sent drops what was
    // sent up to then, so each test sees only its own datagrams.
    void SetUp() override {
        SettingsFixture::SetUp();
        unit.info.id = 10005;
        unit.info.micGain = 7;
        unit.info.zone = 2;
        page().ShowUnit(&unit, &room);
        panel.OpenUnitEntry();
        Sent();
    }
};

TEST(UnitMapping, LevelsAndTypeCodesPickListPositions) {
    // Levels 1 to 10 stand at index 0 to 9 and values beyond either end are held at that end: 11
    // gives 9, -2 gives 0. This differs from MicMaxIndex, which puts negative values last.
    const struct {
        int value;
        int index;
    } levels[] = {{0, 0}, {1, 0}, {7, 6}, {10, 9}, {11, 9}, {-2, 0}};
    for (const auto& c : levels) EXPECT_EQ(CUnitParamPage::LevelIndex(c.value), c.index);
    const struct {
        int code;
        int index;
    } types[] = {{2, 1}, {5, 1}, {7, 0}, {1, 0}, {0, 0}};
    for (const auto& c : types) EXPECT_EQ(CUnitParamPage::TypeIndex(c.code), c.index);
}

TEST_F(UnitPage, PicksForTheShownUnit) {
    EXPECT_EQ(page().Index(CUnitParamPage::kMicGainRow), 6);  // "7"
    // The type field opens only for codes 5 and 7, so without a shown type the two kType cases
    // would find no list to pick from.
    page().SetShownType(5);
    const struct {
        Point field;
        int item;
        const char* sent;
    } cases[] = {
        {kMicGain, 3, "unit-s-micgain-10005,4\r\n"},
        {{180, 92}, 9, "unit-s-btngain-10005,10\r\n"},
        {kHpVol, 0, "unit-s-hpvol-10005,1\r\n"},
        {kType, 1, "unit-s-mictype-10005,5"},  // no line end
        {kType, 0, "unit-s-mictype-10005,7"},
        {kZone, 0, "pxm-s-micidps-10005,0\r\n"},
        {kZone, 4, "pxm-s-micidps-10005,4\r\n"},
    };
    // Gains and headphone volume send the item plus one, the zone sends the item itself, and the
    // type sends a code: item 0 is 7 and item 1 is 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ClickPage(c.field);
        PickItem(c.item);
        EXPECT_EQ(Sent(), Datagrams{c.sent});
        EXPECT_EQ(panel.OpenEntry(), Panel::kUnitEntry);
    }
}

TEST_F(UnitPage, LevelsNoReportGaveShowAsNotRead) {
    using Page = CUnitParamPage;
    // The unit's stored gain of 7 does not count as a reading by itself; levelsRead says which
    // levels a report has given.
    const int rows[] = {Page::kMicGainRow, Page::kBtnGainRow, Page::kHpVolRow};
    // Nothing reported yet: none of the three is a reading.
    for (const int row : rows) EXPECT_TRUE(page().ShowsUnread(row)) << row;
    EXPECT_FALSE(page().ShowsUnread(Page::kZoneRow));
    const QImage unread = Render();
    SaveTestPicture(unread, "settings_unit_not_read");
    unit.info.levelsRead = kMicGainRead;
    page().ShowUnit(&unit, &room);
    EXPECT_FALSE(page().ShowsUnread(Page::kMicGainRow));
    EXPECT_TRUE(page().ShowsUnread(Page::kBtnGainRow));
    // The microphone field now shows the reported level, not the mark.
    const Rect f = page().RowRect(Page::kMicGainRow).Offset(page().Area().left, page().Area().top);
    // Compares only the microphone row, so that a change elsewhere on the page cannot make this
    // pass.
    EXPECT_NE(unread.copy(f.left, f.top, f.Width(), f.Height()),
              Render().copy(f.left, f.top, f.Width(), f.Height()));
    // A level the operator wrote is shown as written.
    ClickPage({180, 127});
    PickItem(2);
    EXPECT_FALSE(page().ShowsUnread(Page::kHpVolRow));
    EXPECT_EQ(Sent(), Datagrams{"unit-s-hpvol-10005,3\r\n"});
    // For all units there is no one reading to show.
    page().ShowUnit(nullptr, &room);
    ClickPage(kCheckBox);
    for (const int row : rows) EXPECT_FALSE(page().ShowsUnread(row)) << row;
}

TEST_F(UnitPage, AllUnitsSendsTheBroadcastFormsAndLocksTypeAndZone) {
    page().SetShownType(7);
    page().ShowUnit(nullptr, &room);
    // With neither a unit nor the all-units box there is no target, so the field must not open.
    ClickPage(kMicGain);
    EXPECT_FALSE(panel.DropList().IsVisible());  // no unit, no all units
    ClickPage(kCheckBox);
    ASSERT_TRUE(page().AllUnits());
    ClickPage(kHpVol);
    PickItem(2);
    EXPECT_EQ(Sent(), Datagrams{"unit-s-hpvol-65535,3\r\n"});

    // The box stays ticked when a unit is selected, so the next pick still goes to 65535 and not
    // to 10005.
    page().ShowUnit(&unit, &room);
    ClickPage(kMicGain);
    PickItem(0);
    EXPECT_EQ(Sent(), Datagrams{"unit-s-micgain-65535,1\r\n"});
    for (Point locked : {kType, kZone}) {
        ClickPage(locked);
        EXPECT_FALSE(panel.DropList().IsVisible());
    }
}

// The line under the fields says which unit the page shows; a long name gives
// way to the ID, which stays whole.
TEST_F(UnitPage, TheUnitLineNamesTheShownUnitOrAllUnits) {
    // Cuts the unit line out of a fresh render: page x 120 to 240, 17 pixels high.
    const auto line = [this] {
        const Rect& area = panel.PageAt(Panel::kUnitEntry)->Area();
        return Render().copy(area.left + 120, area.top + 222, 120, 17);
    };
    const QImage unnamed = line();
    EXPECT_EQ(page().ShownUnitText(), gbk::FromUtf8("未命名 10005"));
    unit.info.name = gbk::FromUtf8("主席台左侧第一席位代表");
    EXPECT_EQ(page().ShownUnitText(), gbk::FromUtf8("主席台左侧第一席位代表 10005"));
    const QImage named = line();
    EXPECT_NE(named, unnamed);
    // The ID's digits end inside the page: its last column holds text.
    bool inkAtEnd = false;
    // Column 80 of the cut-out is page x 200, so only the last 40 columns are searched. The exact
    // text colour is wanted, which a pixel merely blended at a glyph's edge does not have.
    for (int x = 80; x < named.width(); ++x) {
        for (int y = 0; y < named.height(); ++y) {
            if (named.pixelColor(x, y) == QColor(252, 96, 15)) inkAtEnd = true;
        }
    }
    EXPECT_TRUE(inkAtEnd);
    SaveTestPicture(Render(), "unit_page_named");
    ClickPage(kCheckBox);
    EXPECT_EQ(page().ShownUnitText(), gbk::FromUtf8("所有单元"));
    EXPECT_NE(line(), named);
    // Choosing no unit leaves the box ticked; the click that follows clears it, and only then does
    // the line say that nothing is selected.
    page().ShowUnit(nullptr, &room);
    ClickPage(kCheckBox);
    EXPECT_EQ(page().ShownUnitText(), gbk::FromUtf8("未选择"));
}

// Writing every unit asks first, naming how many; Cancel (or Esc) sends
// nothing and keeps the field as it was.
TEST_F(UnitPage, AllUnitsAsksFirstAndCancelSendsNothing) {
    // Registers three units, the number the question has to name.
    room.ParseReports("sys-r-micreg-0,10001b,10002a,10005a\r\n");
    ClickPage(kCheckBox);
    // Answers for the two questions to come, in order: the first pick is cancelled, the second
    // confirmed.
    dialogs.warningAnswers = {DialogResult::Cancel, DialogResult::Ok};
    ClickPage(kHpVol);
    PickItem(2);
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "将设置所有3个单元的耳机音量");
    EXPECT_EQ(Sent(), Datagrams{});
    EXPECT_EQ(page().Index(CUnitParamPage::kHpVolRow), 0);
    ClickPage(kHpVol);
    PickItem(2);
    EXPECT_EQ(Sent(), Datagrams{"unit-s-hpvol-65535,3\r\n"});
    EXPECT_EQ(page().Index(CUnitParamPage::kHpVolRow), 2);
    // One unit needs no question.
    ClickPage(kCheckBox);
    ClickPage(kHpVol);
    PickItem(4);
    // Still the two warnings from before: the pick for the single unit added none.
    EXPECT_EQ(dialogs.warnings.size(), 2u);
    EXPECT_EQ(Sent(), Datagrams{"unit-s-hpvol-10005,5\r\n"});
}

TEST_F(UnitPage, TypeOpensOnlyForReportedCodes5And7) {
    // Code 2 shows the same entry as 5 but does not open the list, so the shown index alone does
    // not tell whether the type can be changed.
    const struct {
        int code;
        bool opens;
        int shownIndex;
    } cases[] = {{0, false, 0}, {2, false, 1}, {5, true, 1}, {7, true, 0}, {1, false, 0}};
    for (const auto& c : cases) {
        page().SetShownType(c.code);
        ClickPage(kType);
        EXPECT_EQ(panel.DropList().IsVisible(), c.opens) << c.code;
        EXPECT_EQ(page().Index(CUnitParamPage::kTypeRow), c.shownIndex);
        // Closes the list a code may have opened, so that the next click lands on the field and
        // not on an open list.
        panel.ClosePopup();
    }
}

TEST_F(UnitPage, WithoutARoomNothingReacts) {
    // The fixture's current room stays set; the page has to go by the null room handed to it here.
    page().ShowUnit(&unit, nullptr);
    ClickPage(kCheckBox);
    ClickPage(kMicGain);
    EXPECT_FALSE(page().AllUnits());
    EXPECT_FALSE(panel.DropList().IsVisible());
    EXPECT_EQ(Sent(), Datagrams{});
}

TEST_F(UnitPage, ZoneReportedOutOfRangeShowsAnEmptyField) {
    // The zone field's text area (right of the label column, left of the arrow).
    const auto zoneText = [this] {
        const Rect& area = panel.PageAt(Panel::kUnitEntry)->Area();
        return Render().copy(area.left + 125, area.top + 190, 85, 18);
    };
    // Changing the zone is enough, without another ShowUnit: the page reads the unit when it
    // draws.
    unit.info.zone = 9;
    const QImage outOfRange = zoneText();
    unit.info.zone = 0;
    const QImage none = zoneText();
    // Also proves that the cut-out covers the zone's text, without which the comparison of 9 and
    // 200 below would mean nothing.
    ASSERT_NE(outOfRange, none);  // "无" shows for zone 0
    // Nothing but the field picture under an index outside the list.
    unit.info.zone = 200;
    EXPECT_EQ(zoneText(), outOfRange);
}

// -------------------------------------------------------------- version

class VersionPage : public SettingsFixture {
  protected:
    // The second line's band under "Ver6.0".
    QImage SecondLine() {
        // Begins at page x 55, right of the label, so a label without a version does not disturb
        // the comparison.
        const Rect& area = panel.PageAt(Panel::kVersionEntry)->Area();
        return Render().copy(area.left + 55, area.top + 25, 150, 25);
    }
};

TEST_F(VersionPage, SecondLineShowsTheReportedVersionOnly) {
    Open(Panel::kVersionEntry);
    const QImage unanswered = SecondLine();
    // Only the source is changed and SetRoom is not called, so the page must ask for the current
    // room each time it draws.
    current = nullptr;
    EXPECT_EQ(SecondLine(), unanswered);
    current = &room;
    room.ParseReports("sys-r-ver-V2.1.7\r\n");
    EXPECT_NE(SecondLine(), unanswered);
}

TEST_F(VersionPage, EachVersionLineHasItsLabel) {
    // Lit pixels in the band left of a line's text (page x 10 to 55).
    const auto labelPixels = [this](int lineTop) {
        const Rect& area = panel.PageAt(Panel::kVersionEntry)->Area();
        const QImage band = Render().copy(area.left + 10, area.top + lineTop, 45, 20);
        int lit = 0;
        for (int y = 0; y < band.height(); ++y) {
            // The background is grey 40, below the threshold of 90, so only brighter pixels such
            // as text are counted.
            for (int x = 0; x < band.width(); ++x) lit += qGray(band.pixel(x, y)) > 90 ? 1 : 0;
        }
        return lit;
    };
    Open(Panel::kVersionEntry);
    room.ParseReports("sys-r-ver-V2.1.7\r\n");
    EXPECT_GT(labelPixels(0), 20);
    EXPECT_GT(labelPixels(25), 20);
    // Without a room there is no firmware line, nor its label.
    current = nullptr;
    EXPECT_GT(labelPixels(0), 20);
    EXPECT_EQ(labelPixels(25), 0);
}

// --------------------------------------------------------------- renders

class PageRenders : public SettingsFixture {};

TEST_F(PageRenders, EveryPageWithValues) {
    room.state.version = "V2.1.7";
    room.state.aiVol = {99, 49, 20, 0};
    room.state.aoVol = {99, 70, 30, 5};
    room.state.inputSwitch = {true, false, true, false};
    room.state.micMode = 3;
    room.state.micMax = 4;
    room.state.devMode = 2;
    room.state.unitId = 12001;
    room.state.unitAmip = protocol::MakeIpv4(239, 1, 2, 3);
    room.state.mainAud = 3;
    room.state.chanAud = 1;
    panel.SetRoom(&room);
    CUnitIcon unit;
    unit.info.id = 10005;
    unit.info.micGain = 7;
    unit.info.btnGain = 3;
    unit.info.hpVol = 10;
    unit.info.zone = 2;
    // Marks the three levels as reported; otherwise the picture would show them as not read in
    // spite of the values above.
    unit.info.levelsRead = kMicGainRead | kBtnGainRead | kHpVolRead;
    panel.UnitPage().ShowUnit(&unit, &room);
    panel.UnitPage().SetShownType(5);

    const struct {
        int entry;
        const char* name;
    } pages[] = {{Panel::kVersionEntry, "settings_version"},
                 {Panel::kAudioEntry, "settings_audio"},
                 {Panel::kMeetingEntry, "settings_meeting"},
                 {Panel::kModeEntry, "settings_mode"},
                 {Panel::kUnitEntry, "settings_unit"}};
    // The entries are opened one after another without closing the last one; ClickHeader adds the
    // open page's height to reach a header below it.
    for (const auto& p : pages) {
        Open(p.entry);
        const QImage image = Render();
        SaveTestPicture(image, p.name);
        if (p.entry == Panel::kAudioEntry) {
            // Input 1's knob at the right end of its track, white; its level orange.
            const Rect& area = panel.PageAt(p.entry)->Area();
            // The track begins at page x 45 and volume 99 puts the knob at 125, so this point is
            // 15 pixels into the knob.
            const QColor knob = image.pixelColor(area.left + 45 + 125 + 15, area.top + 30 + 6);
            EXPECT_GE(knob.red(), 240);
            // 15 pixels along the track, far left of the knob, where the level is drawn.
            const QColor level = image.pixelColor(area.left + 60, area.top + 30 + 6);
            EXPECT_EQ(level, QColor(252, 96, 15));
        }
    }
    // The meeting field's drop-down list over the page.
    Open(Panel::kMeetingEntry);
    ClickPage({150, 20});
    SaveTestPicture(Render(), "settings_meeting_list");
    panel.ClosePopup();
    // Scrolled with the audio page open.
    Open(Panel::kAudioEntry);
    // Only the picture is saved here; no check follows on how far the panel scrolled.
    panel.OnWheel(-200);
    SaveTestPicture(Render(), "settings_scrolled");
}

}  // namespace
}  // namespace varna::test
