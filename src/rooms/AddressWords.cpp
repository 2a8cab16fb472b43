#include "rooms/AddressWords.h"

namespace varna {

namespace {

// protocol::IsDeviceAddress's reasons, each with the words the windows use.
struct FaultWords {
    std::string_view why;
    std::string_view words;
};
constexpr FaultWords kFaultWords[] = {
    {"an address of 0.x.x.x is not a device's", "本网络地址（0 开头）"},
    {"a multicast address is not a device's", "组播地址"},
    {"a reserved or broadcast address is not a device's", "保留地址或广播地址"},
    {"the network or broadcast address of its mask is not a device's",
     "所在子网的网络地址或广播地址"},
};

}  // namespace

std::string DeviceAddressFaultText(std::string_view why) {
    for (const FaultWords& f : kFaultWords) {
        if (f.why == why) return std::string(f.words);
    }
    return std::string(why);
}

std::string UnusableReportedAddressText(std::string_view roomNameUtf8, std::string_view roomAddress,
                                        std::string_view reportedAddress, std::string_view why) {
    std::string text = "房间“";
    text += roomNameUtf8;
    text += "”（";
    text += roomAddress;
    text += "）的中控报告了地址 ";
    text += reportedAddress;
    text += "，这不是设备可用的地址（";
    text += DeviceAddressFaultText(why);
    text += "）；房间保留原来的地址。";
    return text;
}

}  // namespace varna
