// The Qt window around the main window: keys become the tool's character
// codes, text arrives as GBK bytes, Esc and Enter never close, the wheel and
// the close request reach the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "NoMessages.h"
#include "app/MainWidget.h"
#include "db/RoomDatabase.h"
#include "platform/Canvas.h"
#include "platform/ManualReactor.h"
#include "platform/MessageSink.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using test::NoMessages;

class InputProbe : public Panel {
  public:
    void Draw(Canvas&, Point) override {}
    void OnLButtonDown(unsigned, Point) override { ++presses; }
    void OnChar(unsigned code) override { chars.push_back(code); }
    void OnWheel(int distance) override { wheel.push_back(distance); }
    std::vector<unsigned> chars;
    std::vector<int> wheel;
    int presses = 0;
};

// The application, reactor and message sink the windows of a test share.
class WidgetApp : public ::testing::Test {
  protected:
    int argc = 1;
    char arg0[16] = "widget-test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    ManualReactor reactor;
    NoMessages messages;
};

class MainWidgetTest : public WidgetApp {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        window.Dlg().Initialise();
        window.Dlg().InstallPanel(CVARNADlg::kAddBarSlot, textPanel);
        window.Dlg().InstallPanel(CVARNADlg::kRoomListSlot, listPanel);
        window.show();
    }
    void Key(int key, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&window, &event);
    }
    void Press(QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &release);
    }

    MainWidget window{reactor, messages};
    InputProbe textPanel;
    InputProbe listPanel;
};

TEST_F(MainWidgetTest, KeysBecomeCharacterCodesForTheCapturingPanel) {
    struct Case {
        int key;
        const char* utf8Text;
        std::vector<unsigned> codes;
    };
    const Case cases[] = {
        {Qt::Key_Return, "\r", {9}},
        {Qt::Key_Enter, "\r", {9}},
        {Qt::Key_Left, "", {5}},
        {Qt::Key_Right, "", {7}},
        {Qt::Key_Backspace, "\b", {8}},
        {Qt::Key_A, "a", {'a'}},
        {Qt::Key_unknown, "中", {0xD6, 0xD0}},  // GBK, byte by byte
        {Qt::Key_Tab, "\t", {}},
        {Qt::Key_Delete, "\x7f", {}},
    };
    window.Dlg().SetCaptureOwner(CVARNADlg::kAddBarSlot);
    for (const Case& c : cases) {
        textPanel.chars.clear();
        Key(c.key, QString::fromUtf8(c.utf8Text));
        EXPECT_EQ(textPanel.chars, c.codes) << c.utf8Text;
    }

    // Text committed by an input method arrives the same way.
    textPanel.chars.clear();
    QInputMethodEvent compose;
    compose.setCommitString(QString::fromUtf8("会"));
    QApplication::sendEvent(&window, &compose);
    EXPECT_EQ(textPanel.chars, (std::vector<unsigned>{0xBB, 0xE1}));

    // Nobody owns the mouse: typing changes nothing.
    window.Dlg().SetCaptureOwner(PanelHost::kNoOwner);
    textPanel.chars.clear();
    Key(Qt::Key_A, "a");
    EXPECT_TRUE(textPanel.chars.empty());
}

TEST_F(MainWidgetTest, EscAndEnterNeverClose) {
    window.showMaximized();
    ASSERT_TRUE(window.isMaximized());
    QApplication::processEvents();
    const QSize maximized = window.size();
    window.Dlg().SetCaptureOwner(CVARNADlg::kAddBarSlot);
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    // Esc leaves the window's size and state alone.
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.size(), maximized);
    EXPECT_TRUE(window.isVisible());
    // Esc lets go of the pointer but the owner stays.
    EXPECT_EQ(window.Dlg().CaptureOwner(), CVARNADlg::kAddBarSlot);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Return, "\r");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWidgetTest, WheelNotchReachesTheLastPressedPanel) {
    Press(QPointF(100, 200));  // the room list's slot
    ASSERT_EQ(listPanel.presses, 1);
    const QPointF elsewhere(600, 300);
    QWheelEvent wheel(elsewhere, window.mapToGlobal(elsewhere), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &wheel);
    EXPECT_EQ(listPanel.wheel, (std::vector<int>{-12}));
}

