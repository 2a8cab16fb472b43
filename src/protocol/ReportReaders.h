#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Ipv4.h"

// Readers of report payloads. A payload is the rest of the line after the
// prefix, still ending in "\r\n"; no reader looks past it.
namespace varna::protocol {

// --- registration ("sys-r-micreg-") and presence ("sys-r-micvalid-") lists ---
enum class ListKind { Invalid = 0, Registration, Presence };
enum class ListPart {
    Invalid = 0,
    Broken,  // an unexpected character or no line end: the entries read so far stay pending
    More,    // a complete part; more parts follow (flag other than "0")
    Last,    // the complete last part (flag "0")
};
struct ListEntry {
    int id = 0;
    int typeCode = 0;  // 0 when the entry had no type letter
    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};
// Reads one part "F,entry,entry,...\r" and appends its entries to pending.
// Each entry is a unit ID in digits plus at most one type letter anywhere in
// it. A registration part ends at "\r" only (its letters are not used); a
// presence part also ends at a lone "\n".
ListPart ReadListPart(std::string_view payload, ListKind kind, std::vector<ListEntry>& pending);

// --- unit reports ---
struct UnitValue {
    int id = 0;
    int value = 0;
};
// "ID,value" of "unit-r-mictype-", "unit-r-micgain-", "unit-r-hpvol-",
// "unit-r-btngain-" and "pxm-r-micidps-".
UnitValue ReadUnitValue(std::string_view payload);

// "sys-r-micon-": state digit, ",", unit ID, ",", an unused number.
struct MicEvent {
    bool opened = false;
    int id = 0;
};
bool ReadMicEvent(std::string_view payload, MicEvent& event);

// --- zones ---
inline constexpr int kZoneCount = 4;
inline constexpr int kOutputCount = 4;
inline constexpr int kMaxZoneLevel = 7;
// "pxm-r-psvol-": zone, skipped number, four levels. True only for zone 1 to
// 4 with every level 0 to 7.
struct ZoneLevels {
    int zone = 0;
    std::array<int, kOutputCount> levels{};
};
bool ReadZoneLevels(std::string_view payload, ZoneLevels& out);

// "pxm-r-micpsmul-" / "sys-r-micpsmul-": zone, skipped number, unit IDs.
// False (and no IDs) unless the zone is 0 to 4.
bool ReadZoneMembers(std::string_view payload, int& zone, std::vector<int>& ids);

// --- cameras ---
// "came-r-config-" (whole line): camera digit at offset 14, then six numbers
// from offset 16. False if any character of the numbers is not a digit, a
// number is beyond what an int holds, or the camera digit is missing.
struct CameraConfig {
    int camera = 0;
    int address = 0;
    int baudDiv100 = 0;
    int dataBits = 0;
    int parity = 0;
    int stopBits = 0;
    int protocol = 0;
};
bool ReadCameraConfig(std::string_view line, CameraConfig& out);

// "came-r-bindid-": camera, preset, unit ID (0 = none).
struct CameraBinding {
    int camera = 0;
    int preset = 0;
    int unitId = 0;
};
CameraBinding ReadCameraBinding(std::string_view payload);

// --- LAN search answers ---
struct LanAnswer {
    bool hasIp = false;
    Ipv4 ip = 0;
    bool hasMac = false;
    std::string mac;
};
// Reads the "net-r-ip-" and "net-r-mac-" lines of an answer to "net-g-lan".
// False when its address differs from the sender's: the whole datagram is
// dropped. An answer without address or MAC only refreshes a known entry.
bool ReadLanAnswer(std::string_view datagram, Ipv4 source, LanAnswer& out);

// --- the binary level datagram ---
inline constexpr int kLevelCount = 11;
inline constexpr int kLevelDatagramBytes = 2 * kLevelCount;
using Levels = std::array<std::uint16_t, kLevelCount>;
// Eleven unsigned big-endian 16-bit values. A longer datagram is not a level
// datagram (false); from a shorter one the missing bytes read as 0.
bool DecodeLevels(std::string_view bytes, Levels& out);

}  // namespace varna::protocol
