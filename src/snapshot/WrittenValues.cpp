/*
 * Turns the text of set lines back into catalogue keys and values. WrittenValues cuts the text at
 * "\r\n" and hands the pieces to ReadLine, which finds the row of kReaders whose prefix starts the
 * line, parses the numbers after it and calls that row's reader. The readers append to one shared
 * output list, so values stand in line order and a key written twice appears twice. A last pass
 * drops keys the catalogue does not know.
 */
#include "WrittenValues.h"

#include <charconv>

#include "ValueCatalog.h"
#include "protocol/Commands.h"

namespace varna::ctl {

namespace {

using Json = nlohmann::json;
using Out = std::vector<WrittenValue>;
using Ints = std::vector<int>;

// What a line's numbers mean; each reader gets the numbers after the prefix.
struct Reader {
    std::string_view prefix;
    // The readers index their numbers without a check, so this must be at least one more than the
    // highest index the reader uses: CameraConfig reads n[6] and needs 7.
    std::size_t count;  // numbers the line carries; 0: a text value
    void (*read)(const Ints& n, std::string_view text, const Ints& registered, Out& out);
};

// Digits separated by commas, nothing else; exactly count of them.
bool ReadInts(std::string_view text, std::size_t count, Ints& out) {
    out.clear();
    while (true) {
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // from_chars takes a minus sign, hence the test for negatives; a number too large for int
        // is refused through ec. Empty text fails here too, which is also how a trailing comma is
        // caught: "1," leaves nothing to parse after the comma.
        if (ec != std::errc() || end == text.data() || n < 0) return false;
        out.push_back(n);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) break;
        if (text.front() != ',') return false;
        text.remove_prefix(1);
    }
    // With count 3, "2,1,30" passes as {2, 1, 30}, while "2,1" is refused although its numbers are
    // well formed.
    return out.size() == count;
}

// The key is passed as a pointer because a string_view cannot itself be a template argument; one
// function body thus serves many rows of the table.
template <const std::string_view* Key>
void RoomNumber(const Ints& n, std::string_view, const Ints&, Out& out) {
    out.push_back({std::string(*Key), n[0]});
}
template <const std::string_view* Key>
void RoomText(const Ints&, std::string_view text, const Ints&, Out& out) {
    out.push_back({std::string(*Key), std::string(text)});
}
void ZoneMode(const Ints& n, std::string_view, const Ints&, Out& out) {
    // Only 0 and 1 have a boolean form; a larger number writes no value rather than counting as
    // true.
    if (n[0] <= 1) out.push_back({std::string(keys::kZoneMode), n[0] == 1});
}
void Registered(const Ints& n, std::string_view, const Ints&, Out& out) {
    out.push_back({std::string(keys::kRegistered), Json::array({n[0]})});
}
void InputVolume(const Ints& n, std::string_view, const Ints&, Out& out) {
    // The first number picks the key and the third is the value; the second is not kept. "1,0,20"
    // gives input 1 the value 20.
    out.push_back({keys::InputVolume(n[0]), n[2]});
}
void OutputVolume(const Ints& n, std::string_view, const Ints&, Out& out) {
    out.push_back({keys::OutputVolume(n[0]), n[2]});
}
void InputSwitch(const Ints& n, std::string_view, const Ints&, Out& out) {
    if (n[1] <= 1) out.push_back({keys::InputSwitch(n[0]), n[1] == 1});
}
// The line carries attenuation steps; the catalogue keeps gains.
void ZoneGains(const Ints& n, std::string_view, const Ints&, Out& out) {
    constexpr int kZoneGainMax = 7;
    for (int o = 1; o <= 4; ++o) {
        // The first number is the zone and the second is passed over, so output 1 reads n[2] and
        // output 4 reads n[5]. Step 2 becomes gain 5 and step 7 becomes gain 0; a step above 7
        // drops that output alone.
        const int step = n[static_cast<std::size_t>(o) + 1];
        if (step <= kZoneGainMax) out.push_back({keys::ZoneGain(n[0], o), kZoneGainMax - step});
    }
}
template <const std::string_view* Field>
void UnitNumber(const Ints& n, std::string_view, const Ints& registered, Out& out) {
    if (n[0] != protocol::cmd::kAllUnits) {
        out.push_back({keys::Unit(n[0], *Field), n[1]});
        return;
    }
    // With no registered IDs a line for all units yields nothing.
    for (int id : registered) out.push_back({keys::Unit(id, *Field), n[1]});
}
void CameraConfig(const Ints& n, std::string_view, const Ints&, Out& out) {
    constexpr int kBaudStep = 100;
    out.push_back({keys::Camera(n[0], "address"), n[1]});
    // The line carries the baud rate in hundreds: 96 comes back as 9600.
    out.push_back({keys::Camera(n[0], "baud"), n[2] * kBaudStep});
    out.push_back({keys::Camera(n[0], "dataBits"), n[3]});
    out.push_back({keys::Camera(n[0], "parity"), n[4]});
    out.push_back({keys::Camera(n[0], "stopBits"), n[5]});
    out.push_back({keys::Camera(n[0], "protocol"), n[6]});
}
void Binding(const Ints& n, std::string_view, const Ints&, Out& out) {
    out.push_back({keys::Binding(n[0], n[1]), n[2]});
}

// These stand at namespace scope because UnitNumber takes their addresses as template arguments,
// which needs static storage.
constexpr std::string_view kMicGain = "micGain";
constexpr std::string_view kHpVol = "hpVol";
constexpr std::string_view kBtnGain = "btnGain";
constexpr std::string_view kType = "type";
constexpr std::string_view kZone = "zone";

// The set lines of the catalogue's rows (see their set functions).
constexpr Reader kReaders[] = {
    {"sys-s-devmode-", 1, RoomNumber<&keys::kDevMode>},
    {"sys-s-mainaud-", 1, RoomNumber<&keys::kLineOutput>},
    {"sys-s-chanaud-", 1, RoomNumber<&keys::kHeadphone>},
    {"sys-s-devid-", 1, RoomNumber<&keys::kHostId>},
    {"sys-s-unitid-", 1, RoomNumber<&keys::kUnitId>},
    {"sys-s-micmax-", 1, RoomNumber<&keys::kMicMax>},
    {"sys-s-micmode-", 1, RoomNumber<&keys::kSpeakMode>},
    {"sys-s-micadd-", 1, Registered},
    {"net-s-amip-", 0, RoomText<&keys::kAudioGroup>},
    {"net-s-unitamip-", 0, RoomText<&keys::kUnitAudioGroup>},
    {"net-s-mask-", 0, RoomText<&keys::kMask>},
    {"net-s-gate-", 0, RoomText<&keys::kGate>},
    {"net-s-mac-", 0, RoomText<&keys::kMac>},
    {"net-s-ip-", 0, RoomText<&keys::kIp>},
    {"pxm-s-pstype-", 1, ZoneMode},
    {"pxm-s-aivol-", 3, InputVolume},
    {"pxm-s-aovol-", 3, OutputVolume},
    {"pxm-s-hc595-", 2, InputSwitch},
    {"pxm-s-psvol-", 6, ZoneGains},
    {"pxm-s-micidps-", 2, UnitNumber<&kZone>},
    {"unit-s-micgain-", 2, UnitNumber<&kMicGain>},
    {"unit-s-hpvol-", 2, UnitNumber<&kHpVol>},
    {"unit-s-btngain-", 2, UnitNumber<&kBtnGain>},
    {"unit-s-mictype-", 2, UnitNumber<&kType>},
    {"came-s-config-", 7, CameraConfig},
    {"came-s-bindid-", 3, Binding},
};

void ReadLine(std::string_view line, const Ints& registered, Out& out) {
    Ints numbers;
    for (const Reader& reader : kReaders) {
        if (line.substr(0, reader.prefix.size()) != reader.prefix) continue;
        const std::string_view rest = line.substr(reader.prefix.size());
        // A text value is taken whole; numbers must be exactly the line's.
        if (reader.count == 0 || ReadInts(rest, reader.count, numbers))
            reader.read(numbers, rest, registered, out);
        // The first matching prefix settles the line even when its numbers were refused, so a
        // malformed line writes nothing. This holds only while no prefix in the table is the start
        // of another.
        return;
    }
}

}  // namespace

std::vector<WrittenValue> WrittenValues(std::string_view text,
                                        const std::vector<int>& registeredIds) {
    constexpr std::string_view kEnd = "\r\n";
    Out out;
    while (!text.empty()) {
        const std::size_t end = text.find(kEnd);
        // Without a final "\r\n", end is npos and substr takes all that is left, so an
        // unterminated last line is still read before the loop breaks.
        ReadLine(text.substr(0, end), registeredIds, out);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + kEnd.size());
    }
    // A key a reader spelled outside the catalogue (a port 9) is no value of it.
    std::erase_if(out, [](const WrittenValue& v) {
        ValueRule rule;
        // Only the existence of a rule counts here; the value is not compared with it.
        return !RuleOf(v.key, rule);
    });
    return out;
}

}  // namespace varna::ctl
