#pragma once

#include <cstdint>

namespace varna::sim {

// How outgoing datagrams are spoiled.
enum class Mangle {
    Invalid = 0,
    None,
    Truncate,  // the last line loses its second half and its "\r\n"
    Garble,    // commas become spaces and the first digit of each line a letter
};

// Faults a unit injects so the tool's recovery can be tested. All of them act
// on what the unit sends; a silent unit still records what it receives.
struct SimFaults {
    bool silent = false;            // receives, but neither applies nor answers
    int dropPercent = 0;            // share of outgoing datagrams lost
    int delayMs = 0;                // every datagram leaves this much later
    std::uint32_t wrongSource = 0;  // loopback address to send from instead; 0 = off
    Mangle mangle = Mangle::None;
    int manglePercent = 100;  // share of outgoing datagrams spoiled
};

}  // namespace varna::sim
