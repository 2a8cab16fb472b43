// The window's undo lists and the forms its edits are kept in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/EditForms.h"
#include "history/UndoStack.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

UndoStep Step(std::int64_t batch, const std::string& room, bool roomList = false) {
    return UndoStep{{batch}, room, roomList};
}

std::int64_t NextUndo(const UndoStack& stack, const std::string& room) {
    UndoStep step;
    return stack.NextUndo(room, step) ? step.batches.front() : 0;
}

std::int64_t NextRedo(const UndoStack& stack, const std::string& room) {
    UndoStep step;
    return stack.NextRedo(room, step) ? step.batches.front() : 0;
}

// Undo takes the current room's steps and the room list's, newest first,
// and never another room's; redo gives them back in the opposite order.
TEST(UndoStackTest, TakesTheCurrentRoomsAndTheRoomListsStepsNewestFirst) {
    UndoStack stack;
    stack.Done(Step(1, "10.0.0.2"));
    stack.Done(Step(2, "10.0.0.3"));
    stack.Done(Step(3, "10.0.0.4", true));  // a room deleted
    stack.Done(Step(4, "10.0.0.2"));

    std::vector<std::int64_t> taken;
    UndoStep step;
    while (stack.NextUndo("10.0.0.2", step)) {
        taken.push_back(step.batches.front());
        stack.Undone(step);
    }
    EXPECT_EQ(taken, (std::vector<std::int64_t>{4, 3, 1}));
    EXPECT_EQ(NextUndo(stack, "10.0.0.3"), 2);
    // No current room: only the room list's steps.
    EXPECT_EQ(NextRedo(stack, ""), 3);

    std::vector<std::int64_t> put;
    while (stack.NextRedo("10.0.0.2", step)) {
        put.push_back(step.batches.front());
        stack.Redone(step);
    }
    EXPECT_EQ(put, (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(NextUndo(stack, "10.0.0.2"), 4);
}

TEST(UndoStackTest, ANewChangeClearsRedoAndAStepFollowsItsRoom) {
    UndoStack stack;
    stack.Done(Step(1, "10.0.0.2"));
    stack.JoinNewest(2, "10.0.0.2", false);  // the second unit of one drag
    UndoStep step;
    ASSERT_TRUE(stack.NextUndo("10.0.0.2", step));
    EXPECT_EQ(step.batches, (std::vector<std::int64_t>{1, 2}));
    stack.Undone(step);
    EXPECT_EQ(stack.RedoCount(), 1U);
    stack.Done(Step(3, "10.0.0.3"));
    EXPECT_EQ(stack.RedoCount(), 0U);

    stack.MoveRoom("10.0.0.3", "10.0.0.9");
    EXPECT_EQ(NextUndo(stack, "10.0.0.3"), 0);
    EXPECT_EQ(NextUndo(stack, "10.0.0.9"), 3);
    // Another room's newest step does not take in a join: it starts its own.
    stack.JoinNewest(4, "10.0.0.2", false);
    EXPECT_EQ(stack.UndoCount(), 2U);
}

// Names are GBK in the tool and UTF-8 in the history's JSON text.
TEST(EditFormsTest, RoomsUnitsPointsAndNamesComeBackAsTheyWere) {
    const std::string gbk = "\xBB\xE1\xD2\xE9\xCA\xD2";  // 会议室
    const StoredRoom room{gbk,
                          protocol::HostToNetwork(0x0A000002),
                          {{gbk, 10001, 100, 200, 3}, {"", 10002, 0, 0, 0}}};
    const std::string text = RoomForm(room);
    EXPECT_NE(text.find("\"10.0.0.2\""), std::string::npos) << text;
    EXPECT_NE(text.find("会议室"), std::string::npos) << text;
    StoredRoom back;
    ASSERT_TRUE(ParseRoomForm(text, back));
    EXPECT_EQ(back, room);

    StoredUnit unit;
    ASSERT_TRUE(ParseUnitForm(UnitForm(room.units[0]), unit));
    EXPECT_EQ(unit, room.units[0]);
    int x = 0, y = 0;
    ASSERT_TRUE(ParsePointForm(PointForm(-3, 2160), x, y));
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 2160);
    std::string name;
    ASSERT_TRUE(ParseNameForm(NameForm(gbk), name));
    EXPECT_EQ(name, gbk);

    // What is not a form is refused, never half read.
    for (const char* bad : {"null", "", "{\"name\":\"a\",\"address\":\"10.0.0\",\"units\":[]}",
                            "{\"name\":\"a\",\"address\":\"10.0.0.2\",\"units\":[{\"id\":1}]}"}) {
        SCOPED_TRACE(bad);
        StoredRoom untouched = room;
        EXPECT_FALSE(ParseRoomForm(bad, untouched));
        EXPECT_EQ(untouched, room);
        EXPECT_FALSE(ParseUnitForm(bad, unit));
        EXPECT_FALSE(ParsePointForm(bad, x, y));
    }
}

}  // namespace
}  // namespace varna
