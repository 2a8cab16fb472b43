#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace varna::ctl {

// One catalogue value a set line writes.
struct WrittenValue {
    std::string key;
    nlohmann::json value;
};

// The catalogue values that the set lines in text write, in the catalogue's
// spelling and form (the reverse of the rows' set lines: a zone's
// attenuation steps come back as gains, a camera's baud in full). Lines that
// write no catalogue value (queries, microphones on and off, resets) give
// nothing. A line for every unit (ID 65535) gives one value per ID in
// registeredIds. The unit registration list is written one added ID at a
// time: its value is a list of the one ID.
std::vector<WrittenValue> WrittenValues(std::string_view text,
                                        const std::vector<int>& registeredIds = {});

}  // namespace varna::ctl
