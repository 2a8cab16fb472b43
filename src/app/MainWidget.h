#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "app/BackBuffer.h"
#include "app/CVARNADlg.h"
#include "app/WindowPort.h"

namespace varna {

// The one real top-level window: turns Qt's events into the main window's
// events and paints by composing the whole client area into one image that
// is copied once.
class MainWidget : public QWidget, public WindowPort {
  public:
    // Client size of the shipped background picture.
    static constexpr Size kInitialSize{1335, 705};
    static constexpr Size kMinimumSize{950, 500};

    MainWidget(Reactor& reactor, MessageSink& messages);

    CVARNADlg& Dlg() { return dlg_; }

    // Shows the window if hidden, restores it if minimised, raises it and
    // any modal dialog it has open.
    void BringToFront();

    // Entries of the window menu (right-click on the title band, F1 for About).
    void SetAboutAction(std::function<void()> action) { about_ = std::move(action); }
    void SetPasswordAction(std::function<void()> action) { changePassword_ = std::move(action); }

    // WindowPort
    void GrabPointer() override;
    void ReleasePointer() override;
    void Repaint(const Rect& area) override;
    void PaintDirect(const Rect& area, const std::function<void(Canvas&)>& paint) override;
    void HideWindow() override;
    void SetFrameLock(FrameLock lock) override;
    Size ClientSize() const override;
    void SetPointerShape(PointerShape shape) override;
    void MovePointerTo(Point clientPoint) override;
    void SetBusy(Activity activity) override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    void DeliverText(const QString& text);
    void ShowWindowMenu(const QPoint& globalPos);
    void ApplyCursor();

    // Before dlg_, which may set them for as long as it lives.
    PointerShape pointerShape_ = PointerShape::Arrow;
    Activity activity_ = Activity::Idle;
    CVARNADlg dlg_;
    // Child owned by Qt: it outlives dlg_, whose player lets go of it first.
    class VideoSurfaceWidget* video_ = nullptr;
    // The last composed picture; a paint recomposes it only when something
    // asked for a repaint since (an expose just copies it again).
    BackBuffer backBuffer_;
    bool memoryReturned_ = false;
    bool composeNeeded_ = true;
    std::function<void()> about_;
    std::function<void()> changePassword_;
};

}  // namespace varna
