// Modal dialogs over the real window take the pointer's clicks, even when the
// window held the pointer grab as a dialog opened (a panel dragging, an edit
// keeping the pointer for typing). The clicks go through the dialog's own
// window, the way the window system delivers them, where a grab elsewhere
// would take them away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <string>

#include "NoMessages.h"
#include "app/MainWidget.h"
#include "auth/AdminPassword.h"
#include "dialogs/QtDialogHost.h"
#include "dialogs/SkinnedDialog.h"
#include "platform/ManualReactor.h"
#include "settings/CModePage.h"

namespace varna {
namespace {

using test::NoMessages;

// A press and release at a point of a top-level widget, handed to its window.
void ClickThroughWindow(QWidget& topLevel, QPoint at) {
    QWindow* window = topLevel.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local(at);
    const QPointF global(topLevel.mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

QPoint Centre(const Rect& r) {
    return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
}

// Where a dialog's closing button is: Cancel of the skinned dialogs (OK of a
// one-button dialog), the first push button of a stock box.
QPoint ClosingButton(QWidget& dialog) {
    if (auto* skinned = dynamic_cast<SkinnedDialog*>(&dialog)) {
        return Centre(skinned->CancelRect().IsEmpty() ? skinned->OkRect() : skinned->CancelRect());
    }
    const auto buttons = dialog.findChildren<QPushButton*>();
    if (buttons.isEmpty()) return QPoint(-1, -1);
    QPushButton* button = buttons.front();
    return button->mapTo(&dialog, button->rect().center());
}

class DialogClickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        std::remove("varna-admin.conf");
        window.Dlg().SetDialogHost(&dialogs);
        window.Dlg().Initialise();
        window.show();
    }

    // Runs open (which opens one modal dialog) and clicks the dialog's
    // closing button once it is up. True when that click closed it; a dialog
    // the click did not close is closed afterwards, so the test goes on.
    bool ClosedByAClick(const std::function<void()>& open) {
        bool opened = false;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            opened = true;
            ClickThroughWindow(*modal, ClosingButton(*modal));
            closed = !modal->isVisible();
            if (!closed) modal->close();
        });
        open();
        EXPECT_TRUE(opened);
        return closed;
    }

    void PressAt(Point client) {
        const QPointF at(client.x, client.y);
        QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &release);
    }
    void Key(int key, const char* text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
        QApplication::sendEvent(&window, &event);
    }

    int argc = 1;
    char arg0[16] = "dialog-test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    ManualReactor reactor;
    NoMessages messages;
    MainWidget window{reactor, messages};
    AdminPassword password;
    QtDialogHost dialogs{&window, window.Dlg().Skin(), password};
};

// Every dialog the window's panels open, opened while the window holds the
// pointer grab.
TEST_F(DialogClickTest, EveryDialogTakesAClickWhileTheWindowHeldThePointer) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    std::string name = "Hall";
    const Case cases[] = {
        {"warning", [&] { dialogs.ShowWarning("第一行", "第二行"); }},
        {"password", [&] { dialogs.AskPassword(""); }},
        {"rename", [&] { dialogs.AskRename("请为ID号10001单元重命名", name); }},
        {"message box", [&] { dialogs.ShowMessage("文字", "标题"); }},
        {"failed save", [&] { dialogs.AskSaveFailed("demodb.db", "磁盘已满"); }},
        {"unread rooms file", [&] { dialogs.AskReplaceUnreadFile("demodb.db"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.Dlg().CaptureMouse();
        ASSERT_EQ(QWidget::mouseGrabber(), &window);
        EXPECT_TRUE(ClosedByAClick(c.open));
    }
}

// The mode page's ID warning: the ID edit keeps the pointer for typing, and
// Enter with an ID out of range opens the warning; its buttons take a click.
TEST_F(DialogClickTest, ModePageIdWarningTakesAClick) {
    const Rect panel = window.Dlg().PanelRectAt(CVARNADlg::kSettingsSlot);
    const int modeHeaderY = CSettingsPanel::kModeEntry * CSettingsPanel::kHeaderHeightPx + 20;
    PressAt({panel.left + 100, panel.top + modeHeaderY});
    CSettingsPanel& settings = window.Dlg().SettingsPanel();
    ASSERT_EQ(settings.OpenEntry(), CSettingsPanel::kModeEntry);
    const Rect area = settings.PageAt(CSettingsPanel::kModeEntry)->Area();
    const Rect idEdit = settings.ModePage().RowRect(CModePage::kIdRow);
    PressAt({panel.left + area.left + idEdit.left + 10,
             panel.top + area.top - settings.ScrollOffset() + idEdit.top + idEdit.Height() / 2});
    ASSERT_EQ(settings.ModePage().ActiveRow(), CModePage::kIdRow);
    Key(Qt::Key_1, "1");
    ASSERT_EQ(QWidget::mouseGrabber(), &window);
    EXPECT_TRUE(ClosedByAClick([&] { Key(Qt::Key_Return, "\r"); }));
}

}  // namespace
}  // namespace varna
