/*
 * Reads the report lines of a room's datagram and applies them to the room's state and unit
 * records. Parse resets the per-datagram flags, passes the lines to Dispatch, which finds a
 * handler by prefix in a constant table, and then tells the host which kinds of values changed.
 * Handlers write state_ or records found through units_, collect bits in changes_ and call the
 * host directly for events that need more detail. Lists that come in several parts gather in
 * pending maps until their last part. An accepted change of address sets stopped_, which skips the
 * remaining lines.
 */
#include "ReportDispatcher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Lines.h"
#include "protocol/Numbers.h"
#include "protocol/ReportReaders.h"
#include "protocol/Reports.h"
#include "state/CUnitIcon.h"
#include "state/DeviceState.h"
#include "state/DispatcherHost.h"
#include "state/UnitLists.h"

namespace varna {

namespace cmd = protocol::cmd;
namespace report = protocol::report;
using protocol::CharAt;
using protocol::DigitAt;
using protocol::TextFrom;

// The dispatch table in its test order: the first prefix standing at offset 0
// of a line decides. No prefix is the start of another (checked at compile
// time), so at most one row can match a line and the rows may be
// looked up by a few of their bytes: a line is compared only with the rows
// that share its bytes 0, 6 and 9 (rows shorter than 10 bytes are always
// compared), still in table order.
struct DispatchTable {
    using D = ReportDispatcher;
    // A new row needs only a prefix and a handler, since the lookup data is built from this array.
    // Rows with OnIgnored name reports that are recognised but change nothing.
    static constexpr D::Route kRoutes[] = {
        {report::kAck, &D::Call<&D::OnAck>},
        {report::kVersion, &D::Call<&D::OnVersion>},
        {report::kMicAdd, &D::Call<&D::OnMicAdd>},
        {report::kMicReg, &D::Call<&D::OnMicReg>},
        {report::kMicRegContinue, &D::Call<&D::OnMicRegContinue>},
        {report::kMicValid, &D::Call<&D::OnMicValid>},
        {report::kMicType, &D::Call<&D::OnMicType>},
        {report::kMicOn, &D::Call<&D::OnMicOn>},
        {report::kMicGain, &D::Call<&D::OnMicGain>},
        {report::kHpVol, &D::Call<&D::OnHpVol>},
        {report::kBtnGain, &D::Call<&D::OnBtnGain>},
        {report::kRxPChn, &D::Call<&D::OnIgnored>},
        {report::kMicChnOn, &D::Call<&D::OnMicChnOn>},
        {report::kMainAud, &D::Call<&D::OnMainAud>},
        {report::kChanAud, &D::Call<&D::OnChanAud>},
        {report::kRxIdChn, &D::Call<&D::OnRxIdChn>},
        {report::kMicMax, &D::Call<&D::OnMicMax>},
        {report::kMicMode, &D::Call<&D::OnMicMode>},
        {report::kIp, &D::Call<&D::OnIp>},
        {report::kMask, &D::Call<&D::OnMask>},
        {report::kGate, &D::Call<&D::OnGate>},
        {report::kMac, &D::Call<&D::OnMac>},
        {report::kAmip, &D::Call<&D::OnAmip>},
        {report::kUnitAmip, &D::Call<&D::OnUnitAmip>},
        {report::kDevId, &D::Call<&D::OnDevId>},
        {report::kUnitId, &D::Call<&D::OnUnitId>},
        {report::kDevMode, &D::Call<&D::OnDevMode>},
        {report::kDefIp, &D::Call<&D::OnDefIp>},
        {report::kSysDefault, &D::Call<&D::OnSysDefault>},
        {report::kDspDefault, &D::Call<&D::OnDspDefault>},
        {report::kAoDefault, &D::Call<&D::OnAoDefault>},
        {report::kAoVol, &D::Call<&D::OnIgnored>},
        {report::kAoBass, &D::Call<&D::OnIgnored>},
        {report::kAoTreble, &D::Call<&D::OnIgnored>},
        {report::kAiVol, &D::Call<&D::OnAiVol>},
        {report::kAoVolume, &D::Call<&D::OnAoVol>},
        {report::kHc595, &D::Call<&D::OnHc595>},
        {report::kManId, &D::Call<&D::OnManId>},
        {report::kCameraConfig, &D::Call<&D::OnCameraConfig>},
        {report::kCameraBind, &D::Call<&D::OnCameraBind>},
        {report::kZoneMode, &D::Call<&D::OnZoneMode>},
        {report::kZoneGains, &D::Call<&D::OnZoneGains>},
        {report::kMicZone, &D::Call<&D::OnMicZone>},
        {report::kZoneMembers, &D::Call<&D::OnZoneMembers>},
        {report::kSysZoneMembers, &D::Call<&D::OnZoneMembers>},
        {report::kLoad, &D::Call<&D::OnIgnored>},
    };

