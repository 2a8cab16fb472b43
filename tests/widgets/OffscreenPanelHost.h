#pragma once

#include <QImage>
#include <string_view>
#include <vector>

#include "platform/ManualReactor.h"
#include "widgets/PanelHost.h"

namespace varna::test {

// Creates the QApplication the fonts and pictures need, once per process.
void EnsureQtApp();
// Writes a picture to $VARNA_TEST_OUTPUT (or the working directory) as
// name.png and returns the path.
std::string SaveTestPicture(const QImage& image, std::string_view name);

// A PanelHost without a window: records capture and repaint requests, runs
// timers on a virtual clock and keeps a picture of what the window would
// show, which PaintOnWindow draws on.
class OffscreenPanelHost : public PanelHost {
  public:
    struct PostedPress {
        unsigned flags = 0;
        Point clientPoint;
    };

    explicit OffscreenPanelHost(Size clientSize = {800, 600});

    int CaptureOwner() const override { return captureOwner_; }
    void SetCaptureOwner(int slot) override { captureOwner_ = slot; }
    void CaptureMouse() override { mouseCaptured_ = true; }
    void ReleaseMouse() override { mouseCaptured_ = false; }
    void RedrawPanel(int slot) override { redraws_.push_back(slot); }
    void InvalidateAll() override { ++invalidations_; }
    Reactor& TimerReactor() override { return reactor_; }
    Size ClientSize() const override { return clientSize_; }
    void PaintOnWindow(const Rect& clientRect, const std::function<void(Canvas&)>& paint) override;
    void PostLButtonDown(unsigned flags, Point clientPoint) override {
        posted_.push_back({flags, clientPoint});
    }

    ManualReactor& Clock() { return reactor_; }
    QImage& Window() { return window_; }
    bool MouseCaptured() const { return mouseCaptured_; }
    const std::vector<int>& Redraws() const { return redraws_; }
    int Invalidations() const { return invalidations_; }
    int WindowPaints() const { return windowPaints_; }
    const std::vector<PostedPress>& Posted() const { return posted_; }

  private:
    Size clientSize_;
    ManualReactor reactor_;
    QImage window_;
    int captureOwner_ = kNoOwner;
    bool mouseCaptured_ = false;
    std::vector<int> redraws_;
    int invalidations_ = 0;
    int windowPaints_ = 0;
    std::vector<PostedPress> posted_;
};

}  // namespace varna::test
