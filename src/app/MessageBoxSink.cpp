/*
 * Shows each message as a warning box over the parent widget last set.
 */
#include "app/MessageBoxSink.h"

#include "dialogs/MessageBox.h"

namespace varna {

void MessageBoxSink::ShowMessage(std::string_view text, std::string_view caption) {
    ShowMessageBox(parent_, QMessageBox::Warning, caption, text);
}

}  // namespace varna
