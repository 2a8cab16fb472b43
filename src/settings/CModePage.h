#pragma once

#include <array>
#include <string>
#include <vector>

#include "SettingsPage.h"
#include "widgets/CMyEdit.h"
#include "widgets/Tr.h"

namespace varna {

// Entry 3: device mode (management or unit), the ID and multicast group of
// that mode, and the sources of the line output and the units' headphones.
// The ID and the group are typed and sent on Enter; the three drop-down
// fields send as soon as an item is picked.
//
// Press sequences (page points):
//   press on the ID or group edit  -> the edit takes the keyboard (page keeps the pointer)
//   press while an edit is active  -> to that edit; outside it ends the editing
//   press on a drop-down field     -> the shared list opens under it
class CModePage : public SettingsPage {
  public:
    enum Row : int {
        kNoRow = -1,
        kModeRow = 0,
        kIdRow = 1,
        kGroupRow = 2,
        kLineOutRow = 3,
        kHeadphoneRow = 4,
    };
    static constexpr int kRowCount = 5;
    static constexpr int kIdDigitsMax = 5;
    static constexpr int kGroupCharsMax = 15;

    CModePage();
    ~CModePage() override;

    void Initialise(PageServices& services, const SkinSet& skin) override;
    Rect Layout(const Rect& area) override;
    int Draw(Canvas& canvas, Point origin) override;
    std::string OpenRequest() const override;
    bool ShowsRoomValues() const override { return true; }
    bool TakesKeys() const override { return true; }
    // A press off the edits ends the editing and gives the pointer back.
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    void OnChar(unsigned code) override;
    void DropPicked() override;
    void BindRoom(CHost* room) override;

    Rect RowRect(int row) const;
    int ModeIndex() const { return modeIndex_; }
    int LineOutIndex() const { return lineOutIndex_; }
    int HeadphoneIndex() const { return headphoneIndex_; }
    int ActiveRow() const { return activeRow_; }
    bool UnitMode() const { return modeIndex_ != 0; }
    const CMyEdit& IdEdit() const { return idEdit_; }
    const CMyEdit& GroupEdit() const { return groupEdit_; }
    const std::string& IdLabel() const { return idLabel_.Gbk(); }

  private:
    void SetModeLabels();
    void SendId();
    void SendGroup();
    CMyEdit& EditOfRow(int row) { return row == kIdRow ? idEdit_ : groupEdit_; }
    void PressEdit(int row, unsigned flags, Point p);
    const std::vector<tr::TrText>* ListOfRow(int row) const;

    CMyEdit idEdit_;
    CMyEdit groupEdit_;
    int fieldHeight_ = 25;
    int modeIndex_ = 0;
    int lineOutIndex_ = 0;
    int headphoneIndex_ = 0;
    int activeRow_ = kNoRow;
    int listRow_ = kNoRow;  // the row whose items the open list shows
    CHost* room_ = nullptr;
    std::vector<tr::TrText> modes_;
    std::vector<tr::TrText> sources_;
    std::array<tr::TrText, kRowCount> fixedLabels_;
    tr::TrText idLabel_;
    tr::TrText groupLabel_;
};

}  // namespace varna
