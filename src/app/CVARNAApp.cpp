#include "app/CVARNAApp.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/AboutDialog.h"
#include "app/CloseOnSignals.h"
#include "app/MainWidget.h"
#include "app/MessageBoxSink.h"
#include "app/SingleInstance.h"
#include "app/WindowPlacement.h"
#include "auth/AdminPassword.h"
#include "dialogs/QtDialogHost.h"
#include "dialogs/RunModal.h"
#include "link/CHost.h"
#include "link/LinkBudget.h"
#include "platform/Canvas.h"
#include "platform/QtReactor.h"
#include "protocol/Ipv4.h"
#include "rooms/CIPWindow.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

// Long past the first frame of a window being shown.
constexpr int kStoredRoomsAtLatestMs = 500;
// A remembered window must show at least this much of itself on a screen.
constexpr int kVisibleAtLeastPx = 100;

// Where the window was when it last closed, else the background picture's
// size; never larger than the work area, never off every screen.
void PlaceWindow(MainWidget& window) {
    QScreen* screen = window.screen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    WindowPlacement placement;
    if (ReadWindowPlacement(std::string(WindowPlacement::kDefaultFile), MainWidget::kMinimumSize,
                            placement)) {
        const Rect& r = placement.normal;
        QRect wanted(r.left, r.top, r.Width(), r.Height());
        if (work.isValid()) wanted.setSize(wanted.size().boundedTo(work.size()));
        const QRect visible =
            wanted.intersected(screen != nullptr ? screen->availableVirtualGeometry() : wanted);
        if (visible.width() >= kVisibleAtLeastPx && visible.height() >= kVisibleAtLeastPx) {
            placement.normal =
                Rect::FromSize(wanted.x(), wanted.y(), wanted.width(), wanted.height());
            window.ApplyPlacement(placement);
            return;
        }
    }
    if (work.isValid()) window.resize(window.size().boundedTo(work.size()));
}

// A later start hands over to the running copy and says so: without a word
// it would look as if nothing had started. Status 1 when the running copy
// could not be asked (it is still starting or already closing).
int HandOverToRunningCopy(const SingleInstance& instance, const QString& name,
                          const QString& scope) {
    const QByteArray program = name.toLocal8Bit();
    const QByteArray where =
        scope.isEmpty() ? QByteArray("for this user")
                        : QStringLiteral("in instance scope \"%1\"").arg(scope).toLocal8Bit();
    if (instance.AskRunningCopyToRaise()) {
        std::fprintf(stderr,
                     "%s: already running %s; its window was raised (%s=<name> starts a "
                     "window of its own)\n",
                     program.constData(), where.constData(), SingleInstance::kScopeVariable);
        return 0;
    }
    std::fprintf(stderr,
                 "%s: already running %s, but it does not answer (starting or closing); "
                 "try again in a moment\n",
                 program.constData(), where.constData());
    return 1;
}

}  // namespace

int CVARNAApp::Start(int argc, char** argv) {
    // Qt's own event loop rather than GLib's, which costs more on every
    // wake-up: linked to a thousand rooms the window wakes some fifty times
    // a second. Someone who set the variable either way keeps their choice.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    const QString name = SingleInstance::ExecutableName();
    const QString scope = SingleInstance::ScopeFromEnvironment();
    SingleInstance instance(name, scope);
    if (!instance.Acquire()) return HandOverToRunningCopy(instance, name, scope);
    RegisterFontSubstitutes();
    // Before the first text is drawn; only the remembered choice counts.
    const std::string languageFile(tr::kDefaultFile);
    tr::Use(tr::ReadLanguage(languageFile));
    // Before the window: its room list takes its link budget from the limit.
    LinkBudget::RaiseOpenFileLimit();

    QtReactor reactor;
    MessageBoxSink messages;
    MainWidget window(reactor, messages);
    messages.SetParent(&window);
    // Read when a dialog first asks for it.
    AdminPassword adminPassword;
    QtDialogHost dialogs(&window, window.Dlg().Skin(), adminPassword);
    window.SetAboutAction([&window] {
        AboutDialog about(&window, window.Dlg().Skin());
        RunModal(about);
    });
    window.SetPasswordAction([&dialogs] { dialogs.ChangeAdminPassword(); });
    window.SetLanguageAction([&window, languageFile](tr::Language language) {
        if (!tr::Use(language)) return;
        tr::WriteLanguage(languageFile, language);
        window.Dlg().InvalidateAll();
        // Open windows (camera, zones, dialogs) draw their texts anew too.
        for (QWidget* widget : QApplication::allWidgets()) widget->update();
    });
    instance.Listen([&window] { window.BringToFront(); });
    // Logout, kill and Ctrl-C close the window as its close button does.
    CloseOnSignals closeOnSignals(reactor, [&window] { window.close(); });

    PlaceWindow(window);
    const std::string placementFile(WindowPlacement::kDefaultFile);
    window.SetClosingAction(
        [&window, placementFile] { WriteWindowPlacement(placementFile, window.Placement()); });
    dialogs.SetAddDeviceOpener([&](AddDeviceAnswer& answer) {
        CRoomList& rooms = window.Dlg().RoomList();
        return CIPWindow::Run(
            &window, window.Dlg().Skin(), reactor, messages,
            [&rooms](protocol::Ipv4 address) { return rooms.RoomExists(address); }, answer,
            [&rooms](protocol::Ipv4 address) {
                const int row = rooms.FindRow(protocol::FormatIpv4(address));
                return row < 0 ? std::string() : rooms.HostAt(row).name;
            });
    });
    window.Dlg().SetDialogHost(&dialogs);
    // The first frame goes out before the rooms file is read: with many
    // rooms, the window is there at once and the list fills a moment later.
    window.Dlg().InitialiseWindow();
    window.SetFirstFrameFollowUp([&window] {
        window.Dlg().LoadStoredRooms();
        // The skin has no icon picture: the mark at the logo's left end
        // serves. The window manager takes it as readily once mapped.
        const QImage& logo = window.Dlg().Skin().Logo();
        QApplication::setWindowIcon(
            QIcon(QPixmap::fromImage(logo.copy(0, 0, logo.height(), logo.height()))));
    });
    // A window that is not painted (shown minimised) still links its rooms.
    QTimer::singleShot(kStoredRoomsAtLatestMs, &window,
                       [&window] { window.Dlg().LoadStoredRooms(); });
    window.show();
    return app.exec();
}

}  // namespace varna