    // The first 16 bytes of a prefix as two words with a mask, so most rows
    // are told apart by two compares; longer prefixes compare the rest.
    static constexpr std::size_t kHeadBytes = 16;
    // The mask has 0xFF for each byte the prefix really has. A 12-byte prefix such as
    // "pxm-r-aivol-" fills mask[0] and the first four bytes of mask[1]; the other bytes of a line
    // are masked out before the compare.
    struct Head {
        std::uint64_t word[2] = {};
        std::uint64_t mask[2] = {};
    };
    static Head LoadHead(std::string_view text) {
        unsigned char bytes[kHeadBytes] = {};
        unsigned char ones[kHeadBytes] = {};
        const std::size_t n = std::min(text.size(), kHeadBytes);
        std::memcpy(bytes, text.data(), n);
        std::memset(ones, 0xFF, n);
        Head head;
        // Prefixes and lines are both loaded by memcpy, so the byte order of the machine does not
        // affect the compare and the text needs no alignment.
        std::memcpy(head.word, bytes, kHeadBytes);
        std::memcpy(head.mask, ones, kHeadBytes);
        return head;
    }

    // A line's first 16 bytes (zero-padded); lines hold no zero byte.
    static Head LoadLineHead(std::string_view line) {
        // The mask stays zero here; Matches uses only the row's mask.
        Head head;
        if (line.size() >= kHeadBytes) {
            std::memcpy(head.word, line.data(), kHeadBytes);
        } else {
            // A short line goes through a zeroed buffer, because copying 16 bytes straight from it
            // would read past its end.
            unsigned char bytes[kHeadBytes] = {};
            std::memcpy(bytes, line.data(), line.size());
            std::memcpy(head.word, bytes, kHeadBytes);
        }
        return head;
    }

    static constexpr std::size_t kKeyBytes = 10;  // bytes 0, 6 and 9 form the key
    static unsigned char Key(std::string_view text) {
        // The text must have at least 10 bytes. The cast keeps the sum modulo 256, so it always
        // fits byKey: "pxm-r-aivol-" gives 112 + 7 * 97 + 31 * 111 = 4232, which is key 136.
        // Prefixes that collide merely share a list, as Matches still compares them in full.
        return static_cast<unsigned char>(text[0] + 7 * text[6] + 31 * text[9]);
    }

    // Row numbers per key, in table order, and the rows too short for a key.
    std::array<std::vector<unsigned char>, 256> byKey;
    std::vector<unsigned char> shortRows;
    // Indexed by row number like kRoutes, for long and short rows alike.
    std::array<Head, std::size(kRoutes)> heads;

    DispatchTable() {
        static_assert(std::size(kRoutes) <= 256, "row numbers are kept in one byte");
        for (std::size_t i = 0; i < std::size(kRoutes); ++i) {
            const std::string_view prefix = kRoutes[i].prefix;
            const auto row = static_cast<unsigned char>(i);
            // Such a prefix has no byte 9 to build a key from, and the line's own byte 9 could be
            // anything, so the row cannot be filed under one key.
            if (prefix.size() < kKeyBytes) {
                shortRows.push_back(row);
            } else {
                byKey[Key(prefix)].push_back(row);
            }
            heads[i] = LoadHead(prefix);
        }
    }

    bool Matches(unsigned char row, const Head& line, std::string_view text) const {
        const Head& head = heads[row];
        const std::string_view prefix = kRoutes[row].prefix;
        // This must come first: it ensures that the bytes under the mask belong to the line and
        // that memcmp below stays inside it.
        if (text.size() < prefix.size()) return false;
        if ((line.word[0] & head.mask[0]) != head.word[0]) return false;
        if ((line.word[1] & head.mask[1]) != head.word[1]) return false;
        return prefix.size() <= kHeadBytes ||
               std::memcmp(text.data() + kHeadBytes, prefix.data() + kHeadBytes,
                           prefix.size() - kHeadBytes) == 0;
    }

