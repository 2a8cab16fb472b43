#include "CLinkSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "LocalPortSearch.h"

namespace varna {
namespace {

constexpr const char* kFailureCaption = "网络错误";
constexpr const char* kWatchFailed = "错误：%d";
constexpr const char* kBindFailed = "绑定失败:%d";

sockaddr_in ToSockaddr(Endpoint e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    a.sin_addr.s_addr = e.address;
    return a;
}

int BindAny(int fd, std::uint16_t port) {
    const sockaddr_in local = ToSockaddr({INADDR_ANY, port});
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
}

// Local ports belong to the process, not to one reactor or room list: every
// datagram link of the process searches through this one record of the
// ports its links hold.
LocalPortSearch& DatagramPorts() {
    static LocalPortSearch ports(CLinkSocket::kFirstLocalPort);
    return ports;
}

}  // namespace

bool CLinkSocket::Open(Endpoint destination, OnReadable onReadable, LinkKind kind) {
    Close();
    destination_ = destination;
    onReadable_ = std::move(onReadable);
    const bool ok = kind == LinkKind::Datagram ? OpenDatagram() : OpenMulticast();
    if (!ok) Close();
    return ok;
}

bool CLinkSocket::OpenDatagram() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) return false;
    if (!WatchSocket()) return false;
    // No SO_REUSEADDR here: the search for a free port relies on EADDRINUSE.
    std::uint16_t port = 0;
    const int fd = fd_;
    if (!DatagramPorts().Bind([fd](std::uint16_t p) { return BindAny(fd, p) == 0; }, port)) {
        ShowFailure(kBindFailed, errno);
        return false;
    }
    if (port == 0) {  // the search wrapped and the system picked the port
        port = LocalPort();
        DatagramPorts().Take(port);
    }
    heldPort_ = port;
    return true;
}

bool CLinkSocket::OpenMulticast() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd_ < 0) return false;
    if (!WatchSocket()) return false;
    // Other programs on this machine may listen to the same group and port.
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (BindAny(fd_, destination_.port) != 0) {
        ShowFailure(kBindFailed, errno);
        return false;
    }
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = destination_.address;
    membership.imr_interface.s_addr = INADDR_ANY;
    // The join is not checked: a failed join still leaves direct datagrams.
    ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
    return true;
}

bool CLinkSocket::WatchSocket() {
    // Reads happen only on readiness and must never block the UI thread.
    const int flags = ::fcntl(fd_, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
        ShowFailure(kWatchFailed, errno);
        return false;
    }
    reactor_.WatchReadable(fd_, [this] {
        if (onReadable_) {
            OnReadable cb = onReadable_;  // the callback may close or reopen this link
            cb();
        }
    });
    return true;
}

void CLinkSocket::ShowFailure(const char* format, int code) {
    char text[64];
    std::snprintf(text, sizeof text, format, code);
    messages_.ShowMessage(text, kFailureCaption);
}

bool CLinkSocket::Close() {
    if (fd_ >= 0) {
        reactor_.UnwatchReadable(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    if (heldPort_ != 0) {
        DatagramPorts().Release(heldPort_);
        heldPort_ = 0;
    }
    onReadable_ = nullptr;
    return true;
}

bool CLinkSocket::Send(std::string_view text) {
    // Empty is what a command builder gives for a field it refused.
    if (fd_ < 0 || text.empty()) return false;
    const sockaddr_in to = ToSockaddr(destination_);
    const ssize_t sent = ::sendto(fd_, text.data(), text.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const bool ok = sent == static_cast<ssize_t>(text.size());
    if (ok && tap_) tap_(Traffic::Sent, destination_, text);
    return ok;
}

int CLinkSocket::ReceiveFrom(char* buffer, int capacity, Endpoint& source) {
    if (fd_ < 0 || capacity <= 0) return 0;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, static_cast<std::size_t>(capacity), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n <= 0) return 0;
    source = {from.sin_addr.s_addr, ntohs(from.sin_port)};
    if (tap_)
        tap_(Traffic::Received, source, std::string_view(buffer, static_cast<std::size_t>(n)));
    return static_cast<int>(n);
}

std::uint16_t CLinkSocket::LocalPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
    return ntohs(local.sin_port);
}

}  // namespace varna
