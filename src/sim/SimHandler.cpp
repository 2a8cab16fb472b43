/*
 * Plays the central unit's side of the line protocol: a text line comes in, the model is read or
 * changed, and reply lines are collected. Handle splits the line, looks up its action by key and
 * leaves the name part in name_, which lets one action serve several commands through small field
 * lookups. Actions put answers, change reports, events, a subscription wish or a new address into
 * SimReply and leave sending, subscribing and rebinding to the caller. The model is held by
 * reference, so a line sees what earlier lines changed.
 */
#include "SimHandler.h"

#include <string>

#include "SimText.h"

namespace varna::sim {

namespace {

// With five-digit IDs and a comma each, 100 members take about 600 bytes.
constexpr int kMicIdsPerZoneLine = 100;  // keeps a membership line well inside a datagram
constexpr int kPresetSaveFlag = 1;
constexpr int kMaxSerialChoice = 3;  // parity, stop bits, protocol: list positions 1 to 3
constexpr int kMaxTypeCode = 8;

// The two extra bytes reserved are for the line end. The payload is copied unchanged, so it must
// not contain a line end itself, or the receiver would see two lines.
std::string Line(std::string_view prefix, std::string_view payload = {}) {
    std::string line;
    line.reserve(prefix.size() + payload.size() + 2);
    line.append(prefix).append(payload).append(kLineEnd);
    return line;
}

// Takes exactly one character, so "07", "+3" and an empty argument are refused and digit keeps its
// old value.
bool OneDigit(std::string_view args, int& digit) {
    if (args.size() != 1 || args[0] < '0' || args[0] > '9') return false;
    digit = args[0] - '0';
    return true;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// One list ("sys-r-micreg-"/"sys-r-micvalid-") in parts: flag, ",", entries;
// flag "0" marks the last part.
std::vector<std::string> ListParts(std::string_view first, std::string_view further,
                                   const std::vector<std::string>& entries) {
    // Cuts the entries into groups of kEntriesPerPart. For example, 85 entries give parts of 40,
    // 40 and 5 with the flags 1, 1 and 0; exactly 80 give two parts, the second already flagged 0,
    // with no empty part after it.
    std::vector<std::string> lines;
    if (entries.empty()) {
        // The flag alone: with "0," the tool would read an entry for unit 0.
        lines.push_back(Line(first, "0"));
        return lines;
    }
    std::size_t i = 0;
    do {
        // Comparing end with the full size tells whether this part is the last one, so the flag is
        // known before the entries are added.
        const std::size_t end = std::min(entries.size(), i + SimHandler::kEntriesPerPart);
        std::string payload = end == entries.size() ? "0," : "1,";
        for (std::size_t k = i; k < end; ++k) {
            if (k > i) payload += ',';
            payload += entries[k];
        }
        lines.push_back(Line(i == 0 ? first : further, payload));
        i = end;
    } while (i < entries.size());
    return lines;
}

// An entry is the ID with the type letter directly behind it; a type code for which TypeLetter
// yields a null character gives the bare ID.
std::string Entry(const SimMicUnit& unit) {
    std::string entry = std::to_string(unit.id);
    if (const char letter = TypeLetter(unit.typeCode)) entry += letter;
    return entry;
}

}  // namespace

// The table is searched from the top for an exact key. The name part of a key matters too: shared
// actions pass it to DigitField, NetField or UnitField, whose result is used without a null test.
// A new key for such an action therefore needs its name in the matching lookup as well.
const SimHandler::Command SimHandler::kCommands[] = {
    {"sys-g-ack", &SimHandler::Ack},
    {"sys-g-ver", &SimHandler::Version},
    {"sys-g-micreg", &SimHandler::MicReg},
    {"sys-g-micvalid", &SimHandler::MicValid},
    {"sys-g-micchnon", &SimHandler::MicChannels},
    {"sys-g-mainaud", &SimHandler::GetDigit},
    {"sys-g-chanaud", &SimHandler::GetDigit},
    {"sys-g-devmode", &SimHandler::GetDigit},
    {"sys-g-micmax", &SimHandler::GetDigit},
    {"sys-g-micmode", &SimHandler::GetDigit},
    {"sys-g-manid", &SimHandler::GetDigit},
    {"sys-g-devid", &SimHandler::GetDigit},
    {"sys-g-unitid", &SimHandler::GetDigit},
    {"net-g-ip", &SimHandler::GetNet},
    {"net-g-mask", &SimHandler::GetNet},
    {"net-g-gate", &SimHandler::GetNet},
    {"net-g-mac", &SimHandler::GetNet},
    {"net-g-amip", &SimHandler::GetNet},
    {"net-g-unitamip", &SimHandler::GetNet},
    {"net-g-defip", &SimHandler::GetNet},
    {"net-g-lan", &SimHandler::LanSearch},
    {"unit-g-micgain", &SimHandler::GetUnitValue},
    {"unit-g-hpvol", &SimHandler::GetUnitValue},
    {"unit-g-btngain", &SimHandler::GetUnitValue},
    {"unit-g-mictype", &SimHandler::GetUnitValue},
    {"pxm-g-micidps", &SimHandler::GetUnitValue},
    {"pxm-g-aivol", &SimHandler::GetAudio},
    {"pxm-g-aovol", &SimHandler::GetAudio},
    {"pxm-g-hc595", &SimHandler::GetAudio},
    {"pxm-g-micpsmul", &SimHandler::GetZoneMembers},
    {"pxm-g-psvol", &SimHandler::GetZoneGains},
    {"pxm-g-pstype", &SimHandler::GetZoneMode},
    {"ao-g-vol", &SimHandler::GetTone},
    {"ao-g-bass", &SimHandler::GetTone},
    {"ao-g-treble", &SimHandler::GetTone},
    {"came-g-config", &SimHandler::GetCameraConfig},
    {"came-g-bindid", &SimHandler::GetCameraBinding},
    // The equaliser is not simulated; its requests get no answer.
    {"dsp-g-eq", &SimHandler::Ignore},
    {"dsp-g-vol", &SimHandler::Ignore},
    {"dsp-g-bass", &SimHandler::Ignore},
    {"dsp-g-treble", &SimHandler::Ignore},
    {"sys-s-reqsync", &SimHandler::ReqSync},
    {"sys-s-micon", &SimHandler::MicOn},
    {"sys-s-micadd", &SimHandler::MicAdd},
    {"sys-s-mainaud", &SimHandler::SetDigit},
    {"sys-s-chanaud", &SimHandler::SetDigit},
    {"sys-s-devmode", &SimHandler::SetDigit},
    {"sys-s-micmax", &SimHandler::SetDigit},
    {"sys-s-micmode", &SimHandler::SetDigit},
    {"sys-s-devid", &SimHandler::SetId},
    {"sys-s-unitid", &SimHandler::SetId},
    {"sys-s-manid", &SimHandler::ManualId},
    {"sys-s-default", &SimHandler::Default},
    {"net-s-ip", &SimHandler::SetNet},
    {"net-s-mask", &SimHandler::SetNet},
    {"net-s-gate", &SimHandler::SetNet},
    {"net-s-mac", &SimHandler::SetNet},
    {"net-s-amip", &SimHandler::SetNet},
    {"net-s-unitamip", &SimHandler::SetNet},
    {"net-s-default", &SimHandler::NetDefault},
    {"unit-s-micgain", &SimHandler::SetUnitValue},
    {"unit-s-hpvol", &SimHandler::SetUnitValue},
    {"unit-s-btngain", &SimHandler::SetUnitValue},
    {"unit-s-mictype", &SimHandler::SetUnitValue},
    {"pxm-s-micidps", &SimHandler::SetUnitValue},
    {"unit-s-wrid", &SimHandler::WriteIds},
    {"pxm-s-aivol", &SimHandler::SetAudio},
    {"pxm-s-aovol", &SimHandler::SetAudio},
    {"pxm-s-hc595", &SimHandler::SetInputSwitch},
    {"pxm-s-psvol", &SimHandler::SetZoneGains},
    {"pxm-s-pstype", &SimHandler::SetZoneMode},
    {"came-s-config", &SimHandler::SetCameraConfig},
    {"came-s-move", &SimHandler::MoveCamera},
    {"came-s-inout", &SimHandler::MoveCamera},
    {"came-s-preset", &SimHandler::StorePreset},
    {"came-s-bindid", &SimHandler::BindPreset},
};

// Splits at the first three dashes. "pxm-s-aivol-3,1,20" has them at 3, 5 and 11, which gives the
// key "pxm-s-aivol", the name "aivol" and the arguments "3,1,20". Dashes further on stay in the
// arguments. Lines with fewer than two dashes and unknown keys leave the reply untouched.
void SimHandler::Handle(std::string_view line, SimReply& reply) {
    line = StripLineEnd(line);
    // module-verb-name, then optionally "-" and the arguments
    const std::size_t first = line.find('-');
    // Without a first dash there is nothing to search on from, so npos is passed along and the
    // next test covers both cases.
    const std::size_t second = first == std::string_view::npos ? first : line.find('-', first + 1);
    if (second == std::string_view::npos) return;
    const std::size_t third = line.find('-', second + 1);
    const std::string_view key = line.substr(0, third);
    const std::string_view args =
        third == std::string_view::npos ? std::string_view{} : line.substr(third + 1);
    // A third dash promises arguments, so "sys-g-ack-" is dropped here, while "sys-g-ack" goes on
    // with empty ones. Actions can thus take empty arguments to mean that none were sent.
    if (third != std::string_view::npos && args.empty()) return;
    for (const Command& command : kCommands) {
        if (command.key == key) {
            // name_ is a view into the caller's line and is valid only while that text lives. It
            // has to be set before the action runs, and helpers that read it must not be called
            // from outside Handle.
            name_ = key.substr(second + 1);
            (this->*command.action)(args, reply);
            return;
        }
    }
}

// ---- reports describing the model

std::vector<std::string> SimHandler::RegistrationLines() const {
    std::vector<std::string> entries;
    for (const auto& [id, unit] : model_.units) entries.push_back(Entry(unit));
    // Later parts of this list start with a different prefix from the first, whereas the presence
    // list repeats the same one.
    return ListParts("sys-r-micreg-", "-continuesys-r-micreg-", entries);
}

// If no unit is present, the list still goes out as one line with the bare flag "0", so the reader
// learns that it is empty.
std::vector<std::string> SimHandler::PresenceLines() const {
    std::vector<std::string> entries;
    for (const auto& [id, unit] : model_.units) {
        if (unit.present) entries.push_back(Entry(unit));
    }
    return ListParts("sys-r-micvalid-", "sys-r-micvalid-", entries);
}

// With no open channel the line ends right after the prefix. It is still sent, because otherwise a
// closed last microphone would leave the old list standing at the reader.
std::string SimHandler::ChannelLine() const {
    std::string payload;
    for (int id : model_.Channels()) {
        if (!payload.empty()) payload += ',';
        payload += std::to_string(id);
    }
    return Line("sys-r-micchnon-", payload);
}

// For an open event the unit must already hold its channel in the model, since the number is
// looked up here. ChannelOf counts from 0 and the line from 1, so the unit in slot 2 is reported
// on channel 3.
std::string SimHandler::MicEventLine(int id, bool open) const {
    // The last field is the channel (1-based, 0 when closed); the tool skips it.
    const int channel = open ? model_.ChannelOf(id) + 1 : 0;
    return Line("sys-r-micon-", std::string(open ? "1," : "0,") + std::to_string(id) + "," +
                                    std::to_string(channel));
}

// ---- gets

void SimHandler::Ack(std::string_view args, SimReply& r) {
    // A get that takes no arguments stays unanswered when some are given; the other gets of this
    // kind do the same.
    if (args.empty()) r.Answer(Line("sys-r-ack"));
}

void SimHandler::Version(std::string_view args, SimReply& r) {
    if (args.empty()) r.Answer(Line("sys-r-ver-", model_.version));
}

void SimHandler::MicReg(std::string_view args, SimReply& r) {
    if (!args.empty()) return;
    for (std::string& line : RegistrationLines()) r.Answer(std::move(line));
}

void SimHandler::MicValid(std::string_view args, SimReply& r) {
    if (!args.empty()) return;
    for (std::string& line : PresenceLines()) r.Answer(std::move(line));
}

void SimHandler::MicChannels(std::string_view args, SimReply& r) {
    if (args.empty()) r.Answer(ChannelLine());
}

// Returns a pointer into the model, so get, set and report all work on the same field. The name
// "manid" has no int behind it and yields null; DigitLine deals with it before it would
// dereference the pointer.
int* SimHandler::DigitField() {
    if (name_ == "mainaud") return &model_.mainAud;
    if (name_ == "chanaud") return &model_.chanAud;
    if (name_ == "devmode") return &model_.devMode;
    if (name_ == "micmax") return &model_.micMax;
    if (name_ == "micmode") return &model_.micMode;
    if (name_ == "devid") return &model_.devId;
    if (name_ == "unitid") return &model_.unitId;
    return nullptr;
}

std::string SimHandler::DigitLine() {
    const std::string prefix = "sys-r-" + std::string(name_) + "-";
    if (name_ == "manid") return Line(prefix, model_.manualIdMode ? "1" : "0");
    return Line(prefix, std::to_string(*DigitField()));
}

void SimHandler::GetDigit(std::string_view args, SimReply& r) {
    if (args.empty()) r.Answer(DigitLine());
}

// Takes the name as a parameter instead of reading name_, because LanSearch, Default's network
// counterpart and others need lines for fields that the current command does not name. "mac" is
// kept as text, so NetLine handles it apart.
std::uint32_t* SimHandler::NetField(std::string_view name) {
    if (name == "ip") return &model_.ip;
    if (name == "mask") return &model_.mask;
    if (name == "gate") return &model_.gate;
    if (name == "amip") return &model_.amip;
    if (name == "unitamip") return &model_.unitAmip;
    if (name == "defip") return &model_.defaultIp;
    return nullptr;
}

std::string SimHandler::NetLine(std::string_view name) {
    const std::string prefix = "net-r-" + std::string(name) + "-";
    if (name == "mac") return Line(prefix, model_.mac);
    return Line(prefix, FormatIpv4(*NetField(name)));
}

void SimHandler::GetNet(std::string_view args, SimReply& r) {
    if (args.empty()) r.Answer(NetLine(name_));
}

// One search gives two separate answers, the IP address first and then the MAC address. Being
// answers, they reach a sender that has not subscribed.
void SimHandler::LanSearch(std::string_view args, SimReply& r) {
    if (!args.empty()) return;
    r.Answer(NetLine("ip"));
    r.Answer(NetLine("mac"));
}

int* SimHandler::UnitField(SimMicUnit& unit) {
    if (name_ == "micgain") return &unit.micGain;
    if (name_ == "hpvol") return &unit.hpVol;
    if (name_ == "btngain") return &unit.btnGain;
    if (name_ == "mictype") return &unit.typeCode;
    if (name_ == "micidps") return &unit.zone;
    return nullptr;
}

std::string SimHandler::UnitLine(SimMicUnit& unit) {
    // The zone of a unit is asked for under the module "pxm" although it is stored with the unit,
    // so the report has to switch the module to match the request.
    const std::string_view module = name_ == "micidps" ? "pxm" : "unit";
    const int value = *UnitField(unit);
    return Line(std::string(module) + "-r-" + std::string(name_) + "-",
                std::to_string(unit.id) + "," + std::to_string(value));
}

// An ID that is not registered gets no answer at all, which looks to the asker just like a lost
// datagram.
void SimHandler::GetUnitValue(std::string_view args, SimReply& r) {
    int id = 0;
    if (!ParseNumber(args, id)) return;
    if (SimMicUnit* unit = model_.FindUnit(id)) r.Answer(UnitLine(*unit));
}

// The port must be checked to lie in 1 to kAudioPorts before the call, because port - 1 is used
// directly as an array index. The switch state is a bool in the model and is written as 1 or 0.
std::string SimHandler::AudioLine(int port) {
    const std::string prefix = "pxm-r-" + std::string(name_) + "-";
    int value = 0;
    if (name_ == "aivol") value = model_.aiVol[port - 1];
    if (name_ == "aovol") value = model_.aoVol[port - 1];
    if (name_ == "hc595") value = model_.inputSwitch[port - 1] ? 1 : 0;
    return Line(prefix, std::to_string(port) + "," + std::to_string(value));
}

void SimHandler::GetAudio(std::string_view args, SimReply& r) {
    int port = 0;
    if (ParseNumber(args, port) && InRange(port, 1, kAudioPorts)) {
        r.Answer(AudioLine(port));
    }
}

void SimHandler::GetZoneMembers(std::string_view args, SimReply& r) {
    int zone = 0;
    if (!ParseNumber(args, zone) || !InRange(zone, 0, kZoneMax)) return;
    std::vector<int> members;
    for (const auto& [id, unit] : model_.units) {
        if (unit.zone == zone) members.push_back(id);
    }
    // Long zones go out as several lines; the reader only adds members.
    std::size_t i = 0;
    // A do loop, so that a zone without members still gets an answer: zone 2 then gives "2,0". The
    // count belongs to its own line and not to the whole zone: 250 members go out as lines
    // counting 100, 100 and 50.
    do {
        const std::size_t end = std::min(members.size(), i + kMicIdsPerZoneLine);
        std::string payload = std::to_string(zone) + "," + std::to_string(end - i);
        for (std::size_t k = i; k < end; ++k) {
            payload.append(",").append(std::to_string(members[k]));
        }
        r.Answer(Line("pxm-r-micpsmul-", payload));
        i = end;
    } while (i < members.size());
}

// Zones count from 1 on the wire and from 0 in zoneSteps. The caller must have checked the range.
std::string SimHandler::ZoneGainLine(int zone) {
    std::string payload = std::to_string(zone) + "," + std::to_string(kAllUnits);
    for (int step : model_.zoneSteps[zone - 1]) payload.append(",").append(std::to_string(step));
    return Line("pxm-r-psvol-", payload);
}

void SimHandler::GetZoneGains(std::string_view args, SimReply& r) {
    std::vector<int> v;
    // The size is tested before the elements are read; the order of these conditions keeps v[0]
    // and v[1] inside the vector. The other list commands rely on the same order.
    if (ParseNumbers(args, v) && v.size() == 2 && InRange(v[0], 1, kAudioPorts) &&
        v[1] == kAllUnits) {
        r.Answer(ZoneGainLine(v[0]));
    }
}

void SimHandler::GetZoneMode(std::string_view args, SimReply& r) {
    if (args.empty()) r.Answer(Line("pxm-r-pstype-", model_.zoneMode ? "1" : "0"));
}

void SimHandler::GetTone(std::string_view args, SimReply& r) {
    if (!args.empty()) return;
    // The last case catches every other name, which is right only as long as the table sends
    // nothing but vol, bass and treble here.
    const int value = name_ == "vol"    ? model_.aoVolume
                      : name_ == "bass" ? model_.aoBass
                                        : model_.aoTreble;
    r.Answer(Line("ao-r-" + std::string(name_) + "-", std::to_string(value)));
}

void SimHandler::GetCameraConfig(std::string_view args, SimReply& r) {
    int camera = 0;
    if (!ParseNumber(args, camera) || !InRange(camera, 1, kCameraCount)) return;
    const SimCamera& c = model_.cameras[camera - 1];
    std::string payload = std::to_string(camera);
    // The order of the fields is the one SetCameraConfig reads, so a reported configuration can be
    // sent back as it is.
    for (int v : {c.address, c.baudDiv100, c.dataBits, c.parity, c.stopBits, c.protocol}) {
        payload.append(",").append(std::to_string(v));
    }
    r.Answer(Line("came-r-config-", payload));
}

void SimHandler::GetCameraBinding(std::string_view args, SimReply& r) {
    std::vector<int> v;
    // Cameras count from 1 and presets from 0, so only the camera number is lowered by one for the
    // index.
    if (!ParseNumbers(args, v) || v.size() != 2 || !InRange(v[0], 1, kCameraCount) ||
        !InRange(v[1], 0, kPresetCount - 1)) {
        return;
    }
    const int unit = model_.cameras[v[0] - 1].boundUnit[v[1]];
    r.Answer(Line("came-r-bindid-",
                  std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(unit)));
}

// ---- sets

void SimHandler::ReqSync(std::string_view args, SimReply& r) {
    // Only the wish is noted, since the list of subscribers is not kept here. Any other argument
    // leaves the subscription unchanged, and no line is sent back. If one datagram holds several
    // such lines, the last valid one counts.
    if (args == "1") r.subscription = Subscription::Subscribe;
    if (args == "0") r.subscription = Subscription::Unsubscribe;
}

// Reports go out only when the model really changed, so opening a microphone that does not end in
// Opened, or closing one that does not end in Closed, stays silent.
void SimHandler::MicOn(std::string_view args, SimReply& r) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 2 || v[0] > 1) return;
    const int id = v[1];
    if (v[0] == 1) {
        std::vector<int> bumped;
        if (model_.OpenMic(id, bumped) != MicChange::Opened) return;
        // Units that lost their channel to the new one are reported closed before it is reported
        // open, so a reader following the events does not count too many open microphones. The
        // full channel list comes last and shows the final state.
        for (int closed : bumped) r.Report(MicEventLine(closed, false));
        r.Report(MicEventLine(id, true));
    } else {
        if (model_.CloseMic(id) != MicChange::Closed) return;
        r.Report(MicEventLine(id, false));
    }
    r.Report(ChannelLine());
}

