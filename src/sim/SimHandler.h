#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SimModel.h"

namespace varna::sim {

enum class Subscription { Invalid = 0, Unchanged, Subscribe, Unsubscribe };

enum class Audience {
    Invalid = 0,
    Sender,       // an answer: to whoever asked, subscribed or not
    Subscribers,  // a change report: to the subscribed tools only
};

struct SimLine {
    Audience audience = Audience::Invalid;
    std::string text;
};

// What one datagram asked of the unit, in the order the lines were handled.
struct SimReply {
    void Answer(std::string text) { lines.push_back({Audience::Sender, std::move(text)}); }
    void Report(std::string text) { lines.push_back({Audience::Subscribers, std::move(text)}); }

    std::vector<SimLine> lines;
    std::vector<std::string> events;  // what happened, for the command's output
    Subscription subscription = Subscription::Unchanged;
    std::optional<std::uint32_t> moveTo;  // new address to bind (net-s-ip, defaults)
};

// Reads the tool's g and s lines, applies them to the model and writes the r
// lines. Lines it cannot parse change nothing and get no answer.
class SimHandler {
  public:
    explicit SimHandler(SimModel& model) : model_(model) {}

    void Handle(std::string_view line, SimReply& reply);

    // Reports that describe the model; also used for spontaneous events.
    std::vector<std::string> RegistrationLines() const;
    std::vector<std::string> PresenceLines() const;
    std::string ChannelLine() const;
    std::string MicEventLine(int id, bool open) const;

    // Entries per part of the registration and presence lists.
    static constexpr int kEntriesPerPart = 40;

  private:
    using Action = void (SimHandler::*)(std::string_view args, SimReply& reply);
    struct Command {
        std::string_view key;  // module-verb-name
        Action action;
    };
    static const Command kCommands[];

    // Gets.
    void Ack(std::string_view, SimReply& r);
    void Version(std::string_view, SimReply& r);
    void MicReg(std::string_view, SimReply& r);
    void MicValid(std::string_view, SimReply& r);
    void MicChannels(std::string_view, SimReply& r);
    void GetDigit(std::string_view args, SimReply& r);
    void GetNet(std::string_view args, SimReply& r);
    void LanSearch(std::string_view, SimReply& r);
    void GetUnitValue(std::string_view args, SimReply& r);
    void GetAudio(std::string_view args, SimReply& r);
    void GetZoneMembers(std::string_view args, SimReply& r);
    void GetZoneGains(std::string_view args, SimReply& r);
    void GetZoneMode(std::string_view, SimReply& r);
    void GetTone(std::string_view args, SimReply& r);
    void GetCameraConfig(std::string_view args, SimReply& r);
    void GetCameraBinding(std::string_view args, SimReply& r);
    void Ignore(std::string_view, SimReply&) {}

    // Sets.
    void ReqSync(std::string_view args, SimReply& r);
    void MicOn(std::string_view args, SimReply& r);
    void MicAdd(std::string_view args, SimReply& r);
    void SetDigit(std::string_view args, SimReply& r);
    void SetId(std::string_view args, SimReply& r);
    void ManualId(std::string_view args, SimReply& r);
    void Default(std::string_view, SimReply& r);
    void SetNet(std::string_view args, SimReply& r);
    void NetDefault(std::string_view, SimReply& r);
    void SetUnitValue(std::string_view args, SimReply& r);
    void WriteIds(std::string_view args, SimReply& r);
    void SetAudio(std::string_view args, SimReply& r);
    void SetInputSwitch(std::string_view args, SimReply& r);
    void SetZoneGains(std::string_view args, SimReply& r);
    void SetZoneMode(std::string_view args, SimReply& r);
    void SetCameraConfig(std::string_view args, SimReply& r);
    void MoveCamera(std::string_view args, SimReply& r);
    void StorePreset(std::string_view args, SimReply& r);
    void BindPreset(std::string_view args, SimReply& r);

    // The name part of the current line ("aivol", "micgain" …).
    std::string_view name_;

    int* DigitField();
    std::uint32_t* NetField(std::string_view name);
    int* UnitField(SimMicUnit& unit);
    std::string DigitLine();
    std::string NetLine(std::string_view name);
    std::string UnitLine(SimMicUnit& unit);
    std::string AudioLine(int port);
    std::string ZoneGainLine(int zone);
    std::vector<SimMicUnit*> Targets(int id);

    SimModel& model_;
};

}  // namespace varna::sim
