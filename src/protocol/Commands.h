#pragma once

#include <string>
#include <string_view>

// Builders of every line the tool sends. Each literal lives in one place here;
// callers concatenate builders when several lines go in one datagram.
// A builder refuses a text field holding CR, LF or NUL by returning an empty
// string, which the link does not send: no caller can slip a line of its own
// into a field.
namespace varna::protocol::cmd {

// Unit ID that stands for every unit in unit and zone lines.
inline constexpr int kAllUnits = 65535;

enum class OnOff { Invalid = 0, Off, On };

// --- sys ---
std::string Ack();                            // "sys-g-ack\r\n": presence poll, connect, keepalive
std::string ReqSync(OnOff reports);           // "sys-s-reqsync-1\r\n" / "-0\r\n"
std::string GetVersion();                     // "sys-g-ver\r\n"
std::string GetMicReg();                      // "sys-g-micreg\r\n"
std::string GetMicRegUnterminated();          // "sys-g-micreg", alone in its datagram
std::string GetMicValid();                    // "sys-g-micvalid\r\n"
std::string GetMicChnOn();                    // "sys-g-micchnon\r\n"
std::string SetMicOn(OnOff mic, int unitId);  // "sys-s-micon-1,%d\r\n" / "sys-s-micon-0,%d\r\n"
std::string MicAdd(int unitId);               // "sys-s-micadd-%d\r\n"
std::string GetMainAud();
std::string SetMainAud(int digit);
std::string GetChanAud();
std::string SetChanAud(int digit);
std::string GetDevMode();
std::string SetDevMode(int digit);  // "sys-s-devmode-%d\r\n"
std::string GetDevId();
std::string SetDevId(int hostId);
std::string GetUnitId();
std::string SetUnitId(int unitId);
std::string GetMicMax();
std::string SetMicMax(int digit);
std::string GetMicMode();
std::string SetMicMode(int digit);
std::string ManualId(OnOff mode, std::string_view startId);  // "sys-s-manid-1," + ID + "\r\n"
std::string FactoryReset();                                  // "sys-s-default\r\n"

// --- net ---
std::string GetIp();
std::string GetMask();
std::string GetGate();
std::string GetMac();
std::string GetAmip();
std::string SetAmip(std::string_view address);
std::string GetUnitAmip();
std::string SetUnitAmip(std::string_view address);
std::string GetDefIp();
// Mask, gateway and MAC; with a non-empty newIp also the address (last).
std::string SetNetwork(std::string_view mask, std::string_view gate, std::string_view mac,
                       std::string_view newIp = {});
std::string NetDefault();  // "net-s-default\r\n"
std::string LanSearch();   // "net-g-lan\r\n"

// --- unit ---
// The five parameter requests of one unit, sent when it is picked on the map.
std::string UnitQuery(int unitId);
std::string SetMicGain(int unitId, int value);  // unitId may be kAllUnits
std::string SetHpVol(int unitId, int value);
std::string SetBtnGain(int unitId, int value);
// "unit-s-mictype-%d,%d" without a terminator, alone in its datagram (code 5 or 7).
std::string SetMicType(int unitId, int typeCode);
// "unit-s-wrid-2,%s,%s,%s,%s\r\n" with the IDs typed for ports 1 to 4.
std::string WriteIds(std::string_view port1, std::string_view port2, std::string_view port3,
                     std::string_view port4);

// --- pxm ---
std::string GetAiVol(int input);  // 1 to 4
std::string GetAoVol(int output);
std::string GetHc595(int input);
std::string SetAiVol(int input, int volume);  // "pxm-s-aivol-%d,2,%d\r\n"
std::string SetAoVol(int output, int volume);
std::string SetHc595(int input, OnOff state);  // "pxm-s-hc595-%d,0\r\n" / ",1\r\n"
// Switches an input and sends its volume again, as the audio page does.
std::string SetInputSwitch(int input, OnOff state, int volume);
std::string SetMicZone(int unitId, int zone);  // "pxm-s-micidps-%d,%d\r\n"
std::string GetZoneMembers();                  // "pxm-g-micpsmul-0\r\n" ... "-4\r\n"
std::string GetZoneGains(int zone);            // "pxm-g-psvol-%d,65535\r\n"
std::string GetZoneGainsAndMode();             // zones 1 to 4 and "pxm-g-pstype\r\n"
// Four attenuation steps 0 to 7 for outputs 1 to 4 of one zone, all units.
std::string SetZoneGains(int zone, int step1, int step2, int step3, int step4);
std::string SetZoneMode(OnOff zoned);  // "pxm-s-pstype-0\r\n" / "-1\r\n"

// --- dsp, ao ---
std::string GetEq();       // "dsp-g-eq-0\r\n"
std::string GetDspTone();  // "dsp-g-vol\r\ndsp-g-bass\r\ndsp-g-treble\r\n"
std::string GetAoTone();   // "ao-g-vol\r\nao-g-bass\r\nao-g-treble\r\n"

// --- came ---
enum class PanTilt { Invalid = 0, Up = 1, Down = 2, Left = 3, Right = 4, Home = 5 };
inline constexpr int kPelcoSpeed = 30;
inline constexpr int kViscaSpeed = 10;
inline constexpr int kHomeSpeed = 20;
enum class Zoom { Invalid = 0, In = 1, Out = 2 };

std::string GetCameraConfig(int camera);
std::string GetCameraBinding(int camera, int preset);
// "came-s-config-%d,%d,%d,%s,%d,%d,%d\r\n"
std::string SetCameraConfig(int camera, int address, int baudDiv100, std::string_view dataBits,
                            int parity, int stopBits, int protocol);
std::string CameraMove(int camera, PanTilt direction, int speed);
std::string CameraStop(int camera);             // "came-s-move-%d,0,0\r\n"
std::string CameraZoom(int camera, Zoom zoom);  // speed 10
std::string CameraZoomStop(int camera);         // "came-s-inout-%d,0,0\r\n"
std::string StorePreset(int camera, int preset);
std::string BindUnit(int camera, int preset, int unitId);  // 0 removes the binding
std::string BindUnitText(int camera, int preset, std::string_view unitDigits);

// --- batches of the host link ---
std::string FirstQueryBatch();      // after the first presence answer
std::string SecondQueryBatch();     // after the version report
std::string FactoryResetQueries();  // after "sys-r-default"

}  // namespace varna::protocol::cmd
