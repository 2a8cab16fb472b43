// The window's remembered place: the file's round trip, damaged files that
// leave the default, and the window taking a placement back.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <string>

#include "NoMessages.h"
#include "app/MainWidget.h"
#include "app/WindowPlacement.h"
#include "platform/ManualReactor.h"

namespace varna {
namespace {

constexpr char kFile[] = "window-placement-test.conf";
// The cases need this wider than 300, which they expect refused, and no larger than 1200 by 650,
// which they expect read back.
constexpr Size kMinimum = MainWidget::kMinimumSize;

void WriteText(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the caller reads it.
    std::ofstream(kFile, std::ios::trunc | std::ios::binary) << text;
}

TEST(WindowPlacementFile, RoundTripsEveryField) {
    // Covers both flags, a position left of and above the origin, and exactly the minimum size,
    // which must still be accepted.
    const WindowPlacement cases[] = {
        {Rect::FromSize(133, 47, 1335, 705), false},
        {Rect::FromSize(-20, -5, 1600, 981), true},
        {Rect::FromSize(0, 0, kMinimum.width, kMinimum.height), true},
    };
    for (const WindowPlacement& written : cases) {
        ASSERT_TRUE(WriteWindowPlacement(kFile, written));
        WindowPlacement read;
        ASSERT_TRUE(ReadWindowPlacement(kFile, kMinimum, read));
        EXPECT_EQ(read, written) << written.normal.left;
    }
    std::remove(kFile);
}

TEST(WindowPlacementFile, DamagedOrMissingFileKeepsTheDefault) {
    const std::string whole = "x=10\ny=20\nwidth=1200\nheight=700\nmaximized=0\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Cutting three characters leaves a last line of just "maximized", without its "=0". The
    // binary text is given its length, as its leading zero byte would otherwise make it empty. The
    // 2000 '#' start on a fresh line and so form a comment, which leaves the length as the ground
    // for refusal.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", "x=10\ny=20\nwidth=1200\n"},
        {"cut inside a line", whole.substr(0, whole.size() - 3)},
        {"not a number", "x=10\ny=twenty\nwidth=1200\nheight=700\nmaximized=0\n"},
        {"line without =", "x=10\ny 20\nwidth=1200\nheight=700\nmaximized=0\n"},
        {"unknown key", whole + "colour=3\n"},
        {"key twice", whole + "x=11\n"},
        {"below the minimum size", "x=10\ny=20\nwidth=300\nheight=700\nmaximized=0\n"},
        {"beyond any screen", "x=10\ny=20\nwidth=99999\nheight=700\nmaximized=0\n"},
        {"far off", "x=-900000\ny=20\nwidth=1200\nheight=700\nmaximized=0\n"},
        {"maximized not 0 or 1", "x=10\ny=20\nwidth=1200\nheight=700\nmaximized=2\n"},
        {"binary", std::string("\x00\xff\x13=\n", 5)},
        {"too long", whole + std::string(2000, '#')},
    };
    // No file above holds these values, so a reader that filled in some fields before failing
    // would show in the comparison.
    const WindowPlacement untouched{Rect::FromSize(1, 2, 3, 4), true};
    for (const Case& c : cases) {
        WriteText(c.text);
        WindowPlacement read = untouched;
        EXPECT_FALSE(ReadWindowPlacement(kFile, kMinimum, read)) << c.what;
        EXPECT_EQ(read, untouched) << c.what;
    }
    std::remove(kFile);
    WindowPlacement read;
    EXPECT_FALSE(ReadWindowPlacement(kFile, kMinimum, read)) << "missing";
    // The whole record is read, comments and blank lines aside.
    WriteText("# kept\n\n" + whole);
    ASSERT_TRUE(ReadWindowPlacement(kFile, kMinimum, read));
    EXPECT_EQ(read, (WindowPlacement{Rect::FromSize(10, 20, 1200, 700), false}));
    std::remove(kFile);
}

TEST(WindowPlacementFile, WindowTakesItsPlacementBackAndSavesItOnClose) {
    // QApplication keeps references to argc and argv, so they are declared first and outlive it.
    int argc = 1;
    char arg0[] = "placement-test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    ManualReactor reactor;
    test::NoMessages messages;
    std::remove("demodb.db");
    MainWidget window(reactor, messages);
    window.Dlg().Initialise();
    const WindowPlacement wanted{Rect::FromSize(40, 30, 1200, 650), true};
    window.ApplyPlacement(wanted);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.isMaximized());
    // While maximized, the placement must still give the 1200 by 650 rectangle, not the one
    // filling the screen.
    EXPECT_EQ(window.Placement(), wanted);

    // This has to run before close() returns, as the file is read straight after.
    window.SetClosingAction([&] { WriteWindowPlacement(kFile, window.Placement()); });
    window.close();
    WindowPlacement saved;
    ASSERT_TRUE(ReadWindowPlacement(kFile, kMinimum, saved));
    EXPECT_EQ(saved, wanted);
    std::remove(kFile);
    std::remove("demodb.db");
}

}  // namespace
}  // namespace varna
