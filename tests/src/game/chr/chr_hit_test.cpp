/*
 * Shots against characters on synthetic models (the model fixtures' boxes
 * and panes), with camera and world space one: the hit radius, the sphere
 * and model tests with and without a shield, near misses, what a recorded
 * hit does to a held gun and to a body, and where a hit lands on a shield.
 * The damage path, the gun's hit position and sound, paintball, the decals,
 * the splats and the object calls are recorded in their place.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/chrdamage.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "game/tex.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "model_env.h"
#include "modelhit_fixture.h"
#include "net.h"

using qvtest::BoxSpec;
using qvtest::HitModelFile;
using qvtest::LoadedModel;
using qvtest::Tri;
using MB = qvtest::ModelFileBuilder;

namespace {

// One call caught by the fakes at the end of the file. Tests compare the subject by address; a and
// b hold whichever two numbers that fake keeps, so their sense changes with the name.
struct Call {
	std::string what;
	const void *subject;
	s32 a, b;
};

// Written by the fakes and read through named(). SetUp empties it, and the tests that call chrHit
// once per case empty it again in their loop, since their counts are per case.
std::vector<Call> g_Calls;
// Read by the chrIsUsingPaintball fake. SetUp does not touch it, so a test that sets it has to put
// it back to false.
bool g_Paintball;

// Returns copies in call order, so a result stays valid when g_Calls grows or is cleared. An empty
// result means the call was not made.
std::vector<Call> named(const char *what)
{
	std::vector<Call> out;
	for (const Call &c : g_Calls) {
		if (c.what == what) {
			out.push_back(c);
		}
	}
	return out;
}

coord C(f32 x, f32 y, f32 z)
{
	return {{{x, y, z}}};
}

/* A model file loaded as an instance with identity matrices. */
struct Model {
	LoadedModel lm;

	// The model's matrix pointer aims into lm.mtx, so a copied Model would still pose through the
	// original's matrices, and lm.mtx must not be resized afterwards.
	explicit Model(const std::vector<uint8_t> &bytes) : lm(bytes, false)
	{
		EXPECT_EQ(lm.ok, 1);
		lm.m.matrices = lm.mtx.data();
		for (Mtxf &m : lm.mtx) {
			mtx4LoadIdentity(&m);
		}
	}

	model *m() { return &lm.m; }
};

/* The body of a guard: one torso box 80 wide and 40 deep over a pane reaching 100 either side at y 0. */
HitModelFile bodyFile(f32 scale)
{
	// The pane is one triangle whose half width shrinks from 150 at y -100 to 0 at y 200, which
	// gives 150 * 200 / 300 = 100 at the height of the shots. As it is wider than the box, a shot
	// can miss the box and still have a surface in its path.
	HitModelFile f({{15, {-40, -40, -20}, {40, 40, 20}, {Tri{{{{-150, -100, 0}}, {{150, -100, 0}}, {{0, 200, 0}}}}}}},
		true);
	// The hit radius comes from this scale times the model's own: 100 at model scale 0.5 gives 50.
	// The box and the pane keep their sizes. Callers take b.bytes() afterwards, so it has to be
	// set here.
	f.b.setScale(scale);
	return f;
}

// Sets up the globals the hit code reads: a current player, two character slots and a small
// texture table. They point into this object, which gtest builds afresh for each test, so TearDown
// clears those pointers before the members go.
class ChrHitTest : public ::testing::Test {
protected:
	player pl{};
	prop plprop{};
	chrdata plchr{};
	Mtxf ident;
	// chrHit skips a character that lies outside this array, so a guard has to live here unless
	// the skip is what the test checks.
	chrdata slots[2] = {};
	texture textures[8] = {};

