/*
 * Limits an edit field by GBK byte count, converting the whole proposed text on each check.
 */
#include "GbkLengthValidator.h"

#include "platform/Gbk.h"

namespace varna {

GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State GbkLengthValidator::validate(QString& input, int& /*pos*/) const {
    const std::string bytes = gbk::FromUtf16(input.toStdU16String());
    // With a limit of 20, ten Chinese characters (20 bytes) still pass.
    return static_cast<int>(bytes.size()) <= maxBytes_ ? Acceptable : Invalid;
}

}  // namespace varna
