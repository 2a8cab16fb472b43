#include "app/MessageBoxSink.h"

#include <QMessageBox>

namespace varna {

void MessageBoxSink::ShowMessage(std::string_view text, std::string_view caption) {
    QMessageBox::warning(parent_, QString::fromUtf8(caption.data(), caption.size()),
                         QString::fromUtf8(text.data(), text.size()));
}

}  // namespace varna
