#pragma once

#include <functional>

#include "DialogHost.h"

class QWidget;

namespace varna {

class AdminPassword;
class SkinSet;

// Runs the dialogs as real modal windows over the main window.
class QtDialogHost : public DialogHost {
  public:
    // The add-device window lives with the room list; its module hands in
    // how to run it.
    using AddDeviceOpener = std::function<DialogResult(AddDeviceAnswer&)>;

    QtDialogHost(QWidget* parent, const SkinSet& skin, AdminPassword& password);

    void SetAddDeviceOpener(AddDeviceOpener opener) { addDeviceOpener_ = std::move(opener); }

    DialogResult ShowWarning(std::string_view firstLine, std::string_view secondLine) override;
    DialogResult AskPassword(std::string_view initialErrorLine) override;
    DialogResult ShowRoomWarning(const DialogRoom& room, std::string_view firstLine,
                                 std::string_view secondLine) override;
    DialogResult AskRoomPassword(const DialogRoom& room,
                                 std::string_view initialErrorLine) override;
    DialogResult AskRename(std::string_view title, std::string& gbkName) override;
    // Cancel while no opener was handed in.
    DialogResult OpenAddDevice(AddDeviceAnswer& answer) override;
    DialogResult ChangeAdminPassword() override;
    SaveFailedChoice AskSaveFailed(std::string_view file, std::string_view reason) override;
    bool AskReplaceUnreadFile(std::string_view file) override;
    int ChooseFromMenu(const std::vector<std::string>& items, Point clientPoint) override;
    // Qt's own file dialog, the same on every platform.
    DialogResult AskOpenFile(std::string_view caption, std::string_view filter,
                             std::string& pathUtf8) override;
    void ShowMessage(std::string_view text, std::string_view caption) override;

  private:
    DialogResult Warn(const DialogRoom* room, std::string_view firstLine,
                      std::string_view secondLine);
    DialogResult Password(const DialogRoom* room, std::string_view initialErrorLine);

    QWidget* parent_;
    const SkinSet& skin_;
    AdminPassword& password_;
    AddDeviceOpener addDeviceOpener_;
};

}  // namespace varna
