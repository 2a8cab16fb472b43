#pragma once

#include "link/CLinkSocket.h"
#include "protocol/Ipv4.h"
#include "protocol/ReportReaders.h"

namespace varna {

class CHost;
class CSettingsPanel;
class MessageSink;
class Reactor;

// The level datagrams of the current room's audio group (multicast, port
// 10300): the socket follows the room's group, and every datagram's levels
// go to the settings panel.
class LevelStream {
  public:
    LevelStream(Reactor& reactor, MessageSink& messages, CSettingsPanel& settings);
    LevelStream(const LevelStream&) = delete;
    LevelStream& operator=(const LevelStream&) = delete;

    // A host whose audio group differs from the socket's moves the socket to
    // it; none leaves the socket where it is.
    void Follow(const CHost* host);
    protocol::Ipv4 Group() const { return group_; }
    const protocol::Levels& Values() const { return levels_; }

  private:
    void OnReadable();

    CSettingsPanel& settings_;
    CLinkSocket socket_;
    protocol::Ipv4 group_ = 0;
    protocol::Levels levels_{};
};

}  // namespace varna
