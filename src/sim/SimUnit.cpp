/*
 * Runs one simulated central unit on a loopback UDP socket driven by the reactor. A received
 * datagram is split into lines, the handler turns them into a reply, and its lines go to the
 * sender, the subscribers or both. Outgoing text is packed into datagrams, then passes Emit, which
 * applies drop, mangle and delay faults, and Transmit, which checks the destination and picks the
 * source socket. The address in the model is also the one the socket is bound to, so a move has to
 * change both.
 */
#include "SimUnit.h"

#include <algorithm>

#include "SimText.h"

namespace varna::sim {

namespace {
constexpr std::size_t kMaxSubscribers = 8;  // stale tools drop out oldest first
// More than the largest UDP payload over IPv4, 65507 bytes, so no datagram is cut on receipt.
constexpr std::size_t kReceiveBytes = 65536;
}  // namespace

// The model and the random generator read config_ after the argument was moved into it, so config_
// must stay declared before them in the class.
SimUnit::SimUnit(Reactor& reactor, SimUnitConfig config)
    : reactor_(reactor),
      config_(std::move(config)),
      model_(config_.address, config_.mac, config_.version),
      handler_(model_),
      random_(config_.seed) {}

SimUnit::~SimUnit() {
    Stop();
}

bool SimUnit::Start(std::string& error) {
    if (!IsLoopback(model_.ip)) {
        error = FormatIpv4(model_.ip) + " is not a loopback address";
        return false;
    }
    if (!socket_.Bind(model_.ip, kControlPort, AddressReuse::Exclusive, error)) {
        error = FormatIpv4(model_.ip) + ":" + std::to_string(kControlPort) + ": " + error;
        return false;
    }
    reactor_.WatchReadable(socket_.Fd(), [this] { OnReadable(); });
    return true;
}

void SimUnit::Stop() {
    // The timer and socket callbacks capture this, so they have to be withdrawn before the object
    // goes away. Unwatching needs the descriptor and therefore comes before Close. Datagrams still
    // waiting for their delay are discarded.
    reactor_.StopTimers(this);
    if (socket_.IsOpen()) reactor_.UnwatchReadable(socket_.Fd());
    socket_.Close();
    wrongSocket_.Close();
    delayed_.clear();
}

void SimUnit::Log(const std::string& text) const {
    if (config_.log) config_.log(FormatIpv4(model_.ip) + ": " + text);
}

void SimUnit::OnReadable() {
    // One buffer serves all units, and the lines are views into it, so whatever outlives
    // HandleDatagram must be copied, as Record does.
    static char buffer[kReceiveBytes];
    SimEndpoint from;
    const long n = socket_.ReceiveFrom(buffer, sizeof buffer, from.address, from.port);
    if (n < 0) return;
    HandleDatagram(std::string_view(buffer, static_cast<std::size_t>(n)), from);
}

void SimUnit::Record(std::string_view line) {
    // A limit of 0 or less turns recording off.
    if (config_.receivedLimit <= 0) return;
    received_.emplace_back(line);
    while (received_.size() > static_cast<std::size_t>(config_.receivedLimit)) {
        received_.pop_front();
    }
}

namespace {
std::vector<std::string> Select(const SimReply& reply, Audience audience) {
    std::vector<std::string> lines;
    for (const SimLine& line : reply.lines) {
        if (line.audience == audience) lines.push_back(line.text);
    }
    return lines;
}
}  // namespace

void SimUnit::HandleDatagram(std::string_view datagram, SimEndpoint from) {
    const std::vector<std::string_view> lines = SplitLines(datagram);
    // Recording comes before the silence test, so Received() also shows what a silent unit
    // ignored. The handler never sees those lines, and the model stays as it was.
    for (std::string_view line : lines) Record(line);
    if (faults_.silent) return;
    SimReply reply;
    for (std::string_view line : lines) handler_.Handle(line, reply);
    for (const std::string& event : reply.events) Log(event);
    // The subscription changes before anything is sent, so a sender that subscribes in this
    // datagram already gets its reports, and one that unsubscribes gets none.
    Subscribe(from, reply.subscription);

    if (reply.moveTo && *reply.moveTo != model_.ip) {
        // Answers leave from where the request arrived, reports from the new address.
        SendLines(Select(reply, Audience::Sender), from);
        std::vector<std::string> reports = Select(reply, Audience::Subscribers);
        // A refused move still sends the other reports, from the old address and without the
        // net-r-ip line.
        if (MoveTo(*reply.moveTo)) {
            reports.insert(reports.begin(),
                           "net-r-ip-" + FormatIpv4(model_.ip) + std::string(kLineEnd));
        }
        SendToSubscribers(reports);
        return;
    }
    // A subscribed sender gets answers and reports in the order they arose.
    const bool senderSubscribed =
        std::find(subscribers_.begin(), subscribers_.end(), from) != subscribers_.end();
    std::vector<std::string> toSender;
    for (const SimLine& line : reply.lines) {
        if (line.audience == Audience::Sender || senderSubscribed) toSender.push_back(line.text);
    }
    SendLines(toSender, from);
    const std::vector<std::string> reports = Select(reply, Audience::Subscribers);
    if (reports.empty()) return;
    for (const SimEndpoint& who : subscribers_) {
        // The sender, if subscribed, already had these reports among its answers.
        if (!(who == from)) SendLines(reports, who);
    }
}

void SimUnit::Subscribe(SimEndpoint who, Subscription change) {
    const auto it = std::find(subscribers_.begin(), subscribers_.end(), who);
    if (change == Subscription::Subscribe && it == subscribers_.end()) {
        // The ninth subscriber pushes out the first. Subscribing again does not renew a place, so
        // the order is that of the first request.
        if (subscribers_.size() == kMaxSubscribers) subscribers_.erase(subscribers_.begin());
        subscribers_.push_back(who);
        Log("reports to " + FormatIpv4(who.address) + ":" + std::to_string(who.port));
    } else if (change == Subscription::Unsubscribe && it != subscribers_.end()) {
        subscribers_.erase(it);
        Log("no more reports to " + FormatIpv4(who.address) + ":" + std::to_string(who.port));
    }
}

bool SimUnit::MoveTo(std::uint32_t address) {
    if (address == model_.ip) return false;
    if (!IsLoopback(address)) {
        Log("refused to move to " + FormatIpv4(address) + ": only loopback addresses");
        return false;
    }
    // The new socket is bound before the old one is given up, so a failed bind leaves the unit
    // reachable where it was.
    UdpSocket moved;
    std::string error;
    if (!moved.Bind(address, kControlPort, AddressReuse::Exclusive, error)) {
        Log("refused to move to " + FormatIpv4(address) + ": " + error);
        return false;
    }
    // The old descriptor must be unwatched before the assignment replaces it.
    reactor_.UnwatchReadable(socket_.Fd());
    socket_ = std::move(moved);
    reactor_.WatchReadable(socket_.Fd(), [this] { OnReadable(); });
    // Logged before the model changes, so the line still carries the old address in front.
    Log("moved to " + FormatIpv4(address));
    model_.ip = address;
    return true;
}

void SimUnit::SendLines(const std::vector<std::string>& lines, SimEndpoint to) {
    // As many whole lines per datagram as the tool reads.
    std::string datagram;
    for (const std::string& line : lines) {
        // The test for an empty datagram lets a line longer than the limit go out alone,
        // undivided.
        if (!datagram.empty() && datagram.size() + line.size() > kMaxDatagramBytes) {
            Emit(std::move(datagram), to);
            datagram.clear();
        }
        datagram += line;
    }
    if (!datagram.empty()) Emit(std::move(datagram), to);
}

void SimUnit::SendToSubscribers(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    for (const SimEndpoint& who : subscribers_) SendLines(lines, who);
}

bool SimUnit::Chance(int percent) {
    // 0 and 100 percent draw no random number, so they do not shift the sequence that the seed
    // gives to other decisions. At 30 percent, remainders 0 to 29 count as a hit.
    if (percent <= 0) return false;
    if (percent >= 100) return true;
    return static_cast<int>(random_() % 100) < percent;
}

void SimUnit::Emit(std::string datagram, SimEndpoint to) {
    if (faults_.silent || Chance(faults_.dropPercent)) return;
    if (faults_.mangle != Mangle::None && faults_.mangle != Mangle::Invalid &&
        Chance(faults_.manglePercent)) {
        if (faults_.mangle == Mangle::Truncate) {
            // Only the last line is cut, to half its length and without its terminator:
            // "a-1\r\nabcdef\r\n" becomes "a-1\r\nabc".
            const std::string_view body = StripLineEnd(datagram);
            const std::size_t end = body.rfind(kLineEnd);
            const std::size_t lastStart = end == std::string_view::npos ? 0 : end + kLineEnd.size();
            datagram.resize(lastStart + (body.size() - lastStart) / 2);
        } else {
            // Every comma becomes a space and the first digit of each line an x, so "a-12,3"
            // becomes "a-x2 3". The flag stays set until a digit is found and is set again after
            // each line feed.
            bool lineStart = true;
            for (char& c : datagram) {
                if (c == ',') c = ' ';
                if (lineStart && c >= '0' && c <= '9') {
                    c = 'x';
                    lineStart = false;
                }
                if (c == '\n') lineStart = true;
            }
        }
    }
    if (faults_.delayMs <= 0) {
        Transmit(datagram, to);
        return;
    }
    Delayed item{reactor_.NowMs() + faults_.delayMs, std::move(datagram), to};
    // The queue is ordered by due time. upper_bound puts an item behind those due at the same
    // moment, which keeps their sending order.
    const auto at =
        std::upper_bound(delayed_.begin(), delayed_.end(), item.dueMs,
                         [](std::int64_t due, const Delayed& other) { return due < other.dueMs; });
    delayed_.insert(at, std::move(item));
    if (!reactor_.IsTimerRunning(this, kDelayTimer)) {
        reactor_.StartTimer(this, kDelayTimer, faults_.delayMs, [this] { SendDelayed(); });
    }
}

void SimUnit::SendDelayed() {
    const std::int64_t now = reactor_.NowMs();
    while (!delayed_.empty() && delayed_.front().dueMs <= now) {
        Transmit(delayed_.front().data, delayed_.front().to);
        delayed_.pop_front();
    }
    if (delayed_.empty()) {
        // With the timer stopped, the next delayed datagram finds none running and starts it anew.
        reactor_.StopTimer(this, kDelayTimer);
    } else {
        // The front item is not yet due here, so the wait is at least 1 ms: at time 1000 with an
        // item due at 1030 it is 30.
        const int waitMs = static_cast<int>(delayed_.front().dueMs - now);
        reactor_.StartTimer(this, kDelayTimer, waitMs, [this] { SendDelayed(); });
    }
}

void SimUnit::Transmit(const std::string& datagram, SimEndpoint to) {
    // Never anything but loopback, and multicast only inside a private namespace.
    const bool allowed = IsLoopback(to.address) || (config_.multicast && IsMulticast(to.address));
    if (!allowed) return;
    const UdpSocket* from = &socket_;
    if (faults_.wrongSource != 0 && IsLoopback(faults_.wrongSource)) {
        // The second socket is bound on first use and again when the wrong address changes. Port 0
        // lets the system choose, so the source port differs too. If binding fails, the datagram
        // is dropped and does not leave from the true address.
        if (wrongSocket_.LocalAddress() != faults_.wrongSource || !wrongSocket_.IsOpen()) {
            std::string error;
            if (!wrongSocket_.Bind(faults_.wrongSource, 0, AddressReuse::Exclusive, error)) {
                Log("cannot send from " + FormatIpv4(faults_.wrongSource) + ": " + error);
                return;
            }
        }
        from = &wrongSocket_;
    }
    from->SendTo(datagram, to.address, to.port);
}

void SimUnit::PressMic(int id, bool open) {
    SimReply reply;
    // The button press is phrased as a command line, such as "sys-s-micon-1,10005", and takes the
    // same path through the handler as a received one. There is no sender, so only the
    // subscribers' lines are used.
    handler_.Handle("sys-s-micon-" + std::string(open ? "1," : "0,") + std::to_string(id), reply);
    SendToSubscribers(Select(reply, Audience::Subscribers));
}

void SimUnit::SetPresent(int id, bool present) {
    SimMicUnit* unit = model_.FindUnit(id);
    if (!unit || unit->present == present) return;
    unit->present = present;
    // An absent unit must not keep its channel. The microphone is closed before the channel line
    // is built, and subscribers hear of the closing before the new presence list.
    if (!present && model_.CloseMic(id) == MicChange::Closed) {
        SendToSubscribers({handler_.MicEventLine(id, false), handler_.ChannelLine()});
    }
    SendToSubscribers(handler_.PresenceLines());
}

void SimUnit::Report(std::string_view datagram) {
    // The text skips SendLines, so it goes out as one datagram whatever its length, but the faults
    // still apply.
    for (const SimEndpoint& who : subscribers_) Emit(std::string(datagram), who);
}

void SimUnit::OnLanSearch(std::string_view datagram) {
    bool asked = false;
    for (std::string_view line : SplitLines(datagram)) {
        if (StripLineEnd(line) == "net-g-lan") {
            Record(line);
            // Several matching lines are each recorded but give one answer. That answer goes to
            // the multicast group, so Transmit lets it out only when the configuration allows
            // multicast.
            asked = true;
        }
    }
    if (!asked || faults_.silent) return;
    SimReply reply;
    handler_.Handle("net-g-lan", reply);
    SendLines(Select(reply, Audience::Sender), {kLanSearchGroup, kLanSearchPort});
}

void SimUnit::SendLevels(std::string_view levelDatagram) {
    if (!IsMulticast(model_.amip)) return;
    Emit(std::string(levelDatagram), {model_.amip, kLevelPort});
}

}  // namespace varna::sim
