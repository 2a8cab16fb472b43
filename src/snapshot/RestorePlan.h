#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Snapshot.h"
#include "ValueCatalog.h"

namespace varna::ctl {

// One value that differs between the room and a file; a side without the
// value (missing, or a unit the side does not have) has present false.
struct Difference {
    std::string key;
    bool inRoom = false;
    Json room;
    bool inFile = false;
    Json file;
};

// Every key with a value on at least one side whose values differ, in key order.
std::vector<Difference> Compare(const Snapshot& room, const Snapshot& file);
// "audio.input1.volume: room 40, file 55"
std::string DescribeDifference(const Difference& d);
// "floorPlan: room 20480 bytes, file none" when the file carries a floor
// plan other than the room's; false when they match or the file has no
// such field (an older file says nothing about it).
bool DescribeFloorPlanDifference(const Snapshot& room, const Snapshot& file, std::string& line);

// The set lines that bring one or more keys to the file's values. Keys that
// one line writes together (a camera's serial settings, a zone's four gains,
// the network parameters) share one write.
struct Write {
    std::vector<std::string> keys;
    std::vector<std::string> lines;  // each sent as the window sends it
    ValueGroup group = ValueGroup::Invalid;
    int unitId = 0;      // a unit's value: written once the unit is registered
    std::string whyNot;  // non-empty: this difference cannot be written
    // Keys the write also needs whose values are not known (the room did not
    // report them): the write waits for a run that reads them.
    std::vector<std::string> unknown;
};

// The value a key should have: the file's, else the room's present one;
// false when neither is known.
using TargetLookup = std::function<bool(const std::string& key, Json& out)>;

// Plans the writes for the differences that the file has a value for. The
// address is left out: moving the room is a step of its own.
std::vector<Write> PlanWrites(const std::vector<Difference>& differences,
                              const TargetLookup& target);

// Which guarded groups the user named with --include.
struct Inclusions {
    bool network = false;
    bool ids = false;
    bool seatplan = false;  // the placed units, written to the tool's database
    bool Allows(ValueGroup group) const;
};
// The --include name that allows a group ("network", "ids", "seatplan").
const char* InclusionFor(ValueGroup group);
// "network,ids" -> both; false with the unknown name.
bool ParseInclusions(const std::string& text, Inclusions& out, std::string& unknown);

}  // namespace varna::ctl
