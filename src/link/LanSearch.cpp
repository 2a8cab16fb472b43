#include "link/LanSearch.h"

#include <algorithm>
#include <cstdint>

#include "protocol/Commands.h"
#include "protocol/Lines.h"
#include "protocol/Reports.h"

namespace varna {

namespace {

const Endpoint kSearchGroup{protocol::MakeIpv4(224, 1, 1, 1), LanSearch::kSearchPort};

}  // namespace

LanSearch::LanSearch(Reactor& reactor, MessageSink& messages, LanSearchObserver* observer)
    : reactor_(reactor), observer_(observer), socket_(reactor, messages) {}

LanSearch::~LanSearch() {
    Stop();
}

bool LanSearch::Start() {
    const bool open = socket_.Open(
        kSearchGroup, [this] { OnReadable(); }, LinkKind::Multicast);
    if (open) SendSearch();
    reactor_.StartTimer(this, kAgeTimer, kAgeIntervalMs, [this] { Age(); });
    reactor_.StartTimer(this, kSearchTimer, kSearchIntervalMs, [this] { SendSearch(); });
    return open;
}

void LanSearch::Stop() {
    reactor_.StopTimers(this);
    socket_.Close();
}

bool LanSearch::Running() const {
    return socket_.IsOpen() || reactor_.IsTimerRunning(this, kAgeTimer) ||
           reactor_.IsTimerRunning(this, kSearchTimer);
}

void LanSearch::SendSearch() {
    socket_.Send(protocol::cmd::LanSearch());
}

std::string LanSearch::SearchKey(protocol::Ipv4 address) {
    const auto* b = reinterpret_cast<const unsigned char*>(&address);
    const std::uint32_t value =
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return std::to_string(static_cast<std::int32_t>(value));
}

void LanSearch::OnReadable() {
    char buffer[protocol::kMaxDatagramBytes];
    Endpoint source;
    const int length = socket_.ReceiveFrom(buffer, protocol::kMaxDatagramBytes, source);
    if (length <= 0) return;
    TakeAnswer(std::string_view(buffer, static_cast<std::size_t>(length)), source.address);
}

void LanSearch::TakeAnswer(std::string_view datagram, protocol::Ipv4 source) {
    using protocol::report::kIp;
    using protocol::report::kMac;
    std::string address;
    std::string mac;
    bool hasAddress = false;
    bool hasMac = false;
    bool forged = false;
    protocol::ForEachLine(protocol::AsText(datagram), [&](std::string_view line) {
        const std::string_view body = line.substr(0, line.size() - protocol::kLineEnd.size());
        if (body.starts_with(kIp)) {
            address = std::string(body.substr(kIp.size()));
            hasAddress = true;
            protocol::Ipv4 named = 0;
            // An answer must come from the address it names.
            if (!protocol::ParseIpv4(address, named) || named != source) forged = true;
        } else if (body.starts_with(kMac)) {
            mac = std::string(body.substr(kMac.size()));
            hasMac = true;
        }
    });
    if (forged) return;
    const std::string key = SearchKey(source);
    auto at = std::lower_bound(
        found_.begin(), found_.end(), key,
        [](const FoundDevice& entry, const std::string& k) { return entry.key < k; });
    const bool known = at != found_.end() && at->key == key;
    if (known) {
        at->age = kFreshAge;
        return;
    }
    if (!hasAddress || !hasMac || static_cast<int>(found_.size()) >= kMaxFound) return;
    const int place = static_cast<int>(at - found_.begin());
    found_.insert(at, FoundDevice{kFreshAge, address, mac, key});
    if (observer_ != nullptr) {
        observer_->FoundInserted(place);
        observer_->FoundChanged();
    }
}

void LanSearch::Age() {
    bool removed = false;
    for (std::size_t i = 0; i < found_.size();) {
        if (found_[i].age < 1) {
            found_.erase(found_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            if (observer_ != nullptr) observer_->FoundRemoved(static_cast<int>(i));
        } else {
            --found_[i].age;
            ++i;
        }
    }
    if (removed && observer_ != nullptr) observer_->FoundChanged();
}

}  // namespace varna
