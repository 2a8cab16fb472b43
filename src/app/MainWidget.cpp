#include "app/MainWidget.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <optional>

#include "app/VideoSurfaceWidget.h"
#include "dialogs/SkinnedMenu.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/ImageMemory.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

unsigned MouseFlagsOf(const QSinglePointEvent& event) {
    unsigned flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton) flags |= kMouseLeft;
    if (buttons & Qt::RightButton) flags |= kMouseRight;
    if (buttons & Qt::MiddleButton) flags |= kMouseMiddle;
    if (event.modifiers() & Qt::ShiftModifier) flags |= kMouseShift;
    if (event.modifiers() & Qt::ControlModifier) flags |= kMouseControl;
    if (event.modifiers() & Qt::AltModifier) flags |= kMouseAlt;
    return flags;
}

// Input that may do something (a release or a move ends what a press began).
bool StartsAnAction(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

Point ClientPointOf(const QSinglePointEvent& event) {
    const QPoint p = event.position().toPoint();
    return Point{p.x(), p.y()};
}

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

constexpr char kAboutText[] = VARNA_TR_NOOP("MainWidget", "关于 VARNA系统配置工具(&A)...");
constexpr char kPasswordText[] = VARNA_TR_NOOP("MainWidget", "修改管理员密码(&P)...");
// Named in both languages: whoever cannot read the one finds the other.
constexpr char kLanguageText[] = "语言 / Language(&L)";
constexpr char kChineseText[] = "中文";
constexpr char kEnglishText[] = "English";
constexpr char kCurrentMark[] = "√ ";
constexpr int kMenuAbout = 0;
constexpr int kMenuPassword = 1;
constexpr unsigned char kDeleteChar = 0x7F;
constexpr char kBlankTitle[] = " ";
constexpr std::size_t kMaxWaitingDirectPaints = 64;

}  // namespace

MainWidget::MainWidget(Reactor& reactor, MessageSink& messages) : dlg_(reactor, *this, messages) {
    // Everything is painted from the composed image: no erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMinimumSize.width, kMinimumSize.height);
    // The caption carries no text. An empty title would make Qt show the
    // application's name instead; one space shows as blank.
    setWindowTitle(QString(kBlankTitle));
    resize(kInitialSize.width, kInitialSize.height);
    video_ = new VideoSurfaceWidget(this);
    dlg_.CameraWindow().SetVideoSurface(video_);
}

