#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SettingsPage.h"
#include "history/ChangeHistory.h"
#include "snapshot/RestorePlan.h"

namespace varna {

class ChangeTracker;
struct CUnitIcon;
class RoomOperations;

// What the history page uses of the window: the history itself, the tracker
// that builds the lines taking a change back and knows what the room
// reported, and how the window records what it sends next.
struct HistoryAccess {
    ChangeHistory* history = nullptr;
    ChangeTracker* tracker = nullptr;
    std::function<void(ChangeOrigin origin, std::int64_t takesBack)> setSendOrigin;
    std::string databasePath;  // backups/ is beside it
    // Gives a unit record placed on the map its drawing size at its place.
    std::function<void(CUnitIcon&)> bindUnit;
};

// One backup file of the room: backups/<address>-<UTC>.json.
struct BackupFile {
    std::string path;
    std::string takenUtc;  // "20261216T142005Z" as in the name
};

// The room's backups, newest first.
std::vector<BackupFile> BackupsOf(const std::string& databasePath, const std::string& address);

// Entry 10 of the settings accordion ("变更记录"): the current room's changes,
// newest first, and its backups. A press on a change offers to take its batch
// back; a press on a backup shows what differs between the room now and the
// file, and a press on the apply item writes the differences.
//
// Press sequences (page points):
//   press on a change row        -> warning naming it; OK sends the lines back
//   press on a guarded change    -> names its backup, which is selected
//   press on a backup row        -> selected, its differences listed
//   press on the apply item      -> warning, password for guarded groups, writes
//   press on the list's thumb    -> page keeps the pointer, moves scroll the rows
class CHistoryPage : public SettingsPage {
  public:
    static constexpr int kRowHeightPx = 34;
    static constexpr int kVisibleRows = 7;
    static constexpr int kBackupRowHeightPx = 18;
    static constexpr int kVisibleBackups = 4;
    static constexpr int kDiffRowHeightPx = 16;
    static constexpr int kVisibleDiffs = 6;
    static constexpr int kThumbWidthPx = 10;
    static constexpr int kThumbHeightPx = 30;
    // Entries are settled by the room's reports and by the offline time: an
    // open page looks for news this often.
    static constexpr int kRefreshEveryMs = 1000;
    // A restore's summary waits for the room to confirm what was written.
    static constexpr int kSummaryAfterMs = 7000;
    // A chosen backup's list follows the room's answers for this many refreshes.
    static constexpr int kReadRounds = 5;

    CHistoryPage();
    ~CHistoryPage() override;

    void SetAccess(HistoryAccess access) { access_ = std::move(access); }
    void SetRoomOperations(RoomOperations* rooms) { rooms_ = rooms; }

    void Initialise(PageServices& services, const SkinSet& skin) override;
    int Draw(Canvas& canvas, Point origin) override;
    bool ShowsRoomValues() const override { return true; }
    void BindRoom(CHost* room) override;
    PressResult Press(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    bool OnMove(unsigned flags, Point p) override;

    // Reads the room's entries and backups again; true when they changed.
    bool Refresh();
    const std::vector<ChangeEntry>& Entries() const { return entries_; }
    const std::vector<BackupFile>& Backups() const { return backups_; }
    int FirstRow() const { return firstRow_; }
    int SelectedBackup() const { return selectedBackup_; }
    const std::vector<std::string>& DifferenceLines() const { return differenceLines_; }
    // The last restore's summary as shown (UTF-8).
    const std::string& LastSummary() const { return lastSummary_; }

    // Page-local rectangles, for presses.
    Rect ChangeRowRect(int visibleIndex) const;
    Rect BackupRowRect(int index) const;
    Rect ApplyRect() const;

    // The actions behind the presses.
    void TakeBack(std::size_t entryIndex);
    void SelectBackup(int index);
    void ApplyBackup();

  private:
    struct Plan;
    int ChangesTop() const { return 0; }
    int BackupsTop() const;
    int DiffsTop() const;
    int ThumbTop() const;
    std::string RowTime(std::int64_t timeMs) const;
    void DrawChanges(Canvas& canvas, Point origin);
    void DrawBackups(Canvas& canvas, Point origin);
    bool BuildPlan(Plan& plan, std::string& error);
    void ShowDifferences(bool askForUnread);
    void AskFor(const std::vector<std::string>& keys);
    void StartRefreshing();
    void ShowSummaryLater(std::int64_t sinceMs, std::string written, std::string notWritten);
    void Summarise(const std::string& address, std::int64_t sinceMs, const std::string& written,
                   const std::string& notWritten);

    HistoryAccess access_;
    RoomOperations* rooms_ = nullptr;
    CHost* room_ = nullptr;
    std::vector<ChangeEntry> entries_;
    std::vector<BackupFile> backups_;
    int firstRow_ = 0;
    int selectedBackup_ = -1;
    std::vector<std::string> differenceLines_;  // GBK, as drawn
    int readsLeft_ = 0;
    bool draggingThumb_ = false;
    int dragAnchorY_ = 0;
    int dragFirstRow_ = 0;
    std::string lastSummary_;
    std::string caption_;
    std::string backupsCaption_;
    std::string applyCaption_;
    std::string emptyText_;
};

}  // namespace varna
