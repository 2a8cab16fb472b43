/*
 * Shows a room's recent changes and its backup files, takes single changes back and restores a
 * chosen backup. BindRoom sets the room, and Refresh, repeated by a timer, rereads the history and
 * the backups folder into entries_ and backups_, from which drawing and hit testing work. Choosing
 * a backup leads through SelectBackup and ShowDifferences to BuildPlan, which compares the file
 * with what the room has reported; ApplyBackup builds the plan again, sends it and summarises the
 * outcome later. BuildPlan needs a bound room and a valid selectedBackup_, and it appends to
 * differenceLines_, so its callers clear that list first.
 */
#include "CHistoryPage.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

#include "PageServices.h"
#include "RoomOperations.h"
#include "db/StoredRoom.h"
#include "dialogs/DialogHost.h"
#include "dialogs/DialogRoom.h"
#include "history/ChangeTracker.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/Reactor.h"
#include "protocol/Ipv4.h"
#include "skin/SkinSet.h"
#include "snapshot/ValueCatalog.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/ShortenText.h"

namespace varna {

namespace {

namespace fs = std::filesystem;
using ctl::Json;

constexpr FontSpec kRowFont{FontFace::Hei, 11};
constexpr FontSpec kSmallFont{FontFace::Hei, 10};
constexpr int kLeftPx = 20;
constexpr int kLineDropPx = 16;
constexpr int kGapPx = 6;
constexpr int kCaptionHeightPx = 22;
// Limit handed to the history for both the list on the page and the summary after a restore.
constexpr std::size_t kEntriesRead = 500;
constexpr std::string_view kBackupsFolder = "backups";
constexpr std::string_view kBackupSuffix = ".json";
// The same track and thumb as the settings column's.
constexpr std::string_view kTrackPicture = "res/PNG/Slider_background.png";
constexpr std::string_view kThumbPicture = "res/PNG/Slider_button.png";
// Both timers have this page as their owner. The separate numbers let the summary timer be stopped
// while refreshing goes on.
enum Timer { kRefreshTimer = 1, kSummaryTimer = 2 };

// Pending leaves the switch and shares the text below it with a value outside the enumeration.
std::string_view OutcomeText(ChangeOutcome outcome) {
    switch (outcome) {
        case ChangeOutcome::Confirmed:
            return "已确认";
        case ChangeOutcome::NotConfirmed:
            return "未确认";
        case ChangeOutcome::Different:
            return "不一致";
        case ChangeOutcome::Sent:
            return "已发送";
        case ChangeOutcome::Pending:
            break;
    }
    return "待确认";
}

// Outcomes that DrawChanges sets off in the selected colour. Pending is not among them, as the
// answer may still come.
bool Doubtful(ChangeOutcome outcome) {
    return outcome == ChangeOutcome::NotConfirmed || outcome == ChangeOutcome::Different;
}

// A value as JSON text, shown without the quotes of a string (UTF-8).
std::string Shown(const std::string& jsonText) {
    if (jsonText.empty()) return "?";
    // Parsing without exceptions: text that is not valid JSON gives a discarded value, which is no
    // string, and so is shown as it stands.
    const Json value = Json::parse(jsonText, nullptr, false);
    if (value.is_string()) return value.get<std::string>();
    return jsonText;
}

// The outcome and the reported value are compared as well as the id, so that an entry settled
// after it was listed counts as a change and is drawn again.
bool Same(const ChangeEntry& a, const ChangeEntry& b) {
    return a.id == b.id && a.outcome == b.outcome && a.reported == b.reported;
}

// "20261216T142005Z" -> seconds since the epoch; false for other text.
bool ParseUtcStamp(const std::string& stamp, std::time_t& out) {
    std::tm tm{};
    // Text after the first 16 characters is accepted and ignored. The digits are checked before
    // any conversion, because std::stoi would throw on other text.
    if (stamp.size() < 16 || stamp[8] != 'T' || stamp[15] != 'Z') return false;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) {
        if (stamp[i] < '0' || stamp[i] > '9') return false;
    }
    const auto num = [&](int at, int len) { return std::stoi(stamp.substr(at, len)); };
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(4, 2) - 1;
    tm.tm_mday = num(6, 2);
    tm.tm_hour = num(9, 2);
    tm.tm_min = num(11, 2);
    tm.tm_sec = num(13, 2);
    // timegm reads the fields as UTC; mktime would take them for local time and shift every backup
    // by the zone's offset. For "20261216T142005Z" the year field is 126 and the month field 11.
    out = timegm(&tm);
    return true;
}

std::string LocalText(std::time_t t, bool withDate) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32] = {};
    std::strftime(text, sizeof text, withDate ? "%m-%d %H:%M:%S" : "%H:%M:%S", &tm);
    return text;
}