void SimHandler::MicAdd(std::string_view args, SimReply& r) {
    int id = 0;
    // Register decides whether the ID is acceptable; if it refuses, neither an answer nor an event
    // follows. A unit added this way starts as a delegate.
    if (!ParseNumber(args, id) || !model_.Register(id, kTypeDelegate)) return;
    r.Answer(Line("sys-r-micadd-", std::to_string(id)));
    r.events.push_back("registered unit " + std::to_string(id));
}

// The limits depend on the name: micmax and micmode have their own range, the other digits may be
// 0 to 9. The new value goes out as a report, so a sender that has not subscribed sees no
// confirmation.
void SimHandler::SetDigit(std::string_view args, SimReply& r) {
    int digit = 0;
    if (!OneDigit(args, digit)) return;
    if (name_ == "micmax" && !InRange(digit, 1, kChannelCount)) return;
    if (name_ == "micmode" && !InRange(digit, 1, static_cast<int>(SpeakMode::Free))) return;
    *DigitField() = digit;
    r.Report(DigitLine());
}

void SimHandler::SetId(std::string_view args, SimReply& r) {
    int id = 0;
    if (!ParseNumber(args, id)) return;
    // The two IDs have different valid ranges, and both may have several digits, which is why they
    // do not go through SetDigit.
    if (name_ == "devid" ? !IsHostId(id) : !IsUnitId(id)) return;
    *DigitField() = id;
    r.Report(DigitLine());
}

