/*
 * Wraps one IPv4 UDP descriptor so that exactly one object closes it. Bind creates the descriptor
 * and the other calls work on it until Close or a move takes it away. Addresses and ports are
 * converted between host and network byte order here, so callers see host order only. JoinGroup
 * needs a successful Bind first.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace varna::sim {

namespace {
sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}
constexpr std::uint32_t kLoopbackInterface = 0x7F000001;  // 127.0.0.1
}  // namespace

UdpSocket::~UdpSocket() {
    Close();
}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), localAddress_(other.localAddress_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this check a move onto itself would close its own descriptor.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        localAddress_ = other.localAddress_;
    }
    return *this;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool UdpSocket::Bind(std::uint32_t address, std::uint16_t port, AddressReuse reuse,
                     std::string& error) {
    // The old socket goes first, so it cannot block a new bind to the same port. A Bind that fails
    // therefore leaves the object closed.
    Close();
    // Non-blocking, so a receive with nothing waiting returns instead of stalling the reactor's
    // thread.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Must be set before bind, which is where the port conflict is decided.
    if (reuse == AddressReuse::Shared) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in sa = SocketAddress(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        // errno is read before close, which may overwrite it.
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    localAddress_ = address;
    return true;
}

bool UdpSocket::JoinGroup(std::uint32_t group) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(kLoopbackInterface);
    in_addr out{};
    out.s_addr = htonl(kLoopbackInterface);
    // Membership governs what is received, the second option where multicast leaves. If joining
    // fails, the outgoing interface is not set.
    return ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0 &&
           ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) == 0;
}

bool UdpSocket::SendTo(std::string_view data, std::uint32_t address, std::uint16_t port) const {
    if (fd_ < 0) return false;
    const sockaddr_in sa = SocketAddress(address, port);
    // True means that the system took the whole datagram, not that it arrived.
    return ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&sa),
                    sizeof sa) == static_cast<ssize_t>(data.size());
}

long UdpSocket::ReceiveFrom(char* buffer, std::size_t capacity, std::uint32_t& address,
                            std::uint16_t& port) const {
    if (fd_ < 0) return -1;
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    const ssize_t n =
        ::recvfrom(fd_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sa), &length);
    // On failure address and port keep the caller's values. A result of 0 is an empty datagram,
    // and one longer than capacity is cut to it with the rest lost.
    if (n < 0) return -1;
    address = ntohl(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
    return n;
}

}  // namespace varna::sim
