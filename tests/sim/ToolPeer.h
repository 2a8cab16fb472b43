#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ManualReactor.h"
#include "protocol/Lines.h"
#include "sim/SimText.h"
#include "sim/UdpSocket.h"

namespace varna::sim::test {

inline std::uint32_t Ip(std::string_view text) {
    std::uint32_t address = 0;
    ParseIpv4(text, address);
    return address;
}

struct Datagram {
    std::string data;
    std::uint32_t from = 0;
};

// The tool's side of the exchange: a real UDP socket on 127.0.0.1. Sends lines
// to a unit, lets the reactor run the simulator and collects what came back.
class ToolPeer {
  public:
    explicit ToolPeer(ManualReactor& reactor, std::uint32_t bindAddress = Ip("127.0.0.1"),
                      std::uint16_t port = 0, AddressReuse reuse = AddressReuse::Exclusive)
        : reactor_(reactor) {
        std::string error;
        socket_.Bind(bindAddress, port, reuse, error);
    }

    std::vector<Datagram> Exchange(std::string_view text, std::uint32_t to) {
        socket_.SendTo(text, to, 6000);
        reactor_.Poll(200);
        return Collect();
    }

    std::vector<Datagram> Collect() {
        std::vector<Datagram> got;
        char buffer[65536];
        Datagram d;
        std::uint16_t port = 0;
        long n;
        while ((n = socket_.ReceiveFrom(buffer, sizeof buffer, d.from, port)) >= 0) {
            d.data.assign(buffer, static_cast<std::size_t>(n));
            got.push_back(d);
        }
        return got;
    }

    // Every complete line of the datagrams, in order, with its "\r\n".
    static std::vector<std::string> Lines(const std::vector<Datagram>& datagrams) {
        std::vector<std::string> lines;
        for (const Datagram& d : datagrams) {
            for (std::string_view line : protocol::SplitLines(d.data)) lines.emplace_back(line);
        }
        return lines;
    }

    std::vector<std::string> Ask(std::string_view text, std::uint32_t to) {
        return Lines(Exchange(text, to));
    }

    UdpSocket& Socket() { return socket_; }

  private:
    ManualReactor& reactor_;
    UdpSocket socket_;
};

}  // namespace varna::sim::test