	void SetUp() override
	{
		qvtest::modelEnvResetHeap();
		mtx4LoadIdentity(&ident);
		pl.prop = &plprop;
		pl.projectionmtx = &ident;
		pl.worldtoscreenmtx = &ident;
		plprop.type = PROPTYPE_PLAYER;
		plprop.chr = &plchr;
		plchr.prop = &plprop;
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayernum = 0;
		g_Vars.players[0] = &pl;
		g_Vars.antiplayernum = -1;
		g_Vars.coopplayernum = -1;
		g_ChrSlots = slots;
		g_NumChrSlots = 2;
		textures[5].surfacetype = 3; // metal: decal 17
		g_Textures = textures;
		g_TexNumTextures = 8;
		g_NetMode = NETMODE_NONE;
		var8005efc0 = 0;
		g_Calls.clear();
		// A fixed seed gives any random draws in the hit code the same sequence on each run.
		rngSetSeed(99);
	}

	void TearDown() override
	{
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Textures = nullptr;
		g_TexNumTextures = 0;
		g_NetMode = NETMODE_NONE;
	}

	/* A guard 300 in front of the camera, drawn this frame, in slot i. */
	chrdata *guard(Model &body, prop &p, s32 i = 0)
	{
		// The slot and the prop are wiped first, so a guard made again in a loop carries nothing
		// over. Settings such as shield or race must be applied after this call, and the caller
		// keeps body and p alive, since they are linked by pointer.
		chrdata *chr = &slots[i];
		*chr = {};
		p = {};
		p.type = PROPTYPE_CHR;
		p.flags = PROPFLAG_ONSCREEN;
		p.chr = chr;
		// The place is given three ways that have to agree: the prop's position, its depth z of
		// 300, and the body's matrix 0, which carries the box and the pane to z -300.
		p.pos = C(0, 0, -300);
		p.z = 300;
		chr->prop = &p;
		chr->model = body.m();
		chr->target = -2;
		body.lm.mtx[0].m[3][2] = -300;
		return chr;
	}

	// Fires from (x, 0, 0) straight down negative z, so x is also how far the line passes from the
	// centre of a guard standing at x 0.
	static shotdata shot(f32 x, f32 distance = SHOT_MAXDIST)
	{
		shotdata sd;
		// Zeroing leaves hits[0].prop null, which the tests read as no hit recorded.
		memset(&sd, 0, sizeof(sd));
		sd.gunpos2d = sd.gunpos3d = C(x, 0, 0);
		sd.gundir2d = sd.gundir3d = C(0, 0, -1);
		sd.gset.weaponnum = WEAPON_DORAVE4;
		sd.distance = distance;
		sd.penetration = 1;
		return sd;
	}
};

// [SECTION] hit radius

TEST_F(ChrHitTest, HitRadiusAddsTheLargerHeldGunAndTheShield)
{
	// Scale 100 at model scale 0.5 gives the 50 of bare hands. The small gun adds 20 * 0.5 = 10
	// for 60, the big one 30 * 0.5 = 15 for 65, with the smaller gun not added on top. A shield
	// then adds 10 for 75.
	Model body(bodyFile(100).b.bytes()), small(bodyFile(20).b.bytes()), big(bodyFile(30).b.bytes());
	body.m()->scale = 0.5f;
	weaponobj guns[2] = {};
	prop gunprops[2] = {};
	for (s32 i = 0; i < 2; i++) {
		gunprops[i].type = PROPTYPE_WEAPON;
		gunprops[i].weapon = &guns[i];
	}
	guns[0].base.model = small.m();
	guns[1].base.model = big.m();

	struct Case {
		const char *what;
		bool model;
		s32 guns; // 0 none, 1 the small one in the right hand, 2 both
		f32 shield;
		f32 radius;
	} cases[] = {
		{"no model", false, 0, 0, 100},
		{"no model, shielded: still the fixed radius", false, 0, 5, 100},
		{"bare hands", true, 0, 0, 50},
		{"one gun, scaled by the body's model scale", true, 1, 0, 60},
		{"the larger of two guns", true, 2, 0, 65},
		{"shielded", true, 2, 1, 75},
	};

	// The character has no prop here, so the radius must come from its model, held guns and shield
	// alone. Without a model the answer is a fixed 100, and the shield's 10 is not added.
	for (const Case &c : cases) {
		chrdata chr{};
		chr.model = c.model ? body.m() : nullptr;
		chr.cshield = c.shield;
		chr.weapons_held[0] = c.guns >= 1 ? &gunprops[0] : nullptr;
		chr.weapons_held[1] = c.guns >= 2 ? &gunprops[1] : nullptr;
		EXPECT_NEAR(chrGetHitRadius(&chr), c.radius, 1e-4) << c.what;
	}
}

