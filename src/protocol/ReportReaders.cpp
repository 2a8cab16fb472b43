/*
 * Turns the payloads of report lines, and the binary level datagram, into small structs. The
 * readers built on FieldCursor take fields in wire order, and a field missing at the line end
 * reads as 0. Readers that return bool put range, digit or sender checks on top of that.
 * ReadListPart appends to a vector that the caller keeps between calls, because one list can
 * arrive in several parts.
 */
#include "ReportReaders.h"

#include <cstdint>
#include <limits>

#include "Lines.h"
#include "Numbers.h"
#include "Reports.h"

namespace varna::protocol {

// As a presence part, "1,12c,13\r\n" appends {12, 1} and {13, 0} and returns More. An empty list
// "0,\r\n" still appends one entry with id 0, and a payload of two characters or fewer is Broken.
ListPart ReadListPart(std::string_view payload, ListKind kind, std::vector<ListEntry>& pending) {
    constexpr std::size_t kFirstEntry = 2;  // after the flag and its ","
    constexpr char kLastPartFlag = '0';
    const bool presence = kind == ListKind::Presence;
    std::uint32_t id = 0;  // wraps like every number reader
    int code = 0;
    for (std::size_t i = kFirstEntry; i < payload.size(); ++i) {
        const char c = payload[i];
        if (c >= '0' && c <= '9') {
            id = id * 10u + static_cast<std::uint32_t>(c - '0');
        } else if (int letter = TypeCodeOfLetter(c)) {
            // A letter does not end the number, so "1c2" is id 12 with code 1; of two letters the
            // later one counts.
            code = letter;
        } else if (c == ',') {
            pending.push_back({static_cast<int>(id), code});
            id = 0;
            if (presence) code = 0;  // a registration entry's letter is never used
        } else if (c == '\r' || (presence && c == '\n')) {
            // The last entry has no ',' after it, so it is stored here. payload[0] exists because
            // the loop starts at index 2.
            pending.push_back({static_cast<int>(id), code});
            return payload[0] == kLastPartFlag ? ListPart::Last : ListPart::More;
        } else {
            return ListPart::Broken;
        }
    }
    return ListPart::Broken;
}

// A payload with only an ID, "5\r\n", gives value 0: the cursor stays at the '\r'.
UnitValue ReadUnitValue(std::string_view payload) {
    FieldCursor cursor(payload, 0);
    UnitValue v;
    v.id = cursor.Next();
    v.value = cursor.Next();
    return v;
}

// Fails only when no state character is present; a state other than '1' counts as closed.
// "1,7,0\r\n" gives opened with id 7.
bool ReadMicEvent(std::string_view payload, MicEvent& event) {
    constexpr std::size_t kIdOffset = 2;
    char state = 0;
    if (!CharAt(payload, 0, state)) return false;
    event.opened = state == '1';
    event.id = ReadField(payload, kIdOffset).value;
    return true;
}

// Fills a local struct first, so out keeps its old content when the report is rejected.
bool ReadZoneLevels(std::string_view payload, ZoneLevels& out) {
    FieldCursor cursor(payload, 0);
    ZoneLevels read;
    read.zone = cursor.Next();
    cursor.Next();  // the number after the zone is not used
    for (int i = 0; i + 1 < kOutputCount; ++i) read.levels[i] = cursor.Next();
    // The fourth level runs to the line end, commas included, so a report
    // with extra fields spoils that level instead of being taken as valid.
    const std::size_t start = cursor.Position();
    std::size_t end = start;
    while (end < payload.size() && payload[end] != '\r') ++end;
    // A ',' counts as 44 - 48 = -4, so "7,1" folds to 7, 66, 661 and fails the range check below.
    read.levels[kOutputCount - 1] = FoldDigits(payload.substr(start, end - start));
    if (read.zone < 1 || read.zone > kZoneCount) return false;
    for (int level : read.levels) {
        if (level < 0 || level > kMaxZoneLevel) return false;
    }
    out = read;
    return true;
}

// Appends to ids without clearing them, and zone is written even when the result is false. Zone 0
// is accepted here, unlike in ReadZoneLevels.
bool ReadZoneMembers(std::string_view payload, int& zone, std::vector<int>& ids) {
    FieldCursor cursor(payload, 0);
    zone = cursor.Next();
    if (zone < 0 || zone > kZoneCount) return false;
    cursor.Next();  // skipped
    while (!cursor.AtLineEnd()) ids.push_back(cursor.Next());
    return true;
}

// Works in two passes: all six numbers are checked into values first, then copied, so a rejected
// line leaves out unchanged. "came-r-config-1,3,96,8,0,1,2\r\n" gives camera 1, address 3 and
// baudDiv100 96.
bool ReadCameraConfig(std::string_view line, CameraConfig& out) {
    constexpr std::size_t kCameraOffset = 14;
    constexpr std::size_t kNumbersOffset = 16;
    int camera = 0;
    if (!DigitAt(line, kCameraOffset, camera)) return false;
    const std::string_view text = line.substr(0, line.size() - 2);  // CharAt proved "\r\n" follows
    // The order here is the order of the numbers on the line.
    int* const fields[] = {&out.address, &out.baudDiv100, &out.dataBits,
                           &out.parity,  &out.stopBits,   &out.protocol};
    int values[6] = {};
    std::size_t pos = kNumbersOffset;
    for (int& value : values) {
        // pos may be one past the end after the last number; the clamp makes further numbers
        // empty, which read as 0.
        const std::size_t start = pos < text.size() ? pos : text.size();
        const Field field = ReadField(text, start);
        std::int64_t exact = 0;
        for (std::size_t i = start; i < field.end; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            // A number an int cannot hold would wrap into a small or
            // negative one: the line is dropped instead.
            exact = exact * 10 + (text[i] - '0');
            if (exact > std::numeric_limits<int>::max()) return false;
        }
        value = field.value;
        pos = field.end + 1;
    }
    out.camera = camera;
    for (int i = 0; i < 6; ++i) *fields[i] = values[i];
    return true;
}

CameraBinding ReadCameraBinding(std::string_view payload) {
    FieldCursor cursor(payload, 0);
    CameraBinding b;
    b.camera = cursor.Next();
    b.preset = cursor.Next();
    b.unitId = cursor.Next();
    return b;
}

// Where a line type repeats, its last occurrence counts. The sender check applies only if an
// address line was seen, and out is unchanged on false.
bool ReadLanAnswer(std::string_view datagram, Ipv4 source, LanAnswer& out) {
    LanAnswer answer;
    ForEachLine(AsText(datagram), [&](std::string_view line) {
        if (line.starts_with(report::kIp)) {
            answer.hasIp = true;
            answer.ip = InetAddr(TextFrom(line, report::kIp.size()));
        } else if (line.starts_with(report::kMac)) {
            answer.hasMac = true;
            answer.mac = TextFrom(line, report::kMac.size());
        }
    });
    if (answer.hasIp && answer.ip != source) return false;
    out = answer;
    return true;
}

// Bytes 0x01 0x2C give 1 * 256 + 44 = 300. A lone byte 0x01 gives 256 in the first level and 0 in
// the others.
bool DecodeLevels(std::string_view bytes, Levels& out) {
    if (bytes.size() > static_cast<std::size_t>(kLevelDatagramBytes)) return false;
    auto byteAt = [&](std::size_t i) -> std::uint16_t {
        // The cast stops a signed char from extending its sign: 0xFF must read as 255, not as -1.
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::uint16_t>((byteAt(2 * i) << 8) | byteAt(2 * i + 1));
    }
    return true;
}

}  // namespace varna::protocol
