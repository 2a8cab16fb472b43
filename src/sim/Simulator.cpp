/*
 * Builds a row of simulated units on consecutive loopback addresses and ties them to one reactor.
 * Start checks the options, then configures, fills and starts the units one by one. With multicast
 * on it also opens one LAN search socket and one level timer, which serve every unit. Both
 * callbacks capture this, so Stop has to withdraw them before the object goes away; a failed start
 * and the destructor run it too.
 */
#include "Simulator.h"

#include <cstdio>

#include "SimText.h"

namespace varna::sim {

namespace {
constexpr std::uint32_t kAnyAddress = 0;
constexpr std::size_t kLevelValues = 11;
constexpr std::uint16_t kOpenLevelBase = 12000;  // a speaking microphone's level
constexpr std::uint16_t kNoiseLevel = 300;       // background on every channel

// Locally administered MAC derived from the unit's first address.
std::string MacFor(std::uint32_t address) {
    char text[18];
    std::snprintf(text, sizeof text, "02.56.53.%02X.%02X.%02X", (address >> 16) & 255,
                  (address >> 8) & 255, address & 255);
    return text;
}
}  // namespace

Simulator::Simulator(Reactor& reactor, SimOptions options, SimLog log)
    : reactor_(reactor), options_(std::move(options)), log_(std::move(log)) {}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start(std::string& error) {
    if (options_.rooms < 1 || options_.mics < 0 || options_.mics > kUnitIdCount) {
        error = "rooms must be 1 or more and mics 0 to " + std::to_string(kUnitIdCount);
        return false;
    }
    const std::uint32_t last = options_.firstIp + static_cast<std::uint32_t>(options_.rooms - 1);
    if (!IsLoopback(options_.firstIp) || !IsLoopback(last) || last < options_.firstIp) {
        error = "the addresses must stay inside 127.0.0.0/8";
        return false;
    }
    for (int i = 0; i < options_.rooms; ++i) {
        SimUnitConfig config;
        config.address = options_.firstIp + static_cast<std::uint32_t>(i);
        config.mac = MacFor(config.address);
        config.version = options_.versionText;
        config.multicast = options_.multicast;
        config.receivedLimit = options_.receivedLimit;
        // A different seed per unit keeps the units from all making the same drop and mangle
        // decisions.
        config.seed = options_.seed + static_cast<unsigned>(i);
        config.log = log_;
        auto unit = std::make_unique<SimUnit>(reactor_, std::move(config));
        unit->Faults() = options_.faults;
        for (int m = 0; m < options_.mics; ++m) {
            unit->Model().Register(NthUnitId(m), m == 0 ? kTypeChair : kTypeDelegate);
        }
        if (!unit->Start(error)) {
            // The failing unit is not in units_ yet and goes with its unique_ptr; Stop removes the
            // ones started before it.
            Stop();
            return false;
        }
        units_.push_back(std::move(unit));
    }
    if (options_.multicast) {
        if (!lanSocket_.Bind(kAnyAddress, kLanSearchPort, AddressReuse::Shared, error) ||
            !lanSocket_.JoinGroup(kLanSearchGroup)) {
            error = "LAN search port " + std::to_string(kLanSearchPort) + ": " + error;
            Stop();
            return false;
        }
        reactor_.WatchReadable(lanSocket_.Fd(), [this] { OnLanReadable(); });
        reactor_.StartTimer(this, kLevelTimer, options_.levelIntervalMs, [this] { SendLevels(); });
    }
    return true;
}

void Simulator::Stop() {
    reactor_.StopTimers(this);
    // Unwatched while the descriptor is still open, since Fd() no longer names it once the socket
    // is closed. Without multicast the socket was never opened.
    if (lanSocket_.IsOpen()) reactor_.UnwatchReadable(lanSocket_.Fd());
    lanSocket_.Close();
    units_.clear();
}

SimUnit* Simulator::FindUnit(std::uint32_t address) {
    for (auto& unit : units_) {
        // Compares the model's current address, which a command may have changed since Start, so
        // the index in units_ can't be worked out from the address.
        if (unit->Address() == address) return unit.get();
    }
    return nullptr;
}

void Simulator::OnLanReadable() {
    char buffer[kMaxDatagramBytes];
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    const long n = lanSocket_.ReceiveFrom(buffer, sizeof buffer, address, port);
    if (n <= 0) return;
    const std::string_view datagram(buffer, static_cast<std::size_t>(n));
    for (auto& unit : units_) unit->OnLanSearch(datagram);
}

std::string Simulator::LevelDatagram(const std::array<std::uint16_t, 11>& values) {
    std::string datagram;
    for (std::uint16_t v : values) {
        datagram += static_cast<char>(v >> 8);
        datagram += static_cast<char>(v & 255);
    }
    return datagram;
}

void Simulator::SendLevels() {
    // Advanced once per round, not per unit, so units with the same channels open send equal
    // levels.
    ++levelTick_;
    for (auto& unit : units_) {
        // Channel i carries a wobbling level while a microphone is open in it;
        // value 0 is the loudest channel.
        std::array<std::uint16_t, kLevelValues> values{};
        const auto& channels = unit->Model().Channels();
        for (std::size_t i = 1; i < kLevelValues; ++i) {
            // At tick 1 and channel 1 the sum is 7919 + 104729 = 112648, leaving 648: the level is
            // 12648 with a microphone open and 948 without. Open channels thus stay within 12000
            // to 12999 and the others within 300 to 1299.
            const std::uint32_t wobble =
                (static_cast<std::size_t>(levelTick_ * 7919u) + i * 104729u) % 4000u;
            values[i] = static_cast<std::uint16_t>(
                (channels[i - 1] != 0 ? kOpenLevelBase : kNoiseLevel) + (wobble % 1000u));
            values[0] = std::max(values[0], values[i]);
        }
        unit->SendLevels(LevelDatagram(values));
    }
}

}  // namespace varna::sim
