#pragma once

#include <QString>

#include <string_view>

#include "platform/Gbk.h"

namespace varna {

// What keeps a name typed in a field from being stored (a character GBK
// lacks, such as an emoji, or half a surrogate pair, too many bytes, a
// control character): the same check varna-ctl applies. None when it can be.
gbk::NameFault CheckTypedName(const QString& typed);

// The prompt that refuses such a name (UTF-8).
std::string_view NamePrompt(gbk::NameFault fault);

}  // namespace varna
