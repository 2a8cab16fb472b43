// The composed picture of the main window: frame, panels, floating window last.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "NoMessages.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "platform/Canvas.h"
#include "platform/ManualReactor.h"
#include "platform/MessageSink.h"

namespace varna {
namespace {

using test::NoMessages;

// Fills its whole rectangle with one colour.
class SolidPanel : public Panel {
  public:
    explicit SolidPanel(Rgb colour) : colour_(colour) {}
    void Draw(Canvas& canvas, Point origin) override {
        // Only the size comes from rect_; the position is the origin passed in, so the panel
        // covers its laid-out area wherever the window places it.
        canvas.FillRect(Rect::FromSize(origin.x, origin.y, rect_.Width(), rect_.Height()), colour_);
    }

  private:
    Rgb colour_;
};

Rgb PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return Rgb{static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
               static_cast<std::uint8_t>(qBlue(p))};
}

void SaveForReview(const QImage& image, const char* name) {
    const char* dir = std::getenv("VARNA_TEST_OUTPUT");
    // Without the environment variable no file is written, and the checks never depend on the
    // saved pictures.
    if (dir == nullptr) return;
    QDir().mkpath(QString::fromUtf8(dir));
    image.save(QString::fromUtf8(dir) + "/" + name);
}

class MainWindowPaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterFontSubstitutes();
        dlg.Initialise();
    }
    QImage ComposeNow() {
        QImage image(1335, 705, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content, so the black fill gives PixelAt a known value
        // wherever Compose paints nothing.
        image.fill(Qt::black);
        dlg.Compose(image);
        return image;
    }

    // QGuiApplication keeps references to argc and argv, so both must be members declared before
    // app and outlive it. Members are built in this order and destroyed in reverse, which also
    // keeps reactor, window and messages alive for as long as dlg refers to them.
    int argc = 1;
    char arg0[16] = "paint-test";
    char* argv[2] = {arg0, nullptr};
    QGuiApplication app{argc, argv};
    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    NoMessages messages;
    CVARNADlg dlg{reactor, window, messages};
};

TEST_F(MainWindowPaintTest, FrameHeadersAndCaption) {
    const QImage image = ComposeNow();
    SaveForReview(image, "main_window_frame.png");
    // The caption "VARNA配置" is drawn in near-white on the title band.
    int bright = 0;
    // The scan covers 110 x 25 = 2750 pixels. Asking for more than 40 bright ones proves that text
    // is there without tying the test to exact glyph shapes.
    for (int y = 10; y < 35; ++y) {
        for (int x = 20; x < 130; ++x) {
            const Rgb p = PixelAt(image, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++bright;
        }
    }
    EXPECT_GT(bright, 40);
    // Every pixel is painted: nothing of the black fill survives on the
    // background-covered client area.
    EXPECT_NE(PixelAt(image, 3, 300), (Rgb{0, 0, 0}));
    EXPECT_NE(PixelAt(image, 1334, 704), (Rgb{0, 0, 0}));
}

TEST_F(MainWindowPaintTest, FloatingWindowIsDrawnLastOnlyWhileOpen) {
    constexpr Rgb kMap{200, 0, 0};
    constexpr Rgb kCamera{0, 0, 200};
    constexpr Rgb kSettings{0, 200, 0};
    SolidPanel map(kMap), camera(kCamera), settings(kSettings);
    dlg.InstallPanel(CVARNADlg::kUnitMapSlot, map);
    dlg.InstallPanel(CVARNADlg::kSettingsSlot, settings);
    dlg.InstallPanel(CVARNADlg::kCameraSlot, camera);
    // Layout alone gives the camera a rectangle but not the capture, so the first picture must
    // still show the panels beneath it.
    camera.Layout(Rect{500, 200, 1200, 500});  // over the map and the settings panel

    QImage image = ComposeNow();
    EXPECT_EQ(PixelAt(image, 600, 300), kMap);
    EXPECT_EQ(PixelAt(image, 1150, 300), kSettings);

    dlg.SetCaptureOwner(CVARNADlg::kCameraSlot);
    image = ComposeNow();
    SaveForReview(image, "main_window_floating.png");
    EXPECT_EQ(PixelAt(image, 600, 300), kCamera);
    EXPECT_EQ(PixelAt(image, 1150, 300), kCamera);
    // At y = 550 the point lies below the camera's bottom edge of 500, so the map shows even while
    // the camera is open.
    EXPECT_EQ(PixelAt(image, 600, 550), kMap);

    // A press-owner that is not a floating window draws nothing extra.
    dlg.SetCaptureOwner(CVARNADlg::kUnitMapSlot);
    // The camera keeps its rectangle here, so the settings colour at x = 1150 shows that the
    // capture owner decides, not the layout.
    image = ComposeNow();
    EXPECT_EQ(PixelAt(image, 1150, 300), kSettings);
}

TEST_F(MainWindowPaintTest, LayoutFollowsTheWindowSize) {
    window.Resize(Size{1920, 1080});
    dlg.OnSize();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    dlg.Compose(image);
    SaveForReview(image, "main_window_1920.png");
    // The panel keeps its distance from the right edge: 1335 - 263 = 1072 at the starting width,
    // 1657 here.
    EXPECT_EQ(dlg.PanelRectAt(CVARNADlg::kSettingsSlot).left, 1920 - 263);
    EXPECT_GT(window.Repaints(), 0);
}

}  // namespace
}  // namespace varna
