/*
 * Autoguns on the small object stage with the real collision: the firing
 * cadence, the barrels of a latch, ammunition, the hit chance on players,
 * the unalerted gun's gate and the firing that holds after a sighting.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/collision.h"
#include "game/machines.h"
#include "game/objdamage.h"
#include "game/weaponobj.h"
#include "machines_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

/* A turret at (500, 50, 500) resting toward +z, a player standing where the test puts him. */
struct GunStage {
	// Sets up one turret and one player and checks when the gun picks a target, fires and hits.
	// autogunTick chooses and aims, autogunTickShoot fires; tick runs both on the same frame
	// number and then advances the clock. Many tests set firing or the target by hand and call
	// only the shooting half, to keep aiming out of the count. Impacts, shots and sounds are read
	// from machineRecord() and objWraps(), barrel flashes from the model's node data.
	ObjStage st;
	ObjModel gunmodel{{-10, 10, 0, 20, -10, 10}};
	player *pl = st.addPlayer({{{0, 100, 0}}});
	chrdata body{};
	prop *target = nullptr;
	beam tracer{};
	autogunobj *gun = nullptr;
	prop *p = nullptr;

	explicit GunStage(autogunobj *record = nullptr, bool rightbarrel = true)
	{
		machineRecord() = MachineRecord();
		// Parts 5 and 7 are the two muzzle flashes that flash() reads. They have to be in the
		// model before st.make builds the gun from it.
		gunmodel.rwPart(5, MODELNODETYPE_CHRGUNFIRE);
		if (rightbarrel) {
			gunmodel.rwPart(7, MODELNODETYPE_CHRGUNFIRE);
		}
		gun = record ? record : (autogunobj *)st.record(OBJTYPE_AUTOGUN);
		gun->base.type = OBJTYPE_AUTOGUN;
		gun->aimdist = 3000;
		gun->maxspeed = 0.5f;
		// The turn limits are in radians, about 143 degrees to either side of rest.
		gun->ymaxleft = 2.5f;
		gun->ymaxright = -2.5f;
		gun->ammoquantity = 255;
		// These fields hold frame numbers, so -1 stands for not yet, where 0 would be a real
		// frame.
		gun->lastseevarek60 = gun->lastaimvarek60 = gun->allowsoundframe = -1;
		gun->nextchrtest = -1;
		tracer.age = -1;
		gun->beam = &tracer;
		p = st.make(&gun->base, gunmodel, {{{500, 50, 500}}});

		target = propAllocate();
		target->type = PROPTYPE_PLAYER;
		target->chr = &body;
		target->rooms[0] = 1;
		target->rooms[1] = -1;
		// The player, his prop and his character point at each other, and the gun reaches him
		// through the current player's globals.
		body.prop = target;
		pl->prop = target;
		g_Vars.varek = pl;
		g_Vars.varekvisible = 1;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60freal = 1;
		g_Vars.lvupdate60f = 1;
		g_Vars.lvframe60 = 100;
		g_AutogunAccuracyScale = 1;
		g_AutogunDamageTxScale = 1;
	}

	/* The player at distance d and bearing deg (0: +z) from the gun, at the gun's aim height. */
	void standAt(f32 d, f32 deg)
	{
		const f32 a = deg * 0.017453293f;
		// Bearing 0 at distance 300 gives (500, 70, 800) and bearing 90 gives (800, 70, 500), so
		// positive angles turn from +z toward +x.
		target->pos = {{{500 + d * sinf(a), 70, 500 + d * cosf(a)}}};
	}

	s32 flash(s32 part)
	{
		modelnode *node = modelGetPart(gun->base.model->definition, part);
		// A model without the part gives -1, which is neither lit nor dark; a plain truth test
		// would take it for a flash.
		return node ? ((modelrwdata_chrgunfire *)modelGetNodeRwData(gun->base.model, node))->visible : -1;
	}

	void tick()
	{
		// The target is settled before the shot, so a gun that loses its target or runs dry stops
		// firing in the same frame.
		autogunTick(p);
		autogunTickShoot(p);
		g_Vars.lvframe60 += g_Vars.lvupdate60;
	}
};

} // namespace

TEST(Autogun, ShootsOnEvenFramesAtSixtyAndEveryFrameAtThirty)
{
	struct Case {
		s32 lvupdate240;
		s32 shots;
	};
	// Frames 11 to 20 are run. At four 240ths a frame only the even ones 12, 14, 16, 18 and 20
	// shoot; at eight all ten do.
	for (const Case &c : {Case{4, 5}, Case{8, 10}}) {
		GunStage g;
		g.gun->firing = 1;
		g_Vars.lvupdate240 = c.lvupdate240;
		g_Vars.lvframe60 = 11; // odd first
		for (s32 f = 0; f < 10; f++) {
			autogunTickShoot(g.p);
			g_Vars.lvframe60++;
		}
		EXPECT_EQ(g.gun->firecount, c.shots) << c.lvupdate240;
	}
}