// [SECTION] the hit test

TEST_F(ChrHitTest, ShieldedGuardIsHitTenUnitsFurtherOut)
{
	// Radius 50 (60 shielded); the box reaches 40 (50 grown); the pane 100.
	Model body(bodyFile(50).b.bytes());
	prop p;
	chrdata *chr = guard(body, p);

	// A shot passes the sphere, then the box, then the model's surfaces. At x 45 without a shield
	// it is inside the radius of 50 but beside the box at 40, so the pane is not hit although it
	// reaches 100, and a near miss is counted. A shield grows the box by 10 each way, so the same
	// line strikes its front face at 300 - 20 - 10 = 270.
	struct Case {
		const char *what;
		f32 x, shield;
		// Non-zero settles for the box and takes its front face, 300 - 20 = 280; zero goes on to
		// the surfaces and finds the pane at 300.
		s32 cheap;
		bool hit;
		f32 depth;
		bool nearmiss;
	} cases[] = {
		{"through the body: the pane", 35, 0, 0, true, 300, false},
		{"through the body, cheap: the box face", 35, 0, 1, true, 280, false},
		{"beside the box, inside the sphere", 45, 0, 0, false, 0, true},
		{"beside the box, shielded: the grown box face", 45, 5, 0, true, 270, false},
		{"outside the sphere", 55, 0, 0, false, 0, false},
		{"outside the sphere, shielded: inside it, beside the grown box", 55, 5, 0, false, 0, true},
		{"outside the shielded sphere", 65, 5, 0, false, 0, false},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The guard is built once for all cases, so the shield and the near-miss count are set
		// again here.
		chr->cshield = c.shield;
		chr->numclosearghs = 0;
		// chrTestHit writes its result into the shot, so a used one would carry an earlier hit
		// into the next case.
		shotdata sd = shot(c.x);

		chrTestHit(&p, &sd, 1, c.cheap);

		EXPECT_EQ(var8005efc0, 0);
		EXPECT_EQ(chr->numclosearghs, c.nearmiss ? 1 : 0);
		ASSERT_EQ(sd.hits[0].prop != nullptr, c.hit);
		if (c.hit) {
			EXPECT_NEAR(sd.hits[0].distance, c.depth, 1e-3);
			EXPECT_NEAR(sd.hits[0].pos.z, -c.depth, 1e-3);
			EXPECT_EQ(sd.hits[0].hitpart, 15);
			EXPECT_EQ(sd.hits[0].slowsbullet, 1);
			EXPECT_EQ(sd.hits[0].bulletproof, c.shield > 0 ? 1 : 0); // a shield stops the bullet
			EXPECT_EQ(sd.hits[0].model, body.m());
		}
	}
}

