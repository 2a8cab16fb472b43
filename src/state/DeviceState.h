#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/Ipv4.h"

namespace varna {

struct CUnitIcon;

// The per-room values that reports fill. Never cleared when the room goes
// offline: pages keep showing the last known values.
struct DeviceState {
    static constexpr int kChannelCount = 10;
    static constexpr int kInputCount = 4;
    static constexpr int kOutputCount = 4;
    static constexpr int kZoneCount = 4;
    static constexpr int kEqBandCount = 7;
    // The default address text is cut to this many characters.
    static constexpr std::size_t kDefaultIpCapacity = 31;

    int devId = 0;
    int unitId = 0;
    protocol::Ipv4 mask = 0;
    protocol::Ipv4 gate = 0;
    protocol::Ipv4 amip = protocol::MakeIpv4(224, 1, 1, 1);
    protocol::Ipv4 unitAmip = protocol::MakeIpv4(224, 1, 1, 1);
    std::string mac;
    std::string version;
    std::string defaultIp;
    bool synced = false;  // the room answered the version request; shown online
    int mainAud = 0;
    int chanAud = 0;
    int devMode = 1;
    int micMax = 1;
    int micMode = 1;
    bool manualIdMode = false;
    std::array<int, kInputCount> aiVol{};
    std::array<int, kOutputCount> aoVol{};
    std::array<bool, kInputCount> inputSwitch{};
    std::uint8_t effect = 0;
    std::array<std::uint8_t, kEqBandCount> eqBands{};
    // zoneGain[zone - 1][output - 1], 0 to 7 (7 minus the reported level).
    std::array<std::array<int, kOutputCount>, kZoneCount> zoneGain{};
    bool zoneMode = false;
    // Open microphone channels in channel order; a slot never outlives its
    // unit record (the lists clear it before a record is destroyed).
    std::array<CUnitIcon*, kChannelCount> openChannels{};
};

}  // namespace varna
