// The checks every value of a snapshot passes before anything is sent: its
// kind and range as the catalogue's rule gives them, and for text the
// characters its line may carry.
#include "ValueCheck.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "RoomText.h"
#include "ValueCatalog.h"
#include "platform/Gbk.h"
#include "protocol/Ids.h"
#include "protocol/Ipv4.h"
#include "protocol/TypedValues.h"

namespace varna::ctl {

using Json = nlohmann::json;

namespace {

// The Choice case in CheckValue looks values up here and ignores the rule's min and max. Its
// refusal message spells the same rates out by hand, so a change to this list has to be made there
// too.
constexpr std::int64_t kBaudRates[] = {2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
// Compared with the decoded bytes, not with the escaped spelling in the snapshot, where one byte
// can take several characters.
constexpr std::size_t kMaxRoomTextBytes = 1300;  // what one datagram can carry

// Takes JSON integers only: 5.0 is a floating-point number to the library and is refused, as is
// "5" in quotes. On false, out is left as it was, so callers must not use it then.
bool Integer(const Json& value, std::int64_t& out) {
    // Unsigned has to be tried first, because is_number_integer() is also true for unsigned
    // values. Without the limit, 9223372036854775808 would turn negative in the cast and could
    // then be compared as a small number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (!value.is_number_integer()) return false;
    out = value.get<std::int64_t>();
    return true;
}

std::string Range(std::int64_t min, std::int64_t max) {
    return "outside " + std::to_string(min) + " to " + std::to_string(max);
}

bool HasLineBreak(std::string_view bytes) {
    // The length 3 is given because a view made from the bare literal would end at the NUL and
    // leave it out of the search.
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool CheckText(const ValueRule& rule, const Json& value, std::string& reason) {
    if (!value.is_string()) {
        reason = "not text";
        return false;
    }
    // get_ref throws when the value is of another type, so the string check above must stay ahead
    // of it.
    const std::string& text = value.get_ref<const std::string&>();
    switch (rule.kind) {
        case ValueKind::Address:
            if (protocol::Ipv4 unused = 0; protocol::ParseExactDecimalIpv4(text, unused))
                return true;
            reason = "not an address of four numbers 0 to 255";
            return false;
        case ValueKind::Group:
            if (protocol::Ipv4 group = 0; protocol::ParseExactDecimalIpv4(text, group)) {
                if (protocol::IsMulticastGroup(group)) return true;
                reason = "not a multicast group 224.0.0.0 to 239.255.255.255";
                return false;
            }
            reason = "not an address of four numbers 0 to 255";
            return false;
        case ValueKind::Mac:
            if (protocol::IsMacText(text)) return true;
            reason = "not a MAC of the form xx.xx.xx.xx.xx.xx";
            return false;
        case ValueKind::RoomText: {
            std::string bytes;
            // Decoding comes before the line break and length checks, so that a break written as
            // an escape, such as \x0A, is found as well as a raw one.
            if (!DecodeRoomText(text, bytes)) {
                reason = "a backslash that is not \\\\ or \\xHH";
                return false;
            }
            if (HasLineBreak(bytes) || bytes.size() > kMaxRoomTextBytes) {
                reason = "holds a line break or NUL, or is too long";
                return false;
            }
            return true;
        }
        case ValueKind::Name:
            return CheckNameText(text, reason);
        // Reached by Invalid and by a kind that has no case here or in CheckValue, so a newly
        // added kind is refused until it gets its own check.
        default:
            reason = "no such value";
            return false;
    }
}

}  // namespace

// Encoding and line breaks are checked before the GBK rules, so gbk::CheckName only sees
// well-formed UTF-8 on one line. The reason is written only on failure.
bool CheckNameText(std::string_view text, std::string& reason) {
    if (!IsValidUtf8(text) || HasLineBreak(text)) {
        reason = "not UTF-8 text on one line";
        return false;
    }
    switch (gbk::CheckName(text)) {
        case gbk::NameFault::None:
            return true;
        case gbk::NameFault::NotInGbk:
            reason = "holds characters the tool cannot keep";
            return false;
        case gbk::NameFault::TooLong:
            reason = "longer than " + std::to_string(gbk::kMaxNameBytes) + " bytes in GBK";
            return false;
        default:
            reason = "holds a control character";
            return false;
    }
}

// Finds the rule by key, then judges numbers, switches, IDs and lists here and leaves the other
// kinds to CheckText. It stops at the first fault and sets reason only when it returns false.
bool CheckValue(std::string_view key, const Json& value, std::string& reason) {
    ValueRule rule;
    if (!RuleOf(key, rule)) {
        reason = "not a value this tool knows";
        return false;
    }
    std::int64_t n = 0;
    switch (rule.kind) {
        case ValueKind::Number:
            if (!Integer(value, n)) {
                reason = "not a whole number";
                return false;
            }
            // Both ends are allowed: with a rule of 0 to 63, 63 passes and 64 gives "outside 0 to
            // 63".
            if (n < rule.min || n > rule.max) {
                reason = Range(rule.min, rule.max);
                return false;
            }
            return true;
        case ValueKind::Choice:
            if (!Integer(value, n)) {
                reason = "not a whole number";
                return false;
            }
            if (std::find(std::begin(kBaudRates), std::end(kBaudRates), n) ==
                std::end(kBaudRates)) {
                reason = "not one of 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200";
                return false;
            }
            return true;
        case ValueKind::Switch:
            if (value.is_boolean()) return true;
            reason = "not true or false";
            return false;
        case ValueKind::HostId:
            // Integer must come first: n holds the value only once it has succeeded.
            if (Integer(value, n) && protocol::IsHostId(n)) return true;
            reason = "not a host ID 5X001 to 5X254 (X 0 to 9)";
            return false;
        case ValueKind::UnitId:
            if (Integer(value, n) && protocol::IsUnitId(n)) return true;
            reason = "not a unit ID 1X001 to 1X254 (X 0 to 4)";
            return false;
        case ValueKind::BindingId:
            if (Integer(value, n) && (n == 0 || protocol::IsUnitId(n))) return true;
            reason = "not 0 or a unit ID 1X001 to 1X254 (X 0 to 4)";
            return false;
        case ValueKind::UnitIdList: {
            if (!value.is_array()) {
                reason = "not a list of unit IDs";
                return false;
            }
            // Remembers the IDs met so far: 11001, 11002, 11001 fails at the third entry with
            // "names unit 11001 twice". An empty list passes.
            std::set<std::int64_t> seen;
            for (const Json& id : value) {
                if (!Integer(id, n) || !protocol::IsUnitId(n)) {
                    // The replace handler matters because dump() by default throws on a string
                    // that is not valid UTF-8, and the refused entry may be just that.
                    reason = "holds " + id.dump(-1, ' ', false, Json::error_handler_t::replace) +
                             ", not a unit ID 1X001 to 1X254 (X 0 to 4)";
                    return false;
                }
                if (!seen.insert(n).second) {
                    reason = "names unit " + std::to_string(n) + " twice";
                    return false;
                }
            }
            return true;
        }
        default:
            return CheckText(rule, value, reason);
    }
}

}  // namespace varna::ctl
