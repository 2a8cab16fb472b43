#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

namespace varna::ctl {

// What the exporter tells about one room at one moment.
struct RoomMetrics {
    std::string name;                       // UTF-8
    std::string address;                    // dotted IPv4
    bool up = false;                        // online as the window shows it
    std::optional<double> lastSeenSeconds;  // Unix time of the last datagram from the room
    std::optional<int> unitsRegistered;     // once the registration list came
    int unitsPlaced = 0;                    // from the database
    int openMicrophones = 0;
    std::string version;  // the room's text as a snapshot keeps it; empty until reported
    std::string deviceId;
    std::string mode;  // "management", "unit" or empty
};

// The room metrics as the monitoring system scrapes them. The engine's loop
// hands over a fresh picture; scrapes run on the HTTP server's threads and
// read the last one, so a scrape never waits for a room.
class FleetMetrics : public prometheus::Collectable {
  public:
    void Update(std::vector<RoomMetrics> rooms);
    std::vector<prometheus::MetricFamily> Collect() const override;

  private:
    mutable std::mutex mutex_;
    std::vector<RoomMetrics> rooms_;
    mutable std::atomic<double> lastScrapeSeconds_{0};
};

}  // namespace varna::ctl
