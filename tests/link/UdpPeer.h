/*
 * Wraps one IPv4 UDP socket that tests use to send to a link and to collect what it sent. The
 * constructor binds at once and only records the result, so a test that depends on the port checks
 * Bound first. The object owns the descriptor and closes it when destroyed.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "link/CLinkSocket.h"
#include "protocol/Ipv4.h"

namespace varna::testing {

// A plain UDP socket playing the central unit (or a stranger) on loopback.
class UdpPeer {
  public:
    explicit UdpPeer(protocol::Ipv4 address, std::uint16_t port = 0, bool reuse = false) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int yes = 1;
        // Has to be set before bind to have an effect on it.
        if (reuse) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        // Stored unconverted, so the address must already be in network byte order, while the port
        // is given in host order.
        a.sin_addr.s_addr = address;
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~UdpPeer() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Bound() const { return bound_; }
    int Fd() const { return fd_; }

    bool SendTo(Endpoint to, std::string_view text) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to.port);
        a.sin_addr.s_addr = to.address;
        return ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a),
                        sizeof a) == static_cast<ssize_t>(text.size());
    }

    // Every datagram waiting now (loopback delivers at once); with waitMs the
    // first one may take that long of real time.
    std::vector<std::string> Drain(int waitMs = 0) {
        std::vector<std::string> got;
        pollfd p{fd_, POLLIN, 0};
        // Only the first poll may wait; once something has arrived, a timeout of 0 ends the loop
        // as soon as the queue is empty.
        while (::poll(&p, 1, got.empty() ? waitMs : 0) > 0) {
            char buffer[2048];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // A length of 0 is an empty datagram and is kept as an empty string.
            if (n < 0) break;
            got.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

inline Endpoint Loopback(std::uint16_t port) {
    return {protocol::MakeIpv4(127, 0, 0, 1), port};
}

}  // namespace varna::testing