TEST_F(ChrHitTest, NearMissFlagsOnlyGuardsTargetingTheShooter)
{
	Model body(bodyFile(50).b.bytes());
	prop p;
	chrdata *chr = guard(body, p);
	// Makes target -1 stand for player 0, whom SetUp made the current player.
	chr->p1p2 = 0;

	// Counting and flagging are separate: a guard with no target still counts the near miss, while
	// the flag also needs the shooter as target. In the last row the reach of 290 runs past the
	// near side of the sphere at 300 - 50 = 250 but ends short of the guard's own depth, and
	// nothing is counted.
	struct Case {
		const char *what;
		s16 target; // -1: the player p1p2 names, -2: none
		s32 isshooting;
		f32 reach;
		bool flag;
		s32 arghs;
	} cases[] = {
		{"a guard targeting the shooter", -1, 1, SHOT_MAXDIST, true, 1},
		{"a guard with no target counts it unflagged", -2, 1, SHOT_MAXDIST, false, 1},
		{"aiming is not shooting", -1, 0, SHOT_MAXDIST, false, 0},
		{"a shot stopped by a wall short of the guard", -1, 1, 290, false, 0},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		chr->chrflags = 0;
		chr->numclosearghs = 0;
		chr->target = c.target;
		// x 45 lies between the box at 40 and the radius of 50, so the cases differ in target,
		// firing and reach, not in aim.
		shotdata sd = shot(45, c.reach);

		chrTestHit(&p, &sd, c.isshooting, 0);

		EXPECT_EQ((chr->chrflags & 0x4) != 0, c.flag);
		EXPECT_EQ(chr->numclosearghs, c.arghs);
		EXPECT_EQ(sd.hits[0].prop, nullptr);
	}

	// The count stops at the top of its byte.
	chr->numclosearghs = 127;
	// The last case left the target on the shooter, and the default reach makes this a near miss
	// that counts again. One more step from 127 would turn a signed byte to -128.
	shotdata sd = shot(45);
	chrTestHit(&p, &sd, 1, 0);
	EXPECT_EQ(chr->numclosearghs, 127);
}

// [SECTION] applying a hit

struct ArmedGuard {
	// A guard holding one gun, with a hit already recorded on that gun. The props, the gun and the
	// character point at one another and into this object, so it must not be copied. The
	// constructor wipes the slot, so case settings go in afterwards.
	prop p{}, gunprop{};
	weaponobj gun{};
	chrdata *chr;
	hit h{};

	ArmedGuard(chrdata *slot, u8 weaponnum) : chr(slot)
	{
		*chr = {};
		p.type = PROPTYPE_CHR;
		p.flags = PROPFLAG_ONSCREEN;
		p.chr = chr;
		p.child = &gunprop;
		chr->prop = &p;
		chr->maxdamage = 4;
		gunprop.type = PROPTYPE_WEAPON;
		gunprop.weapon = &gun;
		gunprop.parent = &p;
		gun.base.prop = &gunprop;
		gun.gunsettings.weaponnum = weaponnum;
		chr->weapons_held[0] = &gunprop;
		// The hit names the gun's prop, yet the damage record is expected to name the guard who
		// holds it.
		h.prop = &gunprop;
		// From the origin along negative z this puts the hit point at z -250, the value checked in
		// the hitpos record.
		h.distance = 250;
		h.hitpart = 100;
		// Leads to textures[5], whose surface type 3 gives decal 17.
		h.hitthing.texturenum = 5;
		h.hitthing.unk28 = 4; // face 4: side 2
		h.mtxindex = 0;
	}
};

