#pragma once

#include <QValidator>

namespace varna {

// Refuses edits that would make a field's text longer than maxBytes once
// converted to GBK (a Chinese character counts two).
class GbkLengthValidator : public QValidator {
  public:
    GbkLengthValidator(int maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

  private:
    int maxBytes_;
};

}  // namespace varna
