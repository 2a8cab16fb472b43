#include <gtest/gtest.h>

#include <QImage>

#include "OffscreenPanelHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "skin/SkinSet.h"
#include "widgets/CMyEdit.h"
#include "widgets/Look.h"
#include "widgets/Panel.h"
#include "widgets/TextMeter.h"

namespace varna {
namespace {

const std::string kZhong = gbk::FromUtf8("中");
const std::string kWen = gbk::FromUtf8("文");

class MyEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        edit_.Create(host_);
        edit_.SetPanelRect(kPanel);
        edit_.Place(kField);
    }
    // Types GBK bytes one character code at a time, as the main window does.
    void Type(std::string_view gbkText) {
        for (unsigned char c : gbkText) edit_.OnChar(c);
    }
    void ClickAtPixel(int x) { edit_.Click(kMouseLeft, {x, 10}); }
    int Width(std::string_view gbkText) { return meter_.Width(gbkText); }
    QRgb WindowPixel(int x, int y) { return host_.Window().pixel(x, y); }

    static constexpr Rect kPanel{50, 40, 350, 140};
    static constexpr Rect kField{10, 10, 110, 30};  // 100 x 20
    test::OffscreenPanelHost host_{{400, 200}};
    TextMeter meter_{look::kEditFont};
    CMyEdit edit_;
};

TEST_F(MyEditTest, PlacesInClientCoordinatesOfItsPanel) {
    EXPECT_EQ(edit_.WindowRect(), (Rect{60, 50, 160, 70}));
    edit_.SetPanelRect({0, 0, 300, 100});
    EXPECT_EQ(edit_.WindowRect(), (Rect{10, 10, 110, 30}));
}

TEST_F(MyEditTest, ClickSnapsCaretToStartOfCharacterUnderIt) {
    const std::string text = "ab" + kZhong + kWen;
    edit_.SetText(text);
    const int ab = Width("ab");
    const int zhong = Width("ab" + kZhong) - ab;
    struct Case {
        int x;
        std::size_t index;
        int caretX;
    };
    const Case cases[] = {
        {ab + zhong / 2, 2, ab},      // middle of a double-byte character
        {ab + zhong - 1, 2, ab},      // its last pixel
        {ab + zhong, 4, ab + zhong},  // the next one's first pixel
        {1, 0, 0},
        {99, text.size(), Width(text)},  // beyond the text: the end
    };
    for (const Case& c : cases) {
        ClickAtPixel(c.x);
        EXPECT_TRUE(edit_.Focused());
        EXPECT_EQ(edit_.CaretIndex(), c.index) << c.x;
        EXPECT_EQ(edit_.CaretX(), c.caretX) << c.x;
        EXPECT_EQ(edit_.LeftPart(), text.substr(0, c.index));
        EXPECT_EQ(edit_.RightPart(), text.substr(c.index));
    }
}

TEST_F(MyEditTest, BackspaceRemovesWholeCharactersAndNothingAtTheStart) {
    // 0x81 0x40 is a double-byte character whose second byte is '@'.
    const std::string oddTrail = "\x81\x40";
    struct Case {
        std::string text;
        int clickX;  // -1: end of text
        std::string want;
    };
    const Case cases[] = {
        {"ab" + kZhong, -1, "ab"},
        {"a" + oddTrail, -1, "a"},
        {"x", -1, ""},
        {kZhong + "cd", 1, kZhong + "cd"},  // caret at the start
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        edit_.SetText(c.text);
        ClickAtPixel(c.clickX < 0 ? 99 : c.clickX);
        edit_.OnChar(kCharBackspace);
        EXPECT_EQ(edit_.Text(), c.want) << c.text;
        EXPECT_EQ(edit_.CaretX(), Width(edit_.LeftPart()));
    }
    // In the middle: the character before the caret goes, the rest stays.
    edit_.SetText("ab" + kZhong + "cd");
    ClickAtPixel(Width("ab" + kZhong) + 1);
    edit_.OnChar(kCharBackspace);
    EXPECT_EQ(edit_.Text(), "abcd");
    EXPECT_EQ(edit_.CaretIndex(), 2u);
}

TEST_F(MyEditTest, DoubleByteCharacterAppearsAfterItsSecondCode) {
    ClickAtPixel(5);
    const int paintsBefore = host_.WindowPaints();
    edit_.OnChar(static_cast<unsigned char>(kZhong[0]));
    EXPECT_EQ(edit_.Text(), "");
    EXPECT_EQ(host_.WindowPaints(), paintsBefore);
    edit_.OnChar(static_cast<unsigned char>(kZhong[1]));
    EXPECT_EQ(edit_.Text(), kZhong);
    EXPECT_EQ(edit_.CaretX(), Width(kZhong));
    Type("a\t");  // Enter's code 9 is a byte like any other here
    EXPECT_EQ(edit_.Text(), kZhong + "a\t");
}

