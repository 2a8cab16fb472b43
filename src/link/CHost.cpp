#include "CHost.h"

#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "protocol/Lines.h"

namespace varna {

namespace cmd = protocol::cmd;

CHost::CHost(Reactor& reactor, MessageSink& messages, HostViews* views)
    : link(reactor, messages),
      units([this](CUnitIcon& unit) { ForgetUnit(unit); }),
      reactor_(reactor),
      views_(views),
      dispatcher_(*this, state, units) {}

CHost::~CHost() {
    reactor_.StopTimers(this);
    link.Close();
}

bool CHost::Connect() {
    // A room stored at an address no device can have (from a file older than
    // the checks) would send every poll to a group or a broadcast.
    std::string why;
    if (!protocol::IsDeviceAddress(ip, 0, why)) {
        linkState_ = LinkState::Closed;
        return false;
    }
    const bool opened = link.Open(
        {ip, kDevicePort}, [this] { OnSocketNotify(); }, LinkKind::Datagram);
    if (!opened) {
        linkState_ = LinkState::Closed;
        return false;
    }
    linkState_ = LinkState::Connecting;
    link.Send(cmd::Ack());
    StopTimer(kPollTimer);
    StartConnectTimer();
    return true;
}

void CHost::Disconnect() {
    reactor_.StopTimers(this);
    state.synced = false;
    // Must go out before the link closes; the timers are already stopped, so none can fire in
    // between.
    link.Send(cmd::ReqSync(cmd::OnOff::Off));
    link.Close();
    linkState_ = LinkState::Closed;
}

void CHost::OnSocketNotify() {
    char buffer[protocol::kMaxDatagramBytes + 1];
    Endpoint source;
    const int n = link.ReceiveFrom(buffer, protocol::kMaxDatagramBytes, source);
    if (n <= 0) return;
    buffer[n] = '\0';
    if (source.address != ip) return;  // the source port is not compared
    const std::string_view datagram(buffer, static_cast<std::size_t>(n));
    if (views_) views_->DatagramAccepted(*this, datagram);
    ParseReports(datagram);
}

void CHost::RestartActivityTimers() {
    reactor_.StartTimer(this, kPollTimer, kPollIntervalMs, [this] { link.Send(cmd::Ack()); });
    reactor_.StartTimer(this, kOfflineTimer, kOfflineAfterMs, [this] { GoOffline(); });
}

void CHost::StartConnectTimer() {
    reactor_.StartTimer(this, kConnectTimer, kConnectIntervalMs, [this] { link.Send(cmd::Ack()); });
}

void CHost::OnAckReport() {
    // Polling sends acknowledges too; their answers must not start the handshake again.
    if (state.synced) return;
    link.Send(cmd::FirstQueryBatch());
    StopTimer(kConnectTimer);
    if (link.IsOpen()) linkState_ = LinkState::Handshaking;
}

void CHost::OnVersionReport() {
    link.Send(cmd::SecondQueryBatch());
    StopTimer(kConnectTimer);
    state.synced = true;
    if (link.IsOpen()) linkState_ = LinkState::Online;
}

void CHost::MoveToAddress(protocol::Ipv4 address) {
    StopTimer(kOfflineTimer);
    Disconnect();
    // Asked only once the link is closed: the answer may show a message
    // while other events run.
    if (views_ == nullptr || views_->AcceptAddress(*this, address)) ip = address;
}

void CHost::GoOffline() {
    StopTimer(kPollTimer);
    StopTimer(kOfflineTimer);
    StartConnectTimer();
    state.synced = false;
    linkState_ = LinkState::Offline;
    if (views_) views_->WentOffline(*this);
}

void CHost::ForgetUnit(CUnitIcon& unit) {
    // Clears all slots that point to the unit, not just the first, so no dangling pointer stays
    // behind.
    for (CUnitIcon*& slot : state.openChannels) {
        if (slot == &unit) slot = nullptr;
    }
    if (views_) views_->UnitDestroyed(*this, unit);
}

}  // namespace varna