// Expects the mode, 0 or 1, and a start ID. Both are stored, but the report carries the mode
// alone, in the same form as the get.
void SimHandler::ManualId(std::string_view args, SimReply& r) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 2 || v[0] > 1) return;
    model_.manualIdMode = v[0] == 1;
    model_.manualStartId = v[1];
    r.Report(Line("sys-r-manid-", model_.manualIdMode ? "1" : "0"));
}

void SimHandler::Default(std::string_view args, SimReply& r) {
    if (!args.empty()) return;
    // The reset may replace the address while the unit is still bound to the old one. The old
    // address is kept so that it can be put back below and the new one handed over in moveTo.
    const std::uint32_t before = model_.ip;
    model_.FactoryReset();
    r.events.push_back("factory reset");
    r.Answer(Line("sys-r-default"));
    // The equaliser and the output tone went back to their defaults too.
    r.Report(Line("dsp-r-default"));
    r.Report(Line("ao-r-default"));
    if (model_.ip != before) {
        r.moveTo = model_.ip;
        model_.ip = before;  // the move itself happens when the unit rebinds
    }
}

void SimHandler::SetNet(std::string_view args, SimReply& r) {
    if (name_ == "mac") {
        if (!IsMacText(args)) return;
        model_.mac = std::string(args);
        r.Report(NetLine("mac"));
        return;
    }
    // An address that does not parse leaves the model alone. A new unit address is passed on
    // without touching model_.ip and without a report, because it may still be refused.
    std::uint32_t address = 0;
    if (!ParseIpv4(args, address)) return;
    if (name_ == "ip") {
        r.moveTo = address;  // refused later unless the new address can be bound
        return;
    }
    // The level stream goes to these groups: only multicast groups are taken.
    if ((name_ == "amip" || name_ == "unitamip") && !IsMulticast(address)) return;
    *NetField(name_) = address;
    r.Report(NetLine(name_));
}

