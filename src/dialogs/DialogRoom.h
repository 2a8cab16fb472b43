#pragma once

#include "DialogHost.h"
#include "link/CHost.h"
#include "protocol/Ipv4.h"

namespace varna {

// How the dialogs name a room: its name and the address its link uses.
inline DialogRoom DialogRoomOf(const CHost& room) {
    return {room.name, protocol::FormatIpv4(room.ip)};
}

}  // namespace varna