TEST_F(MyEditTest, InsertsAtTheCaret) {
    edit_.SetText("ad");
    ClickAtPixel(Width("a") + 1);
    Type("bc");
    EXPECT_EQ(edit_.Text(), "abcd");
    EXPECT_EQ(edit_.CaretX(), Width("abc"));
}

TEST_F(MyEditTest, ArrowsMoveByWholeCharacters) {
    const std::string text = "a" + kZhong + "b";
    edit_.SetText(text);
    ClickAtPixel(1);
    edit_.OnChar(kCharRight);
    EXPECT_EQ(edit_.LeftPart(), "a");
    edit_.OnChar(kCharRight);
    EXPECT_EQ(edit_.LeftPart(), "a" + kZhong);
    EXPECT_EQ(edit_.CaretX(), Width("a" + kZhong));
    edit_.OnChar(kCharLeft);
    EXPECT_EQ(edit_.CaretIndex(), 1u);
    EXPECT_EQ(edit_.CaretX(), Width("a"));
    edit_.OnChar(kCharLeft);
    EXPECT_EQ(edit_.CaretX(), 0);
    const int paints = host_.WindowPaints();
    edit_.OnChar(kCharLeft);  // 3 pixels or less from the start: nothing
    EXPECT_EQ(edit_.CaretX(), 0);
    EXPECT_EQ(host_.WindowPaints(), paints);

    ClickAtPixel(99);
    edit_.OnChar(kCharRight);  // nothing on the right
    EXPECT_EQ(edit_.Text(), text);
    EXPECT_EQ(edit_.CaretIndex(), text.size());
}

TEST_F(MyEditTest, ScrollsToKeepCaretVisibleAndBackWhenTextFits) {
    ClickAtPixel(5);
    std::string typed;
    for (int i = 0; i < 30; ++i) {
        Type(i % 3 == 0 ? kZhong : "w");
        typed += i % 3 == 0 ? kZhong : "w";
        const int caretOnScreen = edit_.CaretX() - edit_.Scroll();
        EXPECT_GE(caretOnScreen, 0) << i;
        EXPECT_LE(caretOnScreen, kField.Width()) << i;
    }
    ASSERT_GT(Width(typed), kField.Width());
    EXPECT_EQ(edit_.Scroll(), Width(typed) - kField.Width());

    // Back to the start: the scroll follows the caret leftwards.
    ClickAtPixel(1);
    EXPECT_LE(edit_.Scroll(), edit_.CaretX());
    for (int i = 0; i < 40 && edit_.CaretX() > 0; ++i) edit_.OnChar(kCharLeft);
    EXPECT_EQ(edit_.CaretX(), 0);
    EXPECT_EQ(edit_.Scroll(), 0);

    // To the end again, then delete until the text fits.
    for (int i = 0; i < 40; ++i) edit_.OnChar(kCharRight);
    ASSERT_EQ(edit_.CaretIndex(), typed.size());
    EXPECT_EQ(edit_.Scroll(), Width(typed) - kField.Width());
    for (int i = 0; i < 40 && Width(edit_.Text()) >= kField.Width() - 10; ++i)
        edit_.OnChar(kCharBackspace);
    edit_.OnChar(kCharBackspace);
    EXPECT_LT(Width(edit_.Text()), kField.Width() - 10);
    EXPECT_EQ(edit_.Scroll(), 0) << "text " << Width(edit_.Text());
}

TEST_F(MyEditTest, CaretBlinksOnTheWindowWhileFocused) {
    edit_.SetText("abc");
    ClickAtPixel(99);  // caret after "abc", drawn by the repaint
    const int x = edit_.WindowRect().left + edit_.CaretX() - edit_.Scroll() - 1;
    const int y = edit_.WindowRect().top + 10;
    const QRgb field = qRgb(70, 70, 70);
    const QRgb inverted = qRgb(255 - 70, 255 - 70, 255 - 70);
    EXPECT_EQ(WindowPixel(x, y), inverted);
    EXPECT_EQ(WindowPixel(x + 1, y), field);
    host_.Clock().Advance(699);
    EXPECT_EQ(WindowPixel(x, y), inverted);
    host_.Clock().Advance(1);
    EXPECT_EQ(WindowPixel(x, y), field);
    // The row just below the 20-pixel field is not the field's to toggle.
    EXPECT_EQ(WindowPixel(x, edit_.WindowRect().bottom), qRgb(0, 0, 0));
    host_.Clock().Advance(700);
    EXPECT_EQ(WindowPixel(x, y), inverted);

    edit_.LoseFocus();
    EXPECT_EQ(WindowPixel(x, y), field);  // repainted without the caret
    host_.Clock().Advance(2100);
    EXPECT_EQ(WindowPixel(x, y), field);
}