TEST(Autogun, LatchWithIntervalThreeAlternatesBarrels)
{
	static autogunobj laptops[2];
	memset((void *)laptops, 0, sizeof(laptops));
	autogunobj *saved = g_ThrownLaptops;
	const s32 savedmax = g_MaxThrownLaptops;
	g_ThrownLaptops = laptops;
	g_MaxThrownLaptops = 2;
	// A latch belongs to the laptop at the same index, so the gun must be laptops[0] to take its
	// interval from latch 0.
	thrownLaptopLatchResetAll();
	g_ThrownLaptopLatch[0].valid = 1;
	g_ThrownLaptopLatch[0].fireinterval = 3;
	g_ThrownLaptopLatch[0].alternate = 1;
	{
		// The inner block ends the stage before the global array pointer is put back, so the gun's
		// record stays reachable for as long as the stage lives.
		GunStage g(&laptops[0]);
		g.gun->base.flags |= OBJFLAG_DEPLOYEDLAPTOP;
		g.gun->base.modelnum = MODEL_LAPTOPGUN;
		g.gun->firing = 1;
		g_Vars.lvupdate240 = 8;
		std::vector<s32> left, right;
		for (s32 f = 0; f < 12; f++) {
			autogunTickShoot(g.p);
			if (g.flash(5)) {
				left.push_back(g.gun->firecount);
			}
			if (g.flash(7)) {
				right.push_back(g.gun->firecount);
			}
			g_Vars.lvframe60++;
		}
		// One shot is counted per frame, and only each third one flashes: 3 on the right, 6 on the
		// left, 9 on the right, 12 on the left.
		EXPECT_EQ(left, (std::vector<s32>{6, 12}));
		EXPECT_EQ(right, (std::vector<s32>{3, 9}));
	}
	thrownLaptopLatchResetAll();
	g_ThrownLaptops = saved;
	g_MaxThrownLaptops = savedmax;
}

TEST(Autogun, AmmunitionRunsOutUnlessFull)
{
	struct Case {
		u8 ammo;
		u8 after;
	};
	// 255 means unlimited and stays as it is. With 3 rounds and five frames the count must stop at
	// 0; going on would wrap the byte round to 255 and make the gun unlimited.
	for (const Case &c : {Case{255, 255}, Case{3, 0}}) {
		GunStage g;
		g.gun->ammoquantity = c.ammo;
		g.gun->firing = 1;
		g_Vars.lvupdate240 = 8;
		for (s32 f = 0; f < 5; f++) {
			autogunTickShoot(g.p);
			g_Vars.lvframe60++;
		}
		EXPECT_EQ(g.gun->ammoquantity, c.after) << (int)c.ammo;
	}
	// An empty gun has no target and stops firing.
	GunStage g;
	g.gun->ammoquantity = 0;
	g.standAt(200, 0);
	g.tick();
	EXPECT_EQ(g.gun->target, nullptr);
	EXPECT_EQ(g.gun->firing, 0);
}

TEST(Autogun, HitChanceOnSquarelyAimedShots)
{
	struct Case {
		f32 dist;
		f32 perhit;
		s32 hitshot;
	};
	// Each aimed shot adds its chance to a sum, and the shot that takes it past 1 hits. At
	// distance 100 six shots make 0.96 and the seventh 1.12; at 400 twelve make 0.96 and the
	// thirteenth 1.04. The hit sets the sum back to 0.
	for (const Case &c : {Case{100, 0.16f, 7}, Case{400, 0.08f, 13}}) {
		GunStage g;
		g.standAt(c.dist, 0);
		g.target->pos.y = 50;
		g.gun->target = g.target;
		g.gun->firing = 1;
		g_Vars.lvupdate240 = 8;
		s32 hitat = -1;
		for (s32 shot = 1; shot <= 14 && hitat < 0; shot++) {
			// autogunTick is not run here, so the aim time is renewed by hand to make every shot
			// count as aimed.
			g.gun->lastaimvarek60 = g_Vars.lvframe60;
			const f32 before = g.gun->shotvareksum;
			autogunTickShoot(g.p);
			if (!machineRecord().impacts.empty()) {
				hitat = shot;
			} else if (shot == 1) {
				EXPECT_NEAR(g.gun->shotvareksum - before, c.perhit, 1e-5f) << c.dist;
			}
			g_Vars.lvframe60++;
		}
		EXPECT_EQ(hitat, c.hitshot) << c.dist;
		ASSERT_EQ(machineRecord().impacts.size(), 1u);
		EXPECT_FLOAT_EQ(machineRecord().impacts[0].amount, 0.5f);
		EXPECT_EQ(machineRecord().impacts[0].hitpart, 200);
		EXPECT_EQ(g.gun->shotvareksum, 0.0f);
	}
}

