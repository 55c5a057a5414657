// Gun effects: tracer beams' speeds, lengths and lives, their quads, the
// slots of casings, bolt beams and laser sights, and the laser dot's size.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/camera.h"
#include "game/chr.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/tex.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

/* Two fire slots of the gun code, so the third-person copy has somewhere to go. */
beam s_fireslots[2];
s32 s_fireslotsTaken;

} // namespace

extern "C" s32 bgunAllocateFireslot(void)
{
	return s_fireslotsTaken < 2 ? s_fireslotsTaken++ : -1;
}

extern "C" struct beam *bgunGetFireslotBeam(s32 slot)
{
	return slot >= 0 && slot < 2 ? &s_fireslots[slot] : nullptr;
}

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
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60f = 1;
		rngSetSeed(7);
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
		std::vector<Gfx> buf(64);
		Gfx *end = render(buf.data());
		buf.resize((size_t)(end - buf.data()));
		return buf;
	}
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
		const f32 D = r.dist > 500 ? (r.dist > 10000 ? 10000 : r.dist) : 500;
		if (r.weapon == WEAPON_LASER) {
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
	while (b.age != -1 && ticks < 100) {
		beamTick(&b);
		ticks++;
	}
	EXPECT_EQ(b.age, -1);
	EXPECT_GE(b.dist, b.maxdist);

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
	pl.cam_pos = {{{50, 0, 0}}};
	beamCreate(&b, -1, &from, &to);
	std::vector<Gfx> cmds = draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); });
	EXPECT_EQ(count(cmds, 0x01020040), 1u);
	EXPECT_EQ(count(cmds, 0x04300030), 1u) << "four vertices";
	EXPECT_EQ(count(cmds, 0xb1000013), 1u) << "two triangles";

	beamCreate(&b, WEAPON_LASER, &from, &to);
	b.dist = 0;
	cmds = draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); });
	EXPECT_EQ(count(cmds, 0x04700060), 1u) << "eight vertices";
	EXPECT_EQ(count(cmds, 0xb1000076), 1u) << "the glow's triangles";

	EXPECT_TRUE(draw([&](Gfx *g) { return beamRender(g, &b, 1, 5); }).empty()) << "texture variant above 4";
	b.age = -1;
	EXPECT_TRUE(draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); }).empty()) << "a finished beam";
	beamCreate(&b, -1, &from, &to);
	b.from = {{{40000, 0, 0}}};
	EXPECT_TRUE(draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); }).empty()) << "beyond the fixed-point range";
}

TEST_F(GunFx, SlotsRunOutAtTheir20Casings8BoltBeamsAnd8Sights)
{
	Mtxf m;
	mtx4LoadIdentity(&m);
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
	boltbeamSetTailPos(-1, nullptr);
	boltbeamSetHeadPos(8, nullptr);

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
	boltbeamsTick();
	boltbeamsTick();
	EXPECT_EQ(g_BoltBeams[n].unk00, 0);
	boltbeamsTick();
	EXPECT_EQ(g_BoltBeams[n].unk00, -1) << "freed below zero length";
}

