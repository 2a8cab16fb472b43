/*
 * Checks that WrittenValues turns command lines back into catalogue keys and values. The first
 * test goes round the catalogue: each row with a setter gets sample numbers and a sample value,
 * the setter writes its lines, and reading them must give that key and value again. The second
 * reads fixed lines with known results, among them lines that must yield nothing. Both look pairs
 * up through Holds, so the order of the result does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/Commands.h"
#include "snapshot/ValueCatalog.h"
#include "snapshot/WrittenValues.h"

namespace varna::ctl {
namespace {

using Json = nlohmann::json;

// A value every check of the rule accepts.
Json SampleOf(const ValueRow& row) {
    switch (row.rule.kind) {
        case ValueKind::Number:
            // The top of the row's own range is in range whatever the row, so a new number row
            // needs no entry here; only the unit type takes a fixed 7.
            return row.kind == KeyParts::Kind::Unit && row.field == "type" ? 7 : row.rule.max;
        case ValueKind::Choice:
            return 9600;
        case ValueKind::Switch:
            return true;
        case ValueKind::Address:
            return row.key == keys::kMask ? "255.255.0.0" : "10.1.2.3";
        case ValueKind::Group:
            return "239.1.2.3";
        case ValueKind::Mac:
            return "00.1a.2b.3c.4d.5e";
        case ValueKind::HostId:
            return 50003;
        case ValueKind::UnitId:
            return 10004;
        case ValueKind::UnitIdList:
            return Json::array({10003});
        case ValueKind::BindingId:
            return 10003;
        // A kind without a case gets null, so a settable row of a new kind needs its own sample
        // above.
        default:
            return nullptr;
    }
}

// The port comes from the caller: a row with two ports gets 2 and 3, so a swap of the two gives
// another key.
int SampleNumber(ValueRow::Numbers from, int port) {
    switch (from) {
        case ValueRow::Numbers::Port:
            return port;
        case ValueRow::Numbers::Camera:
            return 3;
        case ValueRow::Numbers::Preset:
            return 7;
        case ValueRow::Numbers::UnitId:
            return 10003;
        default:
            return 0;
    }
}

// Other pairs in the list are ignored, as one set line may write several values. Json equality
// keeps types apart: true does not match 1.
bool Holds(const std::vector<WrittenValue>& written, const std::string& key, const Json& value) {
    for (const WrittenValue& v : written)
        if (v.key == key && v.value == value) return true;
    return false;
}

// Every value the catalogue can write is read back from its own set lines,
// so a change to either side that the other does not follow shows here.
TEST(WrittenValuesTest, EverySetLineOfTheCatalogueReadsBackAsItsKeyAndValue) {
    int settable = 0;
    for (const ValueRow& row : CatalogueRows()) {
        if (row.set == nullptr) continue;
        ++settable;
        const int a = SampleNumber(row.a, 2);
        const int b = SampleNumber(row.b, 3);
        const std::string key = SpellKey(row, a, b);
        const Json value = SampleOf(row);
        // Answers a setter that asks for other values to fill its line. The key under test gives
        // the value being set, any other key the sample of its row, and a key that does not split
        // gives false with out left alone.
        const auto target = [&](const std::string& other, Json& out) {
            KeyParts parts;
            if (!SplitKey(other, parts)) return false;
            out = other == key ? value : SampleOf(*parts.row);
            return true;
        };
        const Json empty = Json::array();
        const SetInput in{value, &empty, target};
        std::vector<std::string> lines;
        std::string whyNot;
        // A refused sample ends the whole test here, while a failed read-back below lets the
        // remaining rows run.
        ASSERT_TRUE(row.set(in, a, b, lines, whyNot)) << key << ": " << whyNot;
        std::string text;
        for (const std::string& line : lines) text += line;
        EXPECT_TRUE(Holds(WrittenValues(text), key, value)) << key << " from " << text;
    }
    // Without this the test would pass on a catalogue that is empty or has lost its setters.
    EXPECT_GT(settable, 20);
}

TEST(WrittenValuesTest, ReadsTheWireFormsAndDropsWhatIsNoValue) {
    namespace cmd = protocol::cmd;
    const std::vector<int> registered = {10001, 10002};
    struct Case {
        std::string line;
        std::vector<WrittenValue> expected;
    };
    // In the first case a gain is 7 minus its step: steps 0, 7, 3, 1 read back as 7, 0, 4, 6.
    const Case cases[] = {
        // The wire carries attenuation steps, the catalogue gains.
        {cmd::SetZoneGains(2, 0, 7, 3, 1),
         {{"zones.zone2.output1.gain", 7},
          {"zones.zone2.output2.gain", 0},
          {"zones.zone2.output3.gain", 4},
          {"zones.zone2.output4.gain", 6}}},
        // Every unit at once is every registered unit.
        {cmd::SetMicGain(cmd::kAllUnits, 4),
         {{"unit.10001.micGain", 4}, {"unit.10002.micGain", 4}}},
        // The switch goes with the input's volume, as the audio page sends it.
        {cmd::SetInputSwitch(1, cmd::OnOff::On, 30),
         {{"audio.input1.switch", true}, {"audio.input1.volume", 30}}},
        {cmd::SetNetwork("255.255.255.0", "10.0.0.1", "00.11.22.33.44.55", "10.0.0.9"),
         {{"network.mask", "255.255.255.0"},
          {"network.gate", "10.0.0.1"},
          {"network.mac", "00.11.22.33.44.55"},
          {"network.ip", "10.0.0.9"}}},
        // Nothing of the catalogue: queries, microphones, resets, bad numbers.
        {cmd::GetMicMax() + cmd::SetMicOn(cmd::OnOff::On, 10001) + cmd::FactoryReset(), {}},
        {"pxm-s-aivol-9,2,5\r\npxm-s-aivol-1,2\r\nunit-s-micgain-x,3\r\nsys-s-micmax--1\r\n", {}},
        {"unit-s-micgain-99999,3\r\n", {}},  // no unit ID
    };
    for (const Case& c : cases) {
        const auto written = WrittenValues(c.line, registered);
        // Equal sizes and every expected pair found mean nothing extra was read, since no case
        // lists a pair twice. For the empty cases this is the whole check.
        ASSERT_EQ(written.size(), c.expected.size()) << c.line;
        for (const WrittenValue& v : c.expected)
            EXPECT_TRUE(Holds(written, v.key, v.value)) << c.line << " " << v.key;
    }
}

}  // namespace
}  // namespace varna::ctl