TEST(Autogun, UnalertedGunIgnoresPlayerFarOffItsHeadingUntilDamaged)
{
	GunStage g;
	g.standAt(300, 80);
	for (s32 f = 0; f < 5; f++) {
		g.tick();
	}
	EXPECT_EQ(g.gun->target, nullptr);
	EXPECT_EQ(g.gun->firing, 0);
	EXPECT_FALSE(g.gun->base.flags & OBJFLAG_AUTOGUNALERTED);

	// The player has not moved: the damage flag alone lifts the heading limit, and the gun is
	// alerted in the same tick.
	g.gun->base.flags |= OBJFLAG_AUTOGUNDAMAGED;
	g.tick();
	EXPECT_EQ(g.gun->target, g.target);
	EXPECT_TRUE(g.gun->base.flags & OBJFLAG_AUTOGUNALERTED);

	// A player 60 degrees off is engaged at once by a fresh gun.
	GunStage h;
	h.standAt(300, 60);
	h.tick();
	EXPECT_EQ(h.gun->target, h.target);
}

TEST(Autogun, TurnsOntoThePlayerAndFiresForTwoSecondsAfterLosingHim)
{
	GunStage g;
	g.standAt(300, 30);
	s32 f = 0;
	// The frame limit turns a gun that never lines up into a failed assertion instead of an
	// endless loop.
	while (!g.gun->firing && f < 600) {
		g.tick();
		f++;
	}
	ASSERT_TRUE(g.gun->firing) << "never aimed";
	EXPECT_NEAR(g.gun->yrot, 30 * 0.017453293f, 2 * 0.2512874f);
	for (s32 i = 0; i < 30; i++) {
		g.tick();
	}
	// The tick moves the clock on at its end, so a sighting made in the last tick carries the
	// current frame less one.
	ASSERT_EQ(g.gun->lastseevarek60, g_Vars.lvframe60 - 1);
	const s32 lastseen = g.gun->lastseevarek60;
	g_Vars.varekvisible = 0;
	s32 held = 0;
	while (g.gun->firing && held < 400) {
		g.tick();
		held++;
	}
	// Firing through frame lastseen + 119; the tick of frame lastseen + 120 stops it.
	EXPECT_EQ(held, 120) << lastseen;
	EXPECT_EQ(g.gun->target, nullptr);
}

TEST(Autogun, DestroyedGunShowsNoFlashAndDoesNotShoot)
{
	GunStage g;
	// The firing flag is set on purpose: destruction must win over it, with no shot counted, no
	// flash and no sound.
	g.gun->firing = 1;
	g.gun->base.flags |= OBJFLAG_AUTOGUNDESTROYED;
	g_Vars.lvupdate240 = 8;
	autogunTickShoot(g.p);
	EXPECT_EQ(g.gun->firecount, 0);
	EXPECT_EQ(g.flash(5), 0);
	EXPECT_EQ(g.flash(7), 0);
	EXPECT_TRUE(objWraps().sounds.empty());
}

TEST(Autogun, TeamScanTakesTheNextAcceptableCharacterAndEndsItsRound)
{
	GunStage g;
	static chrdata chrs[4];
	memset((void *)chrs, 0, sizeof(chrs));
	static u8 fakemodel[64];
	prop *props[4];
	// 0: wrong team, 1: hidden, 2: acceptable, 3: acceptable but later.
	const u8 teams[4] = {0x02, 0x04, 0x04, 0x04};
	for (s32 i = 0; i < 4; i++) {
		props[i] = propAllocate();
		props[i]->type = PROPTYPE_CHR;
		props[i]->chr = &chrs[i];
		props[i]->flags |= PROPFLAG_ENABLED;
		props[i]->pos = {{{500, 70, 800.0f + 50.0f * (f32)i}}};
		props[i]->rooms[0] = 1;
		props[i]->rooms[1] = -1;
		chrs[i].prop = props[i];
		chrs[i].model = (struct model *)fakemodel;
		chrs[i].team = teams[i];
		chrs[i].actiontype = ACT_STAND;
	}
	chrs[1].chrflags |= CHRC_HIDDEN;
	chrdata *savedslots = g_ChrSlots;
	const s32 savednum = g_NumChrSlots;
	g_ChrSlots = chrs;
	g_NumChrSlots = 4;
	// The team is matched as a bit mask: 0x02 shares no bit with 0x04, so character 0 is passed
	// over. Character 1 matches but is hidden, and the cursor stops at 2.
	g.gun->targetteam = 0x04;
	g.tick();
	EXPECT_EQ(g.gun->target, props[2]);
	EXPECT_EQ(g.gun->nextchrtest, 2);

	// Once the locked one is gone the scan goes on from its cursor, and past the last slot it starts over.
	chrs[2].chrflags |= CHRC_HIDDEN;
	chrs[3].chrflags |= CHRC_HIDDEN;
	g.gun->target = nullptr;
	g.tick();
	EXPECT_EQ(g.gun->target, nullptr);
	EXPECT_EQ(g.gun->nextchrtest, -1) << "the round ended without a target";
	// Only four slots exist, so the cursor has to be checked against the count before it is used
	// as an index.
	g.gun->nextchrtest = 1000; // a cursor beyond the slots ends the round too
	g.tick();
	EXPECT_EQ(g.gun->nextchrtest, -1);
	// The slots go back before the test ends, so later tests do not scan these characters.
	g_ChrSlots = savedslots;
	g_NumChrSlots = savednum;
}

