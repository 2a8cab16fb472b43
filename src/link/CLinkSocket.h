#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/MessageSink.h"
#include "platform/Reactor.h"
#include "protocol/Ipv4.h"

namespace varna {

// Where a link sends to and where a datagram came from.
struct Endpoint {
    protocol::Ipv4 address = 0;  // network byte order
    std::uint16_t port = 0;      // host byte order
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// Which way a datagram went, for a traffic tap.
enum class Traffic { Invalid = 0, Sent, Received };

enum class LinkKind {
    Invalid = 0,
    Datagram = 2,    // unicast control link: local port 1234 or the next free one
    Multicast = 10,  // member of the destination's group, bound to its port
};

// The one UDP socket wrapper: opens a unicast or multicast socket, reports
// readability through the reactor, remembers its destination. Failures of the
// readiness set-up and of bind are shown through the message sink.
class CLinkSocket {
  public:
    static constexpr std::uint16_t kFirstLocalPort = 1234;
    using OnReadable = std::function<void()>;
    // Sees every datagram sent or read, with the peer's endpoint (a trace,
    // a recorder of reports); it must not send on this link.
    using Tap = std::function<void(Traffic, const Endpoint& peer, std::string_view bytes)>;

    CLinkSocket(Reactor& reactor, MessageSink& messages) : reactor_(reactor), messages_(messages) {}
    ~CLinkSocket() { Close(); }
    CLinkSocket(const CLinkSocket&) = delete;
    CLinkSocket& operator=(const CLinkSocket&) = delete;

    // Closes any held socket, then opens one of the given kind. onReadable
    // runs on the reactor's thread whenever a datagram can be read.
    bool Open(Endpoint destination, OnReadable onReadable, LinkKind kind);
    // Always true; closing a closed link is harmless.
    bool Close();
    // Sends all bytes as one datagram to the destination; false on any error,
    // including a closed link. Empty text (a refused command) is not sent.
    // Nothing is queued or retried.
    bool Send(std::string_view text);
    // Reads one datagram; 0 when closed, on error or for an empty datagram.
    int ReceiveFrom(char* buffer, int capacity, Endpoint& source);

    void SetTap(Tap tap) { tap_ = std::move(tap); }

    bool IsOpen() const { return fd_ >= 0; }
    Endpoint Destination() const { return destination_; }
    // The bound local port (host order), 0 when closed.
    std::uint16_t LocalPort() const;

  private:
    bool OpenDatagram();
    bool OpenMulticast();
    bool WatchSocket();
    void ShowFailure(const char* format, int code);

    Reactor& reactor_;
    MessageSink& messages_;
    int fd_ = -1;
    std::uint16_t heldPort_ = 0;  // the datagram port this link holds, 0 for none
    Endpoint destination_;
    OnReadable onReadable_;
    Tap tap_;
};

}  // namespace varna
