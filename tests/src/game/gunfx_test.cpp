// Gun effects: tracer beams' speeds, lengths and lives, their quads, the
// slots of casings, bolt beams and laser sights, and the laser dot's size.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/camera.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

struct GunFx : ::testing::Test {
	player pl = {};
	Mtxf w2s, s2w;

	void SetUp() override
	{
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &pl;
		g_Vars.currentplayer = &pl;
		mtx4LoadIdentity(&w2s);
		mtx4LoadIdentity(&s2w);
		camSetWorldToScreenMtxf(&w2s);
		camSetProjectionMtxF(&s2w);
		// One tick in both units: four 240ths, or one 60th.
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60f = 1;
		// Beam starts are drawn at random; a fixed seed makes each run see the same draws.
		rngSetSeed(7);
		// Casings, bolt beams and sights live in global tables, so each test has to begin with all
		// slots free.
		memset(g_Casings, 0, sizeof(g_Casings));
		boltbeamsReset();
		lasersightsReset();
	}
	void TearDown() override
	{
		g_Vars.players[0] = g_Vars.players[1] = nullptr;
		g_Vars.currentplayer = nullptr;
	}

	/* Commands written by one render call. */
	template <typename F> std::vector<Gfx> draw(F render)
	{
		// The render call writes straight into the buffer and returns the end of what it wrote, so
		// it must stay within 64 commands. An empty result means it returned the pointer it was
		// given.
		std::vector<Gfx> buf(64);
		Gfx *end = render(buf.data());
		buf.resize((size_t)(end - buf.data()));
		return buf;
	}
	// Compares the whole first word, so a vertex load matches only with the right vertex count;
	// the second word, such as an address, is ignored.
	static size_t count(const std::vector<Gfx> &cmds, uintptr_t w0)
	{
		size_t n = 0;
		for (const Gfx &g : cmds) {
			n += g.words.w0 == w0;
		}
		return n;
	}
};

TEST_F(GunFx, BeamsTakeTheirSpeedAndLengthFromTheDistanceWithAFloorOf500)
{
	struct Row {
		const char *what;
		s32 weapon;
		f32 dist;
		f32 speed, mindist; /* expected */
	} rows[] = {
		{"plain, short", -1, 200, 0, 500},
		{"plain, long", -1, 20000, 0, 3000},
		{"laser", WEAPON_LASER, 1000, 250, 600},
		{"laser, long", WEAPON_LASER, 20000, 2500, 3000},
		{"bullet, short", 1, 200, 100, 100},
		{"bullet", 1, 2000, 400, 400},
	};
	for (const Row &r : rows) {
		beam b = {};
		coord from = {{{0, 0, 0}}}, to = {{{r.dist, 0, 0}}};
		beamCreate(&b, r.weapon, &from, &to);
		EXPECT_FLOAT_EQ(b.maxdist, r.dist > 10000 ? 10000 : r.dist) << r.what;
		EXPECT_FLOAT_EQ(b.speed, r.speed) << r.what;
		EXPECT_FLOAT_EQ(b.mindist, r.mindist) << r.what;
		EXPECT_FLOAT_EQ(b.dir.x, 1) << r.what;
		// The distance that speeds are taken from, held between 500 and 10000, while maxdist is
		// only capped. A bullet over 200 counts as 500 and gets a fifth, 100; a laser over 20000
		// counts as 10000 and gets a quarter, 2500.
		const f32 D = r.dist > 500 ? (r.dist > 10000 ? 10000 : r.dist) : 500;
		if (r.weapon == WEAPON_LASER) {
			// A laser starts behind the muzzle, between 100 and 400 units for a distance of 1000.
			// A bullet starts within one tick's travel on either side.
			EXPECT_LE(b.dist, -0.1f * D) << r.what;
			EXPECT_GE(b.dist, -0.4f * D) << r.what;
		} else if (r.weapon > 0) {
			EXPECT_LE(fabsf(b.dist), b.speed) << r.what;
		}
	}
}

TEST_F(GunFx, ABeamToItsOwnStartKeepsItsDirectionAndEndsUnlessItStartsBehind)
{
	beam b = {};
	b.dir = {{{0, 1, 0}}};
	coord p = {{{5, 5, 5}}};
	beamCreate(&b, -1, &p, &p);
	EXPECT_EQ(b.maxdist, 0);
	EXPECT_EQ(b.dir.y, 1) << "the old direction stays";
	EXPECT_EQ(b.age, -1) << "finished at once";

	// A bullet's start is drawn either side of the muzzle: behind it, the beam lives.
	s32 alive = 0, finished = 0;
	// The sum grows only when the age fits the sign of the start: 0 for a start behind, -1
	// otherwise. A total of 40 therefore proves every draw kept the rule. The floor of 500 still
	// gives these zero-length bullets a speed of 100 to scatter by.
	for (s32 i = 0; i < 40; i++) {
		beamCreate(&b, 1, &p, &p);
		(b.dist < 0 ? alive : finished) += b.age == (b.dist < 0 ? 0 : -1);
	}
	EXPECT_GT(alive, 0);
	EXPECT_GT(finished, 0);
	EXPECT_EQ(alive + finished, 40);
}

