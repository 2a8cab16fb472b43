// Undo and redo in the window: the steps come from the UndoStack, their
// entries from the change history. Settings go back through the room's own
// checked send; seat-plan and room-list edits are applied to the window's
// rooms. Every step taken is recorded again, as an undo or a redo of its
// batch, so the history tells what happened to it.
#include <algorithm>
#include <cctype>
#include <memory>

#include "app/CVARNADlg.h"
#include "dialogs/DialogHost.h"
#include "history/EditForms.h"
#include "link/CHost.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

constexpr const char* kUndoTitle = "撤销";
constexpr std::string_view kMapPrefix = "map.";
// "room.rekey" is listed although it can't be undone: ApplyRoomEdit then gets it and refuses with
// a message, where otherwise TakeStep would treat it as a setting and send it to the room.
constexpr std::string_view kRoomListActions[] = {"room.add", "room.rename", "room.delete",
                                                 "room.rekey"};

bool IsMapEdit(const std::string& what) {
    return what.starts_with(kMapPrefix);
}

bool IsRoomListEdit(const std::string& what) {
    return std::find(std::begin(kRoomListActions), std::end(kRoomListActions), what) !=
           std::end(kRoomListActions);
}

// "map.<id>.<kind>"
bool SplitMapEdit(const std::string& what, int& id, std::string& kind) {
    const std::size_t dot = what.find('.', kMapPrefix.size());
    if (dot == std::string::npos) return false;
    const std::string number = what.substr(kMapPrefix.size(), dot - kMapPrefix.size());
    // all_of is true for an empty range, so "map..move" needs the separate empty test before stoi.
    // A sign fails the digit test, so the id can't be negative. The unsigned char parameter keeps
    // isdigit defined for bytes above 127.
    if (number.empty() || !std::all_of(number.begin(), number.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    id = std::stoi(number);
    kind = what.substr(dot + 1);
    return true;
}

DialogRoom DialogRoomOf(const ChangeEntry& entry) {
    return DialogRoom{entry.roomName, entry.roomAddress};
}

}  // namespace

// Delivered means the key was consumed, not that a step was taken: it is returned even when there
// was nothing to undo. While an edit holds the keys or the window is closing, the key is left
// alone.
InputResult CVARNADlg::OnUndoKey(bool redo) {
    if (EditHoldsKeys() || CloseStarted()) return InputResult::Ignored;
    (redo ? Redo() : Undo());
    return InputResult::Delivered;
}

bool CVARNADlg::Undo() {
    return TakeStep(false);
}

bool CVARNADlg::Redo() {
    return TakeStep(true);
}

// Matches on the formatted address, trying the current room before scanning the list. The pointer
// is into the window's rooms, so callers look it up afresh rather than keep it across edits that
// add or remove rooms.
CHost* CVARNADlg::ListedRoom(const std::string& address) {
    if (currentHost_ != nullptr && protocol::FormatIpv4(currentHost_->ip) == address) {
        return currentHost_;
    }
    for (int i = 0; i < rooms_.Count(); ++i) {
        if (protocol::FormatIpv4(rooms_.HostAt(i).ip) == address) return &rooms_.HostAt(i);
    }
    return nullptr;
}

// Takes one step, which may span several batches. List and map edits are applied entry by entry,
// while settings are gathered and sent together at the end. The step moves between undo and redo
// only when everything succeeded; on false it stays where it was.
bool CVARNADlg::TakeStep(bool redo) {
    const std::string address =
        currentHost_ != nullptr ? protocol::FormatIpv4(currentHost_->ip) : std::string();
    UndoStep step;
    // With no current room the address is empty, and the stack decides which step, if any, fits
    // that.
    if (!(redo ? undo_.NextRedo(address, step) : undo_.NextUndo(address, step))) return false;
    std::vector<ChangeEntry> entries;
    for (const std::int64_t batch : step.batches) {
        for (ChangeEntry& entry : history_.Batch(batch)) entries.push_back(std::move(entry));
    }
    if (entries.empty()) return false;
    // Checked before anything is applied, so one guarded entry holds back the whole step rather
    // than half of it.
    if (Guarded(entries, step.roomAddress)) return false;

    const bool back = !redo;
    // Taken back newest first; put again in the order they were made.
    if (back) std::reverse(entries.begin(), entries.end());
    bool done = true;
    const ChangeOrigin origin = redo ? ChangeOrigin::Redo : ChangeOrigin::Undo;
    // What is sent or edited from here on is recorded under this origin, and Edited makes no new
    // undo step for it. It must go back to Window before any return below, or the operator's next
    // edits would count as part of this undo.
    SetSendOrigin(origin, step.batches.front());
    std::vector<ChangeEntry> settings;
    for (const ChangeEntry& entry : entries) {
        if (IsRoomListEdit(entry.what)) {
            // The call stands before "&& done", so an earlier failure doesn't skip the remaining
            // entries; it only makes the step as a whole fail.
            done = ApplyRoomEdit(entry, back) && done;
        } else if (IsMapEdit(entry.what)) {
            CHost* room = ListedRoom(entry.roomAddress);
            done = room != nullptr && ApplyMapEdit(*room, entry, back) && done;
        } else {
            settings.push_back(entry);
        }
    }
    if (!settings.empty()) {
        // Looked up after the list edits, which may have added or removed rooms.
        CHost* room = ListedRoom(step.roomAddress);
        done = room != nullptr && ApplySettings(*room, settings, back) && done;
    }
    SetSendOrigin(ChangeOrigin::Window, 0);
    if (!done) return false;
    if (redo) {
        undo_.Redone(step);
    } else {
        undo_.Undone(step);
    }
    RefreshUnitMap();
    RedrawRoomList();
    settingsPanel_.Redraw();
    return true;
}

// A guarded act is never taken back by a keystroke: the operator is shown
// where its backup is, to restore it from the history page. The step stays,
// so that nothing made before it is taken back over it.
bool CVARNADlg::Guarded(const std::vector<ChangeEntry>& entries, const std::string& address) {
    const auto guarded = std::find_if(entries.begin(), entries.end(), ChangeTracker::IsGuarded);
    if (guarded == entries.end()) return false;
    (void)address;
    // Without a dialog host the step is still refused, only without the warning.
    if (dialogs_ == nullptr) return true;
    const std::string first = "此更改不能用撤销键撤回";
    const std::string second = guarded->backupFile.empty()
                                   ? std::string("可在历史记录页查看此更改")
                                   : "可在历史记录页从备份“" + guarded->backupFile + "”恢复";
    dialogs_->ShowRoomWarning(DialogRoomOf(*guarded), first, second);
    return true;
}

bool CVARNADlg::ApplySettings(CHost& room, const std::vector<ChangeEntry>& entries, bool back) {
    std::vector<ChangeEntry> inOrder = entries;
    // TakeStep has already reversed the entries for an undo; reversing them again hands LinesFor
    // the order they were gathered in, for undo and redo alike. The direction itself goes in
    // "back".
    if (back) std::reverse(inOrder.begin(), inOrder.end());
    std::string lines;
    std::string whyNot;
    if (!changes_.LinesFor(room, inOrder, back, lines, whyNot)) {
        messages_.ShowMessage(whyNot, kUndoTitle);
        return false;
    }
    if (!room.Send(lines)) {
        messages_.ShowMessage("未能发送到“" + protocol::FormatIpv4(room.ip) + "”", kUndoTitle);
        return false;
    }
    return true;
}

// Records under the entry's own batch, not the step's first one, so that each batch of a joined
// step has its own undo or redo in the history.
void CVARNADlg::RecordApplied(const CHost& room, const ChangeEntry& entry,
                              const std::string& before, const std::string& after) {
    if (!history_.IsOpen()) return;
    changes_.Action(room.name, protocol::FormatIpv4(room.ip), entry.what, before, after,
                    sendOrigin_, entry.batch);
}

bool CVARNADlg::ApplyMapEdit(CHost& room, const ChangeEntry& entry, bool back) {
    int id = 0;
    std::string kind;
    if (!SplitMapEdit(entry.what, id, kind)) return false;
    // For a rename from A to B, before is A and sent is B. Undo aims at A and records B to A; redo
    // aims at B and records A to B.
    const std::string& target = back ? entry.before : entry.sent;
    const std::string& from = back ? entry.sent : entry.before;
    if (kind == "move") {
        int x = 0;
        int y = 0;
        CUnitIcon* unit = room.units.FindMapUnit(id);
        if (unit == nullptr || !ParsePointForm(target, x, y)) return false;
        // MoveBy takes a distance, not a position: a unit at (30, 40) going back to (10, 15) is
        // moved by (-20, -25).
        unit->MoveBy(x - unit->info.x, y - unit->info.y);
    } else if (kind == "name") {
        std::string name;
        CUnitIcon* unit = room.units.FindMapUnit(id);
        // A unit that is registered but not on the map can still have its name put back.
        if (unit == nullptr) unit = room.units.FindRegistered(id);
        if (unit == nullptr || !ParseNameForm(target, name)) return false;
        unit->info.name = name;
    } else if (kind == "place" || kind == "remove") {
        StoredUnit form;
        if (target == "null") {
            room.units.RemoveFromMap(id);
        } else if (ParseUnitForm(target, form)) {
            CUnitIcon* unit = room.units.PlaceOnMap(id);
            if (unit == nullptr) {
                // No longer registered: the record comes back from its form.
                auto made = std::make_unique<CUnitIcon>();
                made->info.id = id;
                made->info.name = form.name;
                made->info.type = static_cast<std::uint8_t>(form.type);
                // Taken before the move below, which leaves "made" empty; the position is still to
                // be set through this pointer.
                unit = made.get();
                if (!room.units.AddMapUnit(std::move(made))) return false;
            }
            unit->info.x = form.x;
            unit->info.y = form.y;
            unitMap_.Painter().Bind(*unit);
        } else {
            return false;
        }
    } else {
        return false;
    }
    RecordApplied(room, entry, from, target);
    return true;
}

bool CVARNADlg::ApplyRoomEdit(const ChangeEntry& entry, bool back) {
    const std::string& target = back ? entry.before : entry.sent;
    const std::string& from = back ? entry.sent : entry.before;
    if (entry.what == "room.rename") {
        std::string name;
        const int index = rooms_.Find(entry.roomAddress);
        if (index < 0 || !ParseNameForm(target, name)) return false;
        rooms_.Rename(index, name);
        // Recorded after the rename, so the entry carries the room's new name.
        RecordApplied(rooms_.HostAt(index), entry, from, target);
        return true;
    }
    if (entry.what == "room.add" || entry.what == "room.delete") {
        if (target == "null") {
            const int index = rooms_.Find(entry.roomAddress);
            if (index < 0) return false;
            // Recorded before the removal, while the room's name and address can still be read.
            RecordApplied(rooms_.HostAt(index), entry, from, target);
            rooms_.Remove(index);
            return true;
        }
        StoredRoom room;
        // A room already listed at that address blocks the add, so no address appears twice.
        if (!ParseRoomForm(target, room) || rooms_.Exists(room.ip)) return false;
        // Added as the add bar adds it; this origin records it as the undo.
        roomList_.AddRoom(room.name, room.ip, 0, room.units);
        return true;
    }
    // A re-keyed room followed a network change, which is guarded.
    messages_.ShowMessage("房间地址的更改不能用撤销键撤回", kUndoTitle);
    return false;
}

void CVARNADlg::Edited(const CHost& room, const std::string& what, const std::string& before,
                       const std::string& after, bool withPrevious) {
    // Undo steps are only batch numbers whose entries live in the history, so without an open
    // history there is nothing to take back later.
    if (!history_.IsOpen()) return;
    const std::string address = protocol::FormatIpv4(room.ip);
    const std::int64_t batch =
        changes_.Action(room.name, address, what, before, after, sendOrigin_, sendTakesBack_);
    // An undo's own edits are not steps of their own; a re-key follows a
    // guarded network change and is not one either.
    if (batch == 0 || sendOrigin_ != ChangeOrigin::Window || what == "room.rekey") return;
    const bool roomList = IsRoomListEdit(what);
    if (withPrevious) {
        // An edit that belongs with the one before it shares its step, so one undo takes back
        // both.
        undo_.JoinNewest(batch, address, roomList);
    } else {
        undo_.Done(UndoStep{{batch}, address, roomList});
    }
}

bool CVARNADlg::RekeyRoom(std::string_view oldAddress, std::string_view newAddress) {
    const int index = rooms_.Find(oldAddress);
    if (index < 0 || !roomList_.RekeyRoom(oldAddress, newAddress)) return false;
    const std::string from(oldAddress);
    const std::string to(newAddress);
    // History and undo stack both refer to rooms by address. They follow only once the list has
    // accepted the new address, so a refused re-key leaves all three in agreement.
    history_.MoveRoom(from, to);
    undo_.MoveRoom(from, to);
    // Found again by the new address rather than reusing the old index. The entry goes straight to
    // the tracker, not through Edited, and so makes no undo step.
    const int now = rooms_.Find(newAddress);
    if (now >= 0 && history_.IsOpen()) {
        const CHost& room = rooms_.HostAt(now);
        changes_.Action(room.name, to, "room.rekey", NameForm(from), NameForm(to));
    }
    return true;
}

void CVARNADlg::RoomRemoved(int /*index*/, CHost& host) {
    changes_.Forget(host);
}

}  // namespace varna
