/*
 * Runs each dialog on the stack, blocks in RunModal until it closes, then turns the dialog's state
 * into the answer the caller gets. The skinned dialogs report through Outcome(), the stock Qt
 * boxes through the clicked button or result(). Output arguments are written only on an Ok answer,
 * so a cancelled dialog leaves the caller's value as it was. The host keeps just a parent, the
 * skin, the password object and the add-device opener between calls.
 */
#include "QtDialogHost.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "CChangePassword.h"
#include "CRename.h"
#include "CWarnDlg.h"
#include "CWarnWnd.h"
#include "MessageBox.h"
#include "RunModal.h"
#include "SkinnedMenu.h"
#include "auth/AdminPassword.h"
#include "widgets/Tr.h"

namespace varna {
namespace {

constexpr std::string_view kPasswordChanged = VARNA_TR_NOOP("QtDialogHost", "管理员密码已修改");
constexpr std::string_view kPasswordChangedHint = VARNA_TR_NOOP("QtDialogHost", "请牢记新密码！");

// The length is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Skin and password are kept by reference, so both must outlive the host.
QtDialogHost::QtDialogHost(QWidget* parent, const SkinSet& skin, AdminPassword& password)
    : parent_(parent), skin_(skin), password_(password) {}

// Shared by the plain and the room variant: a null room leaves the room line out. Lines and room
// are set before RunModal, which returns only once the window has closed.
DialogResult QtDialogHost::Warn(const DialogRoom* room, std::string_view firstLine,
                                std::string_view secondLine) {
    CWarnDlg dialog(parent_, skin_);
    dialog.SetLines(firstLine, secondLine);
    if (room != nullptr) dialog.SetRoom(*room);
    RunModal(dialog);
    return dialog.Outcome();
}

// Typed text is checked while the window is open, through a callback that captures this. That is
// sound because the dialog is local and is destroyed before the call returns.
DialogResult QtDialogHost::Password(const DialogRoom* room, std::string_view initialErrorLine) {
    CWarnWnd dialog(parent_, skin_,
                    [this](std::string_view typed) { return password_.Matches(typed); });
    dialog.SetErrorLine(initialErrorLine);
    if (room != nullptr) dialog.SetRoom(*room);
    RunModal(dialog);
    return dialog.Outcome();
}

DialogResult QtDialogHost::ShowWarning(std::string_view firstLine, std::string_view secondLine) {
    return Warn(nullptr, firstLine, secondLine);
}

DialogResult QtDialogHost::AskPassword(std::string_view initialErrorLine) {
    return Password(nullptr, initialErrorLine);
}

DialogResult QtDialogHost::ShowRoomWarning(const DialogRoom& room, std::string_view firstLine,
                                           std::string_view secondLine) {
    return Warn(&room, firstLine, secondLine);
}

DialogResult QtDialogHost::AskRoomPassword(const DialogRoom& room,
                                           std::string_view initialErrorLine) {
    return Password(&room, initialErrorLine);
}

// The dialog starts with the current name; gbkName is written back only on Ok, so after Cancel it
// still holds the old one.
DialogResult QtDialogHost::AskRename(std::string_view title, std::string& gbkName) {
    CRename dialog(parent_, skin_);
    dialog.SetTitle(title);
    dialog.SetName(gbkName);
    RunModal(dialog);
    if (dialog.Outcome() == DialogResult::Ok) gbkName = dialog.Name();
    return dialog.Outcome();
}

// An empty std::function would throw when called, hence the test first.
DialogResult QtDialogHost::OpenAddDevice(AddDeviceAnswer& answer) {
    if (!addDeviceOpener_) return DialogResult::Cancel;
    return addDeviceOpener_(answer);
}

DialogResult QtDialogHost::ChangeAdminPassword() {
    CChangePassword dialog(parent_, skin_, password_);
    RunModal(dialog);
    if (dialog.Outcome() == DialogResult::Ok) {
        // A changed password must not pass unnoticed: the operator needs it
        // for every guarded operation from now on.
        CWarnDlg notice(parent_, skin_);
        // Esc still closes this one-button notice as Cancel; its outcome is ignored, since the
        // password has already been changed by then.
        notice.SetButtons(SkinnedDialog::Buttons::OkOnly);
        notice.SetLines(VARNA_TR_UTF8("QtDialogHost", kPasswordChanged),
                        VARNA_TR_UTF8("QtDialogHost", kPasswordChangedHint));
        RunModal(notice);
    }
    return dialog.Outcome();
}

SaveFailedChoice QtDialogHost::AskSaveFailed(std::string_view file, std::string_view reason) {
    // Both values go into one arg() call, which replaces %1 and %2 in a single pass. With two
    // chained calls, a file name containing "%2" would have the reason inserted into it.
    QMessageBox box(
        QMessageBox::Warning, QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "保存失败")),
        QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "无法保存房间和单元到文件“%1”：%2。"))
            .arg(FromUtf8(file), FromUtf8(reason)),
        QMessageBox::NoButton, parent_);
    box.setInformativeText(QString::fromStdString(VARNA_TR_UTF8(
        "QtDialogHost", "可以重试，或者不保存直接关闭：本次的更改将丢失，原文件保持不变。")));
    QPushButton* again = box.addButton(
        QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "重试")), QMessageBox::AcceptRole);
    box.addButton(QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "不保存关闭")),
                  QMessageBox::DestructiveRole);
    box.setDefaultButton(again);
    // Esc or the box's own close button must not throw the changes away.
    box.setEscapeButton(again);
    RunModal(box);
    // Esc maps to the retry button, so closing without saving takes a click on the other button.
    return box.clickedButton() == again ? SaveFailedChoice::TryAgain
                                        : SaveFailedChoice::CloseWithoutSaving;
}

