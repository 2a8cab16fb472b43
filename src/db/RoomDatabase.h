#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/StoredRoom.h"

namespace varna {

class MessageSink;

// Takes each loaded room, in name order (the room list creates the room).
using RoomReceiver = std::function<void(StoredRoom&& room)>;

// The SQLite file of rooms and the units placed on their maps. No handle is
// kept: the file is open only during one Load or Save.
class RoomDatabase {
  public:
    // Relative to the working directory, like every file the tool reads.
    static constexpr const char* kDefaultPath = "demodb.db";

    explicit RoomDatabase(MessageSink& messages, std::string path = kDefaultPath);

    // Creates the file and its tables when missing, then hands every stored
    // room with its units to `receiver`. False after an error message that
    // names the file and the reason (locked, damaged, a read that failed part way);
    // then no room is handed out, not even those read before the failure.
    bool Load(const RoomReceiver& receiver);

    // For readers that must leave the file as it is: opens it read-only,
    // creates nothing and shows no message. False with `reason` (plain
    // English) when the file is missing, is locked by another program, is no
    // SQLite file or lacks the rooms table.
    bool LoadReadOnly(const RoomReceiver& receiver, std::string& reason);

    // Replaces the file's rooms and units with `rooms` (room list order, units
    // in map list order) in one transaction: on any failure the previous
    // content stays and false is returned, without a message; `reason` (when
    // given) then says why in plain Chinese words (UTF-8) for the window's
    // message, `englishReason` the same in English for the command line.
    // What the file held beyond the tool's rooms is kept: the stored bytes of
    // a name the tool cannot read while it is unchanged (matched by address,
    // and ID for units), other tools' extra columns of a row matched so, and
    // the file's triggers, which do not run on the save's own writes.
    bool Save(const std::vector<StoredRoom>& rooms, std::string* reason = nullptr,
              std::string* englishReason = nullptr);

    const std::string& Path() const { return path_; }

  private:
    void ShowLoadFailure(const char* text, int code) const;

    MessageSink& messages_;
    std::string path_;
};

}  // namespace varna
