#pragma once

class QDialog;

namespace varna {

// Runs a dialog modally and returns what exec() returns. A widget that holds
// the pointer grab (the main window while a panel drags or an edit keeps the
// pointer for typing) would take every click meant for the dialog, which
// could then only be answered with Enter or Esc: the grab goes first.
int RunModal(QDialog& dialog);

}  // namespace varna
