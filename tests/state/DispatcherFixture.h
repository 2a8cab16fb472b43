/*
 * Connects a CHost to a local UdpPeer, then lets a test pass report text in through Feed and read
 * the requests it caused through Sent. SetUp drains the socket after Connect, so traffic from
 * connecting does not show up in the first Sent.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewsRecorder.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"

namespace varna::testing {

using Calls = std::vector<std::string>;
using Datagrams = std::vector<std::string>;

// A room connected to a plain socket on 127.0.1.10:6000 that catches the
// follow-up requests; reports are fed straight to the dispatcher.
class Dispatcher : public ::testing::Test {
  protected:
    ManualReactor reactor;
    RecordingSink sink;
    ViewsRecorder views;
    UdpPeer unit{protocol::MakeIpv4(127, 0, 1, 10), CHost::kDevicePort};
    // Declared last, so it is destroyed before the reactor, sink and views it was given.
    CHost host{reactor, sink, &views};

    void SetUp() override {
        ASSERT_TRUE(unit.Bound());
        host.ip = protocol::MakeIpv4(127, 0, 1, 10);
        ASSERT_TRUE(host.Connect());
        unit.Drain(1000);
        views.current = &host;
    }

    void Feed(std::string_view datagram) { host.ParseReports(datagram); }
    Datagrams Sent() { return unit.Drain(); }

    CUnitIcon* PlaceFromDatabase(int id, std::string name = {}) {
        auto record = std::make_unique<CUnitIcon>();
        record->info.id = id;
        record->info.name = std::move(name);
        // Taken before the move empties record; valid only while host.units keeps the unit it now
        // owns.
        CUnitIcon* raw = record.get();
        EXPECT_TRUE(host.units.AddMapUnit(std::move(record)));
        return raw;
    }
    CUnitIcon* Registered(int id) const { return host.units.FindRegistered(id); }
    std::vector<std::string> RegisteredIds() const {
        std::vector<std::string> ids;
        for (const auto& [key, unit] : host.units.RegisteredUnits()) ids.push_back(key);
        return ids;
    }
};

}  // namespace varna::testing