// The day of the year alone would also match the same day of another year, so the year is compared
// too.
bool SameLocalDay(std::time_t a, std::time_t b) {
    std::tm ta{}, tb{};
    localtime_r(&a, &ta);
    localtime_r(&b, &tb);
    return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

// Returns copies, so a list taken before PlaceUnits still holds the old seat plan afterwards.
std::vector<StoredUnit> MapUnitsOf(const CHost& room) {
    std::vector<StoredUnit> units;
    for (const auto& unit : room.units.MapUnits()) {
        const UnitInfo& info = unit->info;
        units.push_back(StoredUnit{info.name, info.id, info.x, info.y, info.type});
    }
    return units;
}

// The room as the window holds it: every value the room reported to this
// window, the placed units from its own map, the rest missing.
ctl::Snapshot RoomNow(const CHost& room, const ctl::ReportLog* log) {
    // Stands in when there is no log. It is static so that the reference below stays valid, and
    // being empty it leaves every reported value missing while database values are still read.
    static const ctl::ReportLog kNothingSeen;
    const ctl::ReportLog& seen = log != nullptr ? *log : kNothingSeen;
    const std::vector<StoredUnit> placed = MapUnitsOf(room);
    std::vector<int> registered;
    for (const auto& [text, unit] : room.units.RegisteredUnits())
        registered.push_back(unit->info.id);
    // The keys to look for come from two lists: those of the registered units and those of the
    // units placed on the map. A unit may be in one list without the other.
    std::vector<std::string> keys = ctl::DeviceKeys(registered);
    for (const StoredUnit& unit : placed) {
        for (std::string& key : ctl::PlacedKeys(unit.id)) keys.push_back(std::move(key));
    }
    ctl::Snapshot now;
    now.roomName = gbk::ToUtf8(room.name);
    now.address = protocol::FormatIpv4(room.ip);
    const ctl::ValueSources from{room, seen, placed};
    for (const std::string& key : keys) {
        ctl::KeyParts parts;
        Json value;
        // A database value comes from the window's own data and needs no report. Any other value
        // counts only once the log has seen it, since the room object's fields hold something even
        // before the first report.
        const bool reported = ctl::SplitKey(key, parts) &&
                              (parts.row->group == ctl::ValueGroup::Database || seen.Seen(key));
        if (reported && ctl::ReadValue(parts, from, value)) {
            now.values[key] = std::move(value);
        } else {
            // Each key ends in values or in missing. BuildPlan relies on this to tell a value that
            // differs from one that is not known.
            now.missing.insert(key);
        }
    }
    return now;
}

// The file's placed units; false with the reason when one lacks a field.
bool FileUnits(const ctl::Snapshot& file, const std::vector<StoredUnit>& held,
               std::vector<StoredUnit>& out, std::string& error) {
    // First gathers the fields per unit id, as each field is a key of its own in the file. The map
    // is ordered, so the units come out by ascending id.
    std::map<int, std::map<std::string, Json>> fields;
    for (const auto& [key, value] : file.values) {
        ctl::KeyParts p;
        if (ctl::SplitKey(key, p) && p.kind == ctl::KeyParts::Kind::Placed) {
            fields[p.a][p.field] = value;
        }
    }
    for (const auto& [id, f] : fields) {
        if (!f.count("name") || !f.count("x") || !f.count("y")) {
            error = "unit " + std::to_string(id) + " lacks its name or position";
            return false;
        }
        StoredUnit unit{gbk::FromUtf8(f.at("name").get<std::string>()), id, f.at("x").get<int>(),
                        f.at("y").get<int>(), 0};
        const auto same = std::find_if(held.begin(), held.end(),
                                       [id = id](const StoredUnit& s) { return s.id == id; });
        // The type is optional in the file: without it the unit keeps the type it has on the
        // room's map, and a unit not on the map gets 0.
        if (f.count("type")) {
            unit.type = f.at("type").get<int>();
        } else if (same != held.end()) {
            unit.type = same->type;
        }
        out.push_back(unit);
    }
    return true;
}

// Puts the room's map into the file's order and places; units the file does
// not place leave the map.
void PlaceUnits(CHost& room, const std::vector<StoredUnit>& units,
                const std::function<void(CUnitIcon&)>& bind) {
    // The ids are collected first and removed afterwards, because removing a unit inside the loop
    // would change the list being walked.
    std::vector<int> leaving;
    for (const auto& unit : room.units.MapUnits()) {
        const int id = unit->info.id;
        if (std::none_of(units.begin(), units.end(),
                         [id](const StoredUnit& s) { return s.id == id; }))
            leaving.push_back(id);
    }
    for (int id : leaving) room.units.RemoveFromMap(id);
    for (const StoredUnit& stored : units) {
        // Three sources in turn: the unit already on the map, one that PlaceOnMap can supply for
        // this id, and last a new unit made here.
        CUnitIcon* unit = room.units.FindMapUnit(stored.id);
        if (unit == nullptr) unit = room.units.PlaceOnMap(stored.id);
        if (unit == nullptr) {
            auto made = std::make_unique<CUnitIcon>();
            made->info.id = stored.id;
            unit = made.get();
            // After the move the raw pointer is good only while the map holds the unit. When the
            // map refuses it, the unit is skipped without touching the pointer again.
            if (!room.units.AddMapUnit(std::move(made))) continue;
        }
        unit->info.name = stored.name;
        unit->info.type = static_cast<std::uint8_t>(stored.type);
        unit->info.x = stored.x;
        unit->info.y = stored.y;
        // The rectangle follows the stored position and keeps its size. It is set before bind
        // runs, so the callback sees the finished unit.
        unit->rect = Rect::FromSize(stored.x, stored.y, unit->rect.Width(), unit->rect.Height());
        if (bind) bind(*unit);
    }
}

std::string Joined(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
    return text;
}

}  // namespace

