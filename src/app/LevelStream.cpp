/*
 * Receives one room's audio levels by multicast: Follow opens the socket on the host's group, then
 * OnReadable takes one datagram per call, decodes it and hands good values to the panel.
 */
#include "app/LevelStream.h"

#include <cstdint>
#include <string_view>

#include "link/CHost.h"
#include "settings/CSettingsPanel.h"

namespace varna {

LevelStream::LevelStream(Reactor& reactor, MessageSink& messages, CSettingsPanel& settings)
    : settings_(settings), socket_(reactor, messages) {}

void LevelStream::Follow(const CHost* host) {
    // Repeated calls with an unchanged group keep the open socket; group 0 matches the initial
    // group_, so it opens nothing at first.
    if (host == nullptr || host->state.amip == group_) return;
    constexpr std::uint16_t kLevelPort = 10300;
    group_ = host->state.amip;
    socket_.Open(
        Endpoint{group_, kLevelPort}, [this] { OnReadable(); }, LinkKind::Multicast);
}

void LevelStream::OnReadable() {
    constexpr int kReceiveCapacity = 1300;
    char buffer[kReceiveCapacity];
    Endpoint source;
    const int length = socket_.ReceiveFrom(buffer, kReceiveCapacity, source);
    if (length <= 0) return;
    // Decoding goes into a local, so a refused datagram leaves the last good levels_ untouched.
    protocol::Levels levels{};
    // Anything longer than a level datagram is not one and changes nothing.
    if (!protocol::DecodeLevels(std::string_view(buffer, static_cast<std::size_t>(length)),
                                levels)) {
        return;
    }
    levels_ = levels;
    settings_.ShowLevels(levels_);
}

}  // namespace varna
