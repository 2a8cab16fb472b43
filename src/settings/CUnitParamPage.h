#pragma once

#include <array>
#include <string>
#include <vector>

#include "SettingsPage.h"
#include "widgets/Tr.h"

namespace varna {

struct CUnitIcon;

// Entry 4: the parameters of the unit selected on the map (microphone and
// button sensitivity, headphone volume, unit type, zone). With "all units"
// checked the three levels go to every unit of the room (ID 65535), after
// the operator said yes to a warning naming how many units that is. A line
// under the fields names the unit shown, or "所有单元".
//
// Press sequences (page points), with a room:
//   press on the check box         -> all units toggles
//   press on a level field         -> list opens (needs a unit or all units)
//   press on the type field        -> list opens only for type codes 5 and 7, one unit
//   press on the zone field        -> list opens only for one unit
class CUnitParamPage : public SettingsPage {
  public:
    enum Row : int {
        kNoRow = -1,
        kAllUnitsRow = 0,
        kMicGainRow = 1,
        kBtnGainRow = 2,
        kHpVolRow = 3,
        kTypeRow = 4,
        kZoneRow = 5,
    };
    static constexpr int kRowCount = 6;
    static constexpr int kWidthPx = 240;
    // Type codes whose type may be changed, and what the two items send.
    static constexpr int kDelegateTypeCode = 5;
    static constexpr int kChairTypeCode = 7;

    // A reported level 0-10+ as the index of its list (0-9).
    static int LevelIndex(int value);
    // A reported type code as the type list's index (0 chair, 1 delegate).
    static int TypeIndex(int typeCode);

    void Initialise(PageServices& services, const SkinSet& skin) override;
    Rect Layout(const Rect& area) override;
    int Draw(Canvas& canvas, Point origin) override;
    // The unit shown may have changed since the entry opened.
    bool ReentersOnPress() const override { return true; }
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    void DropPicked() override;

    // The unit the page shows (or none) and its room.
    void ShowUnit(CUnitIcon* unit, CHost* room);
    void SetShownType(int typeCode);
    // Forgets a unit record that is about to go away.
    void ForgetUnit(const CUnitIcon& unit);

    CUnitIcon* ShownUnit() const { return unit_; }
    CHost* Room() const { return room_; }
    bool AllUnits() const { return allUnits_; }
    int Index(int row) const;
    int ShownTypeCode() const { return shownType_; }
    Rect RowRect(int row) const;
    // What the page's unit line says (GBK): name and ID, "所有单元" or "未选择".
    std::string ShownUnitText() const;
    // A level row of one unit whose value no report has given.
    bool ShowsUnread(int row) const;

  private:
    int PageHeight() const;
    void DrawShownUnit(Canvas& canvas, Point origin);
    // Asks before a level goes to every unit of the room; true on OK.
    bool ConfirmAllUnits(int row);
    const std::vector<tr::TrText>* ListOfRow(int row) const;
    void SendLevel(int row, int value);

    CUnitIcon* unit_ = nullptr;
    CHost* room_ = nullptr;
    bool allUnits_ = false;
    int micGainIndex_ = 0;
    int btnGainIndex_ = 0;
    int hpVolIndex_ = 0;
    int typeIndex_ = 0;
    int shownType_ = 0;
    int activeRow_ = kNoRow;
    int listRow_ = kNoRow;  // the row whose items the open list shows
    int fieldHeight_ = 25;
    std::vector<tr::TrText> levels_;
    std::vector<tr::TrText> types_;
    std::vector<tr::TrText> zones_;
    std::array<tr::TrText, kRowCount> labels_;
    tr::TrText shownLabel_;
    tr::TrText allUnitsText_;
    tr::TrText noUnitText_;
    tr::TrText unnamedText_;
    tr::TrText notRead_;
    unsigned shownLevels_ = 0;  // UnitLevel bits of the levels shown as read
};

}  // namespace varna