// Lists an address's backup files, newest first. A file counts when its name is the address, a
// dash and a UTC stamp, with ".json" at the end. A folder that is absent or cannot be read gives
// an empty list, because the error code ends the loop instead of an exception.
std::vector<BackupFile> BackupsOf(const std::string& databasePath, const std::string& address) {
    std::vector<BackupFile> found;
    const fs::path folder = fs::path(databasePath).parent_path() / kBackupsFolder;
    const std::string prefix = address + "-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + kBackupSuffix.size() ||
            name.compare(name.size() - kBackupSuffix.size(), kBackupSuffix.size(), kBackupSuffix) !=
                0) {
            continue;
        }
        std::time_t t = 0;
        const std::string stamp = name.substr(prefix.size(), 16);
        if (!ParseUtcStamp(stamp, t)) continue;
        found.push_back({it->path().string(), stamp});
    }
    // The stamp sorts by time; a second file of one second ("-2") after the first.
    std::sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) {
        // With equal stamps the greater path comes first. "." sorts above "-", so "Z.json" stands
        // before "Z-2.json".
        return a.takenUtc != b.takenUtc ? a.takenUtc > b.takenUtc : a.path > b.path;
    });
    return found;
}

// What restoring the chosen file would do, worked out by BuildPlan without sending anything.
// ShowDifferences uses it for the list and ApplyBackup carries it out.
struct CHistoryPage::Plan {
    ctl::Snapshot file;
    std::vector<ctl::Write> writes;    // writable, settings
    std::vector<ctl::Write> guarded;   // writable after the password
    std::vector<std::string> skipped;  // "key (why)"
    std::vector<std::string> unread;   // in the file, not reported to this window
    // Set when a difference lies in the database group, that is in the placed units. Only then is
    // units filled, and the map is rebuilt from it as a whole.
    bool seatPlan = false;
    std::vector<StoredUnit> units;
    // Counts the unread keys as well, so 0 means that nothing differs and nothing is left to read.
    std::size_t differences = 0;
};

CHistoryPage::CHistoryPage() = default;

CHistoryPage::~CHistoryPage() {
    // The timer callbacks hold this page's address and must not outlive it. Without services no
    // timer was started.
    if (services_ != nullptr) services_->Host().TimerReactor().StopTimers(this);
}

void CHistoryPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    caption_ = gbk::FromUtf8("最近的变更");
    backupsCaption_ = gbk::FromUtf8("备份");
    applyCaption_ = gbk::FromUtf8("按此备份恢复");
    emptyText_ = gbk::FromUtf8("无");
}

void CHistoryPage::BindRoom(CHost* room) {
    // Binding the same room again keeps the scroll position and the chosen backup; another room
    // starts at the top with none chosen.
    if (room != room_) {
        firstRow_ = 0;
        selectedBackup_ = -1;
        differenceLines_.clear();
    }
    room_ = room;
    Refresh();
    StartRefreshing();
}

void CHistoryPage::StartRefreshing() {
    if (services_ == nullptr) return;
    Reactor& reactor = services_->Host().TimerReactor();
    // May be called at every binding: a running timer is left alone. Its callback reads room_ when
    // it fires, so it needs no restart for another room.
    if (reactor.IsTimerRunning(this, kRefreshTimer)) return;
    reactor.StartTimer(this, kRefreshTimer, kRefreshEveryMs, [this] {
        bool changed = Refresh();
        // After a backup is chosen, the next few rounds compare again without asking again, so
        // answers that arrive meanwhile reach the list. ShowDifferences sets readsLeft_ to 0 once
        // nothing is unread.
        if (readsLeft_ > 0 && selectedBackup_ >= 0 && room_ != nullptr) {
            --readsLeft_;
            ShowDifferences(false);
            changed = true;
        }
        if (changed && services_ != nullptr) services_->RedrawPanel();
    });
}

// Rereads both lists and returns whether they differ from those held, which the timer uses to
// decide on a redraw. Without a room both come out empty, and a history that is absent or not open
// leaves the entries empty.
bool CHistoryPage::Refresh() {
    std::vector<ChangeEntry> entries;
    std::vector<BackupFile> backups;
    if (room_ != nullptr) {
        const std::string address = protocol::FormatIpv4(room_->ip);
        if (access_.history != nullptr && access_.history->IsOpen()) {
            entries = access_.history->ForRoom(address, 0, kEntriesRead);
        }
        if (!access_.databasePath.empty()) backups = BackupsOf(access_.databasePath, address);
    }
    const bool changed =
        !std::equal(entries.begin(), entries.end(), entries_.begin(), entries_.end(), Same) ||
        backups.size() != backups_.size() ||
        !std::equal(backups.begin(), backups.end(), backups_.begin(), backups_.end(),
                    [](const BackupFile& a, const BackupFile& b) { return a.path == b.path; });
    if (!changed) return false;
    // Rows stay where they were when entries arrive above them.
    if (!entries_.empty() && !entries.empty() && firstRow_ > 0) {
        // The entry at the top is found again by its id: with firstRow_ at 5 and two newer entries
        // above it, it is now at index 7, and firstRow_ becomes 7. At row 0 this is skipped, so
        // new entries come into view.
        const std::int64_t firstId = entries_[static_cast<std::size_t>(firstRow_)].id;
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [&](const ChangeEntry& e) { return e.id == firstId; });
        firstRow_ = at == entries.end() ? 0 : static_cast<int>(at - entries.begin());
    }
    entries_ = std::move(entries);
    // Keeps firstRow_ within the new list, which the lookup by index above depends on at the next
    // refresh. A list that fits on the page gives 0.
    firstRow_ =
        std::clamp(firstRow_, 0, std::max(0, static_cast<int>(entries_.size()) - kVisibleRows));
    if (selectedBackup_ >= static_cast<int>(backups.size())) {
        selectedBackup_ = -1;
        differenceLines_.clear();
    }
    backups_ = std::move(backups);
    return true;
}

