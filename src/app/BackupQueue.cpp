#include "app/BackupQueue.h"

#include <cstdio>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "db/RoomDatabase.h"
#include "dialogs/DialogHost.h"
#include "dialogs/DialogRoom.h"
#include "link/CHost.h"
#include "platform/Reactor.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "registry/RoomRegistry.h"
#include "widgets/Look.h"

namespace varna {

namespace {

constexpr int kStatusTimer = 2;
constexpr Rgb kTroubleText = look::kTextSelected;
// Long enough for a room that answers; an offline one is saved with its values missing.
constexpr int kBackupWaitMs = 3000;

// The stored form of the last room in list order whose unit is at the
// address (the room itself unless another claims its address too).
StoredRoom LastStoredAt(const RoomRegistry& rooms, std::uint32_t ip) {
    for (int index = rooms.Count() - 1; index >= 0; --index) {
        if (rooms.HostAt(index).ip == ip) return rooms.StoredRoomAt(index);
    }
    StoredRoom none;
    none.ip = ip;
    return none;
}

}  // namespace

BackupQueue::BackupQueue(CVARNADlg& owner, Reactor& reactor, MessageSink& messages,
                         WindowPort& window)
    : owner_(owner), reactor_(reactor), window_(window), backup_(reactor, messages) {}

BackupQueue::~BackupQueue() {
    reactor_.StopTimers(this);
}

void BackupQueue::Add(CHost& room, DestructiveAction action, std::function<void()> proceed) {
    pendingWrites_.push_back({&room, protocol::FormatIpv4(room.ip), action, std::move(proceed)});
    if (!backup_.Running()) RunNext();
}

bool BackupQueue::Pending(const CHost& room, DestructiveAction action) const {
    for (const PendingWrite& write : pendingWrites_) {
        if (write.room == &room && write.action == action) return true;
    }
    return false;
}

bool BackupQueue::RoomInList(const CHost* room) const {
    return room != nullptr && owner_.Rooms().IndexOf(*room) >= 0;
}

// One backup at a time: two links to one room would share its answers, and
// the files come out in the order the operator confirmed the writes.
void BackupQueue::RunNext() {
    // Closing disconnected every room: what waits is not sent any more.
    if (owner_.CloseStarted()) pendingWrites_.clear();
    while (!pendingWrites_.empty()) {
        CHost* const room = pendingWrites_.front().room;
        if (!RoomInList(room)) {
            pendingWrites_.pop_front();
            continue;
        }
        const std::string address = protocol::FormatIpv4(room->ip);
        StoredRoom stored = LastStoredAt(owner_.Rooms(), room->ip);
        reactor_.StopTimer(this, kStatusTimer);
        ShowStatus("正在备份 " + address + "…", "正在备份…", look::kCaptionText);
        window_.SetBusy(Activity::Busy);
        if (backup_.Start(stored, RoomDatabase::kDefaultPath, kBackupWaitMs,
                          [this](bool ok, const std::string& pathOrError) {
                              EndPendingWrite(ok, pathOrError);
                              RunNext();
                          })) {
            return;
        }
        EndPendingWrite(false, "the link could not be opened");
    }
    window_.SetBusy(Activity::Idle);
}

void BackupQueue::EndPendingWrite(bool written, const std::string& pathOrError) {
    CHost* const room = pendingWrites_.front().room;
    const std::string address = pendingWrites_.front().address;
    std::function<void()> proceed = std::move(pendingWrites_.front().proceed);
    const bool complete = written && backup_.LastComplete();
    const std::string fileName = pathOrError.substr(pathOrError.rfind('/') + 1);
    if (complete) {
        std::fprintf(stderr, "varna: backup: %s\n", pathOrError.c_str());
        ShowStatus("已备份: " + fileName, "已备份", look::kCaptionText);
    } else if (written) {
        std::fprintf(stderr, "varna: incomplete backup (values missing): %s\n",
                     pathOrError.c_str());
        ShowStatus("备份不完整: " + fileName, "备份不完整", kTroubleText);
    } else {
        std::fprintf(stderr, "varna: no backup of %s: %s\n", address.c_str(), pathOrError.c_str());
        ShowStatus("备份失败: " + address, "备份失败", kTroubleText);
    }
    reactor_.StartTimer(this, kStatusTimer, kStatusMs, [this] { ClearStatus(); });
    bool goOn = complete;
    if (!complete && RoomInList(room)) {
        // Nothing destructive leaves without the operator's word when the
        // room could not be saved whole; the pointer is plain for the question.
        window_.SetBusy(Activity::Idle);
        const std::string first = "房间 " + address + (written ? " 备份不完整" : " 备份失败");
        DialogHost* const dialogs = owner_.Dialogs();
        goOn = dialogs != nullptr && dialogs->ShowRoomWarning(DialogRoomOf(*room), first,
                                                              "是否继续操作？") == DialogResult::Ok;
    }
    // The entry counts as pending until the question was answered.
    pendingWrites_.pop_front();
    // The room may have left the list while the backup ran or the question was open.
    // A close may have come while the question was open.
    if (!goOn || owner_.CloseStarted() || !RoomInList(room)) return;
    // The backup link's leave line ends the reports to its own port; a unit
    // that keeps subscribers by address alone would have ended the window's
    // too, so the room's own link asks for them again.
    if (room->Synced()) room->Send(protocol::cmd::ReqSync(protocol::cmd::OnOff::On));
    // The history keeps the file with the act, so the act can be taken back from it.
    owner_.Changes().BackupMade(*room, written ? pathOrError : std::string());
    proceed();
}

void BackupQueue::ShowStatus(std::string text, std::string shortText, Rgb colour) {
    status_ = {std::move(text), std::move(shortText), colour};
    owner_.TitleBandChanged();
}

void BackupQueue::ClearStatus() {
    reactor_.StopTimer(this, kStatusTimer);
    ShowStatus("", "", look::kCaptionText);
}

}  // namespace varna