TEST_F(GunFx, TheLaserDotGrowsWithDistanceThenVanishesAndWaitsForAnUpdate)
{
	coord near = {{{0, 0, 0}}}, far = {{{0, 0, -100}}};
	lasersightSetBeam(1, 0, &near, &far);
	std::vector<Gfx> cmds = draw([&](Gfx *g) { return lasersightRenderDot(g); });
	EXPECT_EQ(count(cmds, 0x04300030), 0u) << "no dot update since the beam";

	// The dot's half-size, read off its first vertex, at scaled distances 800, 21000 and 27000.
	struct Row {
		f32 scaled, half;
	} rows[] = {{800, 6}, {21000, 30}, {27000, 0}, {11000, 18}};
	for (const Row &r : rows) {
		coord pos = {{{0, 0, -r.scaled / 5}}}, rot = {{{0, 0, 1}}};
		lasersightSetDot(1, &pos, &rot);
		cmds = draw([&](Gfx *g) { return lasersightRenderDot(g); });
		const Gfx *load = nullptr;
		for (const Gfx &g : cmds) {
			load = g.words.w0 == 0x04300030 ? &g : load;
		}
		ASSERT_NE(load, nullptr) << r.scaled;
		const Vtx *v = (const Vtx *)load->words.w1;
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
	for (const casing &c : g_Casings) {
		EXPECT_EQ(c.modeldef, nullptr);
	}
}

/* The golden lists: each render function's commands in order. The words the Parts fix are written out;
 * a texture selection is what texSelect gives for the same texture and arguments; pointer words (matrix,
 * vertices, colours) are only checked to be set, their contents after. */
constexpr uintptr_t PTR = ~(uintptr_t)0;

struct Cmd {
	uintptr_t w0, w1;
};

std::vector<Cmd> s_tex(textureconfig *tc, s32 depthkind)
{
	Gfx buf[32];
	Gfx *end = buf;
	texSelect(&end, tc, 4, depthkind, 2, 1, nullptr);
	std::vector<Cmd> out;
	for (Gfx *g = buf; g < end; g++) {
		out.push_back({g->words.w0, g->words.w1});
	}
	return out;
}

std::vector<Cmd> s_cat(std::initializer_list<std::vector<Cmd>> parts)
{
	std::vector<Cmd> out;
	for (const auto &p : parts) {
		out.insert(out.end(), p.begin(), p.end());
	}
	return out;
}

void s_expectList(const std::vector<Gfx> &got, const std::vector<Cmd> &want, const char *what)
{
	ASSERT_EQ(got.size(), want.size()) << what;
	for (size_t i = 0; i < want.size(); i++) {
		EXPECT_EQ(got[i].words.w0, want[i].w0) << what << ": command " << i;
		if (want[i].w1 == PTR) {
			EXPECT_NE(got[i].words.w1, 0u) << what << ": command " << i;
		} else {
			EXPECT_EQ(got[i].words.w1, want[i].w1) << what << ": command " << i << " (" << std::hex << want[i].w0 << ")";
		}
	}
}

const Gfx *s_find(const std::vector<Gfx> &cmds, uintptr_t w0)
{
	for (const Gfx &g : cmds) {
		if (g.words.w0 == w0) {
			return &g;
		}
	}
	return nullptr;
}

/* Colour-table entry i of a colour command, as the renderer reads it: red, green, blue, alpha. */
std::vector<int> s_colour(const Gfx *cmd, int i)
{
	const u8 *c = (const u8 *)cmd->words.w1 + 4 * i;
	return {c[0], c[1], c[2], c[3]};
}

struct GunFxLists : GunFx {
	textureconfig beams[5] = {}, laser = {}, glow = {}, general[5] = {};
	std::vector<u8> texels = std::vector<u8>(32 * 32 * 2, 0xff);

	void SetUp() override
	{
		GunFx::SetUp();
		auto set = [&](textureconfig &c, u8 w, u8 h) {
			c.textureptr = texels.data();
			c.width = w;
			c.height = h;
			c.depth = 2;
		};
		for (textureconfig &c : beams) {
			set(c, 32, 16);
		}
		set(laser, 16, 32);
		set(glow, 8, 8);
		for (textureconfig &c : general) {
			set(c, 16, 16);
		}
		g_TexBeamConfigs = beams;
		g_TexLaserConfigs = &laser;
		g_TexGroup03Configs = &glow;
		g_TexGeneralConfigs = general;
		pl.cam_pos = {{{50, 0, 0}}};
	}
	void TearDown() override
	{
		g_TexBeamConfigs = g_TexLaserConfigs = g_TexGroup03Configs = g_TexGeneralConfigs = nullptr;
		GunFx::TearDown();
	}
};

const std::vector<Cmd> kBeamHead = {{0xb6000000, 0x2000}, {0x01020040, PTR}, {0xba001402, 0}, {0xba000602, 0xc0},
	{0xb900031d, 0x005049d8}, {0xb9000002, 0}, {0xba001001, 0}, {0xba000903, 0xc00}, {0xfc5098a1, 0x44327f3f},
	{0x07000004, PTR}};

std::vector<Cmd> s_laserHead(uintptr_t rendermode)
{
	return {{0xba001402, 0}, {0xba000c02, 0x2000}, {0xba001301, 0x80000}, {0xba000602, 0xc0},
		{0xb900031d, rendermode}, {0xb9000002, 0}, {0xba001001, 0}, {0xba000903, 0xc00}, {0xba000e02, 0},
		{0xfc5098a1, 0x44327f3f}, {0x01020040, PTR}};
}

TEST_F(GunFxLists, ABeamAndTheLaserWithItsGlowAppendTheirGoldenLists)
{
	beam b = {};
	coord from = {{{0, 0, -100}}}, to = {{{0, 0, -600}}};
	beamCreate(&b, -1, &from, &to);
	std::vector<Gfx> cmds = draw([&](Gfx *g) { return beamRender(g, &b, 1, 2); });
	s_expectList(cmds, s_cat({kBeamHead, s_tex(&beams[2], 1), {{0x04300030, PTR}, {0xb1000013, 0x00003020}}}),
		"plain beam, texture 2");
	EXPECT_EQ(s_colour(s_find(cmds, 0x07000004), 0), (std::vector<int>{0xff, 0xff, 0xff, 0x7f}))
		<< "0x7fffffff: white at half alpha";
	const Vtx *v = (const Vtx *)s_find(cmds, 0x04300030)->words.w1;
	const s16 st[4][2] = {{32 << 5, 0}, {0, 0}, {32 << 5, 16 << 5}, {0, 16 << 5}};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(v[i].s, st[i][0]) << i;
		EXPECT_EQ(v[i].t, st[i][1]) << i;
		EXPECT_EQ(v[i].colour, 0) << i;
	}

	beamCreate(&b, WEAPON_LASER, &from, &to);
	b.dist = 0;
	cmds = draw([&](Gfx *g) { return beamRender(g, &b, 3, 0); });
	s_expectList(cmds,
		s_cat({kBeamHead, s_tex(&glow, 3), {{0x04700060, PTR}, {0xb1000076, 0x00005454}}, s_tex(&laser, 3),
			{{0xb1000013, 0x00003020}}}),
		"laser with its glow");
	EXPECT_EQ(s_colour(s_find(cmds, 0x07000004), 0), (std::vector<int>{0xff, 0xff, 0xff, 0xff}));
	v = (const Vtx *)s_find(cmds, 0x04700060)->words.w1;
	EXPECT_EQ(v[0].s, 16 << 5) << "the laser's own texture";
	EXPECT_EQ(v[2].t, 32 << 5);
	// The glow cross at the start (the camera is nearer it), up and side at 1.4142 x the 50 half-width.
	for (int i = 4; i < 8; i++) {
		EXPECT_NEAR(sqrt((double)v[i].x * v[i].x + (double)v[i].y * v[i].y + (double)v[i].z * v[i].z), 70.7, 1.0) << i;
	}
}

