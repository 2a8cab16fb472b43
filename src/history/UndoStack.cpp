#include "history/UndoStack.h"

#include <algorithm>

namespace varna {
namespace {

bool Newest(const std::vector<UndoStep>& steps, const std::string& address, UndoStep& step) {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->roomList || it->roomAddress == address) {
            step = *it;
            return true;
        }
    }
    return false;
}

void Take(std::vector<UndoStep>& from, std::vector<UndoStep>& to, const UndoStep& step) {
    const auto at = std::find_if(from.begin(), from.end(),
                                 [&](const UndoStep& s) { return s.order == step.order; });
    if (at == from.end()) return;
    UndoStep moved = std::move(*at);
    from.erase(at);
    to.push_back(std::move(moved));
}

}  // namespace

void UndoStack::Done(UndoStep step) {
    step.order = next_++;
    undo_.push_back(std::move(step));
    redo_.clear();
}

void UndoStack::JoinNewest(std::int64_t batch, const std::string& roomAddress, bool roomList) {
    if (undo_.empty() || undo_.back().roomAddress != roomAddress ||
        undo_.back().roomList != roomList) {
        Done(UndoStep{{batch}, roomAddress, roomList});
        return;
    }
    undo_.back().batches.push_back(batch);
    redo_.clear();
}

bool UndoStack::NextUndo(const std::string& currentAddress, UndoStep& step) const {
    return Newest(undo_, currentAddress, step);
}

bool UndoStack::NextRedo(const std::string& currentAddress, UndoStep& step) const {
    return Newest(redo_, currentAddress, step);
}

void UndoStack::Undone(const UndoStep& step) {
    Take(undo_, redo_, step);
}

void UndoStack::Redone(const UndoStep& step) {
    Take(redo_, undo_, step);
}

void UndoStack::MoveRoom(const std::string& from, const std::string& to) {
    for (auto* steps : {&undo_, &redo_}) {
        for (UndoStep& step : *steps) {
            if (step.roomAddress == from) step.roomAddress = to;
        }
    }
}

}  // namespace varna
