#pragma once

#include <QDialog>

namespace varna {

// The small About box: product line, vendor address and an OK button.
class AboutDialog : public QDialog {
  public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace varna
