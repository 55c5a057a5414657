/*
 * Wounds in a character's model: bruises painted into the nearest vertex's
 * colour and explosions tearing dead bodies, on a model file with a torso
 * box under the root matrix and an arm box under a second matrix placed 100
 * along x, each with a display-list node reading its lists through the
 * node's vertex and colour segments. The vertex store is the real one. And
 * the beam tick of the characters' fire slots.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/bgun_mem.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "game/weapontypes.h"
#include "game/vtxstore.h"
#include "gbi.h"
#include "lib/mema.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "chrwounds_fixture.h"
#include "model_env.h"

using namespace qvtest;

extern "C" void chrBruise(model *model, s32 hitpart, modelnode *node, coord *pos);
extern "C" void chr0f0260c4(model *model, s32 hitpart, modelnode *node, coord *pos);
extern "C" void chrDisfigure(chrdata *chr, coord *explosionpos);

namespace {

class ChrWoundsModelTest : public ::testing::Test {
protected:
	std::vector<u8> heap;

	void SetUp() override
	{
		modelEnvResetHeap();
		heap.assign(1u << 20, 0);
		memaReset(heap.data(), heap.size());
		g_Vars.stagenum = 0x26;
		mempResetPool(MEMPOOL_STAGE);
		vtxstoreReset();
		ASSERT_NE(g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].unk24, nullptr);
		g_Vars.hitboundscount = 0;
		g_Vars.mplayerisrunning = 0;
		rngSetSeed(1234);
	}

	void TearDown() override
	{
		g_Vars.hitboundscount = 0;
		g_Vars.mplayerisrunning = 0;
	}

	static modelrwdata_dl *rw(LoadedModel &lm, uint32_t dl)
	{
		return (modelrwdata_dl *)modelGetNodeRwData(&lm.m, lm.node(dl));
	}

	static u32 *shared(LoadedModel &lm, const WoundModelFile &f, size_t i) { return lm.at<u32>(f.colours[i]); }

	/* The shade the next bruise draws, without drawing it. */
	static u8 nextShade()
	{
		const u64 seed = g_RngSeed;
		const u8 shade = (u8)(rngRandom() % 50 + 20);
		g_RngSeed = seed;
		return shade;
	}
};

const std::vector<NodeBox> kBody = {
	// torso: a vertex at (10, 20, 0) drawn with entry 1; its neighbour (12, 20, 0) with entry 2
	{1, 0, {{0, 0, 0, 0}, {10, 20, 0, 4}, {12, 20, 0, 8}}, 3},
	// arm: (10, 20, 0) under the arm matrix sits at (110, 20, 0); (-90, 20, 0) meets the torso's vertex
	{2, 1, {{10, 20, 0, 0}, {-90, 20, 0, 4}, {30, 0, 0, 8}}, 3},
};

} // namespace

// [SECTION] bruises

