/*
 * The frame tick through the headless tick loop: stale props, the full
 * tick once per frame, hidden characters that still think, the corpse and
 * crowd limits of one frame pass, and the matrix numbering across a prop
 * tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chrtick.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "log_fixture.h"

using namespace qvtest;

namespace {

// Creates n characters numbered from 100 on consecutive pads and runs one frame, so callers get
// characters that have already been ticked once. The vector keeps creation order, which the corpse
// and crowd tests index into. A failed creation is only reported, and its null pointer stays in
// the vector.
std::vector<chrdata *> crowd(ChrTickWorld &w, s32 n)
{
	std::vector<chrdata *> out;
	for (s32 i = 0; i < n; i++) {
		out.push_back(w.create(100 + i, ChrTickWorld::CROWD_PAD + i));
		EXPECT_NE(out.back(), nullptr);
	}
	w.frame();
	return out;
}

} // namespace

TEST(ChrTick, AStalePropAsksToBeFreedWithOneWarningAndNothingElse)
{
	ChrTickWorld w;
	prop stale = {};
	stale.type = PROPTYPE_CHR;
	chrdata *freed = nullptr;
	for (s32 i = 0; i < g_NumChrSlots && !freed; i++) {
		freed = g_ChrSlots[i].chrnum < 0 ? &g_ChrSlots[i] : nullptr;
	}
	ASSERT_NE(freed, nullptr);
	// Lies outside g_ChrSlots but carries a plausible number. The warning must print -2, as for a
	// null pointer; a 5 would mean that the pointer had been followed.
	chrdata foreign = {};
	foreign.chrnum = 5;
	struct Case {
		chrdata *chr;
		const char *number;
	} cases[] = {
		{nullptr, "chrnum=-2"},
		{freed, "chrnum=-1"},
		{&foreign, "chrnum=-2"},  // not a slot: not read
	};
	for (const Case &c : cases) {
		stale.chr = c.chr;
		// Starting from a nonzero value reveals a cleared flag as well as an added one.
		stale.flags = 0x08;
		LogMark mark;
		const s32 ai = chrTickCalls().aiexecuted;
		EXPECT_EQ(chrTick(&stale), 1);
		EXPECT_EQ(mark.count("CHR.STALE.MISS: chrTick on stale chr"), 1u);
		EXPECT_EQ(mark.count(c.number), 1u);
		EXPECT_EQ(chrTickCalls().aiexecuted, ai);
		EXPECT_EQ(stale.flags, 0x08) << "nothing else was done";
	}
}

TEST(ChrTick, TheFullTickRunsOncePerFrameHoweverManyViewsTickTheProp)
{
	ChrTickWorld w;
	chrdata *g = crowd(w, 1)[0];
	g->chrflags |= CHRC_ALWAYSTICK;
	// The counter already includes the frame run by crowd(), so only the difference from here is
	// checked.
	const s32 ai = chrTickCalls().aiexecuted;
	w.frame();
	EXPECT_EQ(chrTickCalls().aiexecuted, ai + 1);
	// A second view of the same frame: drawn again, no second AI step.
	EXPECT_EQ(chrTick(g->prop), 0);
	EXPECT_EQ(chrTickCalls().aiexecuted, ai + 1);
	EXPECT_TRUE(g->prop->flags & 0x02);
}

TEST(ChrTick, AHiddenCharacterThatAlwaysTicksThinksButIsNeverDrawn)
{
	ChrTickWorld w;
	std::vector<chrdata *> g = crowd(w, 2);
	g[0]->chrflags |= CHRC_HIDDEN | CHRC_ALWAYSTICK;
	g[1]->chrflags |= CHRC_HIDDEN;
	// Cleared explicitly, so the two hidden characters differ in this flag whatever creation gave
	// them.
	g[1]->chrflags &= ~CHRC_ALWAYSTICK;
	for (chrdata *c : g) {
		c->sleep = 0;
	}
	const s32 ai = chrTickCalls().aiexecuted;
	for (s32 i = 0; i < 3; i++) {
		w.frame();
		EXPECT_EQ(g[0]->prop->flags & 0x42, 0);
		EXPECT_EQ(g[1]->prop->flags & 0x42, 0);
	}
	// Three frames with one thinker add 3; if the other character thought too, the count would
	// grow by 6.
	EXPECT_EQ(chrTickCalls().aiexecuted, ai + 3) << "only the always-ticking one thinks";
}

TEST(ChrTick, TwelveCorpsesInViewReapTheEleventhAndTwelfth)
{
	ChrTickWorld w(14);
	std::vector<chrdata *> g = crowd(w, 12);
	for (chrdata *c : g) {
		c->actiontype = ACT_DEAD;
		c->act_dead = {};
		c->act_dead.fadetimer60 = 0;  // already fading: the census leaves them alone
	}
	// Forgets what earlier frames recorded, so droppedfrom holds this frame's entries only.
	chrTickCalls().clear();
	w.frame();
	// A reaped one's carried items are handed to their owners: marked, then dropped at the end of its tick.
	ASSERT_EQ(chrTickCalls().droppedfrom.size(), 2u);
	EXPECT_EQ(chrTickCalls().droppedfrom[0], g[10]->prop);
	EXPECT_EQ(chrTickCalls().droppedfrom[1], g[11]->prop);
	// Indices 0 to 9 stay and are drawn; 10 and 11 are marked for removal and are not drawn.
	// CHRH_DROPITEMS must be clear on all twelve, because the mark is used up within the same
	// tick.
	for (s32 i = 0; i < 12; i++) {
		EXPECT_EQ(g[i]->hidden & CHRH_DROPITEMS, 0u) << i;
		EXPECT_EQ((g[i]->hidden & CHRH_REMOVE) != 0, i >= 10) << i;
		EXPECT_EQ((g[i]->prop->flags & 0x02) != 0, i < 10) << i;
	}
	// The count covers the two reaped corpses as well as the ten that stay.
	EXPECT_EQ(var8009cdac, 12);
}

TEST(ChrTick, AtMostThirtyCharactersAreDrawnInAFramePassOutsideMultiplayer)
{
	ChrTickWorld w(32);
	std::vector<chrdata *> g = crowd(w, 32);
	w.frame();
	s32 drawn = 0;
	for (chrdata *c : g) {
		drawn += (c->prop->flags & 0x02) != 0;
	}
	EXPECT_EQ(drawn, 30);
	// The limit falls on the last two created, not on arbitrary ones.
	EXPECT_FALSE(g[30]->prop->flags & 0x02);
	EXPECT_FALSE(g[31]->prop->flags & 0x02);

	g_Vars.normmplayerisrunning = 1;
	w.frame();
	drawn = 0;
	for (chrdata *c : g) {
		drawn += (c->prop->flags & 0x02) != 0;
	}
	EXPECT_EQ(drawn, 32) << "normal multiplayer has no limit";
	// This is a global, so leaving it set would lift the limit for tests that run later in the
	// process.
	g_Vars.normmplayerisrunning = 0;
}

TEST(ChrTick, AnOffScreenCharacterIsNotDrawnAndItsShadeSnapsToTheNextColour)
{
	ChrTickWorld w;
	chrdata *g = crowd(w, 1)[0];
	chrTickCalls().offscreen.insert(g->prop);
	// One off-screen frame must bring shadecol all the way to 17, with no gradual approach.
	g->nextcol[0] = 17;
	w.frame();
	EXPECT_EQ(g->prop->flags & 0x42, 0);
	EXPECT_EQ(g->shadecol[0], 17);
	chrTickCalls().offscreen.clear();
	w.frame();
	EXPECT_EQ(g->prop->flags & 0x42, 0x42);
	EXPECT_TRUE(g->chrflags & CHRC_DRAWN);
}

TEST(ChrTick, MatrixNumbersRunThroughTheModelsOfAPropTree)
{
	ChrTickWorld w;
	chrdata *g = crowd(w, 1)[0];
	model *m = g->model;
	// Valid matrix numbers run from 0 to n - 1, so the lookups below use n - 1 as the last hit and
	// n as the first miss.
	const s32 n = m->definition->nummatrices;
	modelnode *root = m->definition->rootnode;

	EXPECT_EQ(chr0f028e18(g->prop, root, m, g->prop), modelFindNodeMtxIndex(root, 0));
	prop other = {};
	EXPECT_EQ(chr0f028e18(&other, root, m, g->prop), -1) << "not in the tree";

	// The outputs start as null, so the matches below prove that the lookup filled them in.
	prop *found = nullptr;
	modelnode *node = nullptr;
	model *owner = nullptr;
	EXPECT_EQ(chr0f028e6c(n - 1, g->prop, &found, &node, &owner), 1);
	EXPECT_EQ(found, g->prop);
	EXPECT_EQ(owner, m);
	EXPECT_EQ(node, modelFindNodeByMtxIndex(m, n - 1));
	EXPECT_EQ(chr0f028e6c(n, g->prop, &found, &node, &owner), 0) << "beyond the tree";
}

extern "C" f32 (*g_HatPositions)[6];
extern "C" s32 g_NumHatPositions;

TEST(ChrTick, TheFittedHeadsHatIsCorrectedOnlyByAnEntryInsideTheTable)
{
	ChrTickWorld w;
	chrdata *g = crowd(w, 1)[0];
	// The hat is wired by hand from prop to object to model to this one matrix, whose translation
	// row shows whether a correction was applied.
	Mtxf hatmtx;
	model hatmodel = {};
	hatmodel.matrices = &hatmtx;
	defaultobj hatobj = {};
	hatobj.model = &hatmodel;
	prop hat = {};
	hat.type = PROPTYPE_OBJ;
	hat.obj = &hatobj;
	g->weapons_held[2] = &hat;
	g->headnum = 42;

	// The hat type is -1, so the entry just before head 42's first one is taken: 42 * 6 - 1.
	static f32 table[42 * 6 + 6][6] = {};
	// This is row 251 of 258. With 251 entries declared, the last valid row is 250, so the second
	// case misses by exactly one.
	table[42 * 6 - 1][0] = 1;
	table[42 * 6 - 1][1] = 2;
	table[42 * 6 - 1][2] = 3;
	table[42 * 6 - 1][3] = table[42 * 6 - 1][4] = table[42 * 6 - 1][5] = 1;
	struct Case {
		s32 entries;
		s32 head;
		f32 wantx;
	} cases[] = {
		{42 * 6 + 6, 42, 21.3f},
		{42 * 6 - 1, 42, 0},  // the index falls past the table
		{42 * 6 + 6, 41, 0},  // another head wears no fitted hat
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.entries);
		// Reset for each case, otherwise the translation left by the first case would show up in
		// the ones expecting 0.
		mtx4LoadIdentity(&hatmtx);
		g_HatPositions = table;
		g_NumHatPositions = c.entries;
		g->headnum = (s16)c.head;
		w.frame();
		EXPECT_NEAR(hatmtx.m[3][0], c.wantx, 1e-3);
		EXPECT_NEAR(hatmtx.m[3][1], c.wantx * 2, 1e-3);
	}
	g_HatPositions = nullptr;
	g_NumHatPositions = 0;
	// The hat objects are destroyed before the world, which was declared first, so the character
	// must not keep pointing at them.
	g->weapons_held[2] = nullptr;
}

TEST(ChrTick, AHeadsFirstPartIsShownUnlessATypeTwoHatCoversIt)
{
	ChrTickWorld w;
	// Head 6 with a switch as part 1 over its display list.
	ModelFileBuilder b;
	const u32 verts = b.addVertices(3);
	const u32 dl = b.addNode(ModelFileBuilder::DL, b.addDl(b.addGdl(), 0, verts, 3, 1));
	const u32 toggle = b.addNode(ModelFileBuilder::TOGGLE, b.addToggle(dl));
	b.link(toggle, dl);
	b.setParts({{0, dl}, {1, toggle}});
	b.setNumMatrices(0);
	b.setRoot(toggle);
	// The head model has to be in place before bodyAllocateChr, since the command below asks for
	// head 6.
	chrStageHeadSources()[6] = w.stage.promote(b.bytes(), &w.stage.headskel);
	packedchr c = ChrStage::command(1, 5, 0, 6);
	chrdata *g = bodyAllocateChr(0, &c, 0);
	ASSERT_NE(g, nullptr);
	w.frame();

	modelnode *spot = modelGetPart(g->model->definition, 4);
	ASSERT_NE(spot, nullptr);
	modelrwdata_headspot *head = (modelrwdata_headspot *)modelGetNodeRwData(g->model, spot);
	ASSERT_TRUE(head && head->headmodeldef);
	// The toggle node belongs to the head's definition, but its state is looked up through the
	// body's model instance.
	u32 *visible = (u32 *)modelGetNodeRwData(g->model, modelGetPart(head->headmodeldef, 1));
	ASSERT_NE(visible, nullptr);

	Mtxf hatmtx;
	model hatmodel = {};
	hatmodel.matrices = &hatmtx;
	defaultobj hatobj = {};
	hatobj.model = &hatmodel;
	prop hat = {};
	hat.type = PROPTYPE_OBJ;
	hat.obj = &hatobj;
	struct Case {
		bool wearing;
		s32 hattype;
		u32 want;
	} cases[] = {
		{false, -1, 1},
		{true, 2, 0},
		{true, 1, 1},
	};
	// The toggle word is preset to 7, which is neither expected value, so each case passes only if
	// the tick really writes 0 or 1. Without a hat the part shows, type 2 hides it, and type 1
	// shows it again.
	for (const Case &k : cases) {
		SCOPED_TRACE(k.hattype);
		g->weapons_held[2] = k.wearing ? &hat : nullptr;
		chrTickCalls().hattype = k.hattype;
		*visible = 7;
		w.frame();
		EXPECT_EQ(*visible, k.want);
	}
	// Detaches the local hat while it still exists, because the world outlives it.
	g->weapons_held[2] = nullptr;
	chrTickCalls().hattype = -1;
}
