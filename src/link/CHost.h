#pragma once

#include <string>
#include <string_view>

#include "CLinkSocket.h"
#include "platform/MessageSink.h"
#include "platform/Reactor.h"
#include "state/DeviceState.h"
#include "state/HostViews.h"
#include "state/ReportDispatcher.h"
#include "state/UnitLists.h"

namespace varna {

// One room: the control link to its central unit with its three timers, the
// presence handshake, the room's device state and unit lists.
//
// Creation: construct, set name and ip, add the database's units with
// units.AddMapUnit, then Connect(). Removal: Disconnect(), then destroy.
class CHost {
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
    bool Send(std::string_view text) { return link.Send(text); }

    LinkState State() const { return linkState_; }
    bool Synced() const { return state.synced; }
    HostViews* Views() const { return views_; }

    std::string name;       // GBK
    protocol::Ipv4 ip = 0;  // network byte order
    CLinkSocket link;
    DeviceState state;
    UnitLists units;

  private:
    friend class ReportDispatcher;
    enum Timer { kPollTimer = 1, kConnectTimer = 2, kOfflineTimer = 3 };

    // Handshake steps the dispatcher triggers.
    void OnAckReport();
    void OnVersionReport();
    void RestartActivityTimers();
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
