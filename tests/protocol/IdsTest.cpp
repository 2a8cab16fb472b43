/*
 * Pins down, with tables of accepted and refused samples, which texts IsMacText takes and which
 * numbers count as unit or host IDs. Each check streams its sample, so a failure names the row
 * that broke.
 */
#include <gtest/gtest.h>

#include "protocol/Ids.h"

namespace varna::protocol {
namespace {

TEST(Ids, MacTextIsSixHexadecimalPairsWithDots) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Length and dot count alone don't decide: "0256.ab.00.ff.09." has 17 characters and five dots
    // like a good text, but its dots are misplaced.
    const Case cases[] = {
        {"02.56.aB.00.ff.09", true},
        {"00.00.00.00.00.00", true},
        {"FF.FF.FF.FF.FF.FF", true},
        {"02:56:ab:00:ff:09", false},
        {"02.56.ab.00.ff.0g", false},
        {"zz.zz.zz.zz.zz.zz", false},
        {"02.56.ab.00.ff.0", false},
        {"02.56.ab.00.ff.090", false},
        {"0256.ab.00.ff.09.", false},
        {"02.56.ab.00.ff..9", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMacText(c.text), c.ok) << c.text;
}

TEST(Ids, UnitAndHostIdRanges) {
    struct Case {
        std::int64_t id;
        bool unit;
        bool host;
    };
    // 10255 lies between the accepted 10001 and 14254 yet is refused, so a plain minimum and
    // maximum test would fail.
    const Case cases[] = {
        {10001, true, false},  {14254, true, false},  {10000, false, false},  {10255, false, false},
        {15001, false, false}, {9001, false, false},  {50001, false, true},   {59254, false, true},
        {59255, false, false}, {60001, false, false}, {-10001, false, false}, {0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnitId(c.id), c.unit) << c.id;
        EXPECT_EQ(IsHostId(c.id), c.host) << c.id;
    }
}

}  // namespace
}  // namespace varna::protocol
