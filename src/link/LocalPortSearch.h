#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace varna {

// Finds the local port of a datagram link: the lowest port from a first port
// upward that binds, as a plain upward search does, but without trying again
// the ports this search handed out and that are still held. Opening n links
// one after the other therefore costs n binds, not n * n / 2.
//
// Ports held by other programs are still tried (they may free up); after
// 65535 the search tries port 0, which lets the system pick one.
class LocalPortSearch {
  public:
    // Tries to bind one port (0 = any); false with errno set when it fails.
    using TryBind = std::function<bool(std::uint16_t port)>;

    explicit LocalPortSearch(std::uint16_t firstPort);

    // Binds through tryBind; true with the port taken, false with errno of
    // the first failure other than "address in use".
    bool Bind(const TryBind& tryBind, std::uint16_t& boundPort);
    // Records a port bound elsewhere (port 0 asked the system for one).
    void Take(std::uint16_t port);
    // The link that held the port closed it.
    void Release(std::uint16_t port);
    bool Holds(std::uint16_t port) const;

  private:
    mutable std::mutex mutex_;
    const std::uint16_t firstPort_;
    std::vector<bool> held_;
    // No port below this one (and at or above firstPort_) is held.
    std::uint32_t lowestUnheld_;
};

}  // namespace varna
