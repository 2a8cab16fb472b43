// A tag's text: shortened so the tag keeps within its room, and followed by
// blanks so the stretched part of the tag ends after the visible text, clear
// of the close mark.
#include <gtest/gtest.h>

#include <QImage>

#include "OffscreenPanelHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"

namespace varna {
namespace {

TEST(FitTagText, TagStaysInItsRoomAndTheCloseMarkClearOfTheText) {
    test::EnsureQtApp();
    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(target);
    canvas.SetFont(FontSpec{FontFace::Song, 10});
    // The camera window's tags: text 8 pixels in, a 23-pixel close mark.
    constexpr TagGeometry kTag{8, 23};
    const std::string ellipsis = gbk::FromUtf8("…");
    struct Case {
        const char* utf8;
        int maxTagWidth;
        bool whole;  // shown without shortening
    };
    const Case cases[] = {
        {"7", 190, true},
        {"主席 10001", 190, true},
        {"第一排左侧主席话筒 10004", 240, true},
        {"第一排左侧主席话筒第一排右侧代表话筒第二排左侧代表话筒 10004", 190, false},
        {"第一排左侧主席话筒 10004", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string text = gbk::FromUtf8(c.utf8);
        const std::string shown = FitTagText(canvas, text, c.maxTagWidth, kTag);
        const std::size_t visibleEnd = shown.find_last_not_of(' ') + 1;
        const std::string visible = shown.substr(0, visibleEnd);
        const int shownPx = canvas.TextExtent(shown).width;
        // The stretched part is as wide as the shown text: the close mark
        // starts there, at least the inset after the visible text ends.
        EXPECT_GE(shownPx - canvas.TextExtent(visible).width, kTag.textInsetPx);
        EXPECT_LE(shownPx + kTag.closeMarkPx, c.maxTagWidth);
        if (c.whole) {
            EXPECT_EQ(visible, text);
        } else {
            ASSERT_TRUE(visible.ends_with(ellipsis));
            EXPECT_TRUE(text.starts_with(visible.substr(0, visible.size() - ellipsis.size())));
        }
    }
    EXPECT_EQ(FitTagText(canvas, "", 190, kTag), "");
    EXPECT_EQ(FitTagText(canvas, gbk::FromUtf8("会议室"), 30, kTag), "");
}

}  // namespace
}  // namespace varna
