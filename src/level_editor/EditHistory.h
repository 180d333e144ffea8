// Undo and redo of editing steps. A step is a pair of actions that take the level from the state
// before it to the state after it and back; steps made between BeginGroup and EndGroup (one paint
// stroke, one drag) undo as one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace MapEditor {

class EditHistory {
public:
    struct Action {
        std::function<void()> undo;
        std::function<void()> redo;
    };

    explicit EditHistory(size_t limit = 200) : limit_(limit) {}

    // Records an action that has just been done. Clears what could be redone.
    void Push(std::string name, Action action);
    void BeginGroup(std::string name);
    void EndGroup();

    // Each returns false when there is nothing to undo or redo.
    bool Undo();
    bool Redo();
    void Clear();

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    size_t size() const { return steps_.size(); }
    // The names of the steps Undo would take back and Redo would do again, or "".
    std::string undoName() const { return canUndo() ? steps_[position_ - 1].name : std::string(); }
    std::string redoName() const { return canRedo() ? steps_[position_].name : std::string(); }
    // Identifies the state the level is in: the id of the newest step that is done (0: none).
    uint64_t revision() const { return position_ > 0 ? steps_[position_ - 1].id : 0; }
    // True while undo or redo runs; the owner records nothing then.
    bool replaying() const { return replaying_; }

private:
    struct Step {
        std::string name;
        uint64_t id = 0;
        std::vector<Action> actions;
    };
    void Trim();

    size_t limit_;
    std::deque<Step> steps_;
    size_t position_ = 0;  // steps_[0, position_) are done
    uint64_t nextId_ = 1;
    int groupDepth_ = 0;
    bool groupHasStep_ = false;
    std::string groupName_;
    bool replaying_ = false;
};

}  // namespace MapEditor
