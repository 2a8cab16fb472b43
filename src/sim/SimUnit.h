#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "SimFaults.h"
#include "SimHandler.h"
#include "SimModel.h"
#include "UdpSocket.h"
#include "platform/Reactor.h"

namespace varna::sim {

inline constexpr std::uint16_t kControlPort = 6000;
inline constexpr std::uint16_t kLanSearchPort = 10013;
inline constexpr std::uint16_t kLevelPort = 10300;
inline constexpr std::uint32_t kLanSearchGroup = 0xE0010101;  // 224.1.1.1

using SimLog = std::function<void(const std::string&)>;

struct SimUnitConfig {
    std::uint32_t address = 0;  // loopback address to bind (port 6000)
    std::string mac;
    std::string version;       // firmware version text; empty: the simulator's own
    bool multicast = false;    // may send to multicast groups (private namespace only)
    int receivedLimit = 1000;  // lines kept for Received(); the oldest go first
    unsigned seed = 1;         // drop and mangle decisions
    SimLog log;
};

struct SimEndpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const SimEndpoint&) const = default;
};

// One simulated central unit on its own loopback address, port 6000.
class SimUnit {
  public:
    SimUnit(Reactor& reactor, SimUnitConfig config);
    ~SimUnit();
    SimUnit(const SimUnit&) = delete;
    SimUnit& operator=(const SimUnit&) = delete;

    bool Start(std::string& error);
    void Stop();

    std::uint32_t Address() const { return model_.ip; }
    SimModel& Model() { return model_; }
    SimFaults& Faults() { return faults_; }

    // Every line received on the control port and from the LAN search, in
    // order, exactly as sent (with "\r\n" when the line had one).
    const std::deque<std::string>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    const std::vector<SimEndpoint>& Subscribers() const { return subscribers_; }

    // Spontaneous events, as when a delegate presses the microphone button or
    // a unit is plugged in or out; reported to the subscribed tools.
    void PressMic(int id, bool open);
    void SetPresent(int id, bool present);
    // Sends arbitrary text to the subscribers (tests of the tool's readers).
    void Report(std::string_view datagram);

    // Called by the simulator for a datagram on the LAN search port.
    void OnLanSearch(std::string_view datagram);
    void SendLevels(std::string_view levelDatagram);

  private:
    struct Delayed {
        std::int64_t dueMs = 0;
        std::string data;
        SimEndpoint to;
    };
    enum TimerId { kDelayTimer = 1 };

    void OnReadable();
    void HandleDatagram(std::string_view datagram, SimEndpoint from);
    void Record(std::string_view line);
    void Subscribe(SimEndpoint who, Subscription change);
    bool MoveTo(std::uint32_t address);
    void SendLines(const std::vector<std::string>& lines, SimEndpoint to);
    void SendToSubscribers(const std::vector<std::string>& lines);
    void Emit(std::string datagram, SimEndpoint to);
    void Transmit(const std::string& datagram, SimEndpoint to);
    void SendDelayed();
    bool Chance(int percent);
    void Log(const std::string& text) const;

    Reactor& reactor_;
    SimUnitConfig config_;
    SimModel model_;
    SimHandler handler_;
    SimFaults faults_;
    UdpSocket socket_;
    UdpSocket wrongSocket_;
    std::vector<SimEndpoint> subscribers_;
    std::deque<std::string> received_;
    std::deque<Delayed> delayed_;
    std::minstd_rand random_;
};

}  // namespace varna::sim