TEST_F(ChrHitTest, ShotAtAHeldItemDetonatesExplosivesAndMarksOrDisarmsGuns)
{
	static char botrecord[64]; // only its presence is read: it makes the guard a simulant
	// detonated stands for a call to objDamage, dropped for objSetDropped with CHRH_DROPITEMS
	// raised. The explosives that go off do both. A pistol takes a decal, and drops where flags
	// has bit 0x80000000 and the guard is no simulant. A shield leaves the item alone, though the
	// damage path is still called.
	struct Case {
		const char *what;
		u8 weaponnum;
		u32 flags;
		bool bot;
		s32 netmode;
		f32 shield;
		bool detonated, dropped, decal, netmsg;
	} cases[] = {
		{"a grenade goes off", WEAPON_GRENADE, 0, false, NETMODE_NONE, 0, true, true, false, false},
		{"a server tells the clients before the rocket goes off", WEAPON_ROCKET, 0, false, NETMODE_SERVER, 0, true,
			true, false, true},
		{"a client leaves the mine to the server", WEAPON_REMOTEMINE, 0, false, NETMODE_CLIENT, 0, false, false, false,
			false},
		{"a pistol takes a decal", WEAPON_RADUVU2, 0, false, NETMODE_NONE, 0, false, false, true, false},
		{"a guard with flags bit 0x80000000 loses the pistol", WEAPON_RADUVU2, 0x80000000, false, NETMODE_NONE, 0,
			false, true, true, false},
		{"a simulant keeps it", WEAPON_RADUVU2, 0x80000000, true, NETMODE_NONE, 0, false, false, true, false},
		{"a shield takes the whole hit", WEAPON_GRENADE, 0, false, NETMODE_NONE, 5, false, false, false, false},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		g_Calls.clear();
		ArmedGuard g(&slots[0], c.weaponnum);
		g.chr->flags = c.flags;
		g.chr->aibot = c.bot ? (struct aibot *)botrecord : nullptr;
		g.chr->cshield = c.shield;
		g_NetMode = c.netmode;
		shotdata sd = shot(0);

		chrHit(&sd, &g.h);

		// The damage path always hears of it, with the box side of the hit.
		const auto damage = named("damage");
		ASSERT_EQ(damage.size(), 1u);
		EXPECT_EQ(damage[0].subject, g.chr);
		EXPECT_EQ(damage[0].a, 100);
		EXPECT_EQ(damage[0].b, 2);
		ASSERT_EQ(named("hitpos").size(), 1u);
		// This also shows that a hit position was passed, because the fake records 0 for a null
		// one.
		EXPECT_EQ(named("hitpos")[0].a, -250);

		const auto objdamage = named("objDamage");
		EXPECT_EQ(!objdamage.empty(), c.detonated);
		if (!objdamage.empty()) {
			EXPECT_EQ(objdamage[0].subject, &g.gun.base);
			EXPECT_EQ(objdamage[0].a, 3);               // the shot's damage
			EXPECT_EQ(objdamage[0].b, WEAPON_DORAVE4); // the shot's weapon
		}
		EXPECT_EQ(named("objSetDropped").size(), c.dropped ? 1u : 0u);
		EXPECT_EQ((g.chr->hidden & CHRH_DROPITEMS) != 0, c.dropped);
		// The guard keeps a link to a gun shot out of the hand, but none to an item that went off.
		EXPECT_EQ(g.chr->gunprop, c.dropped && !c.detonated ? &g.gunprop : nullptr);
		const auto decal = named("wallhitCreate");
		ASSERT_EQ(decal.size(), c.decal ? 1u : 0u);
		if (c.decal) {
			EXPECT_EQ(decal[0].subject, &g.gunprop);
			EXPECT_EQ(decal[0].a, 17); // the metal surface's decal
		}
		EXPECT_EQ(named("netmsgSvcChrDisarmWrite").size(), c.netmsg ? 1u : 0u);
	}
}

TEST_F(ChrHitTest, StaleOrHiddenCharacterIsSkipped)
{
	// Lies outside the slots, so chrHit must refuse it and log the skip, although the guard is
	// otherwise set up like the grenade case that detonates.
	chrdata stray{};
	ArmedGuard g(&stray, WEAPON_GRENADE);
	shotdata sd = shot(0);

	LogMark mark;
	chrHit(&sd, &g.h);
	EXPECT_EQ(mark.count("CHRCRASH: chrHit skipped"), 1u);
	EXPECT_TRUE(g_Calls.empty());

	// This one sits in a valid slot, so CHRC_HIDDEN is what stops it.
	ArmedGuard hidden(&slots[1], WEAPON_GRENADE);
	hidden.chr->chrflags = CHRC_HIDDEN;
	chrHit(&sd, &hidden.h);
	EXPECT_TRUE(g_Calls.empty());
}

