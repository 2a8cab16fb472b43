#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varna::sim {

inline constexpr int kChannelCount = 10;  // open microphone channels
inline constexpr int kAudioPorts = 4;     // inputs, outputs, zones
inline constexpr int kCameraCount = 4;
inline constexpr int kPresetCount = 64;
inline constexpr int kLevelMin = 1;  // unit gains and volumes
inline constexpr int kLevelMax = 10;
inline constexpr int kVolumeMax = 99;   // audio inputs and outputs
inline constexpr int kZoneStepMax = 7;  // zone attenuation steps
inline constexpr int kZoneMax = 4;      // unit zones 0 (none) to 4

// Speaking modes: how delegate microphones may open.
enum class SpeakMode : int {
    Invalid = 0,
    FirstInFirstOut = 1,  // at the maximum the oldest delegate closes
    Request = 2,          // treated like Normal
    Normal = 3,           // at the maximum a new delegate is refused
    Free = 4,             // every channel may be used
};

struct SimMicUnit {
    int id = 0;
    int typeCode = 0;
    bool present = true;
    int micGain = 0;
    int hpVol = 0;
    int btnGain = 0;
    int zone = 0;
};

struct SimCamera {
    int address = 0;
    int baudDiv100 = 0;
    int dataBits = 0;
    int parity = 0;
    int stopBits = 0;
    int protocol = 0;
    std::array<int, kPresetCount> boundUnit{};  // 0 = none
    std::array<bool, kPresetCount> stored{};
    int moveDirection = 0;  // 0 = stopped
    int moveSpeed = 0;
    int zoomDirection = 0;  // 0 = stopped
};

enum class MicChange { Invalid = 0, Opened, AlreadyOpen, Closed, AlreadyClosed, Refused };

// Everything one central unit knows. Registrations and presence survive a
// factory reset (the units stay attached); everything else returns to the
// factory values, the address included.
class SimModel {
  public:
    // An empty firmware version stands for the simulator's own.
    SimModel(std::uint32_t factoryIp, std::string factoryMac, std::string firmwareVersion = {});

    void FactoryReset();
    void NetworkDefaults();

    SimMicUnit* FindUnit(int id);
    // Registers a valid unit ID (present, factory parameters); true when it is
    // registered afterwards.
    bool Register(int id, int typeCode);

    // Opens or closes a microphone under the speaking mode's rules; ids closed
    // to make room (first-in-first-out) are appended to bumped.
    MicChange OpenMic(int id, std::vector<int>& bumped);
    MicChange CloseMic(int id);
    // Unit ID per channel slot, 0 = empty.
    const std::array<int, kChannelCount>& Channels() const { return channels_; }
    int ChannelOf(int id) const;

    std::uint32_t FactoryIp() const { return factoryIp_; }

    std::string version;
    std::uint32_t ip = 0;
    std::uint32_t mask = 0;
    std::uint32_t gate = 0;
    std::uint32_t amip = 0;
    std::uint32_t unitAmip = 0;
    std::uint32_t defaultIp = 0;
    std::string mac;
    int mainAud = 0;
    int chanAud = 0;
    int devMode = 0;
    int devId = 0;
    int unitId = 0;
    int micMax = 0;
    int micMode = 0;
    bool manualIdMode = false;
    int manualStartId = 0;
    std::array<int, kAudioPorts> aiVol{};
    std::array<int, kAudioPorts> aoVol{};
    std::array<bool, kAudioPorts> inputSwitch{};
    // Attenuation step per zone (index zone − 1) and output.
    std::array<std::array<int, kAudioPorts>, kAudioPorts> zoneSteps{};
    bool zoneMode = false;
    std::array<SimCamera, kCameraCount> cameras{};
    int aoVolume = 0;
    int aoBass = 0;
    int aoTreble = 0;
    std::array<int, kAudioPorts> writtenIds{};  // last forced ID write, ports 1 to 4
    std::map<int, SimMicUnit> units;            // registered units by ID

  private:
    void ResetUnitParameters(SimMicUnit& unit) const;
    int OpenDelegates() const;
    int FreeSlot() const;

    std::uint32_t factoryIp_;
    std::string factoryMac_;
    std::string firmwareVersion_;
    std::array<int, kChannelCount> channels_{};
    std::vector<int> openOrder_;  // open units, oldest first
};

}  // namespace varna::sim