TEST_F(GunFx, BeamsAdvanceByTheirSpeedAndTheStreamLivesOneTick)
{
	beam b = {};
	coord from = {{{0, 0, 0}}}, to = {{{1000, 0, 0}}};
	beamCreate(&b, 1, &from, &to);
	const f32 d0 = b.dist;
	g_Vars.lvupdate60f = 2;
	beamTick(&b);
	EXPECT_FLOAT_EQ(b.dist, d0 + 2 * b.speed);
	s32 ticks = 1;
	// The limit of 100 stops a beam that never finishes from hanging the test.
	while (b.age != -1 && ticks < 100) {
		beamTick(&b);
		ticks++;
	}
	EXPECT_EQ(b.age, -1);
	EXPECT_GE(b.dist, b.maxdist);

	// For weapon -2 the age counts the ticks: 0 on creation, 1 after the first, finished on the
	// second.
	beamCreate(&b, -2, &from, &to);
	EXPECT_EQ(b.age, 0);
	beamTick(&b);
	EXPECT_EQ(b.age, 1);
	beamTick(&b);
	EXPECT_EQ(b.age, -1);
}

TEST_F(GunFx, ABeamIsOneQuadAndTheLaserAddsItsGlowCross)
{
	beam b = {};
	coord from = {{{0, 0, -100}}}, to = {{{0, 0, -600}}};
	// The camera stands 50 units beside the beam's line, so the beam is not seen end on.
	pl.cam_pos = {{{50, 0, 0}}};
	beamCreate(&b, -1, &from, &to);
	std::vector<Gfx> cmds = draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); });
	EXPECT_EQ(count(cmds, 0x01020040), 1u);
	// The low half is the size in bytes, 4 vertices of 12 bytes being 0x30; eight make the 0x60
	// below.
	EXPECT_EQ(count(cmds, 0x04300030), 1u) << "four vertices";
	EXPECT_EQ(count(cmds, 0xb1000013), 1u) << "two triangles";

	beamCreate(&b, WEAPON_LASER, &from, &to);
	// Replaces the random start so that what is drawn does not depend on the draw.
	b.dist = 0;
	cmds = draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); });
	EXPECT_EQ(count(cmds, 0x04700060), 1u) << "eight vertices";
	EXPECT_EQ(count(cmds, 0xb1000076), 1u) << "the glow's triangles";

	EXPECT_TRUE(draw([&](Gfx *g) { return beamRender(g, &b, 1, 5); }).empty()) << "texture variant above 4";
	b.age = -1;
	EXPECT_TRUE(draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); }).empty()) << "a finished beam";
	// A new beam is needed because the finished one would draw nothing wherever it started.
	beamCreate(&b, -1, &from, &to);
	b.from = {{{40000, 0, 0}}};
	EXPECT_TRUE(draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); }).empty()) << "beyond the fixed-point range";
}

TEST_F(GunFx, SlotsRunOutAtTheir20Casings8BoltBeamsAnd8Sights)
{
	Mtxf m;
	mtx4LoadIdentity(&m);
	// Stand for a model definition here and for props below. One byte is enough only while these
	// functions store and compare the pointers without reading through them.
	static char def;
	for (s32 i = 0; i < GUNFX_MAX_CASINGS; i++) {
		EXPECT_NE(casingCreate((struct modeldef *)&def, &m), nullptr);
	}
	EXPECT_EQ(casingCreate((struct modeldef *)&def, &m), nullptr) << "the 21st casing";

	static char props[9];
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(boltbeamCreate((prop *)&props[i]), i);
	}
	EXPECT_EQ(boltbeamCreate((prop *)&props[8]), -1) << "the ninth bolt beam";
	EXPECT_EQ(boltbeamFindByProp((prop *)&props[3]), 3);
	// Indexes on either side of the eight slots, with null positions: both calls have to return
	// before they touch the slot or the position.
	boltbeamSetTailPos(-1, nullptr);
	boltbeamSetHeadPos(8, nullptr);

	// 99 is no slot, so the 7 below shows that the index is written even when the sight is not
	// found.
	s32 index = 99;
	EXPECT_EQ(lasersightExists(5, &index), 0);
	EXPECT_EQ(index, 7) << "the highest free slot";
	coord pos = {{{0, 0, -100}}}, rot = {{{0, 0, 1}}};
	lasersightSetDot(5, &pos, &rot);
	EXPECT_EQ(lasersightExists(5, &index), 0) << "a dot without a beam does nothing";
}

