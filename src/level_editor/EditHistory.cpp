// The undo stack of the level editor.
#include "level_editor/EditHistory.h"

namespace MapEditor {

void EditHistory::Push(std::string name, Action action) {
    if (replaying_) return;
    if (groupDepth_ > 0 && groupHasStep_) {
        steps_.back().actions.push_back(std::move(action));
        return;
    }
    steps_.erase(steps_.begin() + static_cast<long>(position_), steps_.end());
    // A step made inside a group carries the group's name (a stroke names what it does as a whole).
    if (groupDepth_ > 0 && !groupName_.empty()) name = groupName_;
    steps_.push_back(Step{std::move(name), nextId_++, {std::move(action)}});
    position_ = steps_.size();
    if (groupDepth_ > 0) groupHasStep_ = true;
    Trim();
}

void EditHistory::BeginGroup(std::string name) {
    if (groupDepth_++ > 0) return;
    groupHasStep_ = false;
    groupName_ = std::move(name);
}

void EditHistory::EndGroup() {
    if (groupDepth_ > 0 && --groupDepth_ == 0) groupHasStep_ = false;
}

bool EditHistory::Undo() {
    if (!canUndo() || replaying_) return false;
    // A group still open ends here; otherwise the next Push would append to steps_.back(), which
    // may by then be an undone step.
    groupDepth_ = 0;
    groupHasStep_ = false;
    replaying_ = true;
    Step& step = steps_[position_ - 1];
    try {
        // Newest action first, since an action's undo expects the state which that action left.
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) it->undo();
    } catch (...) {
        replaying_ = false;
        throw;
    }
    replaying_ = false;
    --position_;
    return true;
}

bool EditHistory::Redo() {
    if (!canRedo() || replaying_) return false;
    groupDepth_ = 0;
    groupHasStep_ = false;
    replaying_ = true;
    Step& step = steps_[position_];
    try {
        for (auto& a : step.actions) a.redo();
    } catch (...) {
        replaying_ = false;
        throw;
    }
    replaying_ = false;
    ++position_;
    return true;
}

void EditHistory::Clear() {
    steps_.clear();
    position_ = 0;
    groupDepth_ = 0;
    groupHasStep_ = false;
}

// Dropping the oldest step shifts the others down by one, so position_ must follow: with a limit
// of 200, the 201st step brings position_ to 201 and this takes it back to 200.
void EditHistory::Trim() {
    while (steps_.size() > limit_) {
        steps_.pop_front();
        --position_;
    }
}

}  // namespace MapEditor
