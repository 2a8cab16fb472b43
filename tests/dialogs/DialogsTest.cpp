#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "OffscreenPanelHost.h"
#include "auth/AdminPassword.h"
#include "dialogs/CChangePassword.h"
#include "dialogs/CRename.h"
#include "dialogs/CWarnDlg.h"
#include "dialogs/CWarnWnd.h"
#include "dialogs/MessageBox.h"
#include "dialogs/QtDialogHost.h"
#include "dialogs/SkinnedMenu.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/CDropList.h"
#include "widgets/Look.h"
#include "widgets/TextMeter.h"

namespace varna {
namespace {

// The password the cases expect to work while no other has been stored. The cases for CWarnWnd
// alone compare against it in their own checker and need no AdminPassword.
constexpr char kFactoryDefault[] = "90817263";
// Left of the dialog and, at y 260, below its height of 200, so a release here is outside on both
// axes.
const Point kOutside{-40, 260};

// Rows (within [top, bottom)) where two pictures differ.
std::pair<int, int> DifferingRows(const QImage& a, const QImage& b, int top, int bottom) {
    // Both stay -1 when no row differs, and callers test for exactly that.
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
        // b is read at a's coordinates, so it must be at least as wide as a, and both must reach
        // down to bottom.
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Rows are visited downwards, so the first hit fixes the start and each later one
                // moves the end. Both ends are inclusive: differences in rows 52 and 60 alone give
                // {52, 60}.
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// Sends one key press per character straight to the widget, with key code 0 and the character as
// the event's text. Going through key events instead of setText makes the field treat it as
// typing, and sendEvent needs no window focus.
void TypeInto(QWidget& w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&w, &press);
    }
}

// For keys that act instead of inserting text. sendEvent returns after the handlers have run, so
// the result can be checked on the next line, and a key the widget ignores is passed on to its
// parent.
void SendKey(QWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

class DialogsTest : public ::testing::Test {
  protected:
    // A QApplication has to exist before any widget is made, so that comes first. Googletest runs
    // this once for each suite, so a suite that inherits it loads the skin again.
    static void SetUpTestSuite() {
        test::EnsureQtApp();
        skin_ = new SkinSet;
        skin_->Load();
    }
    static void TearDownTestSuite() {
        delete skin_;
        skin_ = nullptr;
    }
    // Static because the suite set-up is static and googletest makes a new fixture object for each
    // test.
    static SkinSet* skin_;
};
SkinSet* DialogsTest::skin_ = nullptr;

TEST_F(DialogsTest, SkinGivesTheSmallDialogSizeAndButtonPlaces) {
    CWarnDlg dialog(nullptr, *skin_);
    EXPECT_EQ(dialog.width(), 450);
    EXPECT_EQ(dialog.height(), 200);
    // The rectangles hold left, top, right and bottom. Both buttons are 100 by 30 pixels and sit
    // 25 pixels in from their side: 450 - 425 = 25.
    EXPECT_EQ(dialog.CancelRect(), (Rect{25, 155, 125, 185}));
    EXPECT_EQ(dialog.OkRect(), (Rect{325, 155, 425, 185}));
}

// Finds the text without knowing its glyphs: a dialog with no lines is the reference, and the rows
// that differ from it are the text.
TEST_F(DialogsTest, WarningDrawsOneLineAtFiftyAndTheSecondBelowIt) {
    CWarnDlg blank(nullptr, *skin_);
    const QImage none = blank.Compose();
    Canvas measure(const_cast<QImage&>(none));
    measure.SetFont(look::kDialogLineFont);
    const std::string second = gbk::FromUtf8("请重新设置IP！");
    // Measured in the dialog's own line font, so the limits below follow the font in use instead
    // of a fixed pixel height.
    const int lineHeight = measure.TextExtent(second).height;
    const int buttonsTop = blank.OkRect().top;

    CWarnDlg one(nullptr, *skin_);
    one.SetLines("修改目的IP已存在", "");
    const auto [top1, bottom1] = DifferingRows(one.Compose(), none, 0, buttonsTop);
    // Glyphs may begin a little below the top of their line, so half a line of slack is allowed.
    // With a line height of 16 the first differing row must be in 50 to 57 and the last at most
    // 65.
    EXPECT_GE(top1, 50);
    EXPECT_LT(top1, 50 + lineHeight / 2);
    EXPECT_LT(bottom1, 50 + lineHeight);  // and nothing further down

    CWarnDlg two(nullptr, *skin_);
    two.SetLines("修改目的IP已存在", "请重新设置IP！");
    const QImage both = two.Compose();
    // The second line begins ten pixels below the full height of the first. With a line height of
    // 16 that is row 76, while the first line's space ends before row 66.
    const int secondTop = 60 + lineHeight;
    // Adding a second line must not move the first, so its top has to equal the one found when it
    // stood alone.
    EXPECT_EQ(DifferingRows(both, none, 0, 50 + lineHeight).first, top1);
    const auto [top2, bottom2] = DifferingRows(both, none, 50 + lineHeight, buttonsTop);
    EXPECT_GE(top2, secondTop);
    EXPECT_LT(bottom2, secondTop + lineHeight);
    test::SaveTestPicture(both, "dialog-warning");
}

// The press chooses the button and the release fires it, wherever the pointer is by then. Pressing
// Cancel at x 75 and releasing over Ok at x 375 still cancels, and a press on no button leaves the
// outcome Invalid even when the release lands on Ok.
TEST_F(DialogsTest, WarningButtonsActOnRelease) {
    struct Case {
        const char* name;
        Point press;
        Point release;
        DialogResult want;
    };
    // Edges do not belong to a button: x 325 is the left edge of Ok and y 185 the bottom edge of
    // Cancel, and a press on either chooses nothing.
    const Case cases[] = {
        {"ok", {375, 170}, {375, 170}, DialogResult::Ok},
        {"ok released outside the window", {375, 170}, kOutside, DialogResult::Ok},
        {"cancel released on ok", {75, 170}, {375, 170}, DialogResult::Cancel},
        {"ok's edge is not ok", {325, 170}, {375, 170}, DialogResult::Invalid},
        {"cancel's bottom edge", {75, 185}, {75, 170}, DialogResult::Invalid},
        {"background", {200, 100}, {375, 170}, DialogResult::Invalid},
    };
    for (const Case& c : cases) {
        CWarnDlg dialog(nullptr, *skin_);
        dialog.PressAt(c.press);
        dialog.ReleaseAt(c.release);
        EXPECT_EQ(dialog.Outcome(), c.want) << c.name;
        // No button may stay pressed after the release, or its pressed face would go on showing.
        EXPECT_EQ(dialog.Pressed(), SkinnedDialog::PressedButton::None) << c.name;
    }
}

TEST_F(DialogsTest, PressedButtonShowsPressedFaceAndKeysActAsButtons) {
    CWarnDlg dialog(nullptr, *skin_);
    const QImage normal = dialog.Compose();
    dialog.PressAt({375, 170});
    EXPECT_EQ(dialog.Pressed(), SkinnedDialog::PressedButton::Ok);
    const QImage pressed = dialog.Compose();
    const Rect ok = dialog.OkRect();
    // The pair says that the pressed face changes something within rows 155 to 184 and nothing in
    // the rows above the buttons.
    EXPECT_NE(DifferingRows(pressed, normal, ok.top, ok.bottom).first, -1);
    EXPECT_EQ(DifferingRows(pressed, normal, 0, ok.top).first, -1);
    test::SaveTestPicture(pressed, "dialog-warning-ok-pressed");

    struct Case {
        int key;
        DialogResult want;
    };
    // Each key gets a new dialog, since an outcome already set would hide what the next key does.
    // Space stands for a key that is tied to no button.
    for (const Case c :
         {Case{Qt::Key_Return, DialogResult::Ok}, Case{Qt::Key_Enter, DialogResult::Ok},
          Case{Qt::Key_Escape, DialogResult::Cancel}, Case{Qt::Key_Space, DialogResult::Invalid}}) {
        CWarnDlg d(nullptr, *skin_);
        SendKey(d, c.key);
        EXPECT_EQ(d.Outcome(), c.want) << c.key;
    }
}

// Other cases call PressAt and ReleaseAt directly. This one sends Qt mouse events, to show that
// they lead to the same handlers.
TEST_F(DialogsTest, QtMouseEventsReachTheHandlers) {
    CWarnDlg dialog(nullptr, *skin_);
    const QPointF onOk(375, 170);
    // Qt keeps sending mouse events to the widget that took the press until the button is up, so
    // coordinates outside the window are normal input for a release.
    const QPointF away(-100, 400);
    QMouseEvent press(QEvent::MouseButtonPress, onOk, dialog.mapToGlobal(onOk), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    EXPECT_EQ(dialog.Pressed(), SkinnedDialog::PressedButton::Ok);
    // The left button is the one that changed, but the set of buttons still held is empty after a
    // release. For the press above, both arguments name the left button.
    QMouseEvent release(QEvent::MouseButtonRelease, away, dialog.mapToGlobal(away), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &release);
    EXPECT_EQ(dialog.Outcome(), DialogResult::Ok);
}

// Password window cases with a checker that counts its calls, so a test can tell a refused
// password from a check that never ran.
class PasswordWindowTest : public DialogsTest {
  protected:
    // Returning the new object directly builds it in the caller's variable. A widget can be
    // neither copied nor moved, so returning a named local would not compile. The checker captures
    // this, so the window must not outlive the fixture.
    CWarnWnd MakeWindow() {
        return CWarnWnd(nullptr, *skin_, [this](std::string_view typed) {
            ++checks_;
            return typed == kFactoryDefault;
        });
    }
    void ClickOk(CWarnWnd& w, Point releaseAt = {375, 170}) {
        w.PressAt({375, 170});
        w.ReleaseAt(releaseAt);
    }
    // What a click into the field does: it gets the focus, then the text.
    void Enter(CWarnWnd& w, const QString& text) {
        // The focus handler has to run first: it takes the placeholder out of the field, so that
        // the typed text stands there alone.
        w.OnFieldFocusIn();
        TypeInto(w.Field(), text);
    }
    int checks_ = 0;
    // ErrorLine() gives GBK bytes, so the expected text is converted from the UTF-8 of the source.
    const std::string wrong_ = gbk::FromUtf8("输入密码错误，请重新输入密码!");
};

TEST_F(PasswordWindowTest, OpensWithThePlaceholderAndTakesTheTypedPassword) {
    CWarnWnd w(nullptr, *skin_, [](std::string_view typed) { return typed == kFactoryDefault; });
    EXPECT_TRUE(w.ShowsPlaceholder());
    EXPECT_EQ(w.Field().text(), QString::fromUtf8("请输入密码！"));
    // The placeholder is the field's real text, so the echo mode has to be normal for it to be
    // readable. Entering the field switches to hidden characters.
    EXPECT_EQ(w.Field().echoMode(), QLineEdit::Normal);
    Enter(w, kFactoryDefault);
    EXPECT_EQ(w.Field().echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.Field().text(), QString(kFactoryDefault));
    ClickOk(w, kOutside);  // released away from the button: still checked
    EXPECT_EQ(w.Outcome(), DialogResult::Ok);
}

// Each refusal has to end the same way: the outcome stays Invalid, the error line is set and the
// readable placeholder is back in the field.
TEST_F(PasswordWindowTest, RejectsWhatIsNotExactlyThePassword) {
    struct Case {
        const char* name;
        bool typeSomething;
        QString typed;
    };
    // The texts must be equal, not merely alike: nine characters with the trailing space and seven
    // of the eight digits are both refused.
    const Case cases[] = {
        {"nothing typed (the placeholder is no password)", false, {}},
        {"focused but empty", true, {}},
        {"trailing space", true, QString(kFactoryDefault) + " "},
        {"one digit short", true, "9081726"},
    };
    for (const Case& c : cases) {
        CWarnWnd w = MakeWindow();
        if (c.typeSomething) Enter(w, c.typed);
        ClickOk(w);
        EXPECT_EQ(w.Outcome(), DialogResult::Invalid) << c.name;
        EXPECT_EQ(w.ErrorLine(), wrong_) << c.name;
        EXPECT_TRUE(w.ShowsPlaceholder()) << c.name;
        EXPECT_EQ(w.Field().echoMode(), QLineEdit::Normal) << c.name;
    }
}

TEST_F(PasswordWindowTest, ErrorLineStaysUntilTheOperatorTypes) {
    CWarnWnd w = MakeWindow();
    Enter(w, "nope");
    SendKey(w.Field(), Qt::Key_Return);  // Enter runs the check too
    EXPECT_EQ(checks_, 1);
    ASSERT_EQ(w.ErrorLine(), wrong_);
    const QImage withError = w.Compose();
    test::SaveTestPicture(w.grab().toImage(), "dialog-password-error");

    // Entering the field empties it but keeps the line: it tells why.
    w.OnFieldFocusIn();
    EXPECT_TRUE(w.Field().text().isEmpty());
    EXPECT_EQ(w.ErrorLine(), wrong_);
    EXPECT_EQ(w.Field().echoMode(), QLineEdit::Password);
    // The first typed character takes it away.
    TypeInto(w.Field(), "9");
    EXPECT_TRUE(w.ErrorLine().empty());
    const Rect field = w.FieldRect();
    const auto [top, bottom] = DifferingRows(withError, w.Compose(), 0, field.top);
    EXPECT_GE(top, field.top - 40);  // the error line sat 40 pixels above the field

    // Leaving it empty brings the placeholder back; Escape cancels.
    w.Field().clear();
    w.OnFieldFocusOut();
    EXPECT_TRUE(w.ShowsPlaceholder());
    SendKey(w.Field(), Qt::Key_Escape);
    EXPECT_EQ(w.Outcome(), DialogResult::Cancel);
    EXPECT_EQ(checks_, 1);
}

TEST_F(PasswordWindowTest, InitialLineShowsUntilTheFieldIsEntered) {
    CWarnWnd w = MakeWindow();
    // The line goes in as UTF-8 and is read back as GBK. Its leading spaces belong to the text and
    // must be kept.
    w.SetErrorLine("     将重置所有参数");
    EXPECT_EQ(w.ErrorLine(), gbk::FromUtf8("     将重置所有参数"));
    test::SaveTestPicture(w.grab().toImage(), "dialog-password");
    ClickOk(w);  // a wrong password replaces it
    EXPECT_EQ(w.ErrorLine(), wrong_);
}

TEST_F(PasswordWindowTest, RealFocusChangesDriveThePlaceholder) {
    CWarnWnd w = MakeWindow();
    w.SetErrorLine("     将重置所有参数");
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    if (!w.isActiveWindow()) GTEST_SKIP() << "platform gives no window activation";
    // Open means ready to type: the field has the focus, the line stays.
    EXPECT_TRUE(w.Field().hasFocus());
    EXPECT_FALSE(w.ShowsPlaceholder());
    EXPECT_EQ(w.Field().echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.ErrorLine(), gbk::FromUtf8("     将重置所有参数"));
    w.PressAt({200, 20});  // a press anywhere takes the focus away again
    QApplication::processEvents();
    EXPECT_TRUE(w.ShowsPlaceholder());
    // A wrong password gives the focus straight back to the field.
    ClickOk(w);
    QApplication::processEvents();
    EXPECT_TRUE(w.Field().hasFocus());
    EXPECT_FALSE(w.ShowsPlaceholder());
    EXPECT_EQ(w.ErrorLine(), wrong_);
    w.hide();
}

// The guarded operations name their room on a line of its own above the
// buttons; a long name gives way, the address stays whole.
TEST_F(DialogsTest, PasswordAndWarningNameTheirRoom) {
    struct Case {
        const char* what;
        std::string name;
        std::string shownName;  // as the line shows it
    };
    const std::string longName = gbk::FromUtf8("第一会议室东侧大厅第二排靠窗");  // 20 bytes + 8
    const Case cases[] = {
        {"short name", gbk::FromUtf8("大会议室"), gbk::FromUtf8("大会议室")},
        {"long name", longName + longName, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarnWnd password(nullptr, *skin_, [](std::string_view) { return false; });
        password.SetErrorLine("     将重置所有参数");
        CWarnDlg warning(nullptr, *skin_);
        warning.SetLines("默认IP:127.0.0.9已存在", "请修改IP后再操作！");
        for (SkinnedDialog* d :
             {static_cast<SkinnedDialog*>(&password), static_cast<SkinnedDialog*>(&warning)}) {
            const QImage plain = d->Compose();
            d->SetRoom({c.name, "192.168.100.200"});
            const QImage named = d->Compose();
            QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
            Canvas meter(scratch);
            meter.SetFont(look::kEditFont);
            const std::string line = d->RoomLine(meter);
            const std::string tail = gbk::FromUtf8("  IP：") + "192.168.100.200";
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
            if (!c.shownName.empty()) {
                EXPECT_EQ(line, gbk::FromUtf8("房间：") + c.shownName + tail);
            }
            EXPECT_LE(meter.TextExtent(line).width, 450 - 50);
            // Only the band between the other lines and the buttons changes.
            const auto [top, bottom] = DifferingRows(plain, named, 0, named.height());
            EXPECT_GE(top, SkinnedDialog::kRoomLineTop);
            EXPECT_LT(bottom, d->OkRect().top);
        }
        if (c.shownName.empty()) continue;
        test::SaveTestPicture(password.Compose(), "dialog-password-room");
        test::SaveTestPicture(warning.Compose(), "dialog-warning-room");
    }
}

TEST_F(DialogsTest, RenameFieldTakesAtMostTwentyGbkBytes) {
    struct Case {
        const char* name;
        QString typed;
        QString kept;
    };
    const QString zh = QString::fromUtf8("中");
    // The limit counts GBK bytes, not characters: an ASCII letter takes one and a Chinese
    // character two, so 25 letters are cut to 20 and eleven characters to ten. After 19 letters a
    // Chinese character would make 21 bytes and is dropped whole, while the c typed next still
    // fits as byte 20.
    const Case cases[] = {
        {"ascii", QString(25, 'a'), QString(20, 'a')},
        {"chinese", zh.repeated(11), zh.repeated(10)},
        {"one byte left for a two-byte character", QString(19, 'b') + zh + "c",
         QString(19, 'b') + "c"},
    };
    for (const Case& c : cases) {
        CRename dialog(nullptr, *skin_);
        TypeInto(dialog.Field(), c.typed);
        EXPECT_EQ(dialog.Field().text(), c.kept) << c.name;
    }
}

TEST_F(DialogsTest, RenameGivesTheTypedNameOnOk) {
    struct Case {
        const char* name;
        QString typed;
        Point release;
        DialogResult want;
        std::string wantName;
    };
    // An empty name is a valid answer here: the dialog ends with Ok and gives an empty string.
    const Case cases[] = {
        {"new name",
         QString::fromUtf8("主席台"),
         {375, 170},
         DialogResult::Ok,
         gbk::FromUtf8("主席台")},
        {"empty name", {}, {375, 170}, DialogResult::Ok, ""},
        {"ok released outside", "x", kOutside, DialogResult::Ok, "x"},
    };
    for (const Case& c : cases) {
        CRename dialog(nullptr, *skin_);
        // The title is passed as UTF-8, but the name as GBK bytes, which is also the form Name()
        // gives back.
        dialog.SetTitle("主机:192.168.1.20重命名");
        // An old name is set and then cleared, so that any part of it left in the result would
        // fail the comparison.
        dialog.SetName(gbk::FromUtf8("旧名"));
        dialog.Field().clear();
        TypeInto(dialog.Field(), c.typed);
        dialog.PressAt({375, 170});
        dialog.ReleaseAt(c.release);
        EXPECT_EQ(dialog.Outcome(), c.want) << c.name;
        EXPECT_EQ(dialog.Name(), c.wantName) << c.name;
    }

    CRename cancelled(nullptr, *skin_);
    cancelled.SetName("old");
    SendKey(cancelled.Field(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.Outcome(), DialogResult::Cancel);

    // Return without any typing accepts the name that was set beforehand.
    CRename entered(nullptr, *skin_);
    entered.SetName("old");
    SendKey(entered.Field(), Qt::Key_Return);
    EXPECT_EQ(entered.Outcome(), DialogResult::Ok);
    EXPECT_EQ(entered.Name(), "old");
}

// A name varna-ctl would refuse is not taken either: the dialog stays open
// with the typed text until it can be stored.
TEST_F(DialogsTest, RenameRefusesNamesThatCannotBeStored) {
    const QString refused[] = {
        QString::fromUtf8("会议😀"),
        QString::fromUtf8("会议") + QChar(0xD83D),  // half a surrogate pair
    };
    for (const QString& typed : refused) {
        CRename dialog(nullptr, *skin_);
        dialog.SetName(gbk::FromUtf8("旧名"));
        dialog.Field().setText(typed);
        SendKey(dialog.Field(), Qt::Key_Return);
        EXPECT_EQ(dialog.Outcome(), DialogResult::Invalid) << typed.toStdString();
        EXPECT_EQ(dialog.Field().text(), typed);

        dialog.Field().setText(QString::fromUtf8("会议室"));
        SendKey(dialog.Field(), Qt::Key_Return);
        EXPECT_EQ(dialog.Outcome(), DialogResult::Ok);
        EXPECT_EQ(dialog.Name(), gbk::FromUtf8("会议室"));
    }
}

TEST_F(DialogsTest, RendersTheRenameDialog) {
    CRename dialog(nullptr, *skin_);
    dialog.SetTitle("请为ID号10023单元重命名");
    dialog.SetName(gbk::FromUtf8("代表 23"));
    // Pressed and not released, so the picture shows Cancel with its pressed face.
    dialog.PressAt({75, 170});
    const QImage picture = dialog.grab().toImage();
    test::SaveTestPicture(picture, "dialog-rename");
    EXPECT_EQ(picture.size(), QSize(450, 200));
}

TEST_F(DialogsTest, HiddenCharactersShowAsAsterisks) {
    CWarnWnd password(nullptr, *skin_, [](std::string_view) { return false; });
    // The password window opens with a readable placeholder, so its field must be entered before
    // it hides anything. The fields of the change dialog are expected to hide their text from the
    // start.
    password.OnFieldFocusIn();
    TypeInto(password.Field(), "90817263");
    // The change dialog needs a password store to be built, but no check or change is run in this
    // case.
    AdminPassword admin("echo-test.conf");
    CChangePassword change(nullptr, *skin_, admin);
    QLineEdit* fields[] = {&password.Field(), &change.OldField(), &change.NewField(),
                           &change.RepeatField()};
    for (QLineEdit* field : fields) {
        if (field != &password.Field()) TypeInto(*field, QString::fromUtf8("a中1"));
        // text() is what the field holds and displayText() what it shows. The three characters
        // typed into the change dialog must appear as three asterisks, the Chinese one counting
        // once.
        EXPECT_EQ(field->displayText(), QString(field->text().size(), QLatin1Char('*')));
    }
    test::SaveTestPicture(password.grab().toImage(), "dialog-password-typed");
}

TEST_F(DialogsTest, OneButtonDialogHasOnlyACentredOk) {
    CWarnDlg notice(nullptr, *skin_);
    notice.SetButtons(SkinnedDialog::Buttons::OkOnly);
    notice.SetLines("管理员密码已修改", "请牢记新密码！");
    // Centred in the 450 pixel width: (450 - 100) / 2 = 175, and the button ends at 275.
    EXPECT_EQ(notice.OkRect(), (Rect{175, 155, 275, 185}));
    notice.PressAt({75, 170});  // where Cancel would be
    notice.ReleaseAt({75, 170});
    EXPECT_EQ(notice.Outcome(), DialogResult::Invalid);
    const QImage picture = notice.Compose();
    test::SaveTestPicture(picture, "dialog-notice");
    // Nothing of a button face where Cancel would be: the background shows.
    CWarnDlg blank(nullptr, *skin_);
    blank.SetButtons(SkinnedDialog::Buttons::OkOnly);
    CWarnDlg twoButtons(nullptr, *skin_);
    const QImage both = twoButtons.Compose();
    const QImage one = blank.Compose();
    // The middle of Cancel's place is enough to tell a button face from the background.
    EXPECT_NE(both.pixel(75, 170), one.pixel(75, 170));
    // Escape still cancels although no Cancel button is shown.
    SendKey(notice, Qt::Key_Escape);
    EXPECT_EQ(notice.Outcome(), DialogResult::Cancel);
}

TEST_F(DialogsTest, MenuLooksLikeTheDropDownListAndChoosesOnRelease) {
    SkinnedMenu menu(nullptr);
    menu.AddItem("关于 VARNA系统配置工具(&A)...");
    menu.AddItem("修改管理员密码(&P)...");
    EXPECT_EQ(menu.height(), 2 * CDropList::kRowHeight);
    TextMeter meter(look::kEditFont);
    // Wide enough for the longer text, shown without its "&".
    EXPECT_EQ(menu.width(), meter.Width(gbk::FromUtf8("关于 VARNA系统配置工具(A)...")) +
                                2 * SkinnedMenu::kTextPadPx);

    // y 45 falls in the second row, index 1, and the pixel read at y 32 below lies in the same
    // row.
    menu.MoveTo({20, 45});
    EXPECT_EQ(menu.Hovered(), 1);
    const QImage picture = menu.Compose();
    test::SaveTestPicture(picture, "menu");
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(85, 85, 85));      // list ground
    EXPECT_EQ(QColor(picture.pixel(2, 32)), QColor(100, 100, 100));  // hovered row

    struct Step {
        const char* what;
        Point move;     // {-1, -1}: no move
        Point release;  // {-1, -1}: no release
        std::vector<int> keys;
        QString text;  // of the last key
        int chosen;
    };
    // The loop looks at x alone to see whether a step has a move or a release, so real points need
    // an x of 0 or more.
    const Point none{-1, -1};
    // A release chooses a row only if a move has hovered that row before, so letting go where the
    // menu opened chooses nothing. Down from no row goes to 0, then 1, then wraps to 0, which
    // Return takes. Up from no row goes to the last one, index 1.
    const Step steps[] = {
        {"release where it opened, no move", none, {0, 0}, {}, {}, -1},
        {"release on the hovered row", {20, 10}, {20, 12}, {}, {}, 0},
        {"release on another row than hovered", {20, 10}, {20, 40}, {}, {}, -1},
        {"marked letter", none, none, {Qt::Key_P}, "p", 1},
        {"down three times wraps to the first, enter",
         none,
         none,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         {},
         0},
        {"up from nothing is the last, enter", none, none, {Qt::Key_Up, Qt::Key_Enter}, {}, 1},
        {"escape", {20, 10}, none, {Qt::Key_Escape}, {}, -1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        SkinnedMenu m(nullptr);
        m.AddItem("关于 VARNA系统配置工具(&A)...");
        m.AddItem("修改管理员密码(&P)...");
        if (st.move.x >= 0) m.MoveTo(st.move);
        if (st.release.x >= 0) m.ReleaseAt(st.release);
        for (std::size_t k = 0; k < st.keys.size(); ++k) {
            // The text goes with the last key of a step, which is how the marked letter case
            // passes its p. The keys before it get an empty string.
            m.PressKey(st.keys[k], k + 1 == st.keys.size() ? st.text : QString());
        }
        EXPECT_EQ(m.Chosen(), st.chosen);
    }
}

// Uses a password file of its own and removes it before each test, so that a leftover from an
// aborted run does not count, and again afterwards.
class ChangePasswordTest : public DialogsTest {
  protected:
    void SetUp() override { std::filesystem::remove(path_); }
    void TearDown() override { std::filesystem::remove(path_); }
    const std::string path_ = "change-test.conf";
};

TEST_F(ChangePasswordTest, StoresTheNewPasswordOnlyWhenEverythingFits) {
    AdminPassword password(path_);
    struct Case {
        const char* name;
        QString oldText, newText, repeat;
        const char* error;  // UTF-8; nullptr: accepted
    };
    // One store serves all the cases, so their order matters: the accepted case changes the
    // password and must come last, or the old password typed in later cases would no longer match.
    const Case cases[] = {
        {"wrong old", "12345678", "abc", "abc", "原密码错误，请重新输入!"},
        {"empty new", kFactoryDefault, "", "", "新密码不能为空!"},
        {"repeat differs", kFactoryDefault, "abc", "abd", "两次输入的新密码不一致!"},
        {"accepted", kFactoryDefault, QString::fromUtf8("新abc"), QString::fromUtf8("新abc"),
         nullptr},
    };
    for (const Case& c : cases) {
        CChangePassword dialog(nullptr, *skin_, password);
        TypeInto(dialog.OldField(), c.oldText);
        TypeInto(dialog.NewField(), c.newText);
        TypeInto(dialog.RepeatField(), c.repeat);
        SendKey(dialog.RepeatField(), Qt::Key_Return);
        if (c.error) {
            EXPECT_EQ(dialog.Outcome(), DialogResult::Invalid) << c.name;
            EXPECT_EQ(dialog.ErrorLine(), gbk::FromUtf8(c.error)) << c.name;
            // Only what was found wrong is emptied.
            const bool oldWrong = c.oldText != kFactoryDefault;
            // With a wrong old password that field is emptied and both new entries stay. With
            // differing repeats the old password stays and both new fields are emptied, not just
            // the second.
            EXPECT_EQ(dialog.OldField().text(), oldWrong ? QString() : c.oldText) << c.name;
            EXPECT_EQ(dialog.NewField().text(), oldWrong ? c.newText : QString()) << c.name;
            EXPECT_EQ(dialog.RepeatField().text(), oldWrong ? c.repeat : QString()) << c.name;
            // A refused change must not write the file, so it cannot exist before the accepted
            // case has run.
            EXPECT_FALSE(std::filesystem::exists(path_)) << c.name;
            if (std::string(c.name) == "repeat differs") {
                test::SaveTestPicture(dialog.grab().toImage(), "dialog-change-password");
            }
        } else {
            EXPECT_EQ(dialog.Outcome(), DialogResult::Ok) << c.name;
        }
    }
    // A second store reads the file back, which shows that the new password reached the disk and
    // is not merely held by the first store.
    AdminPassword reloaded(path_);
    reloaded.Load();
    EXPECT_TRUE(reloaded.Matches(gbk::FromUtf8("新abc")));
    EXPECT_FALSE(reloaded.Matches(kFactoryDefault));
}

// The Qt host runs the real windows modally; the test answers from inside
// the modal loop.
class QtDialogHostTest : public DialogsTest {
  protected:
    template <typename Dialog, typename Act>
    void WhenOpen(Act act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
    }
    // A password file of the test's own: the default one in the working
    // folder may be a real tool's.
    QTemporaryDir scratch_;
    AdminPassword password_{scratch_.filePath(QStringLiteral("varna-admin.conf")).toStdString()};
    QtDialogHost host_{nullptr, *skin_, password_};
};

TEST_F(QtDialogHostTest, RunsTheDialogsModally) {
    WhenOpen<CWarnWnd>([](CWarnWnd& w) {
        w.OnFieldFocusIn();
        TypeInto(w.Field(), kFactoryDefault);
        SendKey(w.Field(), Qt::Key_Return);
    });
    EXPECT_EQ(host_.AskPassword(""), DialogResult::Ok);

    WhenOpen<CWarnWnd>([](CWarnWnd& w) {
        EXPECT_EQ(w.ErrorLine(), gbk::FromUtf8("     将重置所有参数"));
        SendKey(w, Qt::Key_Escape);
    });
    EXPECT_EQ(host_.AskPassword("     将重置所有参数"), DialogResult::Cancel);

    WhenOpen<CWarnDlg>([](CWarnDlg& d) { SendKey(d, Qt::Key_Return); });
    EXPECT_EQ(host_.ShowWarning("修改目的IP已存在", "请重新设置IP！"), DialogResult::Ok);

    // The name is both input and output: after Cancel it must still be the old one although
    // another was typed, and after Ok it is replaced.
    std::string name = gbk::FromUtf8("旧名");
    WhenOpen<CRename>([](CRename& d) {
        EXPECT_EQ(d.Field().text(), QString::fromUtf8("旧名"));
        d.Field().clear();
        TypeInto(d.Field(), QString::fromUtf8("新名"));
        SendKey(d.Field(), Qt::Key_Escape);
    });
    EXPECT_EQ(host_.AskRename("主机:10.0.0.1重命名", name), DialogResult::Cancel);
    EXPECT_EQ(name, gbk::FromUtf8("旧名"));
    WhenOpen<CRename>([](CRename& d) {
        d.Field().clear();
        TypeInto(d.Field(), QString::fromUtf8("新名"));
        SendKey(d.Field(), Qt::Key_Return);
    });
    EXPECT_EQ(host_.AskRename("主机:10.0.0.1重命名", name), DialogResult::Ok);
    EXPECT_EQ(name, gbk::FromUtf8("新名"));

    AddDeviceAnswer answer;
    EXPECT_EQ(host_.OpenAddDevice(answer), DialogResult::Cancel);  // no window handed in
    // The opener takes the place of the window and fills the caller's answer itself, so nothing
    // has to be queued for a modal loop.
    host_.SetAddDeviceOpener([](AddDeviceAnswer& a) {
        a.ipText = "127.0.0.2";
        return DialogResult::Ok;
    });
    EXPECT_EQ(host_.OpenAddDevice(answer), DialogResult::Ok);
    EXPECT_EQ(answer.ipText, "127.0.0.2");

    WhenOpen<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.text(), QString::fromUtf8("数据库打开失败"));
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("提示"));
        box.accept();
    });
    host_.ShowMessage("数据库打开失败", "提示");
}

TEST_F(QtDialogHostTest, MessageBoxesHoldTheirWholeCaption) {
    struct Case {
        const char* caption;
        const char* text;
    };
    // The cases differ in which part needs the most room: a caption slightly longer than the text,
    // a text longer than the caption, and a very long caption over a single character.
    const Case cases[] = {
        {"数据库加载", "打开失败"},
        {"提示", "数据库文件损坏，无法读取房间列表"},
        {"一个很长很长很长很长很长很长很长的标题", "短"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int width = 0;
        int wanted = 0;
        int textWidth = 0;
        // The box can be measured only while ShowMessage runs, so the sizes are taken inside its
        // loop and compared after it returns.
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            QApplication::processEvents();
            width = box.width();
            // The caption needs its own width plus a fixed allowance for the frame, and is
            // measured here in the box's font.
            wanted = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) +
                     kCaptionFrameAllowancePx;
            textWidth = QFontMetrics(box.font()).horizontalAdvance(box.text());
            if (std::string_view(c.caption) == "数据库加载") {
                test::SaveTestPicture(box.grab().toImage(), "message-box");
            }
            box.accept();
        });
        host_.ShowMessage(c.text, c.caption);
        EXPECT_GE(width, wanted);
        EXPECT_GT(width, textWidth);
    }
}

