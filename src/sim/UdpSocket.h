#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varna::sim {

enum class AddressReuse { Invalid = 0, Exclusive, Shared };

// An IPv4 UDP socket that owns its descriptor. Addresses are host byte order.
class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a non-blocking socket bound to address:port; errno text in error.
    bool Bind(std::uint32_t address, std::uint16_t port, AddressReuse reuse, std::string& error);
    // Joins a group on the loopback interface and sends multicast out of it.
    bool JoinGroup(std::uint32_t group);
    bool SendTo(std::string_view data, std::uint32_t address, std::uint16_t port) const;
    // One datagram, or -1 when nothing is waiting.
    long ReceiveFrom(char* buffer, std::size_t capacity, std::uint32_t& address,
                     std::uint16_t& port) const;
    void Close();

    int Fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    std::uint32_t LocalAddress() const { return localAddress_; }

  private:
    int fd_ = -1;
    std::uint32_t localAddress_ = 0;
};

}  // namespace varna::sim
