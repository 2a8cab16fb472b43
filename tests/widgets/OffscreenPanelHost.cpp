/*
 * Gives tests a lazily made Qt application and an in-memory window. Painting code draws into an
 * image that outlives each call, and tests can save pictures as PNG files.
 */
#include "OffscreenPanelHost.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <string>

#include "platform/Canvas.h"

namespace varna::test {

namespace {

QApplication* testApp = nullptr;

// Ends the application after the last test, before static destruction
// begins, so that Qt shuts down in order.
class QtAppEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        // Still null if no test needed Qt, in which case delete does nothing.
        delete testApp;
        testApp = nullptr;
    }
};

// The initialiser registers the environment before main runs; GoogleTest then owns and deletes it.
[[maybe_unused]] ::testing::Environment* const qtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

void EnsureQtApp() {
    if (QApplication::instance()) return;
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "varna-test";
    static char* argv[] = {name, nullptr};
    testApp = new QApplication(argc, argv);
    RegisterFontSubstitutes();
}

std::string SaveTestPicture(const QImage& image, std::string_view name) {
    const char* dir = std::getenv("VARNA_TEST_OUTPUT");
    // Unset and empty both leave a relative path; "out" with "zone_window" gives
    // "out/zone_window.png".
    std::string path = dir && *dir ? std::string(dir) + "/" : std::string();
    if (!path.empty()) QDir().mkpath(QString::fromStdString(path));
    path += std::string(name) + ".png";
    image.save(QString::fromStdString(path));
    return path;
}

OffscreenPanelHost::OffscreenPanelHost(Size clientSize)
    : clientSize_(clientSize),
      window_(clientSize.width, clientSize.height, QImage::Format_ARGB32_Premultiplied) {
    // A new QImage of a given size holds uninitialised pixels.
    window_.fill(Qt::black);
}

void OffscreenPanelHost::PaintOnWindow(const Rect& clientRect,
                                       const std::function<void(Canvas&)>& paint) {
    ++windowPaints_;
    Canvas canvas(window_);
    canvas.SetClip(clientRect);
    paint(canvas);
}

}  // namespace varna::test
