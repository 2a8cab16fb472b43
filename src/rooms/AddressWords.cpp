/*
 * Words the reasons why an address cannot belong to a device, and the warning built around them.
 * The pieces are joined as UTF-8 bytes, so the names and addresses passed in must be UTF-8 too.
 */
#include "rooms/AddressWords.h"

namespace varna {

std::string DeviceAddressFaultText(protocol::AddressFault fault) {
    using protocol::AddressFault;
    switch (fault) {
        case AddressFault::ThisNetwork:
            return "本网络地址（0 开头）";
        case AddressFault::Multicast:
            return "组播地址";
        case AddressFault::Reserved:
            return "保留地址或广播地址";
        case AddressFault::MaskEdge:
            return "所在子网的网络地址或广播地址";
        // Also takes AddressFault::None, so callers check that there is a fault first.
        default:
            return "不可用的地址";
    }
}

std::string UnusableReportedAddressText(std::string_view roomNameUtf8, std::string_view roomAddress,
                                        std::string_view reportedAddress,
                                        protocol::AddressFault fault) {
    std::string text = "房间“";
    text += roomNameUtf8;
    text += "”（";
    text += roomAddress;
    text += "）的中控报告了地址 ";
    text += reportedAddress;
    text += "，这不是设备可用的地址（";
    text += DeviceAddressFaultText(fault);
    text += "）；房间保留原来的地址。";
    return text;
}

}  // namespace varna
