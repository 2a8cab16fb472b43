#pragma once

#include <array>
#include <string>

#include "SettingsPage.h"
#include "widgets/Tr.h"

namespace varna {

// Entry 1: the volumes of the four inputs and four outputs as sliders with
// their dB values, and the phantom power switches of the four inputs.
//
// Press sequences (page points):
//   press on a knob, move, release -> knob follows; the release sends once
//   press on the track off a knob  -> knob jumps there and sends at once
//   press on a phantom switch      -> switch and input volume lines, one datagram;
//                                     the volume is the room's own, not the knob's
// A switch changes only when the central unit reports it.
class CAudioPage : public SettingsPage {
  public:
    static constexpr int kRowCount = 8;  // inputs 1-4, outputs 1-4
    static constexpr int kInputCount = 4;
    static constexpr int kMaxPosition = 125;
    static constexpr int kMaxVolume = 99;
    static constexpr int kWidthPx = 240;
    static constexpr int kHeightPx = 468;
    static constexpr int kTrackLeftPx = 45;
    static constexpr int kKnobWidthPx = 30;
    static constexpr int kKnobHeightPx = 16;
    static constexpr int kNoRow = -1;

    enum class Scale {
        Invalid = 0,
        InputPhantomOn,   // -inf, -40 ... +12 dB
        InputPhantomOff,  // -inf, -40 ... +2 dB
        Output,           // -inf, -42 ... 0 dB
    };

    // Knob position 0-125 <-> the central unit's volume 0-99.
    static int SentValue(int position);
    static int LoadedPosition(int volume);
    // The dB text of a knob position, UTF-8 ("-∞", " 12dB", "-30dB").
    static std::string LevelText(Scale scale, int position);
    // Top of a row's track, page-local.
    static int RowTop(int row);
    // A row's knob and a channel's (0-3) switch, page-local.
    Rect KnobRect(int row) const;
    static Rect SwitchRect(int channel);

    void Initialise(PageServices& services, const SkinSet& skin) override;
    int Draw(Canvas& canvas, Point origin) override;
    std::string OpenRequest() const override;
    bool ShowsRoomValues() const override { return true; }
    // Every press redraws: a track click or a switch changes the page at once.
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    bool OnMove(unsigned flags, Point p) override;
    void BindRoom(CHost* room) override;

    int Position(int row) const { return volumePos_[row]; }
    bool Phantom(int channel) const { return phantom_[channel]; }
    int DraggedRow() const { return draggedRow_; }

  private:
    void SetPosition(int row, int position);
    void SendRow(int row);
    void DrawRow(Canvas& canvas, Point origin, int row);

    std::array<int, kRowCount> volumePos_{};
    std::array<bool, kInputCount> phantom_{};
    // The inputs' volumes as the room has them (0-99): reported, or last
    // sent from here. The phantom switch sends them along unchanged.
    std::array<int, kInputCount> inputVolume_{};
    int draggedRow_ = kNoRow;
    int grabOffsetX_ = 0;
    CHost* room_ = nullptr;
    std::array<std::string, kRowCount> labels_;
    std::array<std::string, kInputCount> channelLabels_;
    tr::TrText inputTitle_;
    tr::TrText outputTitle_;
    tr::TrText phantomTitle_;
};

}  // namespace varna