TEST_F(GunFxLists, TheStreamsColourIsTranslucentWhiteSometimesTintedBlue)
{
	beam b = {};
	coord from = {{{0, 0, -100}}}, to = {{{0, 0, -600}}};
	s32 tinted = 0;
	for (int i = 0; i < 60; i++) {
		beamCreate(&b, -2, &from, &to);
		std::vector<Gfx> cmds = draw([&](Gfx *g) { return beamRender(g, &b, 1, 0); });
		const Gfx *col = s_find(cmds, 0x07000004);
		ASSERT_NE(col, nullptr);
		const std::vector<int> c = s_colour(col, 0);
		EXPECT_EQ(c[0], c[1]) << "red and green alike";
		EXPECT_GE(c[0], 156);
		EXPECT_EQ(c[2], 0xff) << "blue full";
		EXPECT_GE(c[3], 150) << "alpha from 150";
		EXPECT_LE(c[3], 199) << "to 199";
		tinted += c[0] != 0xff;
	}
	EXPECT_GT(tinted, 0) << "one draw in five tints it";
	EXPECT_LT(tinted, 30);
}

TEST_F(GunFxLists, ARibbonALaserBeamAndADotAppendTheirGoldenLists)
{
	coord head = {{{0, 0, -100}}}, tail = {{{0, 0, -200}}};
	std::vector<Gfx> cmds =
		draw([&](Gfx *g) { return beamRenderGeneric(g, &general[1], 1, &head, 0xafafff00, 2, &tail, 0xafafff7f); });
	s_expectList(cmds,
		s_cat({{{0xb6000000, 0x2000}, {0x01020040, PTR}, {0x07040008, PTR}}, s_tex(&general[1], 1),
			{{0x04300030, PTR}, {0xb1000002, 0x00003210}}}),
		"ribbon");
	const Gfx *col = s_find(cmds, 0x07040008);
	EXPECT_EQ(s_colour(col, 0), (std::vector<int>{0xaf, 0xaf, 0xff, 0x00})) << "head, byte-swapped";
	EXPECT_EQ(s_colour(col, 1), (std::vector<int>{0xaf, 0xaf, 0xff, 0x7f})) << "tail";
	const Vtx *v = (const Vtx *)s_find(cmds, 0x04300030)->words.w1;
	const int want[4][3] = {{0, 0, 0}, {16 << 5, 0, 0}, {16 << 5, 16 << 5, 4}, {0, 16 << 5, 4}};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(v[i].s, want[i][0]) << i;
		EXPECT_EQ(v[i].t, want[i][1]) << i;
		EXPECT_EQ(v[i].colour, want[i][2]) << i;
	}

	coord near = {{{0, 0, -10}}}, far = {{{0, 0, -1000}}};
	lasersightSetBeam(2, 0, &near, &far);
	cmds = draw([&](Gfx *g) { return lasersightRenderBeam(g); });
	s_expectList(cmds,
		s_cat({s_laserHead(0x005041c8), {{0xb6000000, 0x3000}}, s_tex(&general[3], 1),
			{{0x07040008, PTR}, {0x04500048, PTR}, {0xb1004512, 0x52323210}}}),
		"laser beam");
	col = s_find(cmds, 0x07040008);
	EXPECT_EQ(s_colour(col, 0), (std::vector<int>{0xff, 0, 0, 0x5f})) << "red at alpha 0x5f";
	EXPECT_EQ(s_colour(col, 1), (std::vector<int>{0xff, 0, 0, 0x0f})) << "red at alpha 0x0f";
	v = (const Vtx *)s_find(cmds, 0x04500048)->words.w1;
	const int beamst[6][3] = {{0, 0, 0}, {0, 256, 0}, {32, 0, 0}, {32, 256, 0}, {0, 0, 4}, {0, 256, 4}};
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(v[i].s, beamst[i][0]) << i;
		EXPECT_EQ(v[i].t, beamst[i][1]) << i;
		EXPECT_EQ(v[i].colour, beamst[i][2]) << i;
	}

	coord pos = {{{0, 0, -100}}}, rot = {{{0, 0, 1}}};
	lasersightSetDot(2, &pos, &rot);
	cmds = draw([&](Gfx *g) { return lasersightRenderDot(g); });
	s_expectList(cmds,
		s_cat({s_laserHead(0x005049d8), s_tex(&general[4], 1),
			{{0x07040008, PTR}, {0x04300030, PTR}, {0xb1000002, 0x00003210}}}),
		"dot");
	v = (const Vtx *)s_find(cmds, 0x04300030)->words.w1;
	const int dotst[4][2] = {{0, 0}, {512, 0}, {512, 512}, {0, 512}};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(v[i].s, dotst[i][0]) << i;
		EXPECT_EQ(v[i].t, dotst[i][1]) << i;
	}
}

