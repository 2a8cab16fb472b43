/*
 * Builds the protocol's text commands, each a fixed name, optional comma-separated fields and,
 * with few exceptions, a closing CR LF. Bare names go through Line and nearly all commands with
 * fields through LineWith, which turns the whole line into an empty string when a field would
 * break it. Nothing here keeps state or sends anything. Larger requests are plain concatenations,
 * so a refused line vanishes while its neighbours remain. Number ranges are not checked, so
 * callers must pass values that fit the command.
 */
#include "Commands.h"

namespace varna::protocol::cmd {
namespace {

constexpr std::string_view kEnd = "\r\n";

std::string Num(int value) {
    return std::to_string(value);
}
// Invalid gives 0 as well, the same as Off.
const char* Bit(OnOff v) {
    return v == OnOff::On ? "1" : "0";
}

// name + kEnd
std::string Line(std::string_view name) {
    // Takes no field, so there is nothing to refuse: callers pass fixed names.
    std::string s(name);
    s += kEnd;
    return s;
}

// A field holding one of these would end the line early or split it, so
// that the rest goes to the room as a line of its own.
bool SplitsLine(std::string_view field) {
    // The explicit length of 3 keeps NUL in the set; measured as a C string, the set would end
    // after CR and LF.
    return field.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// name + arguments joined by "," + kEnd; empty when a field would split the line.
template <typename... Args>
std::string LineWith(std::string_view name, const Args&... args) {
    // The name brings its own closing dash and commas go only between fields: "pxm-s-micidps-"
    // with "12" and "3" gives pxm-s-micidps-12,3 and the terminator.
    std::string s(name);
    bool first = true;
    bool refused = false;
    auto add = [&](std::string_view a) {
        // Once set it stays set, so one bad field refuses the line whatever follows it.
        refused = refused || SplitsLine(a);
        // Goes by position and not by content, so an empty field keeps its comma and later fields
        // keep their places.
        if (!first) s += ',';
        s += a;
        first = false;
    };
    (add(args), ...);
    if (refused) return {};
    s += kEnd;
    return s;
}

}  // namespace

// --- sys ---
std::string Ack() {
    return Line("sys-g-ack");
}
std::string ReqSync(OnOff reports) {
    return LineWith("sys-s-reqsync-", Bit(reports));
}
std::string GetVersion() {
    return Line("sys-g-ver");
}
// Nothing may be appended to this in the same string, as the next command would run into the name.
std::string GetMicRegUnterminated() {
    return "sys-g-micreg";
}
std::string GetMicReg() {
    return GetMicRegUnterminated() + std::string(kEnd);
}
std::string GetMicValid() {
    return Line("sys-g-micvalid");
}
std::string GetMicChnOn() {
    return Line("sys-g-micchnon");
}
std::string SetMicOn(OnOff mic, int unitId) {
    return LineWith("sys-s-micon-", Bit(mic), Num(unitId));
}
std::string MicAdd(int unitId) {
    return LineWith("sys-s-micadd-", Num(unitId));
}
std::string GetMainAud() {
    return Line("sys-g-mainaud");
}
std::string SetMainAud(int digit) {
    return LineWith("sys-s-mainaud-", Num(digit));
}
std::string GetChanAud() {
    return Line("sys-g-chanaud");
}
std::string SetChanAud(int digit) {
    return LineWith("sys-s-chanaud-", Num(digit));
}
std::string GetDevMode() {
    return Line("sys-g-devmode");
}
std::string SetDevMode(int digit) {
    return LineWith("sys-s-devmode-", Num(digit));
}
std::string GetDevId() {
    return Line("sys-g-devid");
}
std::string SetDevId(int hostId) {
    return LineWith("sys-s-devid-", Num(hostId));
}
std::string GetUnitId() {
    return Line("sys-g-unitid");
}
std::string SetUnitId(int unitId) {
    return LineWith("sys-s-unitid-", Num(unitId));
}
std::string GetMicMax() {
    return Line("sys-g-micmax");
}
std::string SetMicMax(int digit) {
    return LineWith("sys-s-micmax-", Num(digit));
}
std::string GetMicMode() {
    return Line("sys-g-micmode");
}
std::string SetMicMode(int digit) {
    return LineWith("sys-s-micmode-", Num(digit));
}
std::string ManualId(OnOff mode, std::string_view startId) {
    // startId goes out as the text given, so leading zeros survive; an empty one leaves a comma at
    // the end of the line.
    return LineWith("sys-s-manid-", Bit(mode), startId);
}
std::string FactoryReset() {
    return Line("sys-s-default");
}

// --- net ---
std::string GetIp() {
    return Line("net-g-ip");
}
std::string GetMask() {
    return Line("net-g-mask");
}
std::string GetGate() {
    return Line("net-g-gate");
}
std::string GetMac() {
    return Line("net-g-mac");
}
std::string GetAmip() {
    return Line("net-g-amip");
}
std::string SetAmip(std::string_view address) {
    // Only characters that split the line are refused; whether the text is an address is not
    // examined.
    return LineWith("net-s-amip-", address);
}
std::string GetUnitAmip() {
    return Line("net-g-unitamip");
}
std::string SetUnitAmip(std::string_view address) {
    return LineWith("net-s-unitamip-", address);
}
std::string GetDefIp() {
    return Line("net-g-defip");
}
std::string SetNetwork(std::string_view mask, std::string_view gate, std::string_view mac,
                       std::string_view newIp) {
    // All four fields are checked before anything is built. LineWith alone would drop just the
    // line with the bad field, and a bad gate would still send the new mask and MAC, leaving the
    // settings half changed.
    if (SplitsLine(mask) || SplitsLine(gate) || SplitsLine(mac) || SplitsLine(newIp)) return {};
    // An empty mask, gate or mac still produces its line, with nothing after the dash; only newIp
    // can be left out.
    std::string s =
        LineWith("net-s-mask-", mask) + LineWith("net-s-gate-", gate) + LineWith("net-s-mac-", mac);
    if (!newIp.empty()) s += LineWith("net-s-ip-", newIp);
    return s;
}
std::string NetDefault() {
    return Line("net-s-default");
}
std::string LanSearch() {
    return Line("net-g-lan");
}

// --- unit ---
std::string UnitQuery(int unitId) {
    const std::string id = Num(unitId);
    // The last request is the read form of the line that SetMicZone writes, so the unit's zone is
    // asked for along with its own parameters.
    return LineWith("unit-g-micgain-", id) + LineWith("unit-g-hpvol-", id) +
           LineWith("unit-g-mictype-", id) + LineWith("unit-g-btngain-", id) +
           LineWith("pxm-g-micidps-", id);
}
std::string SetMicGain(int unitId, int value) {
    return LineWith("unit-s-micgain-", Num(unitId), Num(value));
}
std::string SetHpVol(int unitId, int value) {
    return LineWith("unit-s-hpvol-", Num(unitId), Num(value));
}
std::string SetBtnGain(int unitId, int value) {
    return LineWith("unit-s-btngain-", Num(unitId), Num(value));
}
std::string SetMicType(int unitId, int typeCode) {
    // Joined by hand because LineWith would add the terminator. Both fields are numbers, so no
    // check for split lines is needed.
    return "unit-s-mictype-" + Num(unitId) + "," + Num(typeCode);
}
std::string WriteIds(std::string_view port1, std::string_view port2, std::string_view port3,
                     std::string_view port4) {
    // A port left empty still takes its place: IDs 7 and 9 for ports 1 and 3 give 2,7,,9, with the
    // comma for port 4 kept at the end.
    return LineWith("unit-s-wrid-", "2", port1, port2, port3, port4);
}

// --- pxm ---
namespace {
constexpr std::string_view kVolumeConstant = "2";  // fixed second field of the volume sets
}
std::string GetAiVol(int input) {
    return LineWith("pxm-g-aivol-", Num(input));
}
std::string GetAoVol(int output) {
    return LineWith("pxm-g-aovol-", Num(output));
}
std::string GetHc595(int input) {
    return LineWith("pxm-g-hc595-", Num(input));
}
std::string SetAiVol(int input, int volume) {
    // Input 1 at volume 20 becomes pxm-s-aivol-1,2,20.
    return LineWith("pxm-s-aivol-", Num(input), kVolumeConstant, Num(volume));
}
std::string SetAoVol(int output, int volume) {
    return LineWith("pxm-s-aovol-", Num(output), kVolumeConstant, Num(volume));
}
std::string SetHc595(int input, OnOff state) {
    return LineWith("pxm-s-hc595-", Num(input), Bit(state));
}
std::string SetInputSwitch(int input, OnOff state, int volume) {
    // The order matters to anyone reading the traffic: switch line first, volume line second, both
    // in one string.
    return SetHc595(input, state) + SetAiVol(input, volume);
}
std::string SetMicZone(int unitId, int zone) {
    return LineWith("pxm-s-micidps-", Num(unitId), Num(zone));
}
std::string GetZoneMembers() {
    std::string s;
    // Starts at zone 0, unlike the gain queries below, which cover zones 1 to 4 only.
    for (int zone = 0; zone <= 4; ++zone) s += LineWith("pxm-g-micpsmul-", Num(zone));
    return s;
}
std::string GetZoneGains(int zone) {
    return LineWith("pxm-g-psvol-", Num(zone), Num(kAllUnits));
}
std::string GetZoneGainsAndMode() {
    std::string s;
    for (int zone = 1; zone <= 4; ++zone) s += GetZoneGains(zone);
    return s + Line("pxm-g-pstype");
}
std::string SetZoneGains(int zone, int step1, int step2, int step3, int step4) {
    // The steps go out in output order and unchecked, so the caller keeps each within 0 to 7.
    return LineWith("pxm-s-psvol-", Num(zone), Num(kAllUnits), Num(step1), Num(step2), Num(step3),
                    Num(step4));
}
std::string SetZoneMode(OnOff zoned) {
    return LineWith("pxm-s-pstype-", Bit(zoned));
}

// --- dsp, ao ---
std::string GetEq() {
    return Line("dsp-g-eq-0");
}
std::string GetDspTone() {
    return Line("dsp-g-vol") + Line("dsp-g-bass") + Line("dsp-g-treble");
}
std::string GetAoTone() {
    return Line("ao-g-vol") + Line("ao-g-bass") + Line("ao-g-treble");
}

// --- came ---
namespace {
constexpr int kZoomSpeed = 10;
constexpr std::string_view kStorePreset = "1";
}  // namespace
std::string GetCameraConfig(int camera) {
    return LineWith("came-g-config-", Num(camera));
}
std::string GetCameraBinding(int camera, int preset) {
    return LineWith("came-g-bindid-", Num(camera), Num(preset));
}
std::string SetCameraConfig(int camera, int address, int baudDiv100, std::string_view dataBits,
                            int parity, int stopBits, int protocol) {
    // dataBits is the one text field here, so it alone can cause the line to be refused.
    return LineWith("came-s-config-", Num(camera), Num(address), Num(baudDiv100), dataBits,
                    Num(parity), Num(stopBits), Num(protocol));
}
std::string CameraMove(int camera, PanTilt direction, int speed) {
    // The enum values are the wire codes, so renumbering PanTilt changes what is sent. Camera 1,
    // Left and speed 30 give came-s-move-1,3,30.
    return LineWith("came-s-move-", Num(camera), Num(static_cast<int>(direction)), Num(speed));
}
std::string CameraStop(int camera) {
    // Stopping is a move with direction and speed both 0, a direction code that no real PanTilt
    // direction uses.
    return LineWith("came-s-move-", Num(camera), "0", "0");
}
std::string CameraZoom(int camera, Zoom zoom) {
    // Zoom values are wire codes too: camera 2 with In gives came-s-inout-2,1,10.
    return LineWith("came-s-inout-", Num(camera), Num(static_cast<int>(zoom)), Num(kZoomSpeed));
}
std::string CameraZoomStop(int camera) {
    return LineWith("came-s-inout-", Num(camera), "0", "0");
}
std::string StorePreset(int camera, int preset) {
    return LineWith("came-s-preset-", Num(camera), Num(preset), kStorePreset);
}
std::string BindUnit(int camera, int preset, int unitId) {
    // Numbers and typed digits share one builder, so both forms produce the same line.
    return BindUnitText(camera, preset, Num(unitId));
}
std::string BindUnitText(int camera, int preset, std::string_view unitDigits) {
    return LineWith("came-s-bindid-", Num(camera), Num(preset), unitDigits);
}

// --- batches ---
namespace {
// Address, network and audio queries shared by the first batch and the
// factory-reset follow-up.
std::string NetworkAndAudioQueries() {
    // Eighteen lines: six addresses, then volume in, volume out and switch state for channels 1 to
    // 4.
    std::string s = GetIp() + GetMask() + GetGate() + GetMac() + GetAmip() + GetUnitAmip();
    for (int n = 1; n <= 4; ++n) s += GetAiVol(n);
    for (int n = 1; n <= 4; ++n) s += GetAoVol(n);
    for (int n = 1; n <= 4; ++n) s += GetHc595(n);
    return s;
}
}  // namespace

std::string FirstQueryBatch() {
    return GetVersion() + GetEq() + NetworkAndAudioQueries() + GetMicValid();
}

std::string SecondQueryBatch() {
    // Needs the terminated GetMicReg, since more commands follow it in the string.
    return ReqSync(OnOff::On) + GetMicReg() + GetMainAud() + GetChanAud() + GetMicValid() +
           GetDevId() + GetUnitId() + GetDevMode() + GetMicMax() + GetMicMode() + GetMicChnOn();
}

std::string FactoryResetQueries() {
    // Repeats the version and shared queries of the first batch, but puts Ack in front and leaves
    // out GetEq and GetMicValid.
    return Ack() + GetVersion() + NetworkAndAudioQueries();
}

}  // namespace varna::protocol::cmd
