#pragma once

#include <cstdint>
#include <string_view>

#include "HostViews.h"
#include "protocol/Ipv4.h"

namespace varna {

// What the report dispatcher needs of the room it reads for: its address, its
// link's handshake steps and sends, and a way to tell the room's views what
// changed. CHost implements it, so state knows nothing of the link.
class DispatcherHost {
  public:
    virtual protocol::Ipv4 Address() const = 0;
    virtual bool Send(std::string_view text) = 0;
    // Every accepted datagram proves the link alive.
    virtual void RestartActivityTimers() = 0;
    virtual void OnAckReport() = 0;
    virtual void OnVersionReport() = 0;
    // The central unit took another usable address: the link closes (the
    // rest of the datagram belongs to no link) and the room takes the
    // address unless its views refuse.
    virtual void MoveToAddress(protocol::Ipv4 address) = 0;

    // The room's views, if it has any; CHost passes itself along.
    virtual void ReportsHandled(unsigned changes) = 0;
    virtual void UnitChanged(CUnitIcon& unit, UnitChange what) = 0;
    virtual void UnitTypeReported(CUnitIcon& unit, int typeCode) = 0;
    virtual void PresenceListed() = 0;
    virtual void RegistrationListed() = 0;
    virtual void CameraConfigLine(std::string_view line) = 0;
    virtual void CameraBinding(std::string_view unitIdText) = 0;
    virtual void CameraMicOpened(std::string_view labelGbk, int unitId) = 0;
    virtual void LevelGroupChanged() = 0;
    virtual void ManualIdModeChanged() = 0;
    virtual void UnusableAddress(protocol::Ipv4 address, std::string_view why) = 0;

  protected:
    ~DispatcherHost() = default;
};

}  // namespace varna
