// The editor's undo stack on its own: a level reduced to a list of the edits made to it.
#include "level_editor/EditHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MapEditor::EditHistory;

namespace {

// Each edit appends its name to the level; undoing it takes the name off again.
struct Level {
    std::vector<std::string> edits;
    EditHistory history;
    explicit Level(size_t limit = 200) : history(limit) {}
    void Edit(const std::string& name, const std::string& step = "") {
        edits.push_back(name);
        history.Push(step.empty() ? name : step, {[this, name] {
                                                      ASSERT_FALSE(edits.empty());
                                                      EXPECT_EQ(edits.back(), name) << "undone out of order";
                                                      edits.pop_back();
                                                  },
                                                  [this, name] { edits.push_back(name); }});
    }
    int UndoAll() {
        int n = 0;
        while (history.Undo()) ++n;
        return n;
    }
};

using Edits = std::vector<std::string>;

TEST(EditHistory, ANewEditDropsWhatCouldBeRedone) {
    Level level;
    for (const char* e : {"a", "b", "c"}) level.Edit(e);
    ASSERT_TRUE(level.history.Undo());
    ASSERT_TRUE(level.history.Undo());
    EXPECT_TRUE(level.history.canRedo());
    level.Edit("d");
    EXPECT_FALSE(level.history.canRedo());
    EXPECT_FALSE(level.history.Redo());
    EXPECT_EQ(level.history.size(), 2u);
    EXPECT_EQ(level.edits, (Edits{"a", "d"}));
    EXPECT_EQ(level.UndoAll(), 2);
    EXPECT_TRUE(level.edits.empty());
    // Redo brings back the new edit, not the dropped ones.
    EXPECT_TRUE(level.history.Redo());
    EXPECT_TRUE(level.history.Redo());
    EXPECT_FALSE(level.history.Redo());
    EXPECT_EQ(level.edits, (Edits{"a", "d"}));
}

TEST(EditHistory, AGroupIsOneStepOfItsOwn) {
    Level level;
    level.Edit("before");
    level.history.BeginGroup("stroke");
    level.Edit("cell 1", "stroke");
    level.history.BeginGroup("inner");  // nested: still the one stroke
    level.Edit("cell 2", "stroke");
    level.history.EndGroup();
    level.Edit("cell 3", "stroke");
    level.history.EndGroup();
    level.Edit("after");
    EXPECT_EQ(level.history.size(), 3u);
    ASSERT_TRUE(level.history.Undo());
    EXPECT_EQ(level.history.undoName(), "stroke");
    ASSERT_TRUE(level.history.Undo());  // the whole stroke, last cell first
    EXPECT_EQ(level.edits, (Edits{"before"}));
    EXPECT_EQ(level.history.undoName(), "before");
    ASSERT_TRUE(level.history.Redo());
    EXPECT_EQ(level.edits, (Edits{"before", "cell 1", "cell 2", "cell 3"}));
    // A group with nothing in it makes no step.
    level.history.BeginGroup("empty");
    level.history.EndGroup();
    EXPECT_EQ(level.history.size(), 3u);
}

TEST(EditHistory, PastItsLimitTheOldestStepsGoAndUndoStopsAtTheOldestKept) {
    Level level(3);
    for (const char* e : {"1", "2", "3", "4", "5"}) level.Edit(e);
    EXPECT_EQ(level.history.size(), 3u);
    EXPECT_FALSE(level.history.canRedo());
    EXPECT_EQ(level.history.undoName(), "5");
    EXPECT_EQ(level.UndoAll(), 3);
    EXPECT_EQ(level.edits, (Edits{"1", "2"}));
    EXPECT_EQ(level.history.revision(), 0u);
    level.Edit("6");
    EXPECT_EQ(level.history.size(), 1u);
    EXPECT_EQ(level.edits, (Edits{"1", "2", "6"}));
}

TEST(EditHistory, RevisionsNameTheStateAndReplayRecordsNothing) {
    Level level;
    level.Edit("a");
    const uint64_t afterA = level.history.revision();
    level.Edit("b");
    EXPECT_NE(level.history.revision(), afterA);
    level.history.Undo();
    EXPECT_EQ(level.history.revision(), afterA);
    // What an undone action would record while it runs is not a new step.
    level.history.Push("during", {[&] { level.history.Push("nested", {[] {}, [] {}}); }, [] {}});
    ASSERT_TRUE(level.history.Undo());
    EXPECT_EQ(level.history.size(), 2u);
    EXPECT_TRUE(level.history.canRedo());
}

}  // namespace