// The page is stacked from the top: changes, backups, differences, button. Each top is computed
// from the part above, and drawing and pressing share these functions, so a changed height moves
// both together.
int CHistoryPage::BackupsTop() const {
    return ChangesTop() + kCaptionHeightPx + kVisibleRows * kRowHeightPx + kGapPx;
}

int CHistoryPage::DiffsTop() const {
    return BackupsTop() + kCaptionHeightPx + kVisibleBackups * kBackupRowHeightPx + kGapPx;
}

// Takes the place on the page, not the index in entries_; callers add firstRow_ for that. The
// right edge leaves the scroll thumb's column free, so a press on the thumb does not hit a row.
Rect CHistoryPage::ChangeRowRect(int visibleIndex) const {
    const int top = ChangesTop() + kCaptionHeightPx + visibleIndex * kRowHeightPx;
    return {kLeftPx, top, area_.Width() - kThumbWidthPx - 2, top + kRowHeightPx};
}

Rect CHistoryPage::BackupRowRect(int index) const {
    const int top = BackupsTop() + kCaptionHeightPx + index * kBackupRowHeightPx;
    return {kLeftPx, top, area_.Width(), top + kBackupRowHeightPx};
}

Rect CHistoryPage::ApplyRect() const {
    const int top = DiffsTop() + kVisibleDiffs * kDiffRowHeightPx + kGapPx;
    return {kLeftPx, top, kLeftPx + 120, top + 20};
}

int CHistoryPage::ThumbTop() const {
    const int rows = static_cast<int>(entries_.size());
    const int travel = kVisibleRows * kRowHeightPx - kThumbHeightPx;
    // A list that fits has no thumb, and returning here also keeps the divisor below above zero.
    // At the last scroll position firstRow_ equals that divisor and the thumb stands at the end of
    // its travel.
    if (rows <= kVisibleRows) return 0;
    return travel * firstRow_ / (rows - kVisibleRows);
}

std::string CHistoryPage::RowTime(std::int64_t timeMs) const {
    const std::time_t t = static_cast<std::time_t>(timeMs / 1000);
    // The date is added only when the change was not made today, in local time.
    return LocalText(t, !SameLocalDay(t, std::time(nullptr)));
}

int CHistoryPage::Draw(Canvas& canvas, Point origin) {
    DrawChanges(canvas, origin);
    DrawBackups(canvas, origin);
    // The height counts the restore button even while no backup is chosen, so the page does not
    // change its size when one is.
    return ApplyRect().bottom + kGapPx;
}

void CHistoryPage::DrawChanges(Canvas& canvas, Point origin) {
    canvas.SetFont(kRowFont);
    canvas.TextOut(origin.x + kLeftPx, origin.y + ChangesTop(), caption_, look::kTextNormal);
    if (entries_.empty()) {
        canvas.TextOut(origin.x + kLeftPx, origin.y + ChangeRowRect(0).top, emptyText_,
                       look::kTextNormal);
        return;
    }
    for (int i = 0; i < kVisibleRows; ++i) {
        const auto index = static_cast<std::size_t>(firstRow_) + static_cast<std::size_t>(i);
        if (index >= entries_.size()) break;
        const ChangeEntry& e = entries_[index];
        const Rect row = ChangeRowRect(i);
        const int x = origin.x + row.left;
        const int y = origin.y + row.top;
        // Widths are measured in the font set at that moment, so time and outcome are measured and
        // drawn before the switch to the row font, in which the shortened texts are measured.
        canvas.SetFont(kSmallFont);
        const std::string time = RowTime(e.timeMs);
        const int timeWidth = canvas.TextExtent(time).width + kGapPx;
        canvas.TextOut(x, y, time, look::kTextNormal);
        const std::string outcome = gbk::FromUtf8(OutcomeText(e.outcome));
        const int outcomeWidth = canvas.TextExtent(outcome).width;
        canvas.TextOut(origin.x + row.right - outcomeWidth, y + kLineDropPx, outcome,
                       Doubtful(e.outcome) ? look::kTextSelected : look::kTextNormal);
        canvas.SetFont(kRowFont);
        canvas.TextOut(x + timeWidth, y, ShortenToWidth(canvas, e.what, row.Width() - timeWidth),
                       look::kTextNormal);
        // An act without a value (a factory reset) shows only its time and what.
        if (e.before.empty() && Shown(e.sent).empty()) continue;
        std::string change = Shown(e.before) + " → " + Shown(e.sent);
        if (e.outcome == ChangeOutcome::Different) change += " (" + Shown(e.reported) + ")";
        canvas.TextOut(
            x, y + kLineDropPx,
            ShortenToWidth(canvas, gbk::FromUtf8(change), row.Width() - outcomeWidth - kGapPx),
            look::kTextNormal);
    }
    if (static_cast<int>(entries_.size()) > kVisibleRows) {
        const int left = origin.x + area_.Width() - kThumbWidthPx;
        const int top = origin.y + ChangeRowRect(0).top;
        DrawVertical3Slice(canvas, skin_->Get(kTrackPicture), left, top,
                           kVisibleRows * kRowHeightPx);
        DrawVertical3Slice(canvas, skin_->Get(kThumbPicture), left, top + ThumbTop(),
                           kThumbHeightPx);
    }
}