TEST_F(ChrWoundsModelTest, ABruiseShadesOnlyTheNearestVertexInAPrivateTableAndASecondReusesIt)
{
	WoundModelFile f(kBody);
	LoadedModel lm(f.b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	std::vector<u8> before(lm.block.data(), lm.block.data() + lm.block.len());
	modelrwdata_dl *torso = rw(lm, f.dls[0]);
	ASSERT_EQ(torso->colours, shared(lm, f, 0));

	const u8 shade = nextShade();
	coord pos = {10.4f, 19.8f, 0.3f};
	chrBruise(&lm.m, 1, lm.node(f.boxes[0]), &pos);

	u32 *own = torso->colours;
	ASSERT_NE(own, shared(lm, f, 0)) << "the shared table must not be painted";
	EXPECT_EQ(0, memcmp(before.data(), lm.block.data(), before.size())) << "the model file changed";
	const u8 *c = (const u8 *)own;
	EXPECT_EQ(c[4 * 1 + 3], shade);
	EXPECT_EQ(c[4 * 0 + 3], 0x80);
	EXPECT_EQ(c[4 * 2 + 3], 0x80);
	EXPECT_EQ(c[4 * 1 + 0], 0x81) << "only the fourth byte is the shade";
	// The arm's own copy of that point is drawn at (-90 + 100, 20, 0): the same place, the same shade.
	ASSERT_NE(rw(lm, f.dls[1])->colours, shared(lm, f, 1));
	EXPECT_EQ(((const u8 *)rw(lm, f.dls[1])->colours)[4 * 1 + 3], shade);

	const s32 left = g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2;
	const u8 shade2 = nextShade();
	coord near2 = {12, 20, 0};
	chrBruise(&lm.m, 1, lm.node(f.boxes[0]), &near2);
	EXPECT_EQ(torso->colours, own) << "a second bruise takes a new table";
	EXPECT_EQ(g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2, left);
	EXPECT_EQ(c[4 * 2 + 3], shade2);
	EXPECT_EQ(c[4 * 1 + 3], shade);
}

TEST_F(ChrWoundsModelTest, TheArmsMatrixPlacesItsVerticesAndOnlyStruckBoxesArePainted)
{
	WoundModelFile f(kBody);
	struct Case {
		const char *what;
		bool thrown;       // chr0f0260c4 instead of chrBruise
		s32 struck;        // boxes the shot struck: -1 none recorded
		bool torso, arm;   // painted
	} cases[] = {
		{"no struck boxes recorded: all are allowed", false, -1, true, true},
		{"only the torso struck", false, 0, true, false},
		{"only the arm struck", false, 1, false, true},
		{"a thrown weapon paints every node", true, 0, true, true},
	};
	for (const Case &c : cases) {
		LoadedModel lm(f.b.bytes(), false);
		ASSERT_EQ(lm.ok, 1);
		g_Vars.hitboundscount = c.struck < 0 ? 0 : 1;
		g_Vars.hitnodes[0] = c.struck < 0 ? nullptr : lm.node(f.boxes[(size_t)c.struck]);
		// Struck on the arm box near (10, 20, 0) in the arm's own space: the arm's first vertex, at (110, 20, 0)
		// in the model, where the torso has none.
		coord pos = {9, 21, 0};
		const u8 shade = nextShade();
		if (c.thrown) {
			chr0f0260c4(&lm.m, 2, lm.node(f.boxes[1]), &pos);
		} else {
			chrBruise(&lm.m, 2, lm.node(f.boxes[1]), &pos);
		}
		const u32 *arm = rw(lm, f.dls[1])->colours;
		const bool armPainted = arm != shared(lm, f, 1) && ((const u8 *)arm)[3] == shade;
		EXPECT_EQ(armPainted, c.arm) << c.what;
		// The torso has no vertex at (110, 20, 0): it is never painted by this hit.
		EXPECT_EQ(rw(lm, f.dls[0])->colours, shared(lm, f, 0)) << c.what;
	}

	// And the other way: the torso's vertex (10, 20, 0), which the arm draws too.
	for (const Case &c : cases) {
		LoadedModel lm(f.b.bytes(), false);
		g_Vars.hitboundscount = c.struck < 0 ? 0 : 1;
		g_Vars.hitnodes[0] = c.struck < 0 ? nullptr : lm.node(f.boxes[(size_t)c.struck]);
		coord pos = {10, 20, 1};
		const u8 shade = nextShade();
		if (c.thrown) {
			chr0f0260c4(&lm.m, 1, lm.node(f.boxes[0]), &pos);
		} else {
			chrBruise(&lm.m, 1, lm.node(f.boxes[0]), &pos);
		}
		const u32 *torso = rw(lm, f.dls[0])->colours;
		const u32 *arm = rw(lm, f.dls[1])->colours;
		EXPECT_EQ(torso != shared(lm, f, 0) && ((const u8 *)torso)[4 + 3] == shade, c.torso) << c.what;
		EXPECT_EQ(arm != shared(lm, f, 1) && ((const u8 *)arm)[4 + 3] == shade, c.arm) << c.what;
	}
}

TEST_F(ChrWoundsModelTest, ABruiseNeverReadsOrWritesPastTheNodesCounts)
{
	struct Case {
		const char *what;
		NodeBox box;
		s32 colour;   // the vertex's colour offset rewritten after loading (-1: as built)
		u32 vtxcount; // vertices the load names, rewritten after loading (0: as built)
		s32 entry;    // the entry painted, -1 none
	} cases[] = {
		{"in range", {1, 0, {{10, 20, 0, 4}}, 2}, -1, 0, 1},
		{"the vertex's entry past the colour count", {1, 0, {{10, 20, 0, 4}}, 2, 0, 4}, 8, 0, -1},
		{"the colour load's start past the count", {1, 0, {{10, 20, 0, 0}}, 2, 2, 1}, -1, 0, -1},
		{"an entry past the load is drawn with the load's last", {1, 0, {{10, 20, 0, 8}}, 3, 0, 2}, -1, 0, 1},
		{"a vertex load past the node's vertices", {1, 0, {{10, 20, 0, 0}}, 2}, -1, 2, -1},
	};
	for (const Case &c : cases) {
		WoundModelFile f({c.box});
		LoadedModel lm(f.b.bytes(), false);
		ASSERT_EQ(lm.ok, 1) << c.what;
		// Data changed after the loader saw it (a per-instance list or table): the walker checks on its own.
		if (c.colour >= 0) {
			lm.node(f.dls[0])->rodata->dl.vertices[0].colour = (u8)c.colour;
		}
		if (c.vtxcount) {
			Gfx *gdl = (Gfx *)((u8 *)lm.block.data() + ((uintptr_t)lm.node(f.dls[0])->rodata->dl.opagdl & 0xfffffe));
			gdl[2].words.w0 = (uintptr_t)GBI_VTX << 24 | (c.vtxcount * 12);
		}
		coord pos = {10, 20, 0};
		const u8 shade = nextShade();
		chrBruise(&lm.m, 1, lm.node(f.boxes[0]), &pos);
		const u32 *col = rw(lm, f.dls[0])->colours;
		EXPECT_EQ(col != shared(lm, f, 0), c.entry >= 0) << c.what;
		if (c.entry >= 0 && col != shared(lm, f, 0)) {
			EXPECT_EQ(((const u8 *)col)[c.entry * 4 + 3], shade) << c.what;
		}
	}
}

TEST_F(ChrWoundsModelTest, NoVertexUnderTheNodeOrNoRoomOrNoModelChangesNothing)
{
	WoundModelFile f(kBody);
	LoadedModel lm(f.b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);

	// A box whose list loads no vertices: nothing to shade, and nothing allocated.
	WoundModelFile bare({{1, 0, {}, 1}});
	LoadedModel empty(bare.b.bytes(), false);
	ASSERT_EQ(empty.ok, 1);
	const s32 room = g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2;
	coord pos = {0, 0, 0};
	chrBruise(&empty.m, 1, empty.node(bare.boxes[0]), &pos);
	EXPECT_EQ(rw(empty, bare.dls[0])->colours, shared(empty, bare, 0));
	EXPECT_EQ(g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2, room);

	// No room in the store for a private table: nothing is painted, the shared table stays.
	g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2 = 0;
	coord hit = {10, 20, 0};
	chrBruise(&lm.m, 1, lm.node(f.boxes[0]), &hit);
	EXPECT_EQ(rw(lm, f.dls[0])->colours, shared(lm, f, 0));
	EXPECT_EQ(((const u8 *)shared(lm, f, 0))[4 + 3], 0x80);

	// A hit point that is not a number: no vertex is nearest.
	g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2 = room;
	coord nan = {NAN, 20, 0};
	chrBruise(&lm.m, 1, lm.node(f.boxes[0]), &nan);
	EXPECT_EQ(rw(lm, f.dls[0])->colours, shared(lm, f, 0));

	LogMark log;
	chrBruise(nullptr, 1, lm.node(f.boxes[0]), &hit);
	chrBruise(&lm.m, 1, nullptr, &hit);
	chrBruise(&lm.m, 1, lm.node(f.boxes[0]), nullptr);
	EXPECT_EQ(log.count("CHRCRASH: chrBruise skipped"), 3u);
	chr0f0260c4(nullptr, 1, nullptr, nullptr);
	chr0f0260c4(&lm.m, 1, nullptr, &hit);
	EXPECT_EQ(log.count("CHRCRASH:"), 3u) << "the thrown weapons' bruise checks silently";
}

// [SECTION] disfigurement

TEST_F(ChrWoundsModelTest, AnExplosionTearsADeadBodyOnceWithTheSameDisplacementForTheSamePlace)
{
	const std::vector<NodeBox> boxes = {
		{1, 0, {{10, 20, 0, 0}, {-7, 0, 3, 4}, {0, 0, 0, 0}}, 2, 0, 0, true},
		{2, 1, {{-90, 20, 0, 0}, {5, 5, 5, 4}}, 2},
	};
	WoundModelFile f(boxes);
	LoadedModel lm(f.b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	chrdata chr{};
	chr.model = &lm.m;

	struct Gate {
		const char *what;
		s32 action;
		s32 mp;
	} gates[] = {{"alive", ACT_STAND, 0}, {"dead in a match", ACT_DEAD, 1}};
	for (const Gate &g : gates) {
		chr.actiontype = g.action;
		g_Vars.mplayerisrunning = g.mp;
		const u64 seed = g_RngSeed;
		chrDisfigure(&chr, nullptr);
		EXPECT_EQ(g_RngSeed, seed) << g.what;
		EXPECT_EQ(rw(lm, f.dls[0])->vertices, lm.node(f.dls[0])->rodata->dl.vertices) << g.what;
	}
	g_Vars.mplayerisrunning = 0;
	chr.actiontype = ACT_DEAD;

	const u64 seed = g_RngSeed;
	const u32 salt = rngRandom();
	g_RngSeed = seed;
	chrDisfigure(&chr, nullptr);

	// Each coordinate but zero moves toward zero by the position-seeded draws.
	auto expect = [&](const V &v, s32 mx) {
		rng2SetSeed((u64)(u32)(salt + (u32)(v.x + v.y + v.z) + (u32)mx));
		s16 out[3] = {v.x, v.y, v.z};
		for (s16 &c : out) {
			if (c > 0) {
				c = (s16)(c - (s32)(random2() % 20));
			} else if (c < 0) {
				c = (s16)(c + (s32)(random2() % 20));
			}
		}
		return std::vector<s16>{out[0], out[1], out[2]};
	};
	for (size_t n = 0; n < boxes.size(); n++) {
		modelrwdata_dl *r = rw(lm, f.dls[n]);
		ASSERT_NE(r->vertices, lm.node(f.dls[n])->rodata->dl.vertices) << n;
		for (size_t i = 0; i < boxes[n].verts.size(); i++) {
			const Vtx &got = r->vertices[i];
			EXPECT_EQ((std::vector<s16>{got.x, got.y, got.z}), expect(boxes[n].verts[i], n == 1 ? 100 : 0))
					<< "node " << n << " vertex " << i << (boxes[n].xlu ? " (drawn by both lists: torn once)" : "");
		}
		const u8 *c = (const u8 *)r->colours;
		EXPECT_EQ(c[0], (0x80 * 5) >> 4);
		EXPECT_EQ(c[1], (0x80 * 5) >> 4);
		EXPECT_EQ(c[3], 0x80) << "the fourth byte is kept";
		EXPECT_EQ(c[4], (0x81 * 5) >> 4);
	}
	// The torso's (10, 20, 0) and the arm's (-90, 20, 0) are one place in the model: the same draws, each
	// coordinate moving by the same amount toward its own matrix's origin.
	const Vtx &a = rw(lm, f.dls[0])->vertices[0];
	const Vtx &b = rw(lm, f.dls[1])->vertices[0];
	EXPECT_EQ(10 - a.x, b.x + 90);
	EXPECT_GT(10 - a.x + (20 - a.y), 0) << "a seed whose draws move nothing shows nothing";
	EXPECT_EQ(a.y, b.y);
	EXPECT_EQ(rw(lm, f.dls[0])->vertices[2].x, 0);

	// A second explosion leaves the torn body as it is.
	std::vector<Vtx> torn(rw(lm, f.dls[0])->vertices, rw(lm, f.dls[0])->vertices + 3);
	const u8 dim = ((const u8 *)rw(lm, f.dls[0])->colours)[0];
	chrDisfigure(&chr, nullptr);
	EXPECT_EQ(0, memcmp(torn.data(), rw(lm, f.dls[0])->vertices, sizeof(Vtx) * 3));
	EXPECT_EQ(((const u8 *)rw(lm, f.dls[0])->colours)[0], dim);
}

TEST_F(ChrWoundsModelTest, ABodyWithoutRoomForItsColoursIsLeftWholeAndTornLater)
{
	WoundModelFile f(kBody);
	LoadedModel lm(f.b.bytes(), false);
	chrdata chr{};
	chr.model = &lm.m;
	chr.actiontype = ACT_DEAD;
	const s32 room = g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2;
	const s32 vroom = g_VtxstoreTypes[VTXSTORETYPE_CHRVTX].val2;
	g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2 = 0;
	chrDisfigure(&chr, nullptr);
	EXPECT_EQ(rw(lm, f.dls[0])->vertices, lm.node(f.dls[0])->rodata->dl.vertices);
	EXPECT_EQ(g_VtxstoreTypes[VTXSTORETYPE_CHRVTX].val2, vroom) << "the vertex copy is given back";
	g_VtxstoreTypes[VTXSTORETYPE_CHRCOL].val2 = room;
	chrDisfigure(&chr, nullptr);
	EXPECT_NE(rw(lm, f.dls[0])->vertices, lm.node(f.dls[0])->rodata->dl.vertices);
}

// [SECTION] beams

/* The gun library's fire slots, which this program does not link; the beams' own step is the real one. */
fireslot g_Fireslots[BGUN_MAX_FIRESLOTS];
extern "C" s32 chrTickBeams(prop *prop);

TEST(ChrBeams, TheBeamTickStepsTheBeamsOfBothFireSlotsAndNoOthers)
{
	prop p{};
	chrdata chr{};
	p.type = PROPTYPE_CHR;
	p.chr = &chr;
	chr.prop = &p;
	for (fireslot &s : g_Fireslots) {
		s = {};
		s.beam.age = 0;
		s.beam.weaponnum = WEAPON_DORAVE4;
		s.beam.speed = 10;
		s.beam.maxdist = 1000;
	}
	struct Case {
		const char *what;
		s8 slots[2];
		std::vector<s32> stepped;
	} cases[] = {
		{"both hands", {3, 7}, {3, 7}},
		{"the left hand only", {-1, 5}, {5}},
		{"no slots", {-1, -1}, {}},
		{"a slot past the table is passed over", {BGUN_MAX_FIRESLOTS, 2}, {2}},
	};
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60f = 1;
	for (const Case &c : cases) {
		for (fireslot &s : g_Fireslots) {
			s.beam.dist = 0;
		}
		chr.fireslots[0] = c.slots[0];
		chr.fireslots[1] = c.slots[1];
		EXPECT_EQ(chrTickBeams(&p), TICKOP_NONE) << c.what;
		std::vector<s32> stepped;
		for (s32 i = 0; i < BGUN_MAX_FIRESLOTS; i++) {
			if (g_Fireslots[i].beam.dist != 0) {
				stepped.push_back(i);
				EXPECT_FLOAT_EQ(g_Fireslots[i].beam.dist, 10) << c.what << ": one step of the beam's speed";
			}
		}
		EXPECT_EQ(stepped, c.stepped) << c.what;
	}
}

// [SECTION] paint

namespace {
s32 s_paintball;
std::vector<s32> s_sparkTypes;
} // namespace

extern "C" s32 __wrap_chrIsUsingPaintball(chrdata *chr)
{
	(void)chr;
	return s_paintball;
}

extern "C" void __wrap_sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	(void)room, (void)prop, (void)pos, (void)dir, (void)normal;
	s_sparkTypes.push_back(typenum);
}

extern "C" void chrEmitSparks(chrdata *chr, prop *hitprop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter);

TEST(ChrWoundsPaint, APaintballShotMakesPaintBeforeEveryOtherRow)
{
	prop p{}, gun{}, sp{};
	chrdata chr{}, shooter{};
	p.type = PROPTYPE_CHR;
	p.chr = &chr;
	chr.prop = &p;
	sp.type = PROPTYPE_CHR;
	sp.chr = &shooter;
	shooter.prop = &sp;
	gun.type = PROPTYPE_WEAPON;
	struct Case {
		const char *what;
		f32 shield;
		s32 race;
		bool noblood;
		prop *hit;
		s32 hitpart;
	} cases[] = {
		{"a shield", 5, RACE_HUMAN, false, &p, 15},
		{"a held gun", 0, RACE_HUMAN, false, &gun, 15},
		{"the hat", 0, RACE_HUMAN, false, &p, 110},
		{"a robot", 0, RACE_ROBOT, false, &p, 15},
		{"a body without blood", 0, RACE_HUMAN, true, &p, 15},
		{"a bleeding body", 0, RACE_HUMAN, false, &p, 15},
	};
	coord pos = {1, 2, 3}, dir = {0, 0, 1};
	for (const Case &c : cases) {
		chr.cshield = c.shield;
		chr.race = c.race;
		chr.noblood = c.noblood ? 1 : 0;
		s_paintball = 1;
		s_sparkTypes.clear();
		chrEmitSparks(&chr, c.hit, c.hitpart, &pos, &dir, &shooter);
		EXPECT_EQ(s_sparkTypes, std::vector<s32>{25}) << c.what;
		// Without paintball the row's own sparks come back (a bloodless body has none).
		s_paintball = 0;
		s_sparkTypes.clear();
		chrEmitSparks(&chr, c.hit, c.hitpart, &pos, &dir, &shooter);
		EXPECT_EQ(s_sparkTypes.empty(), c.noblood) << c.what;
		EXPECT_TRUE(s_sparkTypes.empty() || s_sparkTypes[0] != 25) << c.what;
	}
	// Without a shooter there is no one's paintball to ask.
	s_paintball = 1;
	s_sparkTypes.clear();
	chr.cshield = 5;
	chrEmitSparks(&chr, &p, 15, &pos, &dir, nullptr);
	EXPECT_EQ(s_sparkTypes, std::vector<s32>{0});
}
