/*
 * Holds the latest picture of all rooms and turns it into Prometheus gauges on each scrape. Update
 * replaces the picture as a whole and Collect reads it, both under one mutex, so a scrape sees
 * either the old set of rooms or the new one and never a mix. The time a scrape took is kept in an
 * atomic, because Collect is const and can run on several server threads.
 */
#include "FleetMetrics.h"

#include <chrono>

namespace varna::ctl {

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// The empty list at the end receives the samples, one per room, as Collect goes through them.
MetricFamily Gauge(const char* name, const char* help) {
    return {name, help, MetricType::Gauge, {}};
}

ClientMetric Sample(const RoomMetrics& room, double value) {
    ClientMetric m;
    // Address and name together identify a series, so rooms with the same name stay apart.
    m.label = {{"address", room.address}, {"room", room.name}};
    m.gauge.value = value;
    return m;
}

}  // namespace

void FleetMetrics::Update(std::vector<RoomMetrics> rooms) {
    const std::lock_guard lock(mutex_);
    rooms_ = std::move(rooms);
}

std::vector<MetricFamily> FleetMetrics::Collect() const {
    const auto start = std::chrono::steady_clock::now();
    MetricFamily up =
        Gauge("varna_room_up", "Whether the room answers (1) or not (0), as the window shows it.");
    MetricFamily lastSeen = Gauge("varna_room_last_seen_timestamp_seconds",
                                  "Unix time of the last datagram received from the room.");
    MetricFamily registered = Gauge("varna_room_units_registered",
                                    "Microphone units registered at the room's central unit.");
    MetricFamily placed = Gauge("varna_room_units_placed",
                                "Microphone units placed on the room's seat plan in the database.");
    MetricFamily open = Gauge("varna_room_open_microphones", "Microphones open in the room now.");
    MetricFamily info = Gauge(
        "varna_room_info", "Always 1; the room's firmware version, device ID and mode as labels.");
    MetricFamily count = Gauge("varna_exporter_rooms", "Rooms in the database the exporter links.");
    MetricFamily took = Gauge("varna_exporter_scrape_duration_seconds",
                              "Time the previous scrape took to collect the room metrics.");
    {
        // Held only while samples are built from rooms_; the update from the loop waits no longer
        // than that.
        const std::lock_guard lock(mutex_);
        for (const RoomMetrics& room : rooms_) {
            up.metric.push_back(Sample(room, room.up ? 1 : 0));
            // An unknown value leaves the series out for this room; a 0 would read as a real
            // measurement.
            if (room.lastSeenSeconds)
                lastSeen.metric.push_back(Sample(room, *room.lastSeenSeconds));
            if (room.unitsRegistered) {
                registered.metric.push_back(Sample(room, *room.unitsRegistered));
            }
            placed.metric.push_back(Sample(room, room.unitsPlaced));
            // Left out while the room is offline, since the count would be the last known one and
            // not the present one.
            if (room.up) open.metric.push_back(Sample(room, room.openMicrophones));
            ClientMetric about = Sample(room, 1);
            // Labels in name order, as every other series has them.
            about.label = {{"address", room.address},
                           {"device_id", room.deviceId},
                           {"mode", room.mode},
                           {"room", room.name},
                           {"version", room.version}};
            info.metric.push_back(std::move(about));
        }
        ClientMetric rooms;
        rooms.gauge.value = static_cast<double>(rooms_.size());
        count.metric.push_back(rooms);
    }
    ClientMetric previous;
    // A scrape cannot contain its own duration before it ends, so the value comes from the one
    // before; the first scrape shows 0.
    previous.gauge.value = lastScrapeSeconds_.load();
    took.metric.push_back(previous);
    std::vector<MetricFamily> families = {
        std::move(up),   std::move(lastSeen), std::move(registered), std::move(placed),
        std::move(open), std::move(info),     std::move(count),      std::move(took)};
    lastScrapeSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return families;
}

}  // namespace varna::ctl
