/*
 * Holds the state of one central unit and applies the speaking rules to its microphones. The
 * constructor stores the factory values and then fills every setting through the factory reset.
 * Open microphones are kept twice, as an ID per channel slot and as a list ordered by age, and
 * opening, closing and resetting must change both together.
 */
#include "SimModel.h"

#include <algorithm>

#include "SimText.h"

namespace varna::sim {

namespace {
constexpr const char* kVersion = "VARNA-SIM V1.0.0";
constexpr std::uint32_t kFactoryMask = 0xFFFFFF00;  // 255.255.255.0
constexpr std::uint32_t kFactoryAmip = 0xE0010101;  // 224.1.1.1
constexpr std::uint32_t kFactoryUnitAmip = 0xE0010102;
constexpr int kFactoryDevId = 50001;
constexpr int kFactoryUnitId = 10001;
constexpr int kFactoryMicMax = 4;
constexpr int kFactoryVolume = 60;
constexpr int kFactoryLevel = 5;
constexpr int kFactoryBaudDiv100 = 96;
constexpr int kFactoryDataBits = 8;
constexpr int kProtocolPelcoD = 2;
constexpr int kFactoryTone = 7;
}  // namespace

SimModel::SimModel(std::uint32_t factoryIp, std::string factoryMac, std::string firmwareVersion)
    : factoryIp_(factoryIp),
      factoryMac_(std::move(factoryMac)),
      firmwareVersion_(firmwareVersion.empty() ? kVersion : std::move(firmwareVersion)) {
    FactoryReset();
}

void SimModel::NetworkDefaults() {
    ip = factoryIp_;
    defaultIp = factoryIp_;
    mask = kFactoryMask;
    gate = (factoryIp_ & kFactoryMask) | 1;
    mac = factoryMac_;
    amip = kFactoryAmip;
    unitAmip = kFactoryUnitAmip;
}

void SimModel::FactoryReset() {
    version = firmwareVersion_;  // a reset leaves the firmware as it is
    NetworkDefaults();
    mainAud = 0;
    chanAud = 0;
    devMode = 1;
    devId = kFactoryDevId;
    unitId = kFactoryUnitId;
    micMax = kFactoryMicMax;
    micMode = static_cast<int>(SpeakMode::FirstInFirstOut);
    manualIdMode = false;
    manualStartId = 0;
    aiVol.fill(kFactoryVolume);
    aoVol.fill(kFactoryVolume);
    inputSwitch.fill(false);
    for (auto& zone : zoneSteps) zone.fill(0);
    zoneMode = false;
    for (int i = 0; i < kCameraCount; ++i) {
        cameras[i] = SimCamera{};
        cameras[i].address = i + 1;
        cameras[i].baudDiv100 = kFactoryBaudDiv100;
        cameras[i].dataBits = kFactoryDataBits;
        cameras[i].parity = 1;
        cameras[i].stopBits = 1;
        cameras[i].protocol = kProtocolPelcoD;
    }
    aoVolume = kFactoryVolume;
    aoBass = kFactoryTone;
    aoTreble = kFactoryTone;
    writtenIds.fill(0);
    // Units keep their type and presence; their levels return to 5 and their zone to 0.
    for (auto& [id, unit] : units) ResetUnitParameters(unit);
    channels_.fill(0);
    openOrder_.clear();
}

void SimModel::ResetUnitParameters(SimMicUnit& unit) const {
    unit.micGain = kFactoryLevel;
    unit.hpVol = kFactoryLevel;
    unit.btnGain = kFactoryLevel;
    unit.zone = 0;
}

SimMicUnit* SimModel::FindUnit(int id) {
    auto it = units.find(id);
    // The pointer leads into a map node, so it stays valid while other units are registered.
    return it == units.end() ? nullptr : &it->second;
}

bool SimModel::Register(int id, int typeCode) {
    if (!IsUnitId(id)) return false;
    // A second registration changes nothing: the new type code is ignored and the present levels
    // stay.
    if (FindUnit(id)) return true;
    SimMicUnit unit;
    unit.id = id;
    unit.typeCode = typeCode;
    ResetUnitParameters(unit);
    units[id] = unit;
    return true;
}

int SimModel::ChannelOf(int id) const {
    for (int i = 0; i < kChannelCount; ++i) {
        if (channels_[i] == id) return i;
    }
    return -1;
}

int SimModel::FreeSlot() const {
    // Empty slots hold 0, so looking up ID 0 yields the lowest free slot, or -1 when all ten are
    // taken.
    return ChannelOf(0);
}

int SimModel::OpenDelegates() const {
    int count = 0;
    for (int id : openOrder_) {
        auto it = units.find(id);
        if (it != units.end() && it->second.typeCode != kTypeChair) ++count;
    }
    return count;
}

MicChange SimModel::OpenMic(int id, std::vector<int>& bumped) {
    const SimMicUnit* unit = FindUnit(id);
    if (!unit || !unit->present) return MicChange::Refused;
    if (ChannelOf(id) >= 0) return MicChange::AlreadyOpen;
    const bool chair = unit->typeCode == kTypeChair;
    // Free mode ignores micMax. In the other modes it is clamped, so 0 acts as 1 and 20 as 10.
    const int limit = micMode == static_cast<int>(SpeakMode::Free)
                          ? kChannelCount
                          : std::clamp(micMax, 1, kChannelCount);
    // A chair always speaks; a delegate only within the limit.
    const bool needRoom = FreeSlot() < 0 || (!chair && OpenDelegates() >= limit);
    if (needRoom) {
        if (micMode != static_cast<int>(SpeakMode::FirstInFirstOut)) return MicChange::Refused;
        // With micMax 4 and four delegates open, a fifth closes the one that opened first. Chairs
        // are passed over, so with chairs in all ten slots nobody can be closed and the request is
        // refused.
        auto oldest = std::find_if(openOrder_.begin(), openOrder_.end(), [this](int open) {
            const auto it = units.find(open);
            return it == units.end() || it->second.typeCode != kTypeChair;
        });
        if (oldest == openOrder_.end()) return MicChange::Refused;
        // The ID is copied out first, because CloseMic erases the element that the iterator points
        // to.
        bumped.push_back(*oldest);
        CloseMic(*oldest);
    }
    channels_[FreeSlot()] = id;
    openOrder_.push_back(id);
    return MicChange::Opened;
}

MicChange SimModel::CloseMic(int id) {
    const int slot = ChannelOf(id);
    // ID 0 needs its own test, since ChannelOf(0) finds an empty slot instead of reporting -1.
    if (id == 0 || slot < 0) return MicChange::AlreadyClosed;
    channels_[slot] = 0;
    std::erase(openOrder_, id);
    return MicChange::Closed;
}

}  // namespace varna::sim