void CHistoryPage::DrawBackups(Canvas& canvas, Point origin) {
    canvas.SetFont(kRowFont);
    canvas.TextOut(origin.x + kLeftPx, origin.y + BackupsTop(), backupsCaption_, look::kTextNormal);
    if (backups_.empty()) {
        canvas.TextOut(origin.x + kLeftPx, origin.y + BackupRowRect(0).top, emptyText_,
                       look::kTextNormal);
    }
    for (int i = 0; i < kVisibleBackups && i < static_cast<int>(backups_.size()); ++i) {
        std::time_t t = 0;
        // The result needs no check: BackupsOf keeps only files whose stamp it could parse.
        ParseUtcStamp(backups_[static_cast<std::size_t>(i)].takenUtc, t);
        const Rect row = BackupRowRect(i);
        canvas.TextOut(origin.x + row.left, origin.y + row.top, LocalText(t, true),
                       i == selectedBackup_ ? look::kTextSelected : look::kTextNormal);
    }
    // The differences and the restore button belong to a chosen backup; without one the list ends
    // here.
    if (selectedBackup_ < 0) return;
    canvas.SetFont(kSmallFont);
    const int width = area_.Width() - kLeftPx;
    const int count = static_cast<int>(differenceLines_.size());
    for (int i = 0; i < kVisibleDiffs && i < count; ++i) {
        // The last row counts what does not fit.
        const bool more = i == kVisibleDiffs - 1 && count > kVisibleDiffs;
        const std::string text = more ? gbk::FromUtf8("…共 " + std::to_string(count) + " 项")
                                      : differenceLines_[static_cast<std::size_t>(i)];
        canvas.TextOut(origin.x + kLeftPx, origin.y + DiffsTop() + i * kDiffRowHeightPx,
                       ShortenToWidth(canvas, text, width), look::kTextNormal);
    }
    canvas.SetFont(kRowFont);
    const Rect apply = ApplyRect();
    canvas.TextOut(origin.x + apply.left, origin.y + apply.top, applyCaption_, look::kTextSelected);
}

// Tests the thumb, the change rows, the visible backups and then the restore button. The button
// answers only while it is drawn, that is with a backup chosen.
PressResult CHistoryPage::Press(unsigned /*flags*/, Point p) {
    const int thumbLeft = area_.Width() - kThumbWidthPx;
    const Rect list = ChangeRowRect(0);
    if (static_cast<int>(entries_.size()) > kVisibleRows && p.x >= thumbLeft &&
        p.y >= list.top + ThumbTop() && p.y < list.top + ThumbTop() + kThumbHeightPx) {
        draggingThumb_ = true;
        dragAnchorY_ = p.y;
        // The drag is worked out from the row and pointer position at its start, so rounding does
        // not add up from one move to the next.
        dragFirstRow_ = firstRow_;
        return PressResult::HoldsPointer;
    }
    for (int i = 0; i < kVisibleRows; ++i) {
        const auto index = static_cast<std::size_t>(firstRow_) + static_cast<std::size_t>(i);
        if (index < entries_.size() && ChangeRowRect(i).ContainsStrictly(p)) {
            TakeBack(index);
            return PressResult::Handled;
        }
    }
    for (int i = 0; i < kVisibleBackups && i < static_cast<int>(backups_.size()); ++i) {
        if (BackupRowRect(i).ContainsStrictly(p)) {
            SelectBackup(i);
            return PressResult::Handled;
        }
    }
    if (selectedBackup_ >= 0 && ApplyRect().ContainsStrictly(p)) {
        ApplyBackup();
        return PressResult::Handled;
    }
    return PressResult::Ignored;
}

bool CHistoryPage::OnMove(unsigned /*flags*/, Point p) {
    if (!draggingThumb_) return false;
    const int rows = static_cast<int>(entries_.size());
    const int travel = kVisibleRows * kRowHeightPx - kThumbHeightPx;
    const int span = rows - kVisibleRows;
    if (span <= 0 || travel <= 0) return false;
    // Pointer travel is scaled to rows: moving by the whole travel scrolls by span rows, and the
    // clamp holds the ends. Moves too small to reach another row return false below.
    const int row = std::clamp(dragFirstRow_ + (p.y - dragAnchorY_) * span / travel, 0, span);
    if (row == firstRow_) return false;
    firstRow_ = row;
    return true;
}

