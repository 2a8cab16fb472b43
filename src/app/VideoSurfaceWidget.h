#pragma once

#include <QWidget>
#include <functional>

#include "camera/VideoSurface.h"

namespace varna {

// The preview's native child window over the camera window's video
// rectangle. Qt never paints it (no paint engine, no background): the
// player draws into its native window, which is created the first time it
// is shown or asked for, and whose listener hears of it before it goes.
// The window system itself keeps it black where nothing is drawn (on X11
// a black background the server paints on every exposure).
class VideoSurfaceWidget : public QWidget, public VideoSurface {
  public:
    explicit VideoSurfaceWidget(QWidget* parent);
    ~VideoSurfaceWidget() override;

    void ShowSurface() override;
    void HideSurface() override { hide(); }
    void MoveSurface(const Rect& clientRect) override;
    void ClearSurface() override;
    std::uintptr_t NativeHandle() override;
    void SetWindowGoingListener(std::function<void()> listener) override {
        windowGoing_ = std::move(listener);
    }

    QPaintEngine* paintEngine() const override { return nullptr; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* /*event*/) override {}

  private:
    void TellWindowGoing();
    void MakeBackgroundBlack();

    std::function<void()> windowGoing_;
    bool watching_ = false;
};

}  // namespace varna