TEST_F(ChrHitTest, BodyHitBleedsAndBruisesByRaceAndWeapon)
{
	// Kept in a variable because boxes[0] is needed below to find the same box in the loaded
	// model.
	HitModelFile file = bodyFile(50);
	Model body(file.b.bytes());
	prop p;

	// Splat and bruise are separate outcomes: paintball keeps the splat and drops the bruise.
	// variant is the iszozevo argument of the splat call, 1 for that race and also for a human
	// with body 91.
	struct Case {
		const char *what;
		u8 race;
		s16 bodynum;
		bool noblood, paintball;
		u8 weaponnum;
		bool splat, bruise;
		s32 variant;
	} cases[] = {
		{"a guard bleeds and is bruised", RACE_HUMAN, 0, false, false, WEAPON_DORAVE4, true, true, 0},
		{"body 91 bleeds in the Zozevo colour", RACE_HUMAN, 91, false, false, WEAPON_DORAVE4, true, true, 1},
		{"a Zozevo", RACE_ZOZEVO, 0, false, false, WEAPON_DORAVE4, true, true, 1},
		{"paintball leaves no wound", RACE_HUMAN, 0, false, true, WEAPON_DORAVE4, true, false, 0},
		{"a robot does not bleed", RACE_ROBOT, 0, false, false, WEAPON_DORAVE4, false, false, 0},
		{"a guard without blood", RACE_HUMAN, 0, true, false, WEAPON_DORAVE4, false, false, 0},
		{"a tranquilizer dart", RACE_HUMAN, 0, false, false, WEAPON_TRANQUILIZER, false, false, 0},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		g_Calls.clear();
		chrdata *chr = guard(body, p);
		chr->race = c.race;
		chr->bodynum = c.bodynum;
		chr->noblood = c.noblood;
		g_Paintball = c.paintball;
		hit h{};
		h.prop = &p;
		// Gives a hit point at z -250. Matrix 0 stands at z -300, so in the box's space that is
		// -250 + 300 = 50, the number checked on the bruise.
		h.distance = 250;
		h.hitpart = 15;
		h.model = body.m();
		h.bboxnode = body.lm.node(file.boxes[0]);
		shotdata sd = shot(0);
		sd.gset.weaponnum = c.weaponnum;

		chrHit(&sd, &h);

		const auto splats = named("splats");
		ASSERT_EQ(splats.size(), c.splat ? 1u : 0u);
		if (c.splat) {
			EXPECT_EQ(splats[0].subject, &p);
			EXPECT_EQ(splats[0].a, c.variant);
		}
		const auto bruise = named("chrBruise");
		ASSERT_EQ(bruise.size(), c.bruise ? 1u : 0u);
		if (c.bruise) {
			EXPECT_EQ(bruise[0].subject, h.bboxnode);
			EXPECT_EQ(bruise[0].a, 50); // 50 in front of the box's origin, in its own space
		}
	}
	g_Paintball = false;
}

// [SECTION] shield hits

/* Root (matrix 0), a head box (matrix 2) and a torso box (matrix 1), and a head spot holding a box on matrix 3. */
struct ShieldModel {
	// The numbers kept beside the builder are node references that lm.node() turns into nodes of
	// the loaded model, so this object has to be kept next to the Model.
	MB b;
	uint32_t head, torso, spot, spotpos, spotbox;

	ShieldModel()
	{
		b.setNumMatrices(4);
		uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		// The head is linked ahead of the torso, so a search that took the first box of any part
		// would return 8 and not 15.
		uint32_t headpos = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 2, 2));
		b.link(root, headpos);
		head = b.addNode(MB::BBOX, b.addBbox(8, -10, 10, -10, 10, -10, 10));
		b.link(headpos, head);
		uint32_t torsopos = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 1, 1));
		b.link(root, torsopos);
		torso = b.addNode(MB::BBOX, b.addBbox(15, -20, 20, -30, 30, -10, 10));
		b.link(torsopos, torso);
		spot = b.addNode(MB::HEADSPOT, b.addHeadspot());
		b.link(root, spot);
		spotpos = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 3, 3));
		b.link(spot, spotpos);
		spotbox = b.addNode(MB::BBOX, b.addBbox(9, -5, 5, -5, 5, -5, 5));
		b.link(spotpos, spotbox);
	}
};