TEST_F(MainWidgetTest, DirectPaintShowsUntilTheNextRepaint) {
    const Rect caret{400, 300, 402, 320};
    const QColor red(255, 0, 0);
    // The first paint; a paint waiting for a compose would be moot.
    for (int i = 0; i < 500 && !window.windowHandle()->isExposed(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    window.repaint();
    ASSERT_NE(window.grab().toImage().pixelColor(401, 310), red);
    window.Dlg().PaintOnWindow(caret, [](Canvas& canvas) {
        canvas.FillRect(Rect{0, 0, 2000, 2000}, Rgb{255, 0, 0});  // clipped to the caret
    });
    QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixelColor(401, 310), red);
    EXPECT_NE(shown.pixelColor(402, 310), red);
    // A repaint composes the panels again, which do not draw the caret.
    window.Dlg().RedrawPanel(CVARNADlg::kUnitMapSlot);
    EXPECT_NE(window.grab().toImage().pixelColor(401, 310), red);
}

// The busy pointer wins while a backup runs; the panels' shape asked for
// meanwhile comes back after it.
TEST_F(MainWidgetTest, BusyPointerCoversThePanelsShapeUntilIdle) {
    window.SetBusy(Activity::Busy);
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    window.SetPointerShape(PointerShape::Hand);
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    window.SetBusy(Activity::Idle);
    EXPECT_EQ(window.cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(MainWidgetTest, CloseRequestRunsTheCloseSequence) {
    EXPECT_EQ(window.minimumSize(), QSize(950, 500));
    // An address no other test uses; the link only sends its first poll.
    window.Dlg().RoomList().AddRoom("Hall", protocol::MakeIpv4(127, 0, 83, 17), 0);
    window.close();
    EXPECT_FALSE(window.isVisible());
    std::vector<StoredRoom> saved;
    RoomDatabase(messages).Load([&](StoredRoom&& room) { saved.push_back(std::move(room)); });
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Hall");
}

// The tool's first frame goes out before the stored rooms are read. Input
// that comes before they are reads them first; a close before then leaves
// the file as it was, where saving would have emptied it.
class StoredRoomsLaterTest : public WidgetApp {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        // Addresses no other test uses; each link only sends its first poll.
        RoomDatabase(messages).Save({{"Hall", protocol::MakeIpv4(127, 0, 83, 18), {}},
                                     {"Annex", protocol::MakeIpv4(127, 0, 83, 19), {}}});
    }
    // A window started as the tool starts it, its first frame not out yet.
    std::unique_ptr<MainWidget> Started() {
        auto window = std::make_unique<MainWidget>(reactor, messages);
        window->Dlg().InitialiseWindow();
        window->show();
        return window;
    }
    std::size_t StoredCount() {
        std::size_t count = 0;
        RoomDatabase(messages).Load([&](StoredRoom&&) { ++count; });
        return count;
    }
};

TEST_F(StoredRoomsLaterTest, InputBeforeTheReadReadsThemFirst) {
    const QPointF onList(60, 200);
    const std::function<QEvent*(QWidget&)> inputs[] = {
        [](QWidget&) { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier); },
        [&](QWidget& w) {
            return new QMouseEvent(QEvent::MouseButtonPress, onList, w.mapToGlobal(onList),
                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        },
        [](QWidget&) {
            return new QWheelEvent(QPointF(60, 200), QPointF(60, 200), QPoint(), QPoint(0, -120),
                                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        },
    };
    for (const auto& input : inputs) {
        std::unique_ptr<MainWidget> window = Started();
        ASSERT_TRUE(window->Dlg().StoredRoomsPending());
        EXPECT_EQ(window->Dlg().RoomList().RoomCount(), 0);
        std::unique_ptr<QEvent> event(input(*window));
        QApplication::sendEvent(window.get(), event.get());
        EXPECT_FALSE(window->Dlg().StoredRoomsPending()) << event->type();
        EXPECT_EQ(window->Dlg().RoomList().RoomCount(), 2) << event->type();
        window->close();
    }
}

TEST_F(StoredRoomsLaterTest, CloseBeforeTheReadKeepsTheFile) {
    std::unique_ptr<MainWidget> window = Started();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(StoredCount(), 2u);
}

TEST_F(StoredRoomsLaterTest, TheReadHappensOnceAndCloseThenSaves) {
    std::unique_ptr<MainWidget> window = Started();
    window->Dlg().LoadStoredRooms();
    window->Dlg().LoadStoredRooms();
    ASSERT_EQ(window->Dlg().RoomList().RoomCount(), 2);
    window->Dlg().RoomList().AddRoom("Store", protocol::MakeIpv4(127, 0, 83, 20), 0);
    window->close();
    EXPECT_EQ(StoredCount(), 3u);
}

}  // namespace
}  // namespace varna