TEST_F(GunFx, AnAutomaticBoltBeamShrinksTowardsItsTailAndFreesItself)
{
	const s32 n = boltbeamCreate(nullptr);
	coord head = {{{100, 0, 0}}}, tail = {{{0, 0, 0}}};
	boltbeamSetHeadPos(n, &head);
	boltbeamSetTailPos(n, &tail);
	// The length is measured from the tail. 150 is refused because the beam is 100 long, and a
	// third argument of 1 blocks the change to 60 that 0 lets through.
	boltbeamIncrementHeadPos(n, 150, 0);
	EXPECT_FLOAT_EQ(g_BoltBeams[n].headpos.x, 100) << "only shorter";
	boltbeamIncrementHeadPos(n, 60, 1);
	EXPECT_FLOAT_EQ(g_BoltBeams[n].headpos.x, 100) << "held";
	boltbeamIncrementHeadPos(n, 60, 0);
	EXPECT_FLOAT_EQ(g_BoltBeams[n].headpos.x, 60);

	boltbeamSetAutomatic(n, 1200); // 20 units a frame
	g_Vars.lvupdate60f = 1;
	boltbeamsTick();
	EXPECT_FLOAT_EQ(g_BoltBeams[n].headpos.x, 40);
	// Two more ticks go from 40 to exactly 0, where the slot is still held; only the next one
	// falls below zero and frees it.
	boltbeamsTick();
	boltbeamsTick();
	EXPECT_EQ(g_BoltBeams[n].unk00, 0);
	boltbeamsTick();
	EXPECT_EQ(g_BoltBeams[n].unk00, -1) << "freed below zero length";
}

TEST_F(GunFx, TheLaserDotGrowsWithDistanceThenVanishesAndWaitsForAnUpdate)
{
	coord near = {{{0, 0, 0}}}, far = {{{0, 0, -100}}};
	// The beam has to be set first, as a dot alone claims no slot.
	lasersightSetBeam(1, 0, &near, &far);
	std::vector<Gfx> cmds = draw([&](Gfx *g) { return lasersightRenderDot(g); });
	EXPECT_EQ(count(cmds, 0x04300030), 0u) << "no dot update since the beam";

	// The dot's half-size, read off its first vertex, at scaled distances 800, 21000 and 27000.
	struct Row {
		f32 scaled, half;
	} rows[] = {{800, 6}, {21000, 30}, {27000, 0}, {11000, 18}};
	// Positions are a fifth of the scaled distance, so 800 is 160 units away. The last row comes
	// closer again after the dot has vanished and expects it back, at 18, between the 6 and 30 of
	// the first two.
	for (const Row &r : rows) {
		coord pos = {{{0, 0, -r.scaled / 5}}}, rot = {{{0, 0, 1}}};
		lasersightSetDot(1, &pos, &rot);
		cmds = draw([&](Gfx *g) { return lasersightRenderDot(g); });
		const Gfx *load = nullptr;
		for (const Gfx &g : cmds) {
			load = g.words.w0 == 0x04300030 ? &g : load;
		}
		// Holds at 27000 too: the dot there is still drawn, but with its corners together.
		ASSERT_NE(load, nullptr) << r.scaled;
		const Vtx *v = (const Vtx *)load->words.w1;
		// The first two vertices span the full width, hence the half; the tolerance of 1 allows
		// for rounding to whole coordinates.
		EXPECT_NEAR(fabs((double)v[1].x - v[0].x) / 2, r.half, 1.0) << r.scaled;
	}
	EXPECT_EQ(count(draw([&](Gfx *g) { return lasersightRenderBeam(g); }), 0x04500048), 1u) << "one sight, one beam";
	lasersightFree(1);
	EXPECT_EQ(count(draw([&](Gfx *g) { return lasersightRenderBeam(g); }), 0x04500048), 0u);
}

TEST_F(GunFx, NoCasingIsEjectedWithTwoPlayers)
{
	player other = {};
	g_Vars.players[1] = &other;
	Mtxf m;
	mtx4LoadIdentity(&m);
	casingCreateForHand(0, 0, &m);
	// SetUp zeroed the table, so a null modeldef everywhere means no slot was taken.
	for (const casing &c : g_Casings) {
		EXPECT_EQ(c.modeldef, nullptr);
	}
}

} // namespace