void SimHandler::NetDefault(std::string_view args, SimReply& r) {
    if (!args.empty()) return;
    const std::uint32_t before = model_.ip;
    model_.NetworkDefaults();
    r.events.push_back("network defaults");
    // The IP address is missing from these reports on purpose of order: it takes effect later,
    // through moveTo, if it differs from the present one.
    for (std::string_view name : {"mask", "gate", "mac", "amip", "unitamip"}) {
        r.Report(NetLine(name));
    }
    if (model_.ip != before) {
        r.moveTo = model_.ip;
        model_.ip = before;
    }
}

// The pointers lead into model_.units, so they should be used before units are added or removed.
// An unknown ID gives an empty list, and the caller's loop then does nothing.
std::vector<SimMicUnit*> SimHandler::Targets(int id) {
    std::vector<SimMicUnit*> targets;
    if (id == kAllUnits) {
        for (auto& [unitId, unit] : model_.units) targets.push_back(&unit);
    } else if (SimMicUnit* unit = model_.FindUnit(id)) {
        targets.push_back(unit);
    }
    return targets;
}

void SimHandler::SetUnitValue(std::string_view args, SimReply& r) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 2) return;
    const int value = v[1];
    // The range is checked once, before any unit is touched, so a command for all units is either
    // applied to every one or to none. Each changed unit then gets a report line of its own, even
    // when one command addressed them all.
    const bool valid = name_ == "mictype"   ? InRange(value, 1, kMaxTypeCode)
                       : name_ == "micidps" ? InRange(value, 0, kZoneMax)
                                            : InRange(value, kLevelMin, kLevelMax);
    if (!valid) return;
    for (SimMicUnit* unit : Targets(v[0])) {
        *UnitField(*unit) = value;
        r.Report(UnitLine(*unit));
    }
}