TEST(Autogun, FriendlyFireOfALaptopGunEmitsNothing)
{
	for (bool friendly : {true, false}) {
		GunStage g;
		static chrdata owner, victim;
		memset((void *)&owner, 0, sizeof(owner));
		memset((void *)&victim, 0, sizeof(victim));
		static u8 fakemodel[64];
		prop *ownerprop = propAllocate();
		ownerprop->type = PROPTYPE_CHR;
		ownerprop->chr = &owner;
		owner.prop = ownerprop;
		prop *vp = propAllocate();
		vp->type = PROPTYPE_CHR;
		vp->chr = &victim;
		victim.prop = vp;
		victim.model = (struct model *)fakemodel;
		vp->pos = {{{500, 50, 900}}};
		vp->rooms[0] = 1;
		vp->rooms[1] = -1;
		GeoList shape;
		// The victim needs a shape that blocks sight and shots, or the ray along +z would pass
		// through him.
		shape.cyl(GEOFLAG_BLOCKSIGHT | GEOFLAG_BLOCKSHOTS, 0, 120, 500, 900, 30);
		std::vector<u8> bytes = shape.bytes();
		// The prop keeps pointers into this buffer, so the shape has to be taken off again before
		// the vector goes out of scope at the end of the pass.
		propStandinSetShape(vp, bytes.data(), bytes.data() + bytes.size(), CDTYPE_CHRS);
		propActivate(vp);
		propEnable(vp);
		propRegisterRooms(vp);

		g_Vars.normmplayerisrunning = 1;
		g_MpNumChrs = 2;
		g_MpAllChrPtrs[0] = &owner;
		g_MpAllChrPtrs[1] = &victim;
		// A team match: the owner's team-mate is a friend, anyone else a foe.
		const u32 savedoptions = g_MpSetup.options;
		g_MpSetup.options |= 0x02; // teams
		owner.team = 0x02;
		victim.team = friendly ? 0x02 : 0x04;
		g.gun->base.flags |= OBJFLAG_DEPLOYEDLAPTOP; // owner: player 0 (hidden bits 28-31)
		g.gun->target = vp;
		g.gun->firing = 1;
		g.gun->yrot = 0; // straight at the victim along +z
		g_Vars.lvupdate240 = 8;
		// At eight 240ths a frame each of the four frames shoots, which gives the four hits
		// expected for a foe. For a friend the shot is dropped before anything is emitted, so
		// flash, sound, tracer and hits all stay away.
		for (s32 f = 0; f < 4; f++) {
			autogunTickShoot(g.p);
			if (friendly) {
				EXPECT_EQ(g.flash(5), 0) << f;
				EXPECT_EQ(g.flash(7), 0) << f;
			}
			g_Vars.lvframe60++;
		}
		if (friendly) {
			EXPECT_TRUE(machineRecord().shots.empty());
			EXPECT_TRUE(machineRecord().prophits.empty());
			EXPECT_EQ(machineRecord().bghits, 0);
			EXPECT_TRUE(objWraps().sounds.empty()) << "no gunfire sound";
			EXPECT_EQ(g.tracer.age, -1) << "no tracer";
		} else {
			EXPECT_EQ(machineRecord().shots.size(), 4u) << "every shot strikes the victim";
			EXPECT_FALSE(objWraps().sounds.empty());
			EXPECT_EQ(g.tracer.age, 0);
		}
		propStandinSetShape(vp, nullptr, nullptr, 0);
		// Options, the running flag and the character list are global; put back here, they do not
		// carry a team match into the next pass or test.
		g_MpSetup.options = savedoptions;
		g_Vars.normmplayerisrunning = 0;
		g_MpNumChrs = 0;
		g_MpAllChrPtrs[0] = g_MpAllChrPtrs[1] = nullptr;
	}
}