bool CHistoryPage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    draggingThumb_ = false;
    return true;
}

// Takes back the whole batch the pressed entry belongs to. An entry with a backup file leads to
// that backup instead, and nothing is sent before the operator confirms.
void CHistoryPage::TakeBack(std::size_t entryIndex) {
    if (room_ == nullptr || services_ == nullptr || entryIndex >= entries_.size()) return;
    // A copy, because Refresh replaces entries_ and a reference into it would then dangle.
    const ChangeEntry chosen = entries_[entryIndex];
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    if (dialogs == nullptr) return;
    std::vector<ChangeEntry> batch;
    for (const ChangeEntry& e : entries_) {
        if (e.batch == chosen.batch) batch.push_back(e);
    }
    // The backup is looked up by full path or by file name alone, so it is still found when the
    // database folder has a different path now.
    if (!chosen.backupFile.empty()) {
        // A guarded act is not taken back by a line: its backup is offered.
        dialogs->ShowRoomWarning(DialogRoomOf(*room_), "此项不能撤销，可从备份恢复：",
                                 fs::path(chosen.backupFile).filename().string());
        for (std::size_t i = 0; i < backups_.size(); ++i) {
            if (backups_[i].path == chosen.backupFile ||
                fs::path(backups_[i].path).filename() == fs::path(chosen.backupFile).filename()) {
                SelectBackup(static_cast<int>(i));
            }
        }
        return;
    }
    std::string lines, whyNot;
    if (access_.tracker == nullptr ||
        !access_.tracker->LinesFor(*room_, batch, true, lines, whyNot)) {
        dialogs->ShowRoomWarning(DialogRoomOf(*room_), "此项不能撤销",
                                 whyNot.empty() ? chosen.what : whyNot);
        return;
    }
    // The question shows the change in the direction of the undo: from the value that was sent
    // back to the one before it.
    const std::string change =
        chosen.what + ": " + Shown(chosen.sent) + " → " + Shown(chosen.before);
    if (dialogs->ShowRoomWarning(DialogRoomOf(*room_), "撤销此项变更？", change) !=
        DialogResult::Ok) {
        return;
    }
    // The origin is set around this one send and put back to Window straight after, so that later
    // sends from the window do not carry the undo mark.
    if (access_.setSendOrigin) access_.setSendOrigin(ChangeOrigin::Undo, chosen.batch);
    room_->Send(lines);
    if (access_.setSendOrigin) access_.setSendOrigin(ChangeOrigin::Window, 0);
    Refresh();
}

// Sorts the differences between the chosen file and the room into ordinary writes, guarded writes,
// a seat plan and keys left out with a reason. Returns false with the reason when the file cannot
// be used. It sends nothing, but it does add a line to differenceLines_ for each difference whose
// value is known.
bool CHistoryPage::BuildPlan(Plan& plan, std::string& error) {
    const BackupFile& backup = backups_[static_cast<std::size_t>(selectedBackup_)];
    // The values are checked before anything uses them: FileUnits converts them to strings and
    // integers, and the conversion throws on another type.
    if (!ctl::ReadSnapshotFile(backup.path, plan.file, error) ||
        !ctl::CheckSnapshotValues(plan.file, error)) {
        return false;
    }
    const ctl::ReportLog* log =
        access_.tracker != nullptr ? access_.tracker->LogOf(*room_) : nullptr;
    const ctl::Snapshot now = RoomNow(*room_, log);
    // As varna-ctl restore: what the room did not report is neither compared
    // nor written; without the registration list no unit's values are known.
    const bool unitsKnown = !now.missing.count(std::string(ctl::keys::kRegistered));
    const auto unread = [&](const std::string& key) {
        if (now.missing.count(key)) return true;
        ctl::KeyParts p;
        return !unitsKnown && ctl::SplitKey(key, p) && p.kind == ctl::KeyParts::Kind::Unit;
    };
    std::vector<ctl::Difference> planned;
    for (ctl::Difference& d : ctl::Compare(now, plan.file)) {
        ++plan.differences;
        // A key in the file that the room has not reported goes no further: it is counted, listed
        // as unread and skipped, but not written over a value nobody has seen.
        if (d.inFile && unread(d.key)) {
            plan.unread.push_back(d.key);
            plan.skipped.push_back(d.key + " (not read)");
            continue;
        }
        // The description and the group are taken before the difference is moved into planned
        // below.
        differenceLines_.push_back(gbk::FromUtf8(ctl::DescribeDifference(d)));
        // Placed units are not set by lines to the room. One such difference is enough to have the
        // whole seat plan restored from the file.
        if (ctl::GroupOf(d.key) == ctl::ValueGroup::Database) {
            plan.seatPlan = true;
        } else {
            planned.push_back(std::move(d));
        }
    }
    if (plan.seatPlan && !FileUnits(plan.file, MapUnitsOf(*room_), plan.units, error)) {
        return false;
    }
    // Supplies the value a key shall have after the restore: the file's if it has one, otherwise
    // the one the room has now. An unread key yields nothing, even when the file holds it.
    const ctl::TargetLookup target = [&](const std::string& key, Json& out) {
        if (unread(key)) return false;
        if (const auto it = plan.file.values.find(key); it != plan.file.values.end()) {
            out = it->second;
            return true;
        }
        const auto it = now.values.find(key);
        if (it == now.values.end()) return false;
        out = it->second;
        return true;
    };
    for (ctl::Write& w : ctl::PlanWrites(planned, target)) {
        // Taken before w may be moved into one of the lists.
        const std::string names = Joined(w.keys);
        // Values that cannot be written are passed over without an entry in skipped, though their
        // difference is still listed.
        if (w.group == ctl::ValueGroup::ReadOnly) continue;
        if (!w.unknown.empty()) {
            plan.skipped.push_back(names + " (not read: " + Joined(w.unknown) + ")");
        } else if (!w.whyNot.empty()) {
            // Network settings and ids wait in a list of their own, because ApplyBackup asks for
            // the administrator password before it sends them.
            plan.skipped.push_back(names + " (" + w.whyNot + ")");
        } else if (w.group == ctl::ValueGroup::Network || w.group == ctl::ValueGroup::Ids) {
            plan.guarded.push_back(std::move(w));
        } else {
            plan.writes.push_back(std::move(w));
        }
    }
    // A differing address is reported as left out, so that the operator learns why it stays as it
    // is after the restore.
    const std::string ipKey(ctl::keys::kIp);
    const auto fileIp = plan.file.values.find(ipKey);
    const auto roomIp = now.values.find(ipKey);
    if (fileIp != plan.file.values.end() && roomIp != now.values.end() &&
        fileIp->second != roomIp->second) {
        plan.skipped.push_back(ipKey + " (the room is moved on the network page)");
    }
    return true;
}