void SimHandler::WriteIds(std::string_view args, SimReply&) {
    std::vector<int> v;
    // The first number has to be there but is not stored; writtenIds[0] takes the second one.
    if (!ParseNumbers(args, v) || v.size() != 1 + kAudioPorts) return;
    for (int i = 0; i < kAudioPorts; ++i) model_.writtenIds[i] = v[i + 1];
}

void SimHandler::SetAudio(std::string_view args, SimReply& r) {
    std::vector<int> v;
    // The line must have three numbers, of which the first is the port and the third the volume.
    // The report has just those two, so "3,1,20" comes back as "3,20" if 20 is within kVolumeMax.
    if (!ParseNumbers(args, v) || v.size() != 3 || !InRange(v[0], 1, kAudioPorts) ||
        v[2] > kVolumeMax) {
        return;
    }
    (name_ == "aivol" ? model_.aiVol : model_.aoVol)[v[0] - 1] = v[2];
    r.Report(AudioLine(v[0]));
}

void SimHandler::SetInputSwitch(std::string_view args, SimReply& r) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 2 || !InRange(v[0], 1, kAudioPorts) || v[1] > 1) {
        return;
    }
    model_.inputSwitch[v[0] - 1] = v[1] == 1;
    r.Report(AudioLine(v[0]));
}