TEST_F(ChrHitTest, ShieldHitTakesNearestBoxAndTheSideFacingTheShot)
{
	ShieldModel sm;
	Model body(sm.b.bytes());
	prop p;
	chrdata *chr = guard(body, p);
	chr->cshield = 5;
	// The torso box spans y -10 to 50 and the head box y 60 to 80, both with their front at z
	// -290. Height 25 is 5 from the torso's centre and 45 from the head's; height 65 is the
	// reverse.
	body.lm.mtx[1].m[3][1] = 20; // torso
	body.lm.mtx[1].m[3][2] = -300;
	body.lm.mtx[2].m[3][1] = 70; // head
	body.lm.mtx[2].m[3][2] = -300;
	body.lm.mtx[3].m[3][2] = -300; // the head spot's box, at the root
	body.lm.node(sm.spot)->child = body.lm.node(sm.spotpos); // as an attached head hangs there

	// The side is the face that most opposes the shot. For direction (-1, 0, -1) the maximum x and
	// maximum z faces oppose it equally, and side 1 wins over 5. In the last row the point is the
	// very centre of the head spot's box, yet the torso is the answer.
	struct Case {
		const char *what;
		coord pos;
		f32 yaw; // the torso's turn about y, in quarter turns
		coord dir;
		s32 hitpart;
		s32 side;
	} cases[] = {
		{"torso facing the shooter: its maximum z face", C(0, 25, -290), 0, C(0, 0, -1), 15, 5},
		{"torso turned a quarter: its maximum x face", C(0, 25, -290), 1, C(0, 0, -1), 15, 1},
		{"torso turned about: its minimum z face", C(0, 25, -290), 2, C(0, 0, -1), 15, 4},
		{"from the front and the right equally: the lower side", C(0, 25, -290), 0, C(-1, 0, -1), 15, 1},
		{"near the head", C(0, 65, -290), 0, C(0, 0, -1), 8, 5},
		{"at the head spot's own box: not entered", C(0, 0, -300), 0, C(0, 0, -1), 15, 5},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const f32 a = c.yaw * 1.5707964f;
		Mtxf &t = body.lm.mtx[1];
		// These rows are the box's x and z axes in the world. At one quarter turn x becomes (0, 0,
		// 1), towards the shooter, hence side 1; at two z becomes (0, 0, -1), away from the
		// shooter, hence side 4. Row 3, the position, stays as set above.
		t.m[0][0] = cosf(a), t.m[0][1] = 0, t.m[0][2] = sinf(a);
		t.m[2][0] = -sinf(a), t.m[2][1] = 0, t.m[2][2] = cosf(a);
		coord pos = c.pos, dir = c.dir;
		modelnode *node = nullptr;
		model *hitmodel = nullptr;
		s32 hitpart = -1, side = -1;

		chrCalculateShieldHit(chr, &pos, &dir, &node, &hitpart, &hitmodel, &side);

		EXPECT_EQ(hitpart, c.hitpart);
		EXPECT_EQ(node, body.lm.node(c.hitpart == 15 ? sm.torso : sm.head));
		EXPECT_EQ(hitmodel, body.m());
		EXPECT_EQ(side, c.side);
	}

	// Off screen: the first torso box, side 0, wherever the point is.
	p.flags = 0;
	// The same point picked the head while the guard was on screen.
	coord pos = C(0, 65, -290), dir = C(0, 0, -1);
	modelnode *node = nullptr;
	model *hitmodel = nullptr;
	s32 hitpart = -1, side = -1;
	chrCalculateShieldHit(chr, &pos, &dir, &node, &hitpart, &hitmodel, &side);
	EXPECT_EQ(node, body.lm.node(sm.torso));
	EXPECT_EQ(hitpart, 15);
	EXPECT_EQ(side, 0);

	// A player's body without a shield gives nothing.
	p.type = PROPTYPE_PLAYER;
	chr->cshield = 0;
	node = nullptr;
	hitpart = -1;
	chrCalculateShieldHit(chr, &pos, &dir, &node, &hitpart, &hitmodel, &side);
	EXPECT_EQ(node, nullptr);
	EXPECT_EQ(hitpart, -1);
}

} // namespace