void MainWidget::BringToFront() {
    if (isHidden()) show();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWidget::GrabPointer() {
    if (isVisible()) grabMouse();
}

void MainWidget::ReleasePointer() {
    releaseMouse();
}

void MainWidget::SetPointerShape(PointerShape shape) {
    pointerShape_ = shape;
    ApplyCursor();
}

void MainWidget::SetBusy(Activity activity) {
    activity_ = activity;
    ApplyCursor();
}

void MainWidget::ApplyCursor() {
    // The window's own cursor, not an application-wide override: a dialog
    // opened meanwhile keeps its plain pointer. The open hand with its hot
    // spot near the top-left stands for the map's own hand picture.
    if (activity_ == Activity::Busy) {
        setCursor(Qt::BusyCursor);
    } else {
        setCursor(pointerShape_ == PointerShape::Hand ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
}

void MainWidget::MovePointerTo(Point clientPoint) {
    QCursor::setPos(mapToGlobal(QPoint(clientPoint.x, clientPoint.y)));
}

void MainWidget::Repaint(const Rect& area) {
    if (area.IsEmpty()) return;
    composeNeeded_ = true;
    update(ToQRect(area));
}

void MainWidget::PaintDirect(const Rect& area, const std::function<void(Canvas&)>& paint) {
    if (area.IsEmpty()) return;
    // Unseen, or waiting long without a paint (a blinking caret in a hidden
    // window): the next paint composes everything instead.
    if (!isVisible() || directPaints_.size() >= kMaxWaitingDirectPaints) {
        directPaints_.clear();
        Repaint(area);
        return;
    }
    directPaints_.emplace_back(area, paint);
    update(ToQRect(area));
}

void MainWidget::HideWindow() {
    hide();
}

void MainWidget::SetFrameLock(FrameLock lock) {
    // The frame belongs to the window manager here: a fixed size is what
    // keeps it from resizing or maximising the window while a floating
    // window is open (moving it stays possible).
    if (lock == FrameLock::Locked) {
        setFixedSize(size());
    } else {
        setMinimumSize(kMinimumSize.width, kMinimumSize.height);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

Size MainWidget::ClientSize() const {
    return Size{width(), height()};
}

bool MainWidget::event(QEvent* event) {
    // Input can come before the first frame's follow-up has read the stored
    // rooms; what it acts on includes them.
    if (StartsAnAction(event->type())) dlg_.LoadStoredRooms();
    // Tab never moves a focus here (there is nothing to focus); F1 opens About.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return true;
        if (key->key() == Qt::Key_F1) {
            if (about_) about_();
            return true;
        }
    }
    return QWidget::event(event);
}

void MainWidget::paintEvent(QPaintEvent* event) {
    QImage* screen = ScreenImage();
    if (screen == nullptr) {
        // grab(), render(): what the screen shows once the waiting paints
        // are done, leaving them waiting for the screen.
        QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
        dlg_.Compose(picture);
        if (!composeNeeded_) RunDirectPaints(picture);
        CopyToPainter(picture, event->rect());
    } else if (CanComposeInto(*screen, event->region())) {
        const bool holdsPicture =
            screen->constBits() == screenBits_ && screen->size() == screenSize_;
        // A new buffer is written whole: its pages are made present at once.
        if (!holdsPicture) PopulateForWriting(*screen);
        BringUpToDate(*screen, holdsPicture);
        screenBits_ = screen->constBits();
        screenSize_ = screen->size();
        // Composing aside was for a moment only.
        kept_ = QImage();
    } else {
        const bool keptHolds = kept_.size() == size();
        if (!keptHolds) kept_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        BringUpToDate(kept_, keptHolds);
        CopyToPainter(kept_, event->rect());
        screenBits_ = nullptr;
    }
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        // Start-up is over once this frame is on the screen: what its
        // temporaries left free goes back, and what it left for later runs.
        QTimer::singleShot(0, this, [this] {
            ReturnFreeMemory();
            if (std::function<void()> work = std::exchange(firstFrameFollowUp_, nullptr)) work();
        });
    }
}

QImage* MainWidget::ScreenImage() {
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    QBackingStore* store = backingStore();
    if (device == nullptr || store == nullptr || device != store->paintDevice() ||
        device->devType() != QInternal::Image || !offset.isNull()) {
        return nullptr;
    }
    return static_cast<QImage*>(device);
}

bool MainWidget::CanComposeInto(const QImage& screen, const QRegion& region) const {
    if (screen.format() != QImage::Format_ARGB32_Premultiplied || screen.size() != size() ||
        screen.devicePixelRatio() != 1.0) {
        return false;
    }
    // The quick frame is written past the painter, so past the clip Qt sets
    // to the region: only a paint of the whole window may take it there.
    return dlg_.PictureQuality() != StretchQuality::Fast || region == QRegion(rect());
}

void MainWidget::BringUpToDate(QImage& target, bool holdsPicture) {
    if (composeNeeded_ || !holdsPicture) {
        composeNeeded_ = false;
        directPaints_.clear();
        dlg_.Compose(target);
        return;
    }
    RunDirectPaints(target);
    directPaints_.clear();
}

void MainWidget::RunDirectPaints(QImage& target) {
    for (const auto& [area, paint] : directPaints_) {
        Canvas canvas(target);
        canvas.SetClip(area);
        paint(canvas);
    }
}

void MainWidget::CopyToPainter(const QImage& picture, const QRect& area) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area, picture, area);
}

void MainWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dlg_.OnSize();
}

WindowPlacement MainWidget::Placement() const {
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    return {Rect::FromSize(normal.x(), normal.y(), normal.width(), normal.height()), isMaximized()};
}

