// Every text of the main window and its settings pages, in each language,
// drawn where it fits: inside the window, inside the clip it is drawn under,
// over no other text. English captions run longer than the Chinese ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "NoMessages.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"
#include "settings/CSettingsPanel.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

using test::NoMessages;

constexpr Size kWindowSize{1335, 705};
constexpr int kEntryCount = 10;
// Glyph cells include the font's leading; lines set at their pitch may
// share that much without any ink touching.
constexpr int kLeadingPx = 2;

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right - kLeadingPx && b.left < a.right - kLeadingPx &&
           a.top < b.bottom - kLeadingPx && b.top < a.bottom - kLeadingPx;
}

bool Meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Across: a scrolled list cuts its rows at its top and bottom on purpose.
bool InsideAcross(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const DrawnText& t) {
    return "\"" + gbk::ToUtf8(t.gbk) + "\" at (" + std::to_string(t.box.left) + "," +
           std::to_string(t.box.top) + ")-(" + std::to_string(t.box.right) + "," +
           std::to_string(t.box.bottom) + ")";
}

class EnglishFitTest : public ::testing::TestWithParam<tr::Language> {
  protected:
    void SetUp() override {
        RegisterFontSubstitutes();
        ASSERT_TRUE(tr::Use(GetParam()));
        dlg.Initialise();
        dlg.RoomList().AddRoom("Hall", protocol::MakeIpv4(127, 0, 0, 2), 0, {});
        dlg.RoomList().SelectRoom(0);
    }
    void TearDown() override {
        Canvas::WatchTexts({});
        dlg.ShowRoom(nullptr);
        tr::Use(tr::Language::Chinese);
    }

    void Click(Point p) {
        dlg.OnMouse(MouseEvent::LButtonDown, kMouseLeft, p);
        dlg.OnMouse(MouseEvent::LButtonUp, 0, p);
    }
    // As the operator does: a click on the entry's header.
    void OpenEntry(int entry) {
        CSettingsPanel& panel = dlg.SettingsPanel();
        if (panel.OpenEntry() == entry) return;
        const Rect& pr = panel.PanelRect();
        const auto headerY = [&panel](int e) {
            return e * CSettingsPanel::kHeaderHeightPx + 20 - panel.ScrollOffset();
        };
        // Closing the open one first keeps every header within the panel.
        if (panel.OpenEntry() >= 0) Click({pr.left + 100, pr.top + headerY(panel.OpenEntry())});
        Click({pr.left + 100, pr.top + headerY(entry)});
    }

    // The texts of one picture composed from scratch.
    std::vector<DrawnText> Compose(const std::string& pictureName) {
        std::vector<DrawnText> texts;
        QImage image(kWindowSize.width, kWindowSize.height, QImage::Format_ARGB32_Premultiplied);
        // Edit fields draw their values into images of their own first.
        Canvas::WatchTexts([&texts, &image](const DrawnText& t) {
            if (t.target == &image) texts.push_back(t);
        });
        image.fill(Qt::black);
        dlg.InvalidateAll();
        dlg.Compose(image);
        Canvas::WatchTexts({});
        if (const char* dir = std::getenv("VARNA_TEST_OUTPUT")) {
            QDir().mkpath(QString::fromUtf8(dir));
            image.save(QString::fromUtf8(dir) + "/" + QString::fromStdString(pictureName));
        }
        return texts;
    }

    void ExpectFits(const std::vector<DrawnText>& texts, const std::string& where) {
        const Rect window = Rect::FromSize(0, 0, kWindowSize.width, kWindowSize.height);
        std::vector<DrawnText> shown;
        for (const DrawnText& t : texts) {
            // Scrolled out of its clip: not on the screen at all.
            if (!t.clip.IsEmpty() && !Meets(t.box, t.clip)) continue;
            shown.push_back(t);
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const DrawnText& t = shown[i];
            if (t.clip.IsEmpty()) {
                EXPECT_TRUE(Inside(t.box, window))
                    << where << ": outside the window " << Describe(t);
            } else {
                EXPECT_TRUE(InsideAcross(t.box, t.clip))
                    << where << ": cut by its clip " << Describe(t);
            }
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                // A layer drawn again draws the same text in the same place.
                if (shown[j].box == t.box && shown[j].gbk == t.gbk) continue;
                EXPECT_FALSE(Overlap(t.box, shown[j].box))
                    << where << ": " << Describe(t) << " overlaps " << Describe(shown[j]);
            }
        }
    }

    int argc = 1;
    char arg0[16] = "fit-test";
    char* argv[2] = {arg0, nullptr};
    QGuiApplication app{argc, argv};
    ManualReactor reactor;
    OffscreenWindow window{kWindowSize};
    NoMessages messages;
    CVARNADlg dlg{reactor, window, messages};
};

TEST_P(EnglishFitTest, EveryPageKeepsItsTextsInPlace) {
    const std::string language = GetParam() == tr::Language::English ? "en" : "zh";
    const std::vector<DrawnText> closed = Compose("fit_" + language + "_main.png");
    ASSERT_FALSE(closed.empty());
    ExpectFits(closed, "main window");
    for (int entry = 0; entry < kEntryCount; ++entry) {
        // The camera and zone entries open windows of their own.
        if (entry == CSettingsPanel::kCameraEntry || entry == CSettingsPanel::kZoneEntry) continue;
        OpenEntry(entry);
        ASSERT_EQ(dlg.SettingsPanel().OpenEntry(), entry);
        const std::string where = "page " + std::to_string(entry);
        ExpectFits(Compose("fit_" + language + "_page" + std::to_string(entry) + ".png"), where);
    }
}

// A switch shows at once in the kept texts of every panel, and switching
// back gives the very picture of a window that never switched.
TEST_P(EnglishFitTest, SwitchingBackGivesTheUntouchedPicture) {
    if (GetParam() != tr::Language::Chinese) GTEST_SKIP() << "starts in Chinese";
    OpenEntry(CSettingsPanel::kModeEntry);
    const auto picture = [this] {
        QImage image(kWindowSize.width, kWindowSize.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        dlg.InvalidateAll();
        dlg.Compose(image);
        return image;
    };
    const QImage never = picture();
    ASSERT_TRUE(tr::Use(tr::Language::English));
    // Texts the frame and the page set up once, at the start.
    // Any target: the frame's headers go into the kept frame picture first.
    std::vector<std::string> drawn;
    Canvas::WatchTexts([&drawn](const DrawnText& t) { drawn.push_back(t.gbk); });
    picture();
    Canvas::WatchTexts({});
    for (const char* kept : {"Rooms", "Settings", "Mode", "Mode:", "Central unit", "All off"}) {
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), kept), drawn.end()) << kept;
    }
    ASSERT_TRUE(tr::Use(tr::Language::Chinese));
    EXPECT_EQ(picture(), never);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EnglishFitTest,
                         ::testing::Values(tr::Language::Chinese, tr::Language::English),
                         [](const auto& info) {
                             return info.param == tr::Language::English ? "English" : "Chinese";
                         });

}  // namespace
}  // namespace varna
