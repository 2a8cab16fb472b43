// The About box: a skinned small dialog with one OK button that names the
// project's version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "OffscreenPanelHost.h"
#include "app/AboutDialog.h"
#include "skin/SkinSet.h"

namespace varna {
namespace {

TEST(AboutDialogTest, ShowsTheProjectVersionWithOneOkButton) {
    // Its own application object, like the main widget's tests beside it.
    int argc = 1;
    char arg0[] = "about-test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    SkinSet skin;
    skin.Load();
    AboutDialog about(nullptr, skin);
    EXPECT_EQ(AboutDialog::Version(), VARNA_EXPECTED_VERSION);
    EXPECT_EQ(about.size(), QSize(450, 200));
    EXPECT_TRUE(about.CancelRect().IsEmpty());
    EXPECT_EQ(about.OkRect(), (Rect{175, 155, 275, 185}));
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinMaxButtonsHint);
    test::SaveTestPicture(about.Compose(), "about-box");

    about.PressAt({225, 170});
    about.ReleaseAt({600, 600});
    EXPECT_EQ(about.Outcome(), DialogResult::Ok);
    AboutDialog escaped(nullptr, skin);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&escaped, &esc);
    EXPECT_NE(escaped.Outcome(), DialogResult::Invalid);
}

}  // namespace
}  // namespace varna