void SimHandler::SetZoneGains(std::string_view args, SimReply& r) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 2 + kAudioPorts || !InRange(v[0], 1, kAudioPorts) ||
        v[1] != kAllUnits) {
        return;
    }
    // All steps are checked before the first one is stored, so a bad value at the end cannot leave
    // the zone half changed.
    for (int i = 0; i < kAudioPorts; ++i) {
        if (v[2 + i] > kZoneStepMax) return;
    }
    for (int i = 0; i < kAudioPorts; ++i) model_.zoneSteps[v[0] - 1][i] = v[2 + i];
    r.Report(ZoneGainLine(v[0]));
}

void SimHandler::SetZoneMode(std::string_view args, SimReply& r) {
    int digit = 0;
    if (!OneDigit(args, digit) || digit > 1) return;
    model_.zoneMode = digit == 1;
    r.Report(Line("pxm-r-pstype-", model_.zoneMode ? "1" : "0"));
}

void SimHandler::SetCameraConfig(std::string_view args, SimReply&) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 7 || !InRange(v[0], 1, kCameraCount)) return;
    // Indexes 4 to 6 are parity, stop bits and protocol. They are checked before the camera is
    // touched, so a refused line keeps the whole old configuration.
    for (int i = 4; i < 7; ++i) {
        if (!InRange(v[i], 1, kMaxSerialChoice)) return;
    }
    SimCamera& c = model_.cameras[v[0] - 1];
    c.address = v[1];
    c.baudDiv100 = v[2];
    c.dataBits = v[3];
    c.parity = v[4];
    c.stopBits = v[5];
    c.protocol = v[6];
}

