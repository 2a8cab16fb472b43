#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SimFaults.h"
#include "SimUnit.h"
#include "UdpSocket.h"
#include "platform/Reactor.h"

namespace varna::sim {

struct SimOptions {
    int rooms = 1;
    std::uint32_t firstIp = 0x7F000002;  // 127.0.0.2
    int mics = 8;                        // registered units per central unit
    bool multicast = false;              // LAN search answers and level datagrams
    SimFaults faults;                    // given to every unit at start
    int receivedLimit = 1000;
    int levelIntervalMs = 250;
    unsigned seed = 1;
    bool verbose = false;     // log every received line
    std::string versionText;  // firmware version every unit reports; empty: the default
};

// Plays one or many central units in one process on consecutive loopback
// addresses (first, first + 1, … carrying into the next octet), port 6000,
// driven by the reactor.
//
// How a unit behaves:
// - every get line is answered to its sender, subscribed or not;
// - "sys-s-reqsync-1" subscribes the sender (address and port), "-0" ends it;
//   changes made by set lines, button presses and plugged units are reported
//   to the subscribers only; a subscribed sender gets answers and reports in
//   the order its lines were handled;
// - "sys-s-micadd-" and "sys-s-default" are answered to the sender as well;
// - "net-s-ip-", "net-s-default" and "sys-s-default" may move the unit to
//   another loopback address (anything else is refused): it rebinds, and the
//   reports leave from the new address;
// - with multicast on, the units answer "net-g-lan" on 224.1.1.1:10013 from
//   their own addresses and send level datagrams to their audio groups.
class Simulator {
  public:
    Simulator(Reactor& reactor, SimOptions options, SimLog log = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool Start(std::string& error);
    void Stop();

    int UnitCount() const { return static_cast<int>(units_.size()); }
    SimUnit& Unit(int index) { return *units_[index]; }
    // The unit now bound to the address, or none.
    SimUnit* FindUnit(std::uint32_t address);

    // The 22-byte level datagram: eleven big-endian 16-bit values.
    static std::string LevelDatagram(const std::array<std::uint16_t, 11>& values);

  private:
    enum TimerId { kLevelTimer = 1 };
    void OnLanReadable();
    void SendLevels();

    Reactor& reactor_;
    SimOptions options_;
    SimLog log_;
    std::vector<std::unique_ptr<SimUnit>> units_;
    UdpSocket lanSocket_;
    std::uint32_t levelTick_ = 0;
};

}  // namespace varna::sim
