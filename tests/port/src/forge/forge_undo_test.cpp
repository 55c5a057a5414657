// Undo and redo over the ring: groups by barrier, re-creation by uid, the
// 255 kept records, redo discarded by a push, and a new map emptying it.
#include <gtest/gtest.h>

#include <string.h>

#include "forgecore.h"
#include "log_fixture.h"

namespace {

// Runs the object editor's place, select, delete and duplicate calls, then checks object counts
// and fields after undo and redo. The tests work on global editor state, so SetUp resets the core
// first, turns snapping off and leaves a placement under way. After that place() only has to
// commit, and it returns the new object's uid.
class ForgeUndo : public ::testing::Test {
protected:
	void SetUp() override
	{
		forgeCoreReset();
		forgeGetEditor()->snap_grid_enabled = 0;
		forgePlaceBegin("base:prop_crate_small");
		const f32 cam[3] = {0, 0, 0};
		forgePlaceUpdate(cam, 0, 0, 100);
	}

	static u32 place() { return forgePlaceCommit(); }
};

TEST_F(ForgeUndo, DeleteGroupComesBackWithItsUidsAndFields)
{
	u32 a = place(), b = place();
	forgeCopyStr(forgeObjectFindByUid(b)->label, "keep me", 32);
	forgeObjectFindByUid(b)->props.pickup.quantity = 7; // any bytes: the snapshot is whole
	// A copy by value: the object is gone after the delete, so a pointer to it would be useless
	// for the comparison.
	forge_object before = *forgeObjectFindByUid(b);
	forgeSelectionAdd(a);
	forgeSelectionAdd(b);
	forgeSelectionDelete();
	EXPECT_EQ(0, forgeObjectCount());
	EXPECT_EQ(0, forgeSelectionCount());
	forgeUndoApplyUndo();
	ASSERT_EQ(2, forgeObjectCount());
	ASSERT_NE(nullptr, forgeObjectFindByUid(a));
	const forge_object *back = forgeObjectFindByUid(b);
	ASSERT_NE(nullptr, back);
	EXPECT_STREQ("keep me", back->label);
	EXPECT_EQ(0, memcmp(&before.props, &back->props, sizeof(before.props)));
	forgeUndoApplyRedo();
	EXPECT_EQ(0, forgeObjectCount());
	forgeUndoApplyUndo();
	EXPECT_EQ(2, forgeObjectCount());
}

TEST_F(ForgeUndo, PlacementsWithoutBarrierUndoTogether)
{
	forgeUndoPushBarrier("start");
	place();
	place();
	place();
	LogMark mark;
	forgeUndoApplyUndo();
	EXPECT_EQ(0, forgeObjectCount());
	EXPECT_EQ(1u, mark.count("GRID.UNDO: undo 3 step(s)"));
	EXPECT_EQ(1, forgeUndoCanRedo());
	forgeUndoApplyRedo();
	EXPECT_EQ(3, forgeObjectCount());
	EXPECT_EQ(1u, mark.count("GRID.UNDO: redo 3 step(s)"));
}

TEST_F(ForgeUndo, DuplicateThenPlaceUndoesBackToTheDuplicateBarrier)
{
	u32 a = place();
	forgeSelectionAdd(a);
	// The duplicate opens a new group and the later placement joins it. Counts run 3, then 1, then
	// 0.
	forgeSelectionDuplicate(10, 0, 0);
	place();
	EXPECT_EQ(3, forgeObjectCount());
	forgeUndoApplyUndo();
	// The placement and the copy go together; the original stays.
	EXPECT_EQ(1, forgeObjectCount());
	EXPECT_NE(nullptr, forgeObjectFindByUid(a));
	forgeUndoApplyUndo();
	EXPECT_EQ(0, forgeObjectCount());
	EXPECT_EQ(0, forgeUndoCanUndo());
}

TEST_F(ForgeUndo, RingKeeps255RecordsAfter300Pushes)
{
	for (s32 i = 0; i < 300; i++) {
		ASSERT_NE(0u, place());
	}
	LogMark mark;
	forgeUndoApplyUndo();
	EXPECT_EQ(1u, mark.count("GRID.UNDO: undo 255 step(s)"));
	// The 45 oldest placements have lost their records, so their objects stay: 300 - 255 = 45.
	EXPECT_EQ(300 - 255, forgeObjectCount());
	EXPECT_EQ(0, forgeUndoCanUndo());
	forgeUndoApplyUndo();
	// The mark still covers the first undo, so a count of 1 shows that undoing an empty ring logs
	// nothing.
	EXPECT_EQ(1u, mark.count("GRID.UNDO: undo"));
	forgeUndoApplyRedo();
	EXPECT_EQ(300, forgeObjectCount());
}

TEST_F(ForgeUndo, PushAfterUndoDiscardsRedo)
{
	place();
	forgeUndoApplyUndo();
	EXPECT_EQ(1, forgeUndoCanRedo());
	place();
	EXPECT_EQ(0, forgeUndoCanRedo());
}

TEST_F(ForgeUndo, TransformAndPropertyRecordsSwapSnapshots)
{
	u32 a = place();
	forge_object before = *forgeObjectFindByUid(a);
	forge_object after = before;
	after.pos[0] = 777;
	*forgeObjectFindByUid(a) = after;
	// Keeps the move apart from the placement; without it the undo would also remove the object
	// that the next check reads.
	forgeUndoPushBarrier("move");
	forgeUndoRecordTransform(a, &before, &after);
	forgeUndoRecordTransform(a, nullptr, &after); // refused
	forgeUndoApplyUndo();
	EXPECT_FLOAT_EQ(before.pos[0], forgeObjectFindByUid(a)->pos[0]);
	forgeUndoApplyRedo();
	EXPECT_FLOAT_EQ(777.0f, forgeObjectFindByUid(a)->pos[0]);
}

TEST_F(ForgeUndo, NewMapEmptiesTheRing)
{
	u32 a = place();
	forgeSelectionAdd(a);
	// Leaves a delete record for uid a in the ring. If it outlived the reset, undo could bring the
	// old crate back under that uid.
	forgeSelectionDelete();
	forgeCoreReset();
	// The new map's first object takes uid 1 again: an old record must not touch it.
	forge_object *fresh = forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_1x1");
	ASSERT_EQ(a, fresh->uid);
	EXPECT_EQ(0, forgeUndoCanUndo());
	forgeUndoApplyUndo();
	EXPECT_STREQ("base:floor_1x1", forgeObjectFindByUid(a)->catalog_id);
	EXPECT_EQ(1, forgeObjectCount());
}

} // namespace