    static constexpr bool PrefixFree() {
        for (const D::Route& a : kRoutes) {
            for (const D::Route& b : kRoutes) {
                // Two rows with the same prefix fail here as well, since a text starts with
                // itself, and so does an empty prefix.
                if (&a != &b && b.prefix.starts_with(a.prefix)) return false;
            }
        }
        return true;
    }

    static const DispatchTable& Get() {
        // Built once, on the first call, and only read afterwards; C++ makes the initialisation of
        // a local static thread-safe.
        static const DispatchTable table;
        return table;
    }
};

// The key lookup relies on it: at most one row can match any line.
static_assert(DispatchTable::PrefixFree());

namespace {

constexpr int kUnknownUnitTypeOffset = 1;  // stored type = reported code - 1
constexpr std::uint8_t kDefaultEffect = 8;
constexpr std::uint8_t kDefaultEqBand = 20;
constexpr int kCameraDigitLimit = 5;  // camera digits 0 to 4 go to the window
constexpr int kLastChannelSlot = DeviceState::kChannelCount - 1;
// A room has at most 5 x 254 unit IDs; a peer that keeps sending list parts
// that never end must not grow the pending lists without bound.
constexpr std::size_t kMaxPendingEntries = 4096;
// Unusable addresses told per room: a peer that names a new one in every
// report must not grow the list (or the messages) without bound.
constexpr std::size_t kMaxUnusableTold = 16;

void AddPending(std::map<int, int>& pending, const std::vector<protocol::ListEntry>& entries) {
    for (const auto& e : entries) {
        // A full map still takes a new type code for an ID it already holds; only new IDs are
        // dropped. The bound of 4096 leaves ample room over the 5 x 254 = 1270 possible IDs. Where
        // an ID is repeated, the later entry wins.
        if (pending.size() < kMaxPendingEntries || pending.count(e.id)) pending[e.id] = e.typeCode;
    }
}

const std::string& UnnamedLabelGbk() {
    // Converted once and kept, so the returned reference stays valid. The label has to be GBK
    // because it is joined to unit names in the text CameraMicOpened takes.
    static const std::string label = gbk::FromUtf8("未命名");
    return label;
}

}  // namespace

void ReportDispatcher::Parse(std::string_view datagram) {
    // Both flags belong to one datagram; left over from the last one, they would report old
    // changes or skip every line.
    changes_ = 0;
    stopped_ = false;
    host_.RestartActivityTimers();
    protocol::ForEachLine(protocol::AsText(datagram), [this](std::string_view line) {
        // Tested per line because the handler that sets stopped_ cannot end the walk over the
        // lines itself.
        if (!stopped_) Dispatch(line);
    });
    // Called even when no bit was set or the address moved, so the host hears of each datagram
    // once.
    host_.ReportsHandled(changes_);
    TellUnusableAddresses();
}

void ReportDispatcher::Dispatch(std::string_view line) {
    const DispatchTable& table = DispatchTable::Get();
    const DispatchTable::Head head = DispatchTable::LoadLineHead(line);
    // Stops at the first row that matches, runs its handler and reports whether there was one.
    auto tryRows = [&](const std::vector<unsigned char>& rows) {
        for (unsigned char row : rows) {
            if (table.Matches(row, head, line)) {
                DispatchTable::kRoutes[row].handler(*this, line);
                return true;
            }
        }
        return false;
    };
    // The length test guards Key, which reads byte 9. A long line that finds nothing under its key
    // may still belong to a short row, so it falls through to them; a line no row matches is
    // dropped without effect.
    if (line.size() >= DispatchTable::kKeyBytes && tryRows(table.byKey[DispatchTable::Key(line)])) {
        return;
    }
    tryRows(table.shortRows);
}

void ReportDispatcher::NoteUnusableAddress(protocol::Ipv4 address, std::string why) {
    // An address already told, or already waiting from this datagram, is not queued again. The
    // limit counts both lists together: with 14 told and 2 waiting, a new address is dropped.
    if (std::find(unusableTold_.begin(), unusableTold_.end(), address) != unusableTold_.end()) {
        return;
    }
    for (const UnusableAddress& u : unusableToTell_) {
        if (u.address == address) return;
    }
    if (unusableTold_.size() + unusableToTell_.size() >= kMaxUnusableTold) return;
    unusableToTell_.push_back({address, std::move(why)});
}

// Last in Parse: a message shown from here may run other events, this room's
// next datagram among them, and nothing of this one is left to handle.
void ReportDispatcher::TellUnusableAddresses() {
    if (unusableToTell_.empty()) return;
    // The queue is emptied and the addresses are marked as told before the first call to the host.
    // If that call lets another datagram through Parse, the same address is not queued again and
    // the list being walked here does not change.
    const std::vector<UnusableAddress> tell = std::exchange(unusableToTell_, {});
    for (const UnusableAddress& u : tell) unusableTold_.push_back(u.address);
    for (const UnusableAddress& u : tell) host_.UnusableAddress(u.address, u.why);
}

// --- presence and registration ---

void ReportDispatcher::OnAck(std::string_view) {
    host_.OnAckReport();
}

void ReportDispatcher::OnVersion(std::string_view line) {
    // Stored before the host is told, so the new version is already in the state during that call.
    state_.version = TextFrom(line, report::kVersion.size());
    host_.OnVersionReport();
    changes_ |= kRoomListChanged;
}

void ReportDispatcher::OnMicAdd(std::string_view) {
    // The line itself is not read: a report of an added unit only prompts a query for the
    // registration list.
    host_.Send(cmd::GetMicRegUnterminated());
}

void ReportDispatcher::OnMicReg(std::string_view line) {
    ReadRegistrationPart(line.substr(report::kMicReg.size()));
}

void ReportDispatcher::OnMicRegContinue(std::string_view line) {
    ReadRegistrationPart(line.substr(report::kMicRegContinue.size()));
}

// Serves the first part and the continuations, which differ only in their prefix. Entries of the
// final part are added before the test for it, so the merge sees the whole list; until then the
// host is told nothing.
void ReportDispatcher::ReadRegistrationPart(std::string_view payload) {
    std::vector<protocol::ListEntry> entries;
    const protocol::ListPart part =
        protocol::ReadListPart(payload, protocol::ListKind::Registration, entries);
    AddPending(units_.pendingRegistration, entries);
    if (part != protocol::ListPart::Last) return;
    units_.MergeRegistration();
    host_.RegistrationListed();
}

void ReportDispatcher::OnMicValid(std::string_view line) {
    std::vector<protocol::ListEntry> entries;
    const protocol::ListPart part = protocol::ReadListPart(line.substr(report::kMicValid.size()),
                                                           protocol::ListKind::Presence, entries);
    // Presence has its own pending map, so its parts do not mix with those of a registration list
    // that arrives in between.
    AddPending(units_.pendingValid, entries);
    if (part != protocol::ListPart::Last) return;
    units_.ApplyPresence();
    host_.PresenceListed();
    changes_ |= kUnitMapChanged;
}

// --- unit reports ---

void ReportDispatcher::OnMicType(std::string_view line) {
    const protocol::UnitValue v = protocol::ReadUnitValue(line.substr(report::kMicType.size()));
    CUnitIcon* unit = units_.FindRegistered(v.id);
    if (!unit) return;
    // Type code 3 is stored as 2, while the host below gets the code as reported.
    unit->info.type = static_cast<std::uint8_t>(v.value - kUnknownUnitTypeOffset);
    host_.UnitTypeReported(*unit, v.value);
    changes_ |= kUnitMapChanged;
}

void ReportDispatcher::OnMicOn(std::string_view line) {
    protocol::MicEvent event;
    if (!protocol::ReadMicEvent(line.substr(report::kMicOn.size()), event)) return;
    // Only openings go on to the camera views, and no state changes here: the open channels are
    // kept by OnMicChnOn. A unit that is not registered is still announced, with the unnamed label
    // and its ID.
    if (!event.opened) return;
    const CUnitIcon* unit = units_.FindRegistered(event.id);
    const std::string label =
        (unit ? unit->info.name : UnnamedLabelGbk()) + " " + std::to_string(event.id);
    host_.CameraMicOpened(label, event.id);
}

// Shared by the three level reports; the member pointer says which level to write, and readBit
// marks that level as reported. Units that are not registered are skipped. No bit of changes_ is
// set, since UnitChanged already names the unit.
void ReportDispatcher::SetUnitLevel(std::string_view line, std::size_t prefixLength,
                                    int UnitInfo::*field, unsigned readBit) {
    const protocol::UnitValue v = protocol::ReadUnitValue(line.substr(prefixLength));
    CUnitIcon* unit = units_.FindRegistered(v.id);
    if (!unit) return;
    unit->info.*field = v.value;
    unit->info.levelsRead |= readBit;
    host_.UnitChanged(*unit, UnitChange::Levels);
}

void ReportDispatcher::OnMicGain(std::string_view line) {
    SetUnitLevel(line, report::kMicGain.size(), &UnitInfo::micGain, kMicGainRead);
}
void ReportDispatcher::OnHpVol(std::string_view line) {
    SetUnitLevel(line, report::kHpVol.size(), &UnitInfo::hpVol, kHpVolRead);
}
void ReportDispatcher::OnBtnGain(std::string_view line) {
    SetUnitLevel(line, report::kBtnGain.size(), &UnitInfo::btnGain, kBtnGainRead);
}

void ReportDispatcher::OnIgnored(std::string_view) {}

// --- open channels ---

void ReportDispatcher::OnMicChnOn(std::string_view line) {
    // The position in the list is the channel and 0 means nobody: "12,0,7\r" puts unit 12 in slot
    // 0, empties slot 1 and puts unit 7 in slot 2. A number counts once a comma or "\r" ends it,
    // and slots the list does not reach keep what they hold.
    int slot = 0;
    std::uint32_t id = 0;  // wraps like every number reader
    for (std::size_t i = report::kMicChnOn.size(); i < line.size(); ++i) {
        const char c = line[i];
        if (c == ',') {
            SetChannel(slot, static_cast<int>(id));
            if (slot < kLastChannelSlot) ++slot;  // extra entries pile into the last slot
            id = 0;
        } else if (c == '\r') {
            SetChannel(slot, static_cast<int>(id));
            break;
        } else {
            id = id * 10u + static_cast<std::uint32_t>(static_cast<int>(c) - '0');
        }
    }
    changes_ |= kUnitMapChanged;
}

void ReportDispatcher::SetChannel(int slot, int id) {
    CUnitIcon*& held = state_.openChannels[slot];
    // The same unit stays as it is. An empty slot is looked up again with each report, so a unit
    // registered in the meantime gets its place.
    if (held && held->info.id == id) return;
    // The old unit must lose its mark before the slot is overwritten, because this pointer is the
    // only way to it here. An ID that is not registered leaves the slot empty.
    if (held) held->info.micOn = false;
    held = id != 0 ? units_.FindRegistered(id) : nullptr;
    if (held) held->info.micOn = true;
}

// --- one-digit settings ---

bool ReportDispatcher::ReadDigitSetting(std::string_view line, std::size_t offset, int& field) {
    int digit = 0;
    if (!DigitAt(line, offset, digit)) return false;  // nothing there: the report is ignored
    // The digit is stored as read, with no range check, and the settings bit is raised even when
    // the value is the same. A report without a digit leaves both field and bits alone.
    field = digit;
    changes_ |= kSettingsChanged;
    return true;
}

void ReportDispatcher::OnMainAud(std::string_view line) {
    ReadDigitSetting(line, report::kMainAud.size(), state_.mainAud);
}
void ReportDispatcher::OnChanAud(std::string_view line) {
    ReadDigitSetting(line, report::kChanAud.size(), state_.chanAud);
}
void ReportDispatcher::OnRxIdChn(std::string_view) {
    // Nothing from the line is stored; it only marks the settings as changed.
    changes_ |= kSettingsChanged;
}
void ReportDispatcher::OnMicMax(std::string_view line) {
    ReadDigitSetting(line, report::kMicMax.size(), state_.micMax);
}
void ReportDispatcher::OnMicMode(std::string_view line) {
    ReadDigitSetting(line, report::kMicMode.size(), state_.micMode);
}
void ReportDispatcher::OnDevMode(std::string_view line) {
    ReadDigitSetting(line, report::kDevMode.size(), state_.devMode);
}

// --- network ---

void ReportDispatcher::OnIp(std::string_view line) {
    protocol::Ipv4 address = 0;
    // Text that is no address must not move the room to 255.255.255.255.
    if (!protocol::ParseIpv4(TextFrom(line, report::kIp.size()), address)) return;
    // Raised before the comparison, so a report that repeats the known address also refreshes the
    // views.
    changes_ |= kRoomListChanged | kSettingsChanged;
    if (address == host_.Address()) return;
    // Taking such an address would store it and send every poll there (to a
    // multicast group, say): the room keeps its address and its link.
    std::string why;
    // The mask is the one last reported, so a mask line earlier in the same datagram already
    // counts.
    if (!protocol::IsDeviceAddress(address, state_.mask, why)) {
        NoteUnusableAddress(address, std::move(why));
        return;
    }
    // Set before the move and whatever its outcome: if the views refuse the address, the remaining
    // lines are skipped all the same.
    stopped_ = true;  // the link closes: the rest of the datagram belongs to no link
    host_.MoveToAddress(address);
}

void ReportDispatcher::OnMask(std::string_view line) {
    // Kept without the refusal OnIp makes for bad text. Later address reports are judged against
    // this mask.
    state_.mask = protocol::InetAddr(TextFrom(line, report::kMask.size()));
    changes_ |= kSettingsChanged;
}

void ReportDispatcher::OnGate(std::string_view line) {
    state_.gate = protocol::InetAddr(TextFrom(line, report::kGate.size()));
    changes_ |= kSettingsChanged;
}

void ReportDispatcher::OnMac(std::string_view line) {
    state_.mac = TextFrom(line, report::kMac.size());
    changes_ |= kSettingsChanged;
}

void ReportDispatcher::OnAmip(std::string_view line) {
    const protocol::Ipv4 address = protocol::InetAddr(TextFrom(line, report::kAmip.size()));
    changes_ |= kSettingsChanged;
    if (address == state_.amip) return;
    state_.amip = address;
    host_.LevelGroupChanged();
}

void ReportDispatcher::OnUnitAmip(std::string_view line) {
    const protocol::Ipv4 address = protocol::InetAddr(TextFrom(line, report::kUnitAmip.size()));
    changes_ |= kSettingsChanged;
    if (address == state_.unitAmip) return;
    state_.unitAmip = address;
    host_.LevelGroupChanged();
}

void ReportDispatcher::OnDevId(std::string_view line) {
    state_.devId = protocol::FoldDigits(TextFrom(line, report::kDevId.size()));
    changes_ |= kRoomListChanged | kSettingsChanged;
}

void ReportDispatcher::OnUnitId(std::string_view line) {
    state_.unitId = protocol::FoldDigits(TextFrom(line, report::kUnitId.size()));
    changes_ |= kRoomListChanged | kSettingsChanged;
}

void ReportDispatcher::OnDefIp(std::string_view line) {
    // No change bit is raised for this value.
    state_.defaultIp =
        TextFrom(line, report::kDefIp.size()).substr(0, DeviceState::kDefaultIpCapacity);
}

// --- resets ---

void ReportDispatcher::OnSysDefault(std::string_view) {
    // The stored values are not reset here; the answers to these queries bring the new ones in
    // through the ordinary handlers.
    host_.Send(cmd::FactoryResetQueries());
}

void ReportDispatcher::OnDspDefault(std::string_view) {
    // The effect becomes 8 and all seven bands 20 at once, without waiting for the answer to the
    // query sent below.
    state_.effect = kDefaultEffect;
    state_.eqBands.fill(kDefaultEqBand);
    host_.Send(cmd::GetDspTone());
}

void ReportDispatcher::OnAoDefault(std::string_view) {
    host_.Send(cmd::GetAoTone());
}

// --- audio inputs and outputs ---

// "pxm-r-aivol-" and its kin: digit n (1 to 4) at 12 and "," at 13.
bool ReportDispatcher::ReadVolume(std::string_view line, int& index) {
    constexpr std::size_t kSelectorOffset = 12;
    constexpr std::size_t kCommaOffset = 13;
    char comma = 0;
    int n = 0;
    // The comma also rules out selectors of two digits: in "12," the character at 13 is "2". The
    // offsets are fixed, so a report read this way needs a prefix of exactly 12 bytes. The index
    // handed back counts from 0.
    if (!CharAt(line, kCommaOffset, comma) || comma != ',') return false;
    if (!DigitAt(line, kSelectorOffset, n) || n < 1 || n > DeviceState::kInputCount) return false;
    index = n - 1;
    return true;
}

void ReportDispatcher::OnAiVol(std::string_view line) {
    int index = 0;
    if (!ReadVolume(line, index)) return;
    // The 2 skips the selector and its comma: in "pxm-r-aivol-3,25" the value starts at offset 14,
    // and 25 goes to aiVol[2].
    state_.aiVol[index] = protocol::FoldDigits(TextFrom(line, report::kAiVol.size() + 2));
    changes_ |= kSettingsChanged;
}

void ReportDispatcher::OnAoVol(std::string_view line) {
    int index = 0;
    if (!ReadVolume(line, index)) return;
    state_.aoVol[index] = protocol::FoldDigits(TextFrom(line, report::kAoVolume.size() + 2));
    changes_ |= kSettingsChanged;
}

void ReportDispatcher::OnHc595(std::string_view line) {
    int index = 0;
    char state = 0;
    if (!ReadVolume(line, index) || !CharAt(line, report::kHc595.size() + 2, state)) return;
    // Any character but "0" counts as on; a line that ends before it is ignored.
    state_.inputSwitch[index] = state != '0';
    changes_ |= kSettingsChanged;
}

// --- manual ID writing ---

void ReportDispatcher::OnManId(std::string_view line) {
    int digit = 0;
    if (!DigitAt(line, report::kManId.size(), digit)) return;
    state_.manualIdMode = digit != 0;
    // Leaving the mode prompts a fresh query of the registration list; entering it does not. The
    // host is told in both cases, even when the mode was already the reported one.
    if (digit == 0) host_.Send(cmd::GetMicReg());
    host_.ManualIdModeChanged();
}

// --- cameras ---

void ReportDispatcher::OnCameraConfig(std::string_view line) {
    int camera = 0;
    if (!DigitAt(line, report::kCameraConfig.size(), camera) || camera >= kCameraDigitLimit) return;
    // The whole line goes on with its prefix, and nothing of it is kept in the room's state.
    host_.CameraConfigLine(line);
}

void ReportDispatcher::OnCameraBind(std::string_view line) {
    const protocol::CameraBinding b =
        protocol::ReadCameraBinding(line.substr(report::kCameraBind.size()));
    host_.CameraBinding(std::to_string(b.unitId));
}

// --- zones ---

void ReportDispatcher::OnZoneMode(std::string_view line) {
    char c = 0;
    if (!CharAt(line, report::kZoneMode.size(), c)) return;
    // As with the input switches, only "0" means off.
    state_.zoneMode = c != '0';
    changes_ |= kZonesChanged;
}

void ReportDispatcher::OnZoneGains(std::string_view line) {
    protocol::ZoneLevels z;
    if (!protocol::ReadZoneLevels(line.substr(report::kZoneGains.size()), z)) return;
    for (int i = 0; i < protocol::kOutputCount; ++i) {
        // The report counts attenuation, the state counts gain: level 2 is stored as 7 - 2 = 5.
        // Zones count from 1 and rows from 0, and the index is not checked here, so ReadZoneLevels
        // must let through only zones 1 to 4.
        state_.zoneGain[z.zone - 1][i] = protocol::kMaxZoneLevel - z.levels[i];
    }
    changes_ |= kZonesChanged;
}

void ReportDispatcher::OnMicZone(std::string_view line) {
    const protocol::UnitValue v = protocol::ReadUnitValue(line.substr(report::kMicZone.size()));
    // Checked before the value is narrowed to one byte, where 257 would turn into zone 1.
    if (v.value < 0 || v.value > protocol::kZoneCount) return;
    CUnitIcon* unit = units_.FindRegistered(v.id);
    if (!unit) return;
    unit->info.zone = static_cast<std::uint8_t>(v.value);
    host_.UnitChanged(*unit, UnitChange::Zone);
    changes_ |= kSettingsChanged | kUnitMapChanged;
}

void ReportDispatcher::OnZoneMembers(std::string_view line) {
    // Both member prefixes have the same length.
    static_assert(report::kZoneMembers.size() == report::kSysZoneMembers.size());
    int zone = 0;
    std::vector<int> ids;
    if (!protocol::ReadZoneMembers(line.substr(report::kZoneMembers.size()), zone, ids)) return;
    for (int id : ids) {
        CUnitIcon* unit = units_.FindRegistered(id);
        // One unknown ID does not end the list; the units after it still get their zone. Units the
        // list does not name keep the zone they had.
        if (!unit) continue;
        unit->info.zone = static_cast<std::uint8_t>(zone);
        host_.UnitChanged(*unit, UnitChange::Zone);
    }
    changes_ |= kSettingsChanged | kUnitMapChanged;
}

}  // namespace varna