void CHistoryPage::SelectBackup(int index) {
    if (room_ == nullptr || index < 0 || index >= static_cast<int>(backups_.size())) return;
    selectedBackup_ = index;
    // Grants the refresh timer a fresh number of rounds. The unread values are asked for once, by
    // the call below; the rounds only compare again.
    readsLeft_ = kReadRounds;
    ShowDifferences(true);
}

void CHistoryPage::ShowDifferences(bool askForUnread) {
    differenceLines_.clear();
    Plan plan;
    std::string error;
    // A file that cannot be used replaces the whole list with the reason and ends the rounds, so
    // the timer does not go on reading it.
    if (!BuildPlan(plan, error)) {
        differenceLines_ = {gbk::FromUtf8("备份不可用：") + error};
        readsLeft_ = 0;
        return;
    }
    if (plan.unread.empty()) readsLeft_ = 0;
    if (!plan.unread.empty()) {
        // Read everything first: what the room has not reported to this
        // window yet is asked for, and the list follows the answers.
        differenceLines_.insert(differenceLines_.begin(),
                                gbk::FromUtf8(std::to_string(plan.unread.size()) + " 项未读到"));
        if (askForUnread) AskFor(plan.unread);
    }
    if (plan.differences == 0) differenceLines_ = {gbk::FromUtf8("与当前相同")};
}

// Sends the queries for these keys, packed into datagrams of up to 1000 bytes. Keys that share a
// query ask once, and keys without one are passed over. The caller makes sure that a room is
// bound.
void CHistoryPage::AskFor(const std::vector<std::string>& keys) {
    constexpr std::size_t kPackBytes = 1000;
    std::vector<std::string> queries;
    std::string datagram;
    for (const std::string& key : keys) {
        const std::string query = ctl::QueryFor(key);
        if (query.empty() || std::find(queries.begin(), queries.end(), query) != queries.end()) {
            continue;
        }
        queries.push_back(query);
        // With 990 bytes waiting, a query of 20 would make 1010, so the 990 go out first and the
        // query starts the next datagram. The test for an empty datagram avoids sending nothing
        // ahead of a long query.
        if (!datagram.empty() && datagram.size() + query.size() > kPackBytes) {
            room_->Send(datagram);
            datagram.clear();
        }
        datagram += query;
    }
    if (!datagram.empty()) room_->Send(datagram);
}

