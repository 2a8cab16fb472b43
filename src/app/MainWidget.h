#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPlacement.h"
#include "app/WindowPort.h"
#include "widgets/Tr.h"

namespace varna {

// The one real top-level window: turns Qt's events into the main window's
// events and paints by composing the client area straight into the window's
// own backing store (Qt keeps it between paints, so a second copy of the
// picture would only cost memory and a copy per paint).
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
    // The title-band menu's language choice.
    void SetLanguageAction(std::function<void(tr::Language)> action) {
        language_ = std::move(action);
    }
    // Start-up work the first frame does not show, run once that frame is on
    // the screen.
    void SetFirstFrameFollowUp(std::function<void()> work) {
        firstFrameFollowUp_ = std::move(work);
    }
    // Run when a close is accepted, while the window still has its geometry.
    void SetClosingAction(std::function<void()> action) { closing_ = std::move(action); }

    // The normal rectangle (client area, screen coordinates) and whether the
    // window is maximised; Apply takes both back (a hidden window shows so).
    WindowPlacement Placement() const;
    void ApplyPlacement(const WindowPlacement& placement);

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
    // The backing store's picture while painting to the screen; nullptr
    // while painting elsewhere (grab, render).
    QImage* ScreenImage();
    bool CanComposeInto(const QImage& screen, const QRegion& region) const;
    // A compose when something asked for one or target holds no picture of
    // this window yet; else the waiting direct paints drawn over it.
    void BringUpToDate(QImage& target, bool holdsPicture);
    void RunDirectPaints(QImage& target);
    void CopyToPainter(const QImage& picture, const QRect& area);
    void DeliverText(const QString& text);
    void ShowLanguageMenu(const QPoint& globalPos);
    void ShowWindowMenu(const QPoint& globalPos);
    void ApplyCursor();

    // Before dlg_, which may set them for as long as it lives.
    PointerShape pointerShape_ = PointerShape::Arrow;
    Activity activity_ = Activity::Idle;
    CVARNADlg dlg_;
    // Child owned by Qt: it outlives dlg_, whose player lets go of it first.
    class VideoSurfaceWidget* video_ = nullptr;
    // The backing store's memory and size last composed into: new memory
    // holds nothing yet.
    const uchar* screenBits_ = nullptr;
    QSize screenSize_;
    // Where the screen cannot take the compose, it is composed here, kept
    // between paints, and the paint's area copied; empty while the screen
    // takes the compose itself.
    QImage kept_;
    bool firstFrameShown_ = false;
    bool composeNeeded_ = true;
    // Direct paints wait for the next paint event: the backing store may be
    // drawn only inside one. A compose makes them moot.
    std::vector<std::pair<Rect, std::function<void(Canvas&)>>> directPaints_;
    std::function<void()> about_;
    std::function<void()> changePassword_;
    std::function<void(tr::Language)> language_;
    std::function<void()> firstFrameFollowUp_;
    std::function<void()> closing_;
};

}  // namespace varna