TEST_F(QtDialogHostTest, ChangedPasswordIsConfirmedAndGuardsTheNextPrompt) {
    bool confirmed = false;
    WhenOpen<CChangePassword>([this, &confirmed](CChangePassword& d) {
        TypeInto(d.OldField(), kFactoryDefault);
        TypeInto(d.NewField(), "4321");
        TypeInto(d.RepeatField(), "4321");
        // The confirmation opens once the change is stored.
        WhenOpen<CWarnDlg>([&confirmed](CWarnDlg& notice) {
            EXPECT_TRUE(notice.CancelRect().IsEmpty());  // one button only
            test::SaveTestPicture(notice.grab().toImage(), "dialog-password-changed");
            confirmed = true;
            SendKey(notice, Qt::Key_Return);
        });
        SendKey(d.RepeatField(), Qt::Key_Return);
    });
    EXPECT_EQ(host_.ChangeAdminPassword(), DialogResult::Ok);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(std::filesystem::exists(password_.Path()));

    WhenOpen<CWarnWnd>([](CWarnWnd& w) {
        w.OnFieldFocusIn();
        TypeInto(w.Field(), kFactoryDefault);
        SendKey(w.Field(), Qt::Key_Return);  // the old one no longer opens it
        EXPECT_FALSE(w.ErrorLine().empty());
        w.OnFieldFocusIn();
        TypeInto(w.Field(), "4321");
        SendKey(w.Field(), Qt::Key_Return);
    });
    EXPECT_EQ(host_.AskPassword(""), DialogResult::Ok);
}

}  // namespace
}  // namespace varna