// Restores the chosen backup: plan, question, password if needed, writes, queries for the written
// keys, then the seat plan and a delayed summary. Cancelling the question leaves the room
// untouched.
void CHistoryPage::ApplyBackup() {
    if (room_ == nullptr || services_ == nullptr || selectedBackup_ < 0) return;
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    if (dialogs == nullptr) return;
    // Built anew and not taken from the list on the page, since the room may have reported more
    // values since that was drawn.
    Plan plan;
    std::string error;
    differenceLines_.clear();
    if (!BuildPlan(plan, error)) {
        dialogs->ShowRoomWarning(DialogRoomOf(*room_), "备份不可用", error);
        return;
    }
    const std::string when = backups_[static_cast<std::size_t>(selectedBackup_)].takenUtc;
    if (dialogs->ShowRoomWarning(DialogRoomOf(*room_), "按备份恢复此房间？", when) !=
        DialogResult::Ok) {
        return;
    }
    if (!plan.guarded.empty()) {
        // Without the password only the guarded writes are dropped, with a reason for the summary;
        // the others still go out. With it they are appended, and so are sent last.
        if (dialogs->AskRoomPassword(DialogRoomOf(*room_), "") == DialogResult::Ok) {
            for (ctl::Write& w : plan.guarded) plan.writes.push_back(std::move(w));
        } else {
            for (const ctl::Write& w : plan.guarded) {
                plan.skipped.push_back(Joined(w.keys) + " (no administrator password)");
            }
        }
    }
    // The clock is read in whole seconds and set back one more: at 5.4 s past the minute this
    // gives 4.0 s, so entries of this restore are not missed by the summary.
    const std::int64_t since = access_.history != nullptr && access_.history->IsOpen()
                                   ? static_cast<std::int64_t>(std::time(nullptr)) * 1000 - 1000
                                   : 0;
    if (access_.setSendOrigin) access_.setSendOrigin(ChangeOrigin::Restore, 0);
    std::size_t keysWritten = 0;
    // The lines of one write stay together in one datagram. The count is of keys, as one write may
    // cover several.
    for (const ctl::Write& w : plan.writes) {
        std::string datagram;
        for (const std::string& line : w.lines) datagram += line;
        room_->Send(datagram);
        keysWritten += w.keys.size();
    }
    if (access_.setSendOrigin) access_.setSendOrigin(ChangeOrigin::Window, 0);
    // Not every set line is answered with a report: what was written is
    // asked for, so each entry is settled by the room's own word.
    std::vector<std::string> writtenKeys;
    for (const ctl::Write& w : plan.writes) {
        writtenKeys.insert(writtenKeys.end(), w.keys.begin(), w.keys.end());
    }
    AskFor(writtenKeys);
    std::string written = std::to_string(keysWritten) + " 项";
    if (plan.seatPlan) {
        // Read before PlaceUnits changes the map, so that the history entry below can hold both
        // the old and the new places.
        const std::vector<StoredUnit> before = MapUnitsOf(*room_);
        PlaceUnits(*room_, plan.units, access_.bindUnit);
        if (rooms_ != nullptr) rooms_->RoomUnitsCleared(*room_);
        if (access_.tracker != nullptr) {
            const auto units = [](const std::vector<StoredUnit>& list) {
                Json all = Json::array();
                for (const StoredUnit& u : list) {
                    all.push_back({{"id", u.id}, {"x", u.x}, {"y", u.y}});
                }
                return all.dump();
            };
            // The seat plan is recorded here explicitly, because it changes the window's own map
            // and no line is sent for it.
            access_.tracker->Action(room_->name, protocol::FormatIpv4(room_->ip),
                                    "seatplan.restore", units(before), units(plan.units),
                                    ChangeOrigin::Restore);
        }
        written += "，座位图 " + std::to_string(plan.units.size()) + " 个单元";
    }
    std::string notWritten;
    for (const std::string& s : plan.skipped) notWritten += "\n  " + s;
    Refresh();
    ShowSummaryLater(since, written, notWritten);
}

// The address and texts are captured by value: the summary then speaks of the restored room even
// if another one is bound by the time it appears.
void CHistoryPage::ShowSummaryLater(std::int64_t sinceMs, std::string written,
                                    std::string notWritten) {
    // The summary says what the room took, so it waits for the room to answer.
    const std::string address = protocol::FormatIpv4(room_->ip);
    Reactor& reactor = services_->Host().TimerReactor();
    reactor.StartTimer(
        this, kSummaryTimer, kSummaryAfterMs,
        [this, address, sinceMs, written = std::move(written), notWritten = std::move(notWritten)] {
            // Stopped at its first run, so that one restore gives one summary.
            services_->Host().TimerReactor().StopTimer(this, kSummaryTimer);
            Summarise(address, sinceMs, written, notWritten);
        });
}

void CHistoryPage::Summarise(const std::string& address, std::int64_t sinceMs,
                             const std::string& written, const std::string& notWritten) {
    std::string tookNot;
    if (access_.history != nullptr && access_.history->IsOpen()) {
        for (const ChangeEntry& e : access_.history->ForRoom(address, sinceMs, kEntriesRead)) {
            // Lists the restore entries that are still pending, not confirmed or different. Sent
            // is accepted like Confirmed and not listed as a failure.
            if (e.origin == ChangeOrigin::Restore && e.outcome != ChangeOutcome::Confirmed &&
                e.outcome != ChangeOutcome::Sent) {
                tookNot += "\n  " + e.what + " (" + std::string(OutcomeText(e.outcome)) + ")";
            }
        }
    }
    std::string text = "已写入：" + written;
    text += "\n未写入：" + (notWritten.empty() ? std::string("无") : notWritten);
    text += "\n未生效：" + (tookNot.empty() ? std::string("无") : tookNot);
    lastSummary_ = text;
    Refresh();
    // The room's answers may have changed the comparison, so the list is built again, this time
    // without asking for more.
    if (selectedBackup_ >= 0 && room_ != nullptr) ShowDifferences(false);
    services_->RedrawPanel();
    if (DialogHost* dialogs = services_->Dialogs(); dialogs != nullptr) {
        dialogs->ShowMessage(text, "从备份恢复");
    }
}

}  // namespace varna
