#include "QtDialogHost.h"

#include "AdminPassword.h"
#include "CChangePassword.h"
#include "CRename.h"
#include "CWarnDlg.h"
#include "CWarnWnd.h"
#include "MessageBox.h"

namespace varna {
namespace {

constexpr std::string_view kPasswordChanged = "管理员密码已修改";
constexpr std::string_view kPasswordChangedHint = "请牢记新密码！";

}  // namespace

QtDialogHost::QtDialogHost(QWidget* parent, const SkinSet& skin, AdminPassword& password)
    : parent_(parent), skin_(skin), password_(password) {}

DialogResult QtDialogHost::ShowWarning(std::string_view firstLine, std::string_view secondLine) {
    CWarnDlg dialog(parent_, skin_);
    dialog.SetLines(firstLine, secondLine);
    dialog.exec();
    return dialog.Outcome();
}

DialogResult QtDialogHost::AskPassword(std::string_view initialErrorLine) {
    CWarnWnd dialog(parent_, skin_,
                    [this](std::string_view typed) { return password_.Matches(typed); });
    dialog.SetErrorLine(initialErrorLine);
    dialog.exec();
    return dialog.Outcome();
}

DialogResult QtDialogHost::AskRename(std::string_view title, std::string& gbkName) {
    CRename dialog(parent_, skin_);
    dialog.SetTitle(title);
    dialog.SetName(gbkName);
    dialog.exec();
    if (dialog.Outcome() == DialogResult::Ok) gbkName = dialog.Name();
    return dialog.Outcome();
}

DialogResult QtDialogHost::OpenAddDevice(AddDeviceAnswer& answer) {
    if (!addDeviceOpener_) return DialogResult::Cancel;
    return addDeviceOpener_(answer);
}

DialogResult QtDialogHost::ChangeAdminPassword() {
    CChangePassword dialog(parent_, skin_, password_);
    dialog.exec();
    if (dialog.Outcome() == DialogResult::Ok) {
        // A changed password must not pass unnoticed: the operator needs it
        // for every guarded operation from now on.
        CWarnDlg notice(parent_, skin_);
        notice.SetButtons(SkinnedDialog::Buttons::OkOnly);
        notice.SetLines(kPasswordChanged, kPasswordChangedHint);
        notice.exec();
    }
    return dialog.Outcome();
}

void QtDialogHost::ShowMessage(std::string_view text, std::string_view caption) {
    ShowMessageBox(parent_, QMessageBox::Information, caption, text);
}

}  // namespace varna
