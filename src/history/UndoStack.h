#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varna {

// One step of undo or redo: the history batches it takes back together (a
// drag of several units is one step), and whose it is. Room-list steps (a
// room added, renamed, deleted) belong to no current room: they are taken in
// turn with the current room's own steps, newest first.
struct UndoStep {
    std::vector<std::int64_t> batches;
    std::string roomAddress;  // the room the step acts on
    bool roomList = false;
    std::uint64_t order = 0;  // set by UndoStack: later steps have larger
};

// The window's undo and redo lists over the change history. A step done
// anew clears the redo list; undone steps move to redo and back.
class UndoStack {
  public:
    // A change made by the operator.
    void Done(UndoStep step);
    // A batch that belongs to the newest step (one drag of several units);
    // a step of its own when there is none for the room.
    void JoinNewest(std::int64_t batch, const std::string& roomAddress, bool roomList);
    // The newest undo (or redo) step of the room or of the room list; false
    // when there is none. The step stays listed until Undone/Redone moves it.
    bool NextUndo(const std::string& currentAddress, UndoStep& step) const;
    bool NextRedo(const std::string& currentAddress, UndoStep& step) const;
    // The step NextUndo gave was taken back: it becomes the newest redo.
    void Undone(const UndoStep& step);
    // The step NextRedo gave was put again: it becomes the newest undo.
    void Redone(const UndoStep& step);
    // A room's steps follow it to its new address.
    void MoveRoom(const std::string& from, const std::string& to);

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

  private:
    std::vector<UndoStep> undo_;  // oldest first
    std::vector<UndoStep> redo_;
    std::uint64_t next_ = 1;
};

}  // namespace varna
