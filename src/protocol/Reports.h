/*
 * Holds the texts that identify report lines and the table that maps type letters to codes. A
 * caller can match a prefix and then use its size() to find the payload, as ReadLanAnswer does, so
 * a prefix has to match the wire text exactly, including its final "-" where it has one.
 * ReadListPart uses TypeCodeOfLetter to tell type letters from separators.
 */
#pragma once

#include <string_view>

namespace varna::protocol {

// Prefixes of the reports the tool understands; a report is recognised when
// its prefix stands at offset 0 of the line.
namespace report {
// Has no final "-", and neither do the three default reports below, so size() does not skip a
// separator for them.
inline constexpr std::string_view kAck = "sys-r-ack";
inline constexpr std::string_view kVersion = "sys-r-ver-";
inline constexpr std::string_view kMicAdd = "sys-r-micadd-";
inline constexpr std::string_view kMicReg = "sys-r-micreg-";
// Contains kMicReg at offset 9, not at offset 0, so a test for kMicReg alone does not recognise
// such a line.
inline constexpr std::string_view kMicRegContinue = "-continuesys-r-micreg-";
inline constexpr std::string_view kMicValid = "sys-r-micvalid-";
inline constexpr std::string_view kMicType = "unit-r-mictype-";
inline constexpr std::string_view kMicOn = "sys-r-micon-";
inline constexpr std::string_view kMicGain = "unit-r-micgain-";
inline constexpr std::string_view kHpVol = "unit-r-hpvol-";
inline constexpr std::string_view kBtnGain = "unit-r-btngain-";
inline constexpr std::string_view kRxPChn = "unit-r-rxpchn-";
inline constexpr std::string_view kMicChnOn = "sys-r-micchnon-";
inline constexpr std::string_view kMainAud = "sys-r-mainaud-";
inline constexpr std::string_view kChanAud = "sys-r-chanaud-";
inline constexpr std::string_view kRxIdChn = "unit-r-rxidchn-";
inline constexpr std::string_view kMicMax = "sys-r-micmax-";
inline constexpr std::string_view kMicMode = "sys-r-micmode-";
// ReadLanAnswer compares the address after this prefix with the sender's and drops the datagram if
// they differ.
inline constexpr std::string_view kIp = "net-r-ip-";
inline constexpr std::string_view kMask = "net-r-mask-";
inline constexpr std::string_view kGate = "net-r-gate-";
inline constexpr std::string_view kMac = "net-r-mac-";
inline constexpr std::string_view kAmip = "net-r-amip-";
inline constexpr std::string_view kUnitAmip = "net-r-unitamip-";
inline constexpr std::string_view kDevId = "sys-r-devid-";
inline constexpr std::string_view kUnitId = "sys-r-unitid-";
inline constexpr std::string_view kDevMode = "sys-r-devmode-";
inline constexpr std::string_view kDefIp = "net-r-defip-";
inline constexpr std::string_view kSysDefault = "sys-r-default";
inline constexpr std::string_view kDspDefault = "dsp-r-default";
inline constexpr std::string_view kAoDefault = "ao-r-default";
inline constexpr std::string_view kAoVol = "ao-r-vol-";
inline constexpr std::string_view kAoBass = "ao-r-bass-";
inline constexpr std::string_view kAoTreble = "ao-r-treble-";
inline constexpr std::string_view kAiVol = "pxm-r-aivol-";
// Not to be confused with kAoVol, whose text begins with "ao-r-".
inline constexpr std::string_view kAoVolume = "pxm-r-aovol-";
inline constexpr std::string_view kHc595 = "pxm-r-hc595-";
inline constexpr std::string_view kManId = "sys-r-manid-";
// Fourteen characters long, which is the fixed offset where ReadCameraConfig expects the camera
// digit; that reader takes the whole line, so the two must change together.
inline constexpr std::string_view kCameraConfig = "came-r-config-";
inline constexpr std::string_view kCameraBind = "came-r-bindid-";
inline constexpr std::string_view kZoneMode = "pxm-r-pstype-";
inline constexpr std::string_view kZoneGains = "pxm-r-psvol-";
inline constexpr std::string_view kMicZone = "pxm-r-micidps-";
inline constexpr std::string_view kZoneMembers = "pxm-r-micpsmul-";
// Shares its payload layout with kZoneMembers, so a change to ReadZoneMembers affects both
// reports.
inline constexpr std::string_view kSysZoneMembers = "sys-r-micpsmul-";
inline constexpr std::string_view kLoad = "sys-r-load-";
}  // namespace report

// Unit type letters of the registration and presence lists: "c" is code 1
// through "n" code 8. Returns 0 for any other character.
inline int TypeCodeOfLetter(char c) {
    // Case matters, and the codes do not follow the alphabet: 'e' is 4 but 'a' is 5.
    switch (c) {
        case 'c':
            return 1;
        case 'd':
            return 2;
        case 't':
            return 3;
        case 'e':
            return 4;
        case 'a':
            return 5;
        case 'u':
            return 6;
        case 'b':
            return 7;
        case 'n':
            return 8;
        // ReadListPart takes 0 to mean "not a letter" and goes on to test for ',' and line ends,
        // so no letter may have code 0.
        default:
            return 0;
    }
}

}  // namespace varna::protocol
