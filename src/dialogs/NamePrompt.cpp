#include "NamePrompt.h"

#include <QByteArray>
#include "widgets/Tr.h"

namespace varna {
namespace {

// Stored, such a name would read "?" where GBK has no character, or be cut.
constexpr std::string_view kPromptNameNotInGbk =
    VARNA_TR_NOOP("NamePrompt", "名称含有无法保存的字符（如表情符号），请重新输入!");
constexpr std::string_view kPromptNameTooLong =
    VARNA_TR_NOOP("NamePrompt", "名称太长（最多20字节），请重新输入!");
constexpr std::string_view kPromptNameControl =
    VARNA_TR_NOOP("NamePrompt", "名称含有控制字符，请重新输入!");

}  // namespace

gbk::NameFault CheckTypedName(const QString& typed) {
    // Half a surrogate pair would pass as the "?" it becomes in UTF-8.
    if (!typed.isValidUtf16()) return gbk::NameFault::NotInGbk;
    const QByteArray utf8 = typed.toUtf8();
    return gbk::CheckName(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string_view NamePrompt(gbk::NameFault fault) {
    switch (fault) {
        case gbk::NameFault::NotInGbk:
            return kPromptNameNotInGbk;
        case gbk::NameFault::TooLong:
            return kPromptNameTooLong;
        default:
            return kPromptNameControl;
    }
}

}  // namespace varna