void SimHandler::MoveCamera(std::string_view args, SimReply&) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 3 || !InRange(v[0], 1, kCameraCount)) return;
    SimCamera& c = model_.cameras[v[0] - 1];
    // Both commands need three numbers, but only "move" stores the third, as the speed; for
    // "inout" it is read and dropped.
    if (name_ == "move") {
        c.moveDirection = v[1];
        c.moveSpeed = v[2];
    } else {
        c.zoomDirection = v[1];
    }
}

void SimHandler::StorePreset(std::string_view args, SimReply&) {
    std::vector<int> v;
    if (!ParseNumbers(args, v) || v.size() != 3 || !InRange(v[0], 1, kCameraCount) ||
        !InRange(v[1], 0, kPresetCount - 1) || v[2] != kPresetSaveFlag) {
        return;
    }
    // Storing the same preset again changes nothing, and neither case sends a line back.
    model_.cameras[v[0] - 1].stored[v[1]] = true;
}

void SimHandler::BindPreset(std::string_view args, SimReply& r) {
    std::vector<int> v;
    // The third number may be 0 or a valid unit ID. No lookup among the registered units is made
    // here, so a preset can be bound to an ID before that unit is registered.
    if (!ParseNumbers(args, v) || v.size() != 3 || !InRange(v[0], 1, kCameraCount) ||
        !InRange(v[1], 0, kPresetCount - 1) || (v[2] != 0 && !IsUnitId(v[2]))) {
        return;
    }
    model_.cameras[v[0] - 1].boundUnit[v[1]] = v[2];
    r.Report(Line("came-r-bindid-",
                  std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2])));
}

}  // namespace varna::sim
