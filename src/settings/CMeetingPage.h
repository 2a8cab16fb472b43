#pragma once

#include <string>
#include <vector>

#include "SettingsPage.h"
#include "widgets/Tr.h"

namespace varna {

// Entry 2: the speaking mode and the largest number of open microphones,
// each a drop-down field that sends as soon as an item is picked. The shown
// choice changes only when the room reports it (the next binding).
class CMeetingPage : public SettingsPage {
  public:
    static constexpr int kHeightPx = 90;
    enum Field : int { kNoField = -1, kSpeakModeField = 0, kMicMaxField = 1 };

    // List positions for reported values, and the values a position sends.
    static int SpeakModeIndex(int micMode);
    static int MicMaxIndex(int micMax);
    static int SpeakModeValue(int index);

    void Initialise(PageServices& services, const SkinSet& skin) override;
    int Draw(Canvas& canvas, Point origin) override;
    std::string OpenRequest() const override;
    bool ShowsRoomValues() const override { return true; }
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    void DropPicked() override;
    void BindRoom(CHost* room) override;

    static Rect FieldRect(int field);
    int SpeakModeIndexShown() const { return speakModeIndex_; }
    int MicMaxIndexShown() const { return micMaxIndex_; }

  private:
    const std::vector<tr::TrText>& Items(int field) const;

    int pressedField_ = kNoField;
    int listField_ = kNoField;  // the field whose items the open list shows
    int speakModeIndex_ = 0;
    int micMaxIndex_ = 0;
    CHost* room_ = nullptr;
    std::vector<tr::TrText> speakModes_;
    std::vector<tr::TrText> micMaxima_;
    tr::TrText speakModeLabel_;
    tr::TrText micMaxLabel_;
};

}  // namespace varna
