#include "app/VideoSurfaceWidget.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#ifdef VARNA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace varna {

namespace {

#ifdef VARNA_HAVE_XCB
// The X connection when the program runs on X11, else null.
xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}
#endif

}  // namespace

VideoSurfaceWidget::VideoSurfaceWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

VideoSurfaceWidget::~VideoSurfaceWidget() {
    TellWindowGoing();
}

void VideoSurfaceWidget::ShowSurface() {
    NativeHandle();
    show();
}

void VideoSurfaceWidget::MoveSurface(const Rect& clientRect) {
    setGeometry(clientRect.left, clientRect.top, clientRect.Width(), clientRect.Height());
}

std::uintptr_t VideoSurfaceWidget::NativeHandle() {
    setAttribute(Qt::WA_NativeWindow);
    const std::uintptr_t handle = static_cast<std::uintptr_t>(winId());
    if (!watching_ && windowHandle() != nullptr) {
        // The native window's own end: the player lets go of it first.
        windowHandle()->installEventFilter(this);
        watching_ = true;
        MakeBackgroundBlack();
    }
    return handle;
}

void VideoSurfaceWidget::MakeBackgroundBlack() {
#ifdef VARNA_HAVE_XCB
    // Qt creates its windows without a background, which leaves whatever the
    // screen held before; a background the server paints needs no drawing.
    if (xcb_connection_t* c = XConnection()) {
        constexpr std::uint32_t kBlackPixel = 0;  // black in every true-colour visual
        xcb_change_window_attributes(c, static_cast<xcb_window_t>(winId()), XCB_CW_BACK_PIXEL,
                                     &kBlackPixel);
        xcb_flush(c);
    }
#endif
    ClearSurface();
}

void VideoSurfaceWidget::ClearSurface() {
#ifdef VARNA_HAVE_XCB
    if (!watching_) return;  // no native window yet: nothing was drawn
    if (xcb_connection_t* c = XConnection()) {
        // An area of zero size is the whole window, painted with its background.
        xcb_clear_area(c, 0, static_cast<xcb_window_t>(winId()), 0, 0, 0, 0);
        xcb_flush(c);
    }
#endif
}

bool VideoSurfaceWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        TellWindowGoing();
    }
    return QWidget::eventFilter(watched, event);
}

void VideoSurfaceWidget::TellWindowGoing() {
    if (windowGoing_) windowGoing_();
}

}  // namespace varna
