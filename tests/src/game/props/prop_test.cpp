// The prop records and lists: allocation, the active/paused chain, children and the tick operations.
#include <gtest/gtest.h>

#include <random>

#include "game/prop.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "prop_harness.h"
#include "prop_model.h"

using qvtest::PropHarness;

// Exercises the prop pool and the list pointers in g_Vars by making one call at a time and
// checking what each leaves behind. Every test builds its own PropHarness; bare records come from
// propAllocate, while the tick operation tests use props the harness has spawned. checkInvariants
// returns an empty string when the lists agree, so a failure prints its reason. The last test
// replaces hand-picked steps with random bytes run against a model.
extern "C" s32 g_NetMode;
extern "C" u32 g_NetNextSyncId;

namespace {

// Follows next past activepropstail, so the paused props come after the active ones. The cap makes
// a chain that loops back on itself fail a comparison instead of hanging the test.
std::vector<prop *> chain()
{
	std::vector<prop *> out;
	for (prop *p = g_Vars.activeprops; p && out.size() < 10000; p = p->next) {
		out.push_back(p);
	}
	return out;
}

TEST(PropLists, ExhaustionYieldsNullAndAFreedRecordIsReusedFirst)
{
	PropHarness h(4, 5);
	std::vector<prop *> got;
	for (s32 i = 0; i < 5; i++) {
		got.push_back(propAllocate());
		ASSERT_EQ(got.back(), &g_Vars.props[i]) << "records come in array order";
		EXPECT_EQ(got.back()->rooms[0], -1);
		EXPECT_EQ(got.back()->lastupdateframe, 0xffff);
		EXPECT_EQ(got.back()->propupdate60err, 2);
		EXPECT_TRUE(got.back()->forceonetick);
	}
	EXPECT_EQ(propAllocate(), nullptr);
	propFree(got[2]);
	EXPECT_EQ(propAllocate(), got[2]);
	EXPECT_EQ(propAllocate(), nullptr);
	// The groups: allocation spreads props over the 7 groups and counts them.
	EXPECT_EQ(g_Vars.propstates[0].propcount, 1);
	EXPECT_EQ(g_Vars.propstates[2].propcount, 0) << "freeing counts the prop out of its group";
	// The first five records took groups 0 to 4. The refused allocation in between used up no
	// turn, or this record would be in group 6.
	EXPECT_EQ(g_Vars.propstates[5].propcount, 1) << "the reused record joined the next group";
	EXPECT_EQ(h.checkInvariants(false), "");
}

TEST(PropLists, EmptyActiveSectionLinksBeforeThePausedOnes)
{
	PropHarness h(4, 8);
	prop *a = propAllocate(), *b = propAllocate(), *c = propAllocate();
	propActivate(a);
	propPause(a);
	// Pausing the only active prop with none paused: all three pointers at it.
	EXPECT_EQ(g_Vars.activeprops, a);
	EXPECT_EQ(g_Vars.activepropstail, a);
	// An empty active section shows as activeprops equal to pausedprops, not as null, while paused
	// props remain.
	EXPECT_EQ(g_Vars.pausedprops, a);
	EXPECT_EQ(h.checkInvariants(false), "");

	propActivate(b);
	EXPECT_EQ(g_Vars.activeprops, b);
	EXPECT_EQ(g_Vars.activepropstail, b);
	EXPECT_EQ(b->next, a);
	EXPECT_EQ(a->prev, b);
	propDelist(b);
	EXPECT_EQ(g_Vars.activeprops, a);
	EXPECT_EQ(g_Vars.activepropstail, a);
	EXPECT_EQ(h.checkInvariants(false), "");

	// NEVERPAUSE stays where it is; activating the head again only sets the bits.
	propActivate(c);
	c->flags |= PROPFLAG_NEVERPAUSE;
	propPause(c);
	EXPECT_EQ(chain(), (std::vector<prop *>{c, a}));
	EXPECT_TRUE(c->active);
	// A non-zero count makes the reset visible, since the chain itself does not change here.
	c->backgroundedframes = 3;
	propActivate(c);
	EXPECT_EQ(c->backgroundedframes, 0);
	EXPECT_EQ(chain(), (std::vector<prop *>{c, a}));
	propActivateThisFrame(b);
	EXPECT_EQ(chain(), (std::vector<prop *>{c, b, a}));
	EXPECT_EQ(g_Vars.activepropstail, b);
	EXPECT_EQ(h.checkInvariants(false), "");
}

TEST(PropLists, UnpauseAndReparentRefuseCallsThatWouldBreakTheChain)
{
	PropHarness h(4, 8);
	LogMark log;
	prop *a = propAllocate(), *b = propAllocate(), *c = propAllocate();
	propActivate(a);
	propUnpause(a);
	EXPECT_TRUE(log.count("PROP: unpause of a prop that is not paused") > 0);
	EXPECT_EQ(chain(), (std::vector<prop *>{a}));

	propReparent(a, b);
	EXPECT_TRUE(log.count("PROP: reparent refused: mover is still listed") > 0);
	EXPECT_EQ(a->parent, nullptr);

	propReparent(b, c);
	// b already hangs below c, so putting c below b would close a loop of parents.
	propReparent(c, b);
	EXPECT_TRUE(log.count("PROP: reparent refused: adopter is the mover or below it") > 0);
	EXPECT_EQ(c->parent, nullptr);
	propReparent(c, c);
	EXPECT_EQ(c->child, b);
	EXPECT_EQ(propGetFirstChild(c), b);
	EXPECT_EQ(propGetNextSibling(b), nullptr);
	EXPECT_TRUE(propIsParented(b));
	propDetach(b);
	EXPECT_EQ(c->child, nullptr);
	EXPECT_EQ(b->parent, nullptr);
	EXPECT_EQ(h.checkInvariants(false), "");
}

TEST(PropLists, SyncIdsOnlyOnTheServer)
{
	PropHarness h(4, 8);
	const s32 mode = g_NetMode;
	g_NetMode = 2;
	EXPECT_EQ(propAllocate()->syncid, 0u);
	g_NetMode = 1;
	g_NetNextSyncId = 1;
	prop *p = propAllocate();
	EXPECT_EQ(p->syncid, 1u);
	EXPECT_EQ(g_NetNextSyncId, 2u);
	propFree(p);
	EXPECT_EQ(p->syncid, 0u);
	g_NetMode = mode;
}

TEST(PropLists, TickOperationsFreeDisableAndRegenerate)
{
	PropHarness h(6, 16);
	prop *gone = h.spawnObj({2, 3});
	prop *off = h.spawnObj({2});
	prop *weapon = h.spawn(PROPTYPE_WEAPON, {3});
	// This flag makes TICKOP_FREE below hide the weapon for a later return; gone lacks it and goes
	// to the head of the free list.
	weapon->obj->hidden2 |= OBJH2FLAG_CANREGEN;
	weapon->obj->hidden |= OBJHFLAG_REMOVE;
	weapon->obj->damage = 5;
	propPause(weapon);

	propExecuteTickOperation(gone, TICKOP_FREE);
	EXPECT_EQ(g_Vars.freeprops, gone);
	propExecuteTickOperation(off, TICKOP_DISABLE);
	EXPECT_FALSE(off->flags & PROPFLAG_ENABLED);
	// The paused weapon followed off on the chain, so a null next shows that off was really
	// unlinked.
	EXPECT_EQ(off->next, nullptr);
	EXPECT_EQ(off->prev, nullptr);
	propExecuteTickOperation(weapon, TICKOP_FREE);
	EXPECT_EQ(weapon->timetoregen, PROP_REGENTIME60);
	EXPECT_TRUE(weapon->active) << "a regenerating prop comes back to the active section";
	EXPECT_FALSE(weapon->flags & PROPFLAG_ENABLED);
	EXPECT_EQ(weapon->obj->damage, 0);
	EXPECT_TRUE(weapon->obj->hidden & OBJHFLAG_REGENHIDDEN);
	EXPECT_FALSE(weapon->obj->hidden & OBJHFLAG_REMOVE);
	RoomNum r3[] = {3, -1};
	s16 nums[8];
	roomGetProps(r3, nums, 8);
	// Room 3 also held gone, so the empty result covers the freed prop's registration too.
	EXPECT_EQ(nums[0], -1) << "out of its rooms while hidden";
	EXPECT_EQ(h.checkInvariants(), "");

	// After propDisable a walk of the on-screen list meets null where the prop stood.
	prop *seen = h.spawnObj({2});
	g_Vars.onscreenprops[0] = seen;
	g_Vars.onscreenprops[1] = nullptr;
	g_Vars.endonscreenprops = &g_Vars.onscreenprops[1];
	propDisable(seen);
	// The entry is blanked in place and the list is not closed up, so a walk must go by
	// endonscreenprops and skip nulls.
	EXPECT_EQ(g_Vars.onscreenprops[0], nullptr);
}

TEST(PropLists, AttachToPlayerMakesThePropAChildOfThePlayersBody)
{
	PropHarness h(4, 8);
	h.setPlayers(1);
	prop *gun = h.spawn(PROPTYPE_WEAPON, {2});
	propExecuteTickOperation(gun, TICKOP_ATTACHTOPLAYER);
	EXPECT_EQ(gun->parent, h.players[0]->prop);
	EXPECT_EQ(h.players[0]->prop->child, gun);
	EXPECT_FALSE(gun->flags & PROPFLAG_ENABLED);
	EXPECT_EQ(h.checkInvariants(), "");
}

TEST(PropLists, RandomSequencesMatchTheModel)
{
	// The fixed seed makes failures repeatable. One generator feeds all 40 runs, so replaying a
	// later run means drawing the bytes of the earlier ones first.
	std::mt19937 rng(6501);
	for (s32 run = 0; run < 40; run++) {
		std::vector<u8> bytes(1200);
		for (u8 &b : bytes) {
			b = (u8)rng();
		}
		const std::string err = qvtest::propModelRun(bytes.data(), bytes.size());
		ASSERT_EQ(err, "") << "run " << run;
	}
}

} // namespace