void MainWidget::ApplyPlacement(const WindowPlacement& placement) {
    const Rect& r = placement.normal;
    setGeometry(r.left, r.top, r.Width(), r.Height());
    if (placement.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWidget::closeEvent(QCloseEvent* event) {
    // A second close request while the first still asks about a failed save
    // (the caption's button, a signal) is refused: the first decides.
    if (dlg_.Close()) {
        if (closing_) closing_();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWidget::mousePressEvent(QMouseEvent* event) {
    const Point p = ClientPointOf(*event);
    if (event->button() == Qt::LeftButton) {
        dlg_.OnMouse(MouseEvent::LButtonDown, MouseFlagsOf(*event), p);
    } else if (event->button() == Qt::RightButton) {
        dlg_.OnMouse(MouseEvent::RButtonDown, MouseFlagsOf(*event), p);
        Point onBand = p;
        if (dlg_.HitTestPanel(onBand) < 0 && !dlg_.CaptionLocked() &&
            dlg_.TitleBandRect().Contains(p)) {
            ShowWindowMenu(event->globalPosition().toPoint());
        }
    }
}

void MainWidget::mouseReleaseEvent(QMouseEvent* event) {
    const Point p = ClientPointOf(*event);
    if (event->button() == Qt::LeftButton) {
        dlg_.OnMouse(MouseEvent::LButtonUp, MouseFlagsOf(*event), p);
    } else if (event->button() == Qt::RightButton) {
        dlg_.OnMouse(MouseEvent::RButtonUp, MouseFlagsOf(*event), p);
    }
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A right double-click is not an event of its own and is dropped.
    if (event->button() == Qt::LeftButton) {
        dlg_.OnMouse(MouseEvent::LButtonDblClk, MouseFlagsOf(*event), ClientPointOf(*event));
    }
}

void MainWidget::mouseMoveEvent(QMouseEvent* event) {
    dlg_.OnMouse(MouseEvent::Move, MouseFlagsOf(*event), ClientPointOf(*event));
}

void MainWidget::wheelEvent(QWheelEvent* event) {
    const int distance = event->angleDelta().y();
    if (distance != 0) dlg_.OnWheel(distance);
    event->accept();
}

namespace {

// The keys the unit map may take, before their usual meaning.
MapKey MapKeyOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return MapKey::Left;
        case Qt::Key_Right:
            return MapKey::Right;
        case Qt::Key_Up:
            return MapKey::Up;
        case Qt::Key_Down:
            return MapKey::Down;
        case Qt::Key_Home:
            return MapKey::Home;
        default:
            return MapKey::Invalid;
    }
}

}  // namespace

// Ctrl+Z takes back (false), Ctrl+Shift+Z and Ctrl+Y put again (true).
static std::optional<bool> UndoKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool z = event.key() == Qt::Key_Z;
    if (z && mods == Qt::ControlModifier) return false;
    if (z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) return true;
    if (event.key() == Qt::Key_Y && mods == Qt::ControlModifier) return true;
    return std::nullopt;
}

void MainWidget::keyPressEvent(QKeyEvent* event) {
    // An edit holding the keys keeps Ctrl+Z and Ctrl+Y as it always had them.
    if (const auto redo = UndoKeyOf(*event);
        redo && dlg_.OnUndoKey(*redo) != InputResult::Ignored) {
        return;
    }
    if (const MapKey key = MapKeyOf(event->key());
        key != MapKey::Invalid && dlg_.OnMapKey(key, (event->modifiers() & Qt::ShiftModifier) !=
                                                         0) == InputResult::Delivered) {
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            dlg_.OnChar(kCharEnter);
            return;
        case Qt::Key_Left:
            dlg_.OnChar(kCharLeft);
            return;
        case Qt::Key_Right:
            dlg_.OnChar(kCharRight);
            return;
        case Qt::Key_Backspace:
            dlg_.OnChar(kCharBackspace);
            return;
        case Qt::Key_Escape:
            // Esc first closes the room list's find field. It never closes
            // the window nor changes its size: it lets go of the pointer,
            // leaving the capture owner as it is.
            if (dlg_.OnEscape()) return;
            releaseMouse();
            return;
        case Qt::Key_Up:
            dlg_.OnNavKey(CRoomList::NavKey::Up);
            return;
        case Qt::Key_Down:
            dlg_.OnNavKey(CRoomList::NavKey::Down);
            return;
        case Qt::Key_PageUp:
            dlg_.OnNavKey(CRoomList::NavKey::PageUp);
            return;
        case Qt::Key_PageDown:
            dlg_.OnNavKey(CRoomList::NavKey::PageDown);
            return;
        case Qt::Key_Home:
            dlg_.OnNavKey(CRoomList::NavKey::Home);
            return;
        case Qt::Key_End:
            dlg_.OnNavKey(CRoomList::NavKey::End);
            return;
        default:
            break;
    }
    DeliverText(event->text());
}

void MainWidget::inputMethodEvent(QInputMethodEvent* event) {
    DeliverText(event->commitString());
    event->accept();
}

void MainWidget::DeliverText(const QString& text) {
    // Character by character: one that GBK cannot hold is refused here. Its
    // conversion would be a '?', which a name may hold: the room list's find
    // would match that, an edit would store it.
    for (const char32_t code : text.toUcs4()) {
        const std::string bytes = gbk::FromUtf8(QString::fromUcs4(&code, 1).toStdString());
        if (bytes == "?" && code != U'?') continue;
        for (unsigned char c : bytes) {
            if (c == kDeleteChar) continue;
            dlg_.OnChar(c);
        }
    }
}

void MainWidget::ShowWindowMenu(const QPoint& globalPos) {
    // Drawn like the drop-down list, not as the platform's stock menu.
    SkinnedMenu menu(this);
    menu.AddItem(tr::Utf8("MainWidget", kAboutText));
    if (changePassword_) menu.AddItem(tr::Utf8("MainWidget", kPasswordText));
    const int languageItem = language_ ? menu.ItemCount() : -1;
    if (language_) menu.AddItem(kLanguageText);
    const int chosen = menu.Exec(globalPos);
    if (chosen == kMenuAbout && about_) about_();
    if (chosen == kMenuPassword && changePassword_) changePassword_();
    if (chosen >= 0 && chosen == languageItem) ShowLanguageMenu(globalPos);
}

void MainWidget::ShowLanguageMenu(const QPoint& globalPos) {
    SkinnedMenu menu(this);
    const bool english = tr::Current() == tr::Language::English;
    menu.AddItem(std::string(english ? "" : kCurrentMark) + kChineseText);
    menu.AddItem(std::string(english ? kCurrentMark : "") + kEnglishText);
    const int chosen = menu.Exec(globalPos);
    if (chosen < 0) return;
    language_(chosen == 0 ? tr::Language::Chinese : tr::Language::English);
}

}  // namespace varna
