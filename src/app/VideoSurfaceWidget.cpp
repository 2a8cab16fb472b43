#include "app/VideoSurfaceWidget.h"

#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace varna {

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
    }
    return handle;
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