bool QtDialogHost::AskReplaceUnreadFile(std::string_view file) {
    QMessageBox box(QMessageBox::Warning,
                    QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "保存房间")),
                    QString::fromStdString(
                        VARNA_TR_UTF8("QtDialogHost",
                                      "启动时未能读出房间文件“%1”，它原有的房间仍保存在文件中。"))
                        .arg(FromUtf8(file)),
                    QMessageBox::NoButton, parent_);
    box.setInformativeText(QString::fromStdString(VARNA_TR_UTF8(
        "QtDialogHost",
        "用本次的房间列表替换文件，文件中原有的房间和单元将丢失；不保存则文件保持不变。")));
    QPushButton* keep =
        box.addButton(QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "不保存关闭")),
                      QMessageBox::RejectRole);
    QPushButton* replace =
        box.addButton(QString::fromStdString(VARNA_TR_UTF8("QtDialogHost", "替换文件")),
                      QMessageBox::DestructiveRole);
    // Enter and Esc both land on the button that leaves the file alone, so true comes back only
    // when the replace button itself was chosen.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    RunModal(box);
    return box.clickedButton() == replace;
}

// Item indexes follow the order of the AddItem calls, so the returned index fits the caller's
// vector. The corner is shifted by the same offset to the right and down, then mapped from the
// parent's client area to the screen; without a parent the point is taken as a screen position.
int QtDialogHost::ChooseFromMenu(const std::vector<std::string>& items, Point clientPoint) {
    SkinnedMenu menu(parent_);
    for (const std::string& item : items) menu.AddItem(item);
    const QPoint corner(clientPoint.x + SkinnedMenu::kOffsetFromPointerPx,
                        clientPoint.y + SkinnedMenu::kOffsetFromPointerPx);
    return menu.Exec(parent_ != nullptr ? parent_->mapToGlobal(corner) : corner);
}

DialogResult QtDialogHost::AskOpenFile(std::string_view caption, std::string_view filter,
                                       std::string& pathUtf8) {
    QFileDialog dialog(parent_, FromUtf8(caption), QString(), FromUtf8(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    RunModal(dialog);
    // The second test also guards front() below, which must not be called on an empty list.
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return DialogResult::Cancel;
    }
    pathUtf8 = dialog.selectedFiles().front().toStdString();
    return DialogResult::Ok;
}

// Text comes first here but caption first in ShowMessageBox; both are string_views, so the
// compiler would not notice a swap.
void QtDialogHost::ShowMessage(std::string_view text, std::string_view caption) {
    ShowMessageBox(parent_, QMessageBox::Information, caption, text);
}

}  // namespace varna
