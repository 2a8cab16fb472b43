#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Ipv4.h"
#include "protocol/ReportReaders.h"

namespace varna::ctl {

// Which values a room has reported, and when: every datagram accepted from
// the room gets the next sequence number, and each report line marks the keys
// it carries. The camera values, which the device state does not keep, are
// kept here from their report lines.
class ReportLog {
  public:
    static constexpr int kCameraCount = 4;
    static constexpr int kPresetCount = 64;

    // Records one datagram from the room.
    void Record(std::string_view datagram);

    std::uint64_t Sequence() const { return sequence_; }
    // True when the key was reported in a datagram numbered above since.
    bool SeenSince(const std::string& key, std::uint64_t since) const;
    bool Seen(const std::string& key) const { return SeenSince(key, 0); }

    // Camera 1 to 4; false until its configuration was reported.
    bool CameraConfigOf(int camera, protocol::CameraConfig& out) const;
    // Preset 0 to 63; false until the binding was reported.
    bool BindingOf(int camera, int preset, int& unitId) const;

    // The keys one report line carries (none for lines that hold no value).
    static std::vector<std::string> KeysOf(std::string_view line);

  private:
    void RecordLine(std::string_view line);

    std::uint64_t sequence_ = 0;
    std::map<std::string, std::uint64_t> lastSeen_;
    std::array<bool, kCameraCount> haveConfig_{};
    std::array<protocol::CameraConfig, kCameraCount> configs_{};
    std::map<std::pair<int, int>, int> bindings_;  // (camera, preset) -> unit ID
    bool registrationStarted_ = false;
};

}  // namespace varna::ctl
