#pragma once

#include <cstdint>
#include <string>

namespace varna {

enum UnitLevel : unsigned { kMicGainRead = 1, kHpVolRead = 2, kBtnGainRead = 4 };

// The per-unit values that reports, the database and the map fill in.
struct UnitInfo {
    std::string name;  // GBK
    int id = 0;
    std::uint8_t type = 1;  // type letter code minus one; 255 for a present unit without letter
    bool valid = false;     // named by the last complete presence list
    bool micOn = false;     // holds an open microphone channel
    int x = 0;
    int y = 0;
    int micGain = 0;
    int hpVol = 0;
    int btnGain = 0;
    std::uint8_t zone = 0;  // 0 = none, 1 to 4
    // Which of the three levels a report of the unit gave (UnitLevel bits);
    // the others hold no reading, only a start value.
    unsigned levelsRead = 0;
};

}  // namespace varna
