#pragma once

#include <string>
#include <string_view>

#include "CLinkSocket.h"
#include "platform/MessageSink.h"
#include "platform/Reactor.h"
#include "state/DeviceState.h"
#include "state/DispatcherHost.h"
#include "state/HostViews.h"
#include "state/ReportDispatcher.h"
#include "state/UnitLists.h"

namespace varna {

// One room: the control link to its central unit with its three timers, the
// presence handshake, the room's device state and unit lists.
//
// Creation: construct, set name and ip, add the database's units with
// units.AddMapUnit, then Connect(). Removal: Disconnect(), then destroy.
//
// The room owns its dispatcher and is its DispatcherHost: the dispatcher's
// change reports reach the views through here, with the room attached.
class CHost final : private DispatcherHost {
  public:
    static constexpr std::uint16_t kDevicePort = 6000;
    static constexpr int kPollIntervalMs = 3000;
    static constexpr int kConnectIntervalMs = 5000;
    static constexpr int kOfflineAfterMs = 6500;

    // Named states of the link (see LinkState()).
    enum class LinkState {
        Invalid = 0,
        Closed,       // before Connect, after Disconnect, or the socket could not open
        Connecting,   // polling every 5000 ms for a first answer
        Handshaking,  // answered; first query batch sent, waiting for the version
        Online,       // synced: the version arrived, reports flow
        Offline,      // 6500 ms of silence; polling every 5000 ms again
    };

    // views may be null (no window to refresh, as in the simulator or benches).
    CHost(Reactor& reactor, MessageSink& messages, HostViews* views);
    ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    // Opens the link to ip:6000 and starts the presence handshake; false when
    // the socket could not be opened (the room stays closed).
    bool Connect();
    // Stops the timers, asks the unit to stop reporting (to the address the
    // link was opened for) and closes the link.
    void Disconnect();
    // Reads one datagram; accepted only from ip (any port).
    void OnSocketNotify();
    // The report dispatcher: every accepted datagram goes here.
    void ParseReports(std::string_view datagram) { dispatcher_.Parse(datagram); }
    bool Send(std::string_view text) override {
        if (views_) views_->Sending(*this, text);
        return link.Send(text);
    }

    LinkState State() const { return linkState_; }
    bool Synced() const { return state.synced; }

    std::string name;       // GBK
    protocol::Ipv4 ip = 0;  // network byte order
    CLinkSocket link;
    DeviceState state;
    UnitLists units;

  private:
    enum Timer { kPollTimer = 1, kConnectTimer = 2, kOfflineTimer = 3 };

    // DispatcherHost: handshake steps the dispatcher triggers.
    protocol::Ipv4 Address() const override { return ip; }
    void OnAckReport() override;
    void OnVersionReport() override;
    void RestartActivityTimers() override;
    void MoveToAddress(protocol::Ipv4 address) override;
    // DispatcherHost: change reports, handed to the views with the room.
    void ReportsHandled(unsigned changes) override {
        if (views_) views_->ReportsHandled(*this, changes);
    }
    void UnitChanged(CUnitIcon& unit, UnitChange what) override {
        if (views_) views_->UnitChanged(*this, unit, what);
    }
    void UnitTypeReported(CUnitIcon& unit, int typeCode) override {
        if (views_) views_->UnitTypeReported(*this, unit, typeCode);
    }
    void PresenceListed() override {
        if (views_) views_->PresenceListed(*this);
    }
    void RegistrationListed() override {
        if (views_) views_->RegistrationListed(*this);
    }
    void CameraConfigLine(std::string_view line) override {
        if (views_) views_->CameraConfigLine(*this, line);
    }
    void CameraBinding(std::string_view unitIdText) override {
        if (views_) views_->CameraBinding(*this, unitIdText);
    }
    void CameraMicOpened(std::string_view labelGbk, int unitId) override {
        if (views_) views_->CameraMicOpened(*this, labelGbk, unitId);
    }
    void LevelGroupChanged() override {
        if (views_) views_->LevelGroupChanged(*this);
    }
    void ManualIdModeChanged() override {
        if (views_) views_->ManualIdModeChanged(*this);
    }
    void UnusableAddress(protocol::Ipv4 address, std::string_view why) override {
        if (views_) views_->UnusableAddress(*this, address, why);
    }

    void StopTimer(Timer timer) { reactor_.StopTimer(this, timer); }
    void StartConnectTimer();
    void GoOffline();
    void ForgetUnit(CUnitIcon& unit);

    Reactor& reactor_;
    HostViews* views_;
    LinkState linkState_ = LinkState::Closed;
    ReportDispatcher dispatcher_;
};

}  // namespace varna