TEST_F(GunFx, OtherPlayersSeeACopyFromTheBodysGunOnlyWithin5DegreesOfTheShot)
{
	struct Row {
		const char *what;
		bool twoplayers;
		f32 lastx; /* the body's muzzle, to the side of the hand's at the origin; the hit is 1000 ahead */
		s32 weapon, func;
		bool copy;
	} rows[] = {
		{"2.9 degrees apart", true, 50, 1, 0, true},
		{"5.7 degrees apart", true, 100, 1, 0, false},
		{"the laser's stream at 5.7 degrees", true, 100, WEAPON_LASER, 1, true},
		{"one player", false, 50, 1, 0, false},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		player other = {};
		g_Vars.players[1] = r.twoplayers ? &other : nullptr;
		chrdata chr = {};
		chr.fireslots[0] = chr.fireslots[1] = -1;
		prop body = {};
		body.chr = &chr;
		pl.prop = &body;
		memset(s_fireslots, 0, sizeof(s_fireslots));
		s_fireslots[0].age = s_fireslots[1].age = -1;
		s_fireslotsTaken = 0;
		hand &h = pl.hands[0];
		h.inuse = 1;
		h.gset.weaponnum = (u8)r.weapon;
		h.gset.weaponfunc = (u8)r.func;
		pl.gunctrl.weaponnum = (u8)r.weapon;
		h.muzzlepos = {{{0, 0, 0}}};
		h.hitpos = {{{0, 0, -1000}}};
		h.muzzlez = 1;
		pl.chrmuzzlelastpos[0] = {{{r.lastx, 0, 0}}};
		h.beam.age = -1;

		beamCreateForHand(0);
		EXPECT_EQ(h.beam.age, 0) << "the player's own beam";
		EXPECT_EQ(h.beam.weaponnum, r.func == 1 ? -2 : r.weapon);
		EXPECT_EQ(chr.fireslots[0], r.twoplayers ? 0 : -1) << "a slot is taken once two players play";
		EXPECT_EQ(s_fireslots[0].age, r.copy ? 0 : -1);
		if (r.copy) {
			EXPECT_FLOAT_EQ(s_fireslots[0].from.x, r.lastx) << "from the body's muzzle";
			EXPECT_FLOAT_EQ(s_fireslots[0].maxdist, sqrtf(r.lastx * r.lastx + 1000 * 1000));
		}
	}
	pl.prop = nullptr;
	g_Vars.players[1] = nullptr;

	// The hit nearer than the muzzle: nothing at all.
	pl.hands[0].muzzlez = 2000;
	pl.hands[0].beam.age = -1;
	beamCreateForHand(0);
	EXPECT_EQ(pl.hands[0].beam.age, -1);
}

} // namespace