// [SECTION] recording fakes

extern "C" {

// The __wrap_ prefix goes with the GNU linker's --wrap option, which sends calls to the wrapped
// symbol here; C linkage keeps the names unmangled so that they match. One record holds two
// numbers, so the hit position gets its own and keeps just z.
void __wrap_func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, prop *prop2,
		struct modelnode *node, struct model *model, s32 side, s16 *hitpos)
{
	(void)damage, (void)vector, (void)gset, (void)aprop, (void)prop2, (void)node, (void)model;
	g_Calls.push_back({"damage", chr, hitpart, side});
	g_Calls.push_back({"hitpos", nullptr, hitpos ? hitpos[2] : 0, 0});
}

f32 __wrap_gsetGetDamage(gset *gset)
{
	(void)gset;
	return 3;
}

// Swallows the call without a record, as no test checks it.
void __wrap_bgunSetHitPos(coord *pos) { (void)pos; }
void __wrap_bgunPlayPropHitSound(gset *gset, prop *prop, s32 texturenum) { (void)gset, (void)prop, (void)texturenum; }

void __wrap_wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, prop *objprop, s8 mtxindex, s8 flag, chrdata *chr, s32 xlu)
{
	(void)relpos, (void)normal, (void)viewpos, (void)edge1, (void)edge2, (void)room, (void)mtxindex, (void)flag;
	(void)chr, (void)xlu;
	g_Calls.push_back({"wallhitCreate", objprop, texnum, 0});
}

void __wrap_splatsCreateForChrHit(prop *prop, shotdata *shotdata, coord *arg2, coord *arg3, s32 iszozevo, s32 splattype,
		chrdata *chr2)
{
	(void)shotdata, (void)arg2, (void)arg3, (void)splattype, (void)chr2;
	g_Calls.push_back({"splats", prop, iszozevo, 0});
}

s32 __wrap_chrIsUsingPaintball(chrdata *chr)
{
	(void)chr;
	return g_Paintball;
}

void __wrap_chrBruise(struct model *model, s32 hitpart, struct modelnode *node, coord *relpos)
{
	(void)model, (void)hitpart;
	// Rounded rather than cast, since a 49.9999 from float arithmetic would be cut to 49.
	g_Calls.push_back({"chrBruise", node, (s32)lroundf(relpos->z), 0});
}

void __wrap_chrEmitSparks(chrdata *chr, prop *prop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter)
{
	(void)chr, (void)prop, (void)hitpart, (void)pos, (void)dir, (void)shooter;
}

// Defined under the plain name, without the __wrap_ prefix. The drop type is kept, but the tests
// look at the number of calls.
void objSetDropped(prop *prop, u32 droptype) { g_Calls.push_back({"objSetDropped", prop, (s32)droptype, 0}); }

void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	(void)pos, (void)playernum;
	g_Calls.push_back({"objDamage", obj, (s32)damage, weaponnum});
}

netbuf g_NetMsgRel;

u32 netmsgSvcChrDisarmWrite(netbuf *dst, chrdata *chr, prop *attacker, s32 weaponnum, f32 damage, coord *pos)
{
	(void)dst, (void)attacker, (void)weaponnum, (void)damage, (void)pos;
	g_Calls.push_back({"netmsgSvcChrDisarmWrite", chr, weaponnum, 0});
	return 0;
}

} // extern "C"
