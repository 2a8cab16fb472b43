#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/DialogHost.h"

namespace varna::test {

// A DialogHost for tests of the pages and panels: answers come from queues
// the test fills (Cancel when a queue is empty), every call is recorded.
class ScriptedDialogHost : public DialogHost {
  public:
    struct Warning {
        std::string firstLine;
        std::string secondLine;
        std::string roomAddress;  // empty when no room was named
        std::string roomName;     // GBK
    };
    // Holds the name as it was passed in, before an answer could replace it.
    struct RenameCall {
        std::string title;
        std::string shownName;
    };
    // A reply made without a result counts as Cancel, and its name is then not handed back.
    struct RenameAnswer {
        DialogResult result = DialogResult::Cancel;
        std::string gbkName;
    };
    struct AddDeviceReply {
        DialogResult result = DialogResult::Cancel;
        AddDeviceAnswer answer;
    };
    struct Message {
        std::string text;
        std::string caption;
    };

    DialogResult ShowWarning(std::string_view firstLine, std::string_view secondLine) override {
        warnings.push_back({std::string(firstLine), std::string(secondLine), {}, {}});
        // Most callers ignore the answer: Ok unless the test queued one.
        if (warningAnswers.empty()) return DialogResult::Ok;
        const DialogResult r = warningAnswers.front();
        warningAnswers.pop_front();
        return r;
    }
    DialogResult AskPassword(std::string_view initialErrorLine) override {
        passwordPrompts.emplace_back(initialErrorLine);
        return Next(passwordAnswers);
    }
    // The room-naming forms go through the plain ones (which subclasses may
    // watch) and note the room.
    DialogResult ShowRoomWarning(const DialogRoom& room, std::string_view firstLine,
                                 std::string_view secondLine) override {
        const DialogResult r = ShowWarning(firstLine, secondLine);
        warnings.back().roomAddress = room.address;
        warnings.back().roomName = room.gbkName;
        return r;
    }
    DialogResult AskRoomPassword(const DialogRoom& room,
                                 std::string_view initialErrorLine) override {
        passwordRooms.push_back(room);
        return AskPassword(initialErrorLine);
    }
    DialogResult AskRename(std::string_view title, std::string& gbkName) override {
        renameCalls.push_back({std::string(title), gbkName});
        if (renameAnswers.empty()) return DialogResult::Cancel;
        RenameAnswer a = renameAnswers.front();
        renameAnswers.pop_front();
        if (a.result == DialogResult::Ok) gbkName = a.gbkName;
        return a.result;
    }
    DialogResult OpenAddDevice(AddDeviceAnswer& answer) override {
        ++addDeviceCalls;
        if (addDeviceReplies.empty()) return DialogResult::Cancel;
        AddDeviceReply r = addDeviceReplies.front();
        addDeviceReplies.pop_front();
        if (r.result == DialogResult::Ok) answer = r.answer;
        return r.result;
    }
    DialogResult ChangeAdminPassword() override {
        ++changePasswordCalls;
        return Next(changePasswordAnswers);
    }
    // Closes without saving when no answer is queued, so a close always ends.
    SaveFailedChoice AskSaveFailed(std::string_view file, std::string_view reason) override {
        saveFailures.push_back({std::string(file), std::string(reason)});
        if (saveFailedAnswers.empty()) return SaveFailedChoice::CloseWithoutSaving;
        const SaveFailedChoice c = saveFailedAnswers.front();
        saveFailedAnswers.pop_front();
        if (onSaveFailed) onSaveFailed();
        return c;
    }
    // Leaves the file alone when no answer is queued.
    bool AskReplaceUnreadFile(std::string_view file) override {
        replaceUnreadFileQuestions.emplace_back(file);
        if (replaceUnreadFileAnswers.empty()) return false;
        const bool replace = replaceUnreadFileAnswers.front();
        replaceUnreadFileAnswers.pop_front();
        return replace;
    }
    // Nothing chosen when no answer is queued.
    int ChooseFromMenu(const std::vector<std::string>& items, Point clientPoint) override {
        menus.push_back({items, clientPoint});
        if (menuAnswers.empty()) return -1;
        const int chosen = menuAnswers.front();
        menuAnswers.pop_front();
        return chosen;
    }
    // Cancel when no file is queued.
    DialogResult AskOpenFile(std::string_view caption, std::string_view filter,
                             std::string& pathUtf8) override {
        openFileCalls.push_back({std::string(caption), std::string(filter)});
        if (openFileAnswers.empty()) return DialogResult::Cancel;
        pathUtf8 = openFileAnswers.front();
        openFileAnswers.pop_front();
        return DialogResult::Ok;
    }
    void ShowMessage(std::string_view text, std::string_view caption) override {
        messages.push_back({std::string(text), std::string(caption)});
        if (onMessage) onMessage();
    }

    // Answers.
    std::deque<DialogResult> warningAnswers;
    std::deque<DialogResult> passwordAnswers;
    std::deque<RenameAnswer> renameAnswers;
    std::deque<AddDeviceReply> addDeviceReplies;
    std::deque<DialogResult> changePasswordAnswers;
    std::deque<SaveFailedChoice> saveFailedAnswers;
    std::deque<bool> replaceUnreadFileAnswers;
    std::deque<int> menuAnswers;
    std::deque<std::string> openFileAnswers;  // the chosen files
    // Runs while the save-failed question is open (the operator frees the file).
    std::function<void()> onSaveFailed;
    // Runs while a message box is open (its event loop may close the window).
    std::function<void()> onMessage;
    // Calls.
    std::vector<Warning> warnings;
    std::vector<std::string> passwordPrompts;
    std::vector<DialogRoom> passwordRooms;  // of the prompts that named one
    std::vector<RenameCall> renameCalls;
    std::vector<Message> messages;
    struct SaveFailure {
        std::string file;
        std::string reason;
    };
    std::vector<SaveFailure> saveFailures;
    std::vector<std::string> replaceUnreadFileQuestions;
    struct MenuCall {
        std::vector<std::string> items;
        Point clientPoint;
    };
    std::vector<MenuCall> menus;
    struct OpenFileCall {
        std::string caption;
        std::string filter;
    };
    std::vector<OpenFileCall> openFileCalls;
    int addDeviceCalls = 0;
    int changePasswordCalls = 0;

  private:
    // Serves the calls whose whole answer is one result with Cancel as the default. ShowWarning
    // does not use it, because its default is Ok.
    static DialogResult Next(std::deque<DialogResult>& answers) {
        if (answers.empty()) return DialogResult::Cancel;
        const DialogResult r = answers.front();
        answers.pop_front();
        return r;
    }
};

}  // namespace varna::test
