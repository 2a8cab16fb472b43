#pragma once

#include <array>
#include <functional>
#include <string>

#include "widgets/CDropList.h"
#include "widgets/Panel.h"
#include "widgets/Tr.h"

namespace varna {

class CHost;

// The zone window (floating, slot 7): the zoned-sound switch, the zone
// choice, one knob per output in 6 dB steps from -42 dB to 0 dB, and a
// summary of all four zones. It shows and changes the current room's
// zoneGain and zoneMode; while it is open it owns the mouse (captureOwner is
// its slot) and is drawn over every panel.
//
// Pointer sequences (window-local points):
//   press on the switch        -> the opposite of the reported mode is sent;
//                                 the look follows the central unit's report
//   press on the zone field    -> zone list shown; the next press picks or hides
//   press on a knob, move      -> knob follows in whole steps, zoneGain written
//   release after a knob       -> the zone's four gains sent once
//   press on a track           -> knob jumps there, gains sent at once
//   press and release on exit  -> window closed, mouse given back
class CAreaWnd : public Panel {
  public:
    static constexpr int kOutputCount = 4;
    static constexpr int kZoneCount = 4;
    static constexpr int kMaxStep = 7;
    static constexpr int kStepPx = 24;
    static constexpr int kTrackLengthPx = kMaxStep * kStepPx;  // 168
    static constexpr int kKnobWidthPx = 30;

    // Hit items, in hit-test order.
    enum HitItem : int {
        kNoItem = -1,
        kSwitch = 0,
        kZoneField = 1,
        kKnob1 = 2,  // kKnob1 + output (0 to 3)
        kExit = 6,
        kHitItemCount = 7,
    };

    // currentRoom answers the main window's current room (null for none).
    explicit CAreaWnd(std::function<CHost*()> currentRoom);

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    void Draw(Canvas& canvas, Point origin) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;

    // Called by the launcher after it made this slot the capture owner:
    // centres the window, asks the room for all zone gains and the mode and
    // shows zone 1. launcherSelection (may be null) is cleared on exit.
    void Open(int* launcherSelection);
    // The room reported zone gains or the mode.
    void Refresh();

    // -42 + 6 * step, the step limited to 0 to 7.
    static int GainDb(int step);
    // The summary line of one zone (1 to 4), GBK.
    static std::string ZoneSummary(int zone, const std::array<int, kOutputCount>& steps);

    int ZoneIndex() const { return zoneIndex_; }
    int KnobPos(int output) const { return knobPos_[output]; }
    const std::string& Summary(int zoneIndex) const { return summaries_[zoneIndex]; }
    const Rect& HitRect(int item) const { return hitRects_[item]; }
    const Rect& TrackRect(int output) const { return tracks_[output]; }
    const Rect& SummaryRect() const { return summaryRect_; }
    const CDropList& ZoneList() const { return dropList_; }
    int PressedItem() const { return pressedItem_; }
    Size WindowSize() const { return size_; }

  private:
    CHost* Room() const { return currentRoom_ ? currentRoom_() : nullptr; }
    void Repaint();
    void ComputeGeometry();
    void RebuildSummaries();
    void LoadKnobs();
    void PlaceKnob(int output, int posPx);
    void SetKnobFromOffset(int output, int offsetPx);
    void SendZoneGains();
    void PickZone();
    void Close();
    void DrawScale(Canvas& canvas, int trackLeft);
    void DrawContent(Canvas& canvas);

    std::function<CHost*()> currentRoom_;
    CDropList::Items zoneItems_;
    int zoneIndex_ = 0;
    CDropList dropList_;
    int pressedItem_ = kNoItem;
    std::array<Rect, kHitItemCount> hitRects_{};
    int* launcherSelection_ = nullptr;
    bool exitPressed_ = false;
    std::array<std::string, kZoneCount> summaries_;
    std::array<int, kOutputCount> knobPos_{};
    Point grab_;
    std::array<Rect, kOutputCount> tracks_{};
    Rect summaryRect_;
    Size size_;

    // Captions in GBK, converted once.
    tr::TrText title_;
    tr::TrText switchCaption_;
    tr::TrText exitCaption_;
    std::array<std::string, kOutputCount> outputLabels_;
};

}  // namespace varna