TEST_F(MyEditTest, BlinkingCaretIsClippedToThePanel) {
    // The panel ends 10 pixels into the field (client y 50..69 -> 60).
    edit_.SetPanelRect({50, 40, 350, 60});
    edit_.SetText("abc");
    ClickAtPixel(99);
    const int x = edit_.WindowRect().left + edit_.CaretX() - 1;
    QImage& window = host_.Window();
    window.fill(Qt::black);
    host_.Clock().Advance(700);
    EXPECT_EQ(window.pixel(x, 50), qRgb(255, 255, 255));
    EXPECT_EQ(window.pixel(x, 59), qRgb(255, 255, 255));  // the panel's last row
    EXPECT_EQ(window.pixel(x, 60), qRgb(0, 0, 0));        // its bottom edge is outside
    EXPECT_EQ(window.pixel(x, 49), qRgb(0, 0, 0));

    // A field scrolled out of its panel draws no caret at all.
    edit_.SetPanelRect({50, -100, 350, -60});
    window.fill(Qt::black);
    host_.Clock().Advance(700);
    EXPECT_EQ(window.pixel(edit_.WindowRect().left + edit_.CaretX() - 1, 0), qRgb(0, 0, 0));
}

// A panel owning a field the way the pages do: a press in the field takes
// the mouse; while focused every press goes to the field, and one outside
// ends the focus and gives the mouse back.
class EditOwner : public Panel {
  public:
    explicit EditOwner(CMyEdit& edit) : edit_(edit) {}
    void Draw(Canvas& canvas, Point origin) override { edit_.Draw(canvas, origin); }
    void OnLButtonDown(unsigned flags, Point p) override {
        const Rect& field = edit_.LocalRect();
        const Point inField{p.x - field.left, p.y - field.top};
        if (field.ContainsStrictly(p)) {
            edit_.Click(flags, inField);
            host_->TakeMouse(Slot());
        } else if (edit_.Focused()) {
            edit_.Click(flags, inField);
            host_->GiveBackMouse(Slot());
        }
    }
    void OnChar(unsigned code) override { edit_.OnChar(code); }

  private:
    CMyEdit& edit_;
};

TEST_F(MyEditTest, PressOutsideEndsFocusAndIsHandedOn) {
    const SkinSet noPictures;
    EditOwner owner(edit_);
    owner.Initialise(host_, 6, noPictures);
    owner.Layout(kPanel);
    owner.OnLButtonDown(kMouseLeft, {20, 15});
    EXPECT_TRUE(edit_.Focused());
    EXPECT_EQ(host_.CaptureOwner(), 6);
    EXPECT_TRUE(host_.MouseCaptured());
    owner.OnChar('x');
    EXPECT_EQ(edit_.Text(), "x");

    // Panel-local (200, 80) is client (250, 120).
    owner.OnLButtonDown(kMouseLeft | kMouseShift, {200, 80});
    EXPECT_FALSE(edit_.Focused());
    EXPECT_EQ(host_.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_FALSE(host_.MouseCaptured());
    ASSERT_EQ(host_.Posted().size(), 1u);
    EXPECT_EQ(host_.Posted()[0].flags, kMouseLeft | kMouseShift);
    EXPECT_EQ(host_.Posted()[0].clientPoint, (Point{250, 120}));
    EXPECT_FALSE(host_.Clock().IsTimerRunning(&edit_, CMyEdit::kBlinkTimerId));

    // The edges of the field are outside it.
    owner.OnLButtonDown(kMouseLeft, {20, 15});
    edit_.Click(kMouseLeft, {0, 5});
    EXPECT_FALSE(edit_.Focused());
    EXPECT_EQ(host_.Posted().size(), 2u);
}

TEST_F(MyEditTest, RendersFocusedField) {
    const Rect panel{0, 0, 260, 60};
    edit_.SetPanelRect(panel);
    edit_.Place({20, 20, 220, 42});
    edit_.SetText(gbk::FromUtf8("会议室A 192.168.1.20"));
    edit_.Click(kMouseLeft, {60, 10});
    QImage picture(panel.Width(), panel.Height(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgb(30, 30, 30));
    {
        Canvas canvas(picture);
        edit_.Draw(canvas, {0, 0});
    }
    test::SaveTestPicture(picture.scaled(picture.size() * 3), "text-edit-focused");
    const int caret = 20 + edit_.CaretX() - 1;
    EXPECT_EQ(picture.pixel(caret, 21), qRgb(185, 185, 185));
    EXPECT_EQ(picture.pixel(20, 20), qRgb(70, 70, 70));
    EXPECT_EQ(picture.pixel(19, 20), qRgb(30, 30, 30));
}

}  // namespace
}  // namespace varna
