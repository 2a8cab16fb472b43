#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/MessageSink.h"

namespace varna {

enum class DialogResult {
    Invalid = 0,
    Ok,
    Cancel,
};

// The operator's answer when the save at close failed.
enum class SaveFailedChoice {
    Invalid = 0,
    TryAgain,
    CloseWithoutSaving,
};

// What the add-device window hands back on OK.
struct AddDeviceAnswer {
    std::string gbkName;  // as typed, at most 20 bytes; may be empty
    std::string ipText;   // dotted IPv4 text as typed
};

// The room a guarded or destructive operation acts on, as its dialogs name
// it, so that with many rooms the operator sees which one is meant.
struct DialogRoom {
    std::string gbkName;
    std::string address;  // dotted text
};

// The modal dialogs the pages and panels open. The program runs real
// windows (QtDialogHost); tests script the answers.
//
// Texts that the callers write in code (lines, titles, captions) are UTF-8;
// names, which are edited and kept as user-interface text, are GBK.
// ShowMessage (from MessageSink) is a plain message box with an OK button.
class DialogHost : public MessageSink {
  public:
    // The two-line warning; callers ignore which button closed it.
    virtual DialogResult ShowWarning(std::string_view firstLine, std::string_view secondLine) = 0;
    // The password window: Ok only after the administrator password was
    // typed. initialErrorLine may be empty.
    virtual DialogResult AskPassword(std::string_view initialErrorLine) = 0;
    // The same two, with a line naming the room the operation acts on; hosts
    // that cannot show it fall back to the plain dialog.
    virtual DialogResult ShowRoomWarning(const DialogRoom& room, std::string_view firstLine,
                                         std::string_view secondLine) {
        (void)room;
        return ShowWarning(firstLine, secondLine);
    }
    virtual DialogResult AskRoomPassword(const DialogRoom& room,
                                         std::string_view initialErrorLine) {
        (void)room;
        return AskPassword(initialErrorLine);
    }
    // The rename dialog: gbkName is shown and, on Ok only, replaced by the
    // typed name (at most 20 bytes, possibly empty).
    virtual DialogResult AskRename(std::string_view title, std::string& gbkName) = 0;
    // The add-device window with its LAN search; answer is filled on Ok.
    virtual DialogResult OpenAddDevice(AddDeviceAnswer& answer) = 0;
    // Asks for the current administrator password once and the new one
    // twice, and stores the new one; Ok when it was changed.
    virtual DialogResult ChangeAdminPassword() = 0;
    // The database could not be saved at close: names the file and the
    // reason in plain words (UTF-8) and asks whether to try again or to
    // close without saving (the previous file stays as it was).
    virtual SaveFailedChoice AskSaveFailed(std::string_view file, std::string_view reason) = 0;
    // The rooms file could not be read at start, and the operator has built
    // a room list since: true to replace the file's rooms with it at close,
    // false (also Esc) to leave the file as it is.
    virtual bool AskReplaceUnreadFile(std::string_view file) = 0;
    // A pop-up menu of these items (UTF-8) with its top-left corner near a
    // client point of the main window; the chosen item's index, or -1.
    virtual int ChooseFromMenu(const std::vector<std::string>& items, Point clientPoint) = 0;
    // The file dialog for opening one file: caption and filter (Qt's form,
    // "Pictures (*.png *.jpg)") in UTF-8; on Ok pathUtf8 is the chosen file.
    virtual DialogResult AskOpenFile(std::string_view caption, std::string_view filter,
                                     std::string& pathUtf8) = 0;
};

}  // namespace varna
