#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/Ipv4.h"

namespace varna {

class DispatcherHost;
class UnitLists;
struct DeviceState;
struct UnitInfo;

// CHost::ParseReports: splits an accepted datagram into lines, recognises each
// report by its prefix in a fixed order, writes the room's state and unit
// records, sends the follow-up requests some reports ask for, and tells the
// room's views what changed (RoomChange bits once the datagram is handled;
// units, cameras, level group and manual ID mode as they come). What of that
// is on screen is the views' to decide.
class ReportDispatcher {
  public:
    ReportDispatcher(DispatcherHost& host, DeviceState& state, UnitLists& units)
        : host_(host), state_(state), units_(units) {}

    void Parse(std::string_view datagram);

    // One row of the dispatch table.
    using Handler = void (*)(ReportDispatcher& dispatcher, std::string_view line);
    struct Route {
        std::string_view prefix;
        Handler handler;
    };

  private:
    template <void (ReportDispatcher::*Method)(std::string_view)>
    static void Call(ReportDispatcher& dispatcher, std::string_view line) {
        (dispatcher.*Method)(line);
    }

    void Dispatch(std::string_view line);
    void NoteUnusableAddress(protocol::Ipv4 address, std::string why);
    void TellUnusableAddresses();

    // Handlers in table order.
    void OnAck(std::string_view line);
    void OnVersion(std::string_view line);
    void OnMicAdd(std::string_view line);
    void OnMicReg(std::string_view line);
    void OnMicRegContinue(std::string_view line);
    void OnMicValid(std::string_view line);
    void OnMicType(std::string_view line);
    void OnMicOn(std::string_view line);
    void OnMicGain(std::string_view line);
    void OnHpVol(std::string_view line);
    void OnBtnGain(std::string_view line);
    void OnIgnored(std::string_view line);
    void OnMicChnOn(std::string_view line);
    void OnMainAud(std::string_view line);
    void OnChanAud(std::string_view line);
    void OnRxIdChn(std::string_view line);
    void OnMicMax(std::string_view line);
    void OnMicMode(std::string_view line);
    void OnIp(std::string_view line);
    void OnMask(std::string_view line);
    void OnGate(std::string_view line);
    void OnMac(std::string_view line);
    void OnAmip(std::string_view line);
    void OnUnitAmip(std::string_view line);
    void OnDevId(std::string_view line);
    void OnUnitId(std::string_view line);
    void OnDevMode(std::string_view line);
    void OnDefIp(std::string_view line);
    void OnSysDefault(std::string_view line);
    void OnDspDefault(std::string_view line);
    void OnAoDefault(std::string_view line);
    void OnAiVol(std::string_view line);
    void OnAoVol(std::string_view line);
    void OnHc595(std::string_view line);
    void OnManId(std::string_view line);
    void OnCameraConfig(std::string_view line);
    void OnCameraBind(std::string_view line);
    void OnZoneMode(std::string_view line);
    void OnZoneGains(std::string_view line);
    void OnMicZone(std::string_view line);
    void OnZoneMembers(std::string_view line);

    void ReadRegistrationPart(std::string_view payload);
    void SetUnitLevel(std::string_view line, std::size_t prefixLength, int UnitInfo::*field,
                      unsigned readBit);
    bool ReadVolume(std::string_view line, int& index);
    void SetChannel(int slot, int id);
    bool ReadDigitSetting(std::string_view line, std::size_t offset, int& field);

    friend struct DispatchTable;

    DispatcherHost& host_;
    DeviceState& state_;
    UnitLists& units_;
    unsigned changes_ = 0;  // RoomChange bits of this datagram
    bool stopped_ = false;  // the link closed mid-datagram
    struct UnusableAddress {
        protocol::Ipv4 address = 0;
        std::string why;
    };
    // Reported this datagram, for the views once it is handled.
    std::vector<UnusableAddress> unusableToTell_;
    // Every unusable address this room has reported and been told of.
    std::vector<protocol::Ipv4> unusableTold_;
};

}  // namespace varna
