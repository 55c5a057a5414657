#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "game/bgun.h"
#include "game/inv.h"
#include "gamesettings.h"
#include "log_fixture.h"
#include "weapon_player_test.h"

/* Sounds the hands start, by number (sndStart is wrapped for this test). */
static std::vector<s32> g_SoundsStarted;

extern "C" struct sndstate *__wrap_sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
		s32 fxbus, s32 fxmix)
{
	g_SoundsStarted.push_back((u16)sound);
	return nullptr;
}

namespace {

/* A frame-stepped harness: one player after the stage reset, frames of 1/60 s in normal play. */
class HandsTest : public qvtest::WeaponTest {
protected:
	std::vector<std::string> stateLines; // "hand from->to" per entered state

	void SetUp() override
	{
		WeaponTest::SetUp();
		g_PlayerExtCfg[0].fovzoommult = 1.0f;
		bgunReset();
		g_Vars.tickmode = 1;
		g_Vars.lvframenum = 0;
		g_Vars.lvframe60 = 0;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
	}

	void frame(s32 trigger = 0)
	{
		g_Vars.lvframenum++;
		g_Vars.lvframe60++;
		bgunTickGameplay(trigger);
		bgunTickUnequippedReload(); // the gun placement runs it every frame
	}
	void frames(s32 n, s32 trigger = 0)
	{
		for (s32 i = 0; i < n; i++) {
			frame(trigger);
		}
	}
	/* Frames until both hands are idle with the weapon held (at most limit). */
	s32 settle(s32 limit = 200)
	{
		for (s32 i = 0; i < limit; i++) {
			if (p->gunctrl.switchtoweaponnum < 0 && p->hands[0].state == HANDSTATE_IDLE &&
					p->hands[1].state == HANDSTATE_IDLE && i > 0) {
				return i;
			}
			frame();
		}
		return -1;
	}
	void equip(s32 w)
	{
		bgunEquipWeapon(w);
		ASSERT_GT(settle(), 0);
		ASSERT_EQ(p->gunctrl.weaponnum, w);
	}
	/* A gun of ammo type t and clip 10, in the inventory, with a reserve. */
	void giveGun(s32 w, s32 t, s32 reserve)
	{
		set.gun(w, (u32)t);
		invGiveSingleWeapon(w);
		p->ammoheldarr[t] = reserve;
	}
};

TEST_F(HandsTest, ResetLeavesNoWeaponAndTheGunMemoryWithTheBody)
{
	g_PlayerExtCfg[0].fovzoommult = 2.0f;
	p->gunctrl.switchtoweaponnum = 5;
	p->ammoheldarr[3] = 9;
	const LogMark mark;
	bgunReset();
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
	EXPECT_EQ(p->gunctrl.gunmemnew, -1);
	EXPECT_EQ(p->gunctrl.gunmemowner, GUNMEMOWNER_CHRBODY);
	EXPECT_EQ(p->gunctrl.loadall, 1);
	EXPECT_NE(p->gunctrl.gunmem, nullptr);
	EXPECT_EQ(p->ammoheldarr[3], 0);
	EXPECT_EQ(p->hands[0].state, HANDSTATE_IDLE);
	EXPECT_FLOAT_EQ(p->hands[1].aimpos.z, 1000.0f);
	EXPECT_EQ(p->hands[1].beam.age, -1);
	EXPECT_FLOAT_EQ(p->gunzoomfovs[0], 30.0f);
	EXPECT_FLOAT_EQ(p->gunzoomfovs[1], 120.0f);
	EXPECT_FLOAT_EQ(p->gunzoomfovs[2], 60.0f);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunReset player=0 gunmem="), 1u);
}

TEST_F(HandsTest, EquipPutsAwaySwapsAndRaisesWithTheClipFilledFromTheReserve)
{
	giveGun(WEAPON_DORAVE4, 3, 25);
	const LogMark mark;
	equip(WEAPON_DORAVE4);
	EXPECT_EQ(p->hands[0].loadedammo[0], 10);
	EXPECT_EQ(p->ammoheldarr[3], 15);
	EXPECT_EQ(p->hands[0].inuse, 1);
	EXPECT_EQ(p->hands[1].inuse, 0);
	EXPECT_EQ(p->gunctrl.ammotypes[0], 3);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunSetState player=0 hand=0 0->5 valid=1"), 1u);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunSetState player=0 hand=0 5->0 valid=1 wpn=5 inuse=1"), 1u);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunFreeWeapon exit  player=0 hand=0"), 1u);

	// Putting it away returns the clip to the reserve.
	equip(WEAPON_UNARMED);
	EXPECT_EQ(p->ammoheldarr[3], 25);
	EXPECT_EQ(p->gunctrl.prevweaponnum, WEAPON_DORAVE4);
}

TEST_F(HandsTest, AnEmptyClipReloadsAndBothHandsStartTwentyFramesApart)
{
	giveGun(WEAPON_DORAVE4, 3, 40);
	equip(WEAPON_DORAVE4);
	// Dual wielding switched on without a change: the left hand alone raises its gun.
	p->gunctrl.dualwielding = 1;
	ASSERT_GT(settle(), 0);
	ASSERT_EQ(p->hands[1].inuse, 1);
	EXPECT_EQ(p->hands[1].loadedammo[0], 10);
	p->hands[0].loadedammo[0] = 0;
	p->hands[1].loadedammo[0] = 0;
	p->ammoheldarr[3] = 40;
	p->hands[0].visible = p->hands[1].visible = 1; // drawn guns lower before they reload
	s32 start[2] = {-1, -1};
	s32 rightframesatleftstart = -1;
	for (s32 f = 0; f < 200 && (start[0] < 0 || start[1] < 0 || p->hands[1].state != HANDSTATE_IDLE); f++) {
		frame();
		for (s32 h = 0; h < 2; h++) {
			if (start[h] < 0 && p->hands[h].state == HANDSTATE_RELOAD && p->hands[h].stateminor != 9) {
				start[h] = f;
				if (h == 1) {
					rightframesatleftstart = p->hands[0].stateframes;
				}
			}
		}
	}
	// The left hand waits until the right one has reloaded for 20 frames (its entry frame the first).
	EXPECT_EQ(start[1] - start[0], 19);
	EXPECT_EQ(rightframesatleftstart, 20);
	EXPECT_EQ(p->hands[0].loadedammo[0], 10);
	EXPECT_EQ(p->hands[1].loadedammo[0], 10);
	EXPECT_EQ(p->ammoheldarr[3], 20);
}

TEST_F(HandsTest, AShotgunPutAwayThreeShortComesBackOneShortAfter600Frames)
{
	giveGun(WEAPON_SHOTGUN, 8, 50);
	giveGun(WEAPON_DORAVE4, 3, 10);
	equip(WEAPON_SHOTGUN);
	p->hands[0].loadedammo[0] = 7;
	p->ammoheldarr[8] = 40;
	equip(WEAPON_DORAVE4);
	EXPECT_EQ(p->ammoheldarr[8], 47);
	frames(600 - settle(0));
	bgunEquipWeapon(WEAPON_SHOTGUN);
	ASSERT_GT(settle(), 0);
	EXPECT_EQ(p->hands[0].loadedammo[0], 9);
}

TEST_F(HandsTest, SwapSpecialCases)
{
	// Leaving the RCP-120 drains its reserve by the whole part of matmot1.
	giveGun(WEAPON_RCP120, 10, 30);
	equip(WEAPON_RCP120);
	p->hands[0].matmot1 = 3.7f;
	const s32 reserve = p->ammoheldarr[10];
	equip(WEAPON_UNARMED);
	EXPECT_EQ(p->ammoheldarr[10], reserve + 10 - 3);

	// A requested device gives the unarmed hands.
	set.add(WEAPON_NIGHTVISION);
	set.func(WEAPON_NIGHTVISION, 0, 5).device.device = 0x2;
	p->gunctrl.weaponnum = WEAPON_DORAVE4;
	bgunEquipWeapon(WEAPON_NIGHTVISION);
	settle();
	ASSERT_NE(currentPlayerGetDeviceState(WEAPON_NIGHTVISION), -1);
	EXPECT_EQ(p->gunctrl.weaponnum, WEAPON_UNARMED);

	// The remote mine makes the left hand hold its detonator.
	set.add(WEAPON_REMOTEMINE);
	set.func(WEAPON_REMOTEMINE, 0, 2);
	invGiveSingleWeapon(WEAPON_REMOTEMINE);
	equip(WEAPON_REMOTEMINE);
	EXPECT_EQ(p->gunctrl.dualwielding, 1);
	EXPECT_EQ(p->hands[1].inuse, 1);
}

struct RouteCase {
	const char *name;
	s32 leftclip;        // the left gun's clip (the right one is full)
	std::vector<s32> trigger; // per frame
	std::vector<s32> want;    // per frame: bit 0 right, bit 1 left
};

TEST_F(HandsTest, TriggerRoutingBetweenTwoGuns)
{
	const RouteCase cases[] = {
		{"taps alternate", 10, {1, 0, 1, 0, 1}, {2, 0, 1, 0, 2}},
		{"a hold past 80/240 fires both", 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
				{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3}},
		{"a dry gun does not join", 0, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
				{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
	};
	set.gun(WEAPON_DORAVE4, 3);
	for (const RouteCase &c : cases) {
		SCOPED_TRACE(c.name);
		p->gunctrl.weaponnum = WEAPON_DORAVE4;
		p->gunctrl.ammotypes[0] = 3;
		p->gunctrl.ammotypes[1] = -1;
		p->ammoheldarr[3] = 0;
		for (s32 h = 0; h < 2; h++) {
			p->hands[h].inuse = 1;
			p->hands[h].gset.weaponnum = WEAPON_DORAVE4;
			p->hands[h].clipsizes[0] = 10;
			p->hands[h].triggeron = 0;
		}
		p->hands[0].loadedammo[0] = 10;
		p->hands[1].loadedammo[0] = c.leftclip;
		p->curguntofire = 0;
		p->playertriggeron = 0;
		p->playertrigtime240 = 0;
		g_Vars.tickmode = 0; // routing only: the hands do not tick
		for (size_t f = 0; f < c.trigger.size(); f++) {
			frame(c.trigger[f]);
			const s32 got = (p->hands[0].triggeron ? 1 : 0) | (p->hands[1].triggeron ? 2 : 0);
			EXPECT_EQ(got, c.want[f]) << "frame " << f;
		}
	}
	// The remote mine always fires from the right hand.
	p->gunctrl.weaponnum = WEAPON_REMOTEMINE;
	p->curguntofire = 1;
	frame(0);
	frame(1);
	EXPECT_EQ(p->hands[0].triggeron, 1);
	EXPECT_EQ(p->hands[1].triggeron, 0);
}

TEST_F(HandsTest, DeathAndDisarmThatDoNotApplyOnlyLog)
{
	{
		const LogMark mark;
		p->gunctrl.weaponnum = 0;
		bgunHandlePlayerDead();
		EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunHandlePlayerDead player=0 wpn=0 switchto=-1"), 1u);
		EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
	}
	const s32 refused[] = {WEAPON_NONE, WEAPON_UNARMED, WEAPON_PSYCHOSISGUN};
	for (s32 w : refused) {
		const LogMark mark;
		p->gunctrl.weaponnum = (s8)w;
		invGiveSingleWeapon(WEAPON_DORAVE4);
		bgunDisarm(nullptr);
		EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunDisarm player=0"), 1u) << w;
		EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1) << w;
	}
	// A disarm that applies takes the gun and asks for the unarmed hands.
	giveGun(WEAPON_DORAVE4, 3, 10);
	equip(WEAPON_DORAVE4);
	bgunDisarm(nullptr);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, WEAPON_UNARMED);
	EXPECT_FALSE(invHasSingleWeaponIncAllGuns(WEAPON_DORAVE4));
}

} // namespace

namespace {

/* Attacks: which frames fire and how many cartridges each takes. */
class AttackTest : public HandsTest {
protected:
	weaponfunc_any_t *primary = nullptr;

	/* A shooting gun of ammo type 3, clip 10, in hand with a full clip and a reserve of 50. */
	void holdGun(s32 w, s32 kind, u32 flags = 0)
	{
		set.add(w);
		primary = &set.func(w, 0, kind, flags);
		primary->shoot.recoverytime60 = 10;
		set.ammo(w, 0, 3, 10, 0, 0);
		invGiveSingleWeapon(w);
		p->ammoheldarr[3] = 50;
		equip(w);
		ASSERT_EQ(p->hands[0].loadedammo[0], 10);
	}
	/* The shots taken in each frame of the trigger script (0 for a frame without a shot). */
	std::vector<s32> run(const std::vector<s32> &trigger, s32 hand = 0)
	{
		std::vector<s32> shots;
		for (s32 t : trigger) {
			frame(t);
			shots.push_back(p->hands[hand].firing ? p->hands[hand].shotstotake : 0);
		}
		return shots;
	}
	static std::vector<s32> held(s32 n, s32 then_released = 0)
	{
		std::vector<s32> v(n, 1);
		v.resize(n + then_released, 0);
		return v;
	}
	static s32 total(const std::vector<s32> &v)
	{
		s32 n = 0;
		for (s32 x : v) {
			n += x;
		}
		return n;
	}
	static std::vector<s32> firingFrames(const std::vector<s32> &v)
	{
		std::vector<s32> out;
		for (size_t i = 0; i < v.size(); i++) {
			if (v[i]) {
				out.push_back((s32)i);
			}
		}
		return out;
	}
};

TEST_F(AttackTest, EachShotTakesItsCartridgeFromTheClip)
{
	holdGun(WEAPON_DORAVE4, 1);
	const std::vector<s32> shots = run({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
	EXPECT_EQ(firingFrames(shots), (std::vector<s32>{0, 12}));
	EXPECT_EQ(p->hands[0].loadedammo[0], 8);
	EXPECT_EQ(p->hands[0].attacktype, 1);
}

TEST_F(AttackTest, AutomaticFiresAtOnceThenAtItsRateAndSpinsDown)
{
	holdGun(WEAPON_CYCLONE, 0x101);
	primary->shootauto.initialrpm = 600; // one shot every 6 frames
	primary->shootauto.maxrpm = 600;
	std::vector<s32> shots = run(held(13));
	EXPECT_EQ(firingFrames(shots), (std::vector<s32>{0, 5, 11}));
	EXPECT_EQ(p->hands[0].loadedammo[0], 7);

	// With a deceleration the gun keeps firing after the release until its rate is gone.
	settle();
	p->hands[0].loadedammo[0] = 10;
	primary->shootauto.initialrpm = 3600; // one a frame at full rate
	primary->shootauto.maxrpm = 3600;
	primary->shootauto.turretdecel = 4;
	shots = run(held(2, 8));
	EXPECT_EQ(firingFrames(shots), (std::vector<s32>{0, 1, 2, 3, 4}));
}

TEST_F(AttackTest, AFrameOfNoWholeSixtiethTakesNoShotAgain)
{
	holdGun(WEAPON_CYCLONE, 0x101);
	primary->shootauto.initialrpm = 600;
	primary->shootauto.maxrpm = 600;
	ASSERT_EQ(run({1}), (std::vector<s32>{1}));
	// A frame of 2/240: no whole sixtieth, yet the hand ticks once and the first frame's shot is not taken again.
	g_Vars.lvupdate240 = 2;
	g_Vars.lvupdate60 = 0;
	g_Vars.lvupdate60f = 0.5f;
	EXPECT_EQ(run({1}), (std::vector<s32>{0}));
	EXPECT_EQ(p->hands[0].loadedammo[0], 9);
	EXPECT_EQ(p->hands[0].state, HANDSTATE_ATTACK);
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60f = 1.0f;
}

TEST_F(AttackTest, BurstsOfThreeAreSpacedThreeFramesOrThirteenForTheShotgun)
{
	struct Case {
		s32 weapon;
		std::vector<s32> frames;
	} cases[] = {
		// The frame the attack starts counts as the first of the first wait.
		{WEAPON_DORAVE4, {0, 2, 5}},
		{WEAPON_SHOTGUN, {0, 12, 25}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.weapon);
		holdGun(c.weapon, 1, 0x2);
		const std::vector<s32> shots = run(held(1, 40));
		EXPECT_EQ(firingFrames(shots), c.frames);
		EXPECT_EQ(p->hands[0].loadedammo[0], 7);
	}
}

TEST_F(AttackTest, TheLaserSpendsNothing)
{
	holdGun(WEAPON_LASER, 1);
	const std::vector<s32> shots = run({1, 0});
	EXPECT_EQ(total(shots), 1);
	EXPECT_EQ(p->hands[0].loadedammo[0], 10);
}

TEST_F(AttackTest, TwoHandsFiringTogetherStartOneFireslotSound)
{
	holdGun(WEAPON_DORAVE4, 1);
	primary->shoot.shootsound = 77;
	primary->shoot.duration60 = 2;
	p->gunctrl.dualwielding = 1;
	ASSERT_GT(settle(), 0);
	ASSERT_EQ(p->hands[1].inuse, 1);
	frames(20);
	p->hands[0].loadedammo[0] = p->hands[1].loadedammo[0] = 10;
	// Both hands take a shot in the same frame.
	g_SoundsStarted.clear();
	struct handweaponinfo info0, info1;
	bgunGetWeaponInfo(&info0, 0);
	bgunGetWeaponInfo(&info1, 1);
	bgun0f09a6f8(&info0, 0, &p->hands[0], &primary->base);
	bgun0f09a6f8(&info1, 1, &p->hands[1], &primary->base);
	EXPECT_EQ(g_SoundsStarted, (std::vector<s32>{77}));
	EXPECT_EQ(p->hands[0].shotstotake + p->hands[1].shotstotake, 2);
}

} // namespace

namespace {

TEST_F(AttackTest, AnEmptyGunClicksEvery25FramesWhileTheTriggerIsHeld)
{
	constexpr s32 k_Empty = 32850, k_Water = 32896;
	struct Case {
		s32 weapon;
		std::vector<s32> click;
	} cases[] = {
		{WEAPON_K7AVENGER, {k_Empty}},
		{WEAPON_ZEVIDIZ, {k_Water, k_Empty}},
		{WEAPON_VAZADIRO, {k_Water, k_Empty}},
		{WEAPON_TRANQUILIZER, {k_Empty}},
		{WEAPON_COMBATKNIFE, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.weapon);
		holdGun(c.weapon, 1);
		p->hands[0].loadedammo[0] = 0;
		g_SoundsStarted.clear();
		std::vector<s32> clickframes;
		for (s32 f = 0; f < 60; f++) {
			const size_t before = g_SoundsStarted.size();
			frame(1);
			if (g_SoundsStarted.size() != before) {
				clickframes.push_back(f);
				EXPECT_EQ(std::vector<s32>(g_SoundsStarted.begin() + (long)before, g_SoundsStarted.end()), c.click);
			}
			EXPECT_EQ(p->hands[0].state, HANDSTATE_ATTACKEMPTY);
		}
		EXPECT_EQ(clickframes, c.click.empty() ? std::vector<s32>{} : (std::vector<s32>{25, 50}));
		frame(0); // the release ends it and the idle hand reloads
		EXPECT_EQ(p->hands[0].state, HANDSTATE_RELOAD);
		settle();
	}
}

/*
 * A function whose graph is empty (a weapon slot without that function) has nothing to attack with: the held trigger
 * leaves the hand idle, where it once went to the attack and straight back every sub-step of every frame.
 */
TEST_F(AttackTest, AHeldTriggerOnAnEmptyFunctionLeavesTheHandIdle)
{
	holdGun(WEAPON_SLAYER, 1);
	weapon_graph_held_function_t empty{};
	empty.valid = 1;
	empty.opcode = WEAPON_GRAPH_OP_FUNCTION_EMPTY;
	empty.has_function_type_id = 1;
	empty.function_type_id = 0; // "none"
	empty.ammo_slot = -1;
	set.held[{WEAPON_SLAYER, 0}] = empty;
	const LogMark mark;
	const std::vector<s32> shots = run(held(30, 5));
	EXPECT_EQ(total(shots), 0);
	EXPECT_EQ(mark.matching("LOG.WPN.DIAG: bgunSetState player=0 hand=0 0->4").size(), 0u);
	EXPECT_EQ(p->hands[0].state, HANDSTATE_IDLE);
	set.held.erase({WEAPON_SLAYER, 0});
	// The same gun with its own function fires again.
	EXPECT_GT(total(run(held(2, 20))), 0);
}

TEST_F(AttackTest, EveryDiagnosticLineOfTheHandsForPlayer0)
{
	const LogMark mark;
	holdGun(WEAPON_DORAVE4, 1);
	frame(1);
	frame(0);
	// A hand put away and waiting in the frame the throttled model line is due.
	bgunEquipWeapon(WEAPON_UNARMED);
	for (s32 i = 0; i < 40; i++) {
		if (p->hands[0].state == HANDSTATE_CHANGEGUN && p->hands[0].stateminor == 1 && p->hands[0].stateframes == 15) {
			g_Vars.lvframenum = 132; // the next frame lowers it fully, in frame 133
		}
		frame();
	}
	settle();
	bgunHandlePlayerDead();
	bgunDisarm(nullptr);
	bgunReset();
	const char *lines[] = {
		"LOG.WPN.DIAG: bgunTickGameplay enter player=0 frame=",
		"LOG.WPN.DIAG: fire handler enter player=0 triggeron=1 gunctrl_wpn=5 switchto=-1 passive=0 tickmode=1 "
		"varekmovemode=",
		"LOG.WPN.DIAG: fire handler hands player=0 R(wpn=5 inuse=1 visible=0 state=0) L(wpn=5 inuse=0 visible=0 "
		"state=0)",
		"LOG.WPN.DIAG: bgunSetState player=0 hand=0 0->4 valid=1 wpn=5 inuse=1",
		"LOG.WPN.DIAG: bgunCanFreeWeapon player=0 hand=0 -> 1 state=5 sm=2 throwing=0",
		"LOG.WPN.DIAG: bgunFreeWeapon enter player=0 hand=0 inuse_was=1 state=5 sm=2 wpn=5 gunmemtype=5",
		"LOG.WPN.DIAG: bgunFreeWeapon exit  player=0 hand=0 inuse=1 wpn=5",
		"LOG.WPN.DIAG: LOAD-mode6 player=0 hand=R frame=133 hand_mode=6 sm=2 state=5 cond_loaded=1",
		"LOG.WPN.DIAG: bgunTickSwitch2 player=0 frame=",
		"LOG.WPN.DIAG: bgunHandlePlayerDead player=0 wpn=1 switchto=-1 R(inuse=1) L(inuse=0) gunmemtype=1",
		"LOG.WPN.DIAG: bgunDisarm player=0 wpn=1 switchto=0 net=0 attackerprop=",
		"LOG.WPN.DIAG: bgunReset player=0 gunmem=",
	};
	for (const char *l : lines) {
		EXPECT_GE(mark.count(l), 1u) << l;
	}
}

} // namespace

#include <math.h>

#include "game/bmove_input.h"
#include "game/camera.h"
#include "lib/mtx.h"

namespace {

/* The aim: a 320 x 220 view at (10, 20) with a plain perspective. */
class AimTest : public HandsTest {
protected:
	Mtxf identity;

	void SetUp() override
	{
		HandsTest::SetUp();
		camSetScreenSize(320, 220);
		camSetScreenPosition(10, 20);
		camSetPerspective(10, 60, 320.0f / 220.0f);
		mtx4LoadIdentity(&identity);
		camSetWorldToScreenMtxf(&identity);
		p->hands[0].inuse = 1;
		p->hands[0].gset.weaponnum = WEAPON_DORAVE4;
		g_Vars.mplayerisrunning = 0;
	}
	/* The damped sum after n 240ths of constant input u from s0 (the closed form of the recurrence). */
	static f32 damped(f32 s0, f32 u, f32 d, s32 n) { return powf(d, (f32)n) * s0 + u * (1 - powf(d, (f32)n)) / (1 - d); }
};

TEST_F(AimTest, CrosshairsFollowTheDampedSumsPer240th)
{
	struct Case {
		s32 lvupdate240;
		f32 x, y, crossdamp, aimdamp;
	} cases[] = {{4, 0.5f, -0.25f, 0.945f, 0.9f}, {8, -0.75f, 0.5f, 0.945f, 0.96f}, {8, 0.2f, 0.1f, 0.5f, 0.5f}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.lvupdate240);
		p->crosspossum[0] = p->crosspossum[1] = 0;
		p->crosssum2[0] = p->crosssum2[1] = 0;
		p->hands[0].guncrosspossum[0] = p->hands[0].guncrosspossum[1] = 0;
		p->guncrossdamp = c.crossdamp;
		p->gunaimdamp = c.aimdamp;
		g_Vars.lvupdate240 = c.lvupdate240;
		bgunSwivel(c.x, c.y, c.crossdamp, c.aimdamp);
		bgunSwivel(c.x, c.y, c.crossdamp, c.aimdamp);
		const s32 n = 2 * c.lvupdate240;
		EXPECT_NEAR(p->crosspossum[0], damped(0, c.x, c.crossdamp, n), 1e-4);
		EXPECT_NEAR(p->crosssum2[1], damped(0, c.y, c.aimdamp, n), 1e-4);
		EXPECT_NEAR(p->hands[0].guncrosspossum[0], damped(0, c.x, 0.9269697f, n), 1e-4);
		EXPECT_NEAR(p->crosspos[0], 10 + 160 + (1 - c.crossdamp) * p->crosspossum[0] * 160, 1e-3);
		EXPECT_NEAR(p->crosspos2[1], 20 + 110 + (1 - c.aimdamp) * p->crosssum2[1] * 110, 1e-3);
	}
}

TEST_F(AimTest, FactorChangesPausesAndClamps)
{
	g_Vars.lvupdate240 = 4;
	for (s32 i = 0; i < 30; i++) {
		bgunSwivel(0.4f, 0.2f, 0.945f, 0.9f);
	}
	// A new factor does not move the crosshair: the sum is rescaled first.
	const f32 before = p->crosspos[0];
	g_Vars.lvupdate240 = 0;
	bgunSwivel(0.4f, 0.2f, 0.8f, 0.9f);
	EXPECT_NEAR(p->crosspos[0], before, 1e-3);
	// A paused frame changes no sum.
	const f32 sum = p->crosspossum[0], sum2 = p->crosssum2[0], gsum = p->hands[0].guncrosspossum[0];
	bgunSwivel(-1.0f, -1.0f, 0.8f, 0.9f);
	EXPECT_EQ(p->crosspossum[0], sum);
	EXPECT_EQ(p->crosssum2[0], sum2);
	EXPECT_EQ(p->hands[0].guncrosspossum[0], gsum);
	// Held at a corner the crosshair stops 3 pixels from the left and top, 4 from the right and bottom.
	g_Vars.lvupdate240 = 8;
	for (s32 i = 0; i < 200; i++) {
		bgunSwivel(-2.0f, -2.0f, 0.5f, 0.5f);
	}
	EXPECT_FLOAT_EQ(p->crosspos[0], 10 + 3);
	EXPECT_FLOAT_EQ(p->crosspos[1], 20 + 3);
	EXPECT_LT(p->crosspos2[0], 10 + 3); // the turn point is not clamped
	for (s32 i = 0; i < 200; i++) {
		bgunSwivel(2.0f, 2.0f, 0.5f, 0.5f);
	}
	EXPECT_FLOAT_EQ(p->crosspos[0], 10 + 320 - 4);
	EXPECT_FLOAT_EQ(p->crosspos[1], 20 + 220 - 4);
}

TEST_F(AimTest, ALaserDotSteersTheRightGunOnlyWithin6000)
{
	g_Vars.lvupdate240 = 4;
	struct Case {
		f32 z;
		bool steers;
	} cases[] = {{-500.0f, true}, {-5999.0f, true}, {-6001.0f, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.z);
		p->hands[0].guncrosspossum[0] = p->hands[0].guncrosspossum[1] = 0;
		coord dot = {0.0f, 0.0f, c.z};
		coord rot = {0, 0, 0};
		bgun0f0a9494(0);
		bgun0f0a94d0(0, &dot, &rot);
		ASSERT_EQ(p->hands[0].hasdotinfo, 1u);
		bgunSwivel(0.8f, 0.8f, 0.945f, 0.9f);
		// Steered, the gun aims at the dot in the middle of the view and not at the aim point.
		EXPECT_EQ(fabsf(p->hands[0].guncrosspossum[0] - damped(0, 0.8f, 0.9269697f, 4)) > 1e-3f, c.steers);
	}
	coord far = {0.0f, 100000.0f, 0.0f}, rot = {0, 0, 0};
	bgun0f0a9494(0);
	bgun0f0a94d0(0, &far, &rot);
	EXPECT_EQ(p->hands[0].hasdotinfo, 0u);
}

} // namespace

namespace {

/* Command lists built in memory: play lists and choosers over them. */
class HandAnimTest : public HandsTest {
protected:
	std::deque<std::vector<guncmd>> lists;

	guncmd *play(u16 animnum, s32 speed = 10000)
	{
		lists.push_back({{GUNCMD_PLAY_TYPE, 0, animnum, (intptr_t)speed}, {0, 0, 0, 0}});
		return lists.back().data();
	}
	/* A chooser of (type, percent, target) commands. */
	guncmd *chooser(std::vector<std::tuple<u8, u16, guncmd *>> cmds)
	{
		std::vector<guncmd> l;
		for (auto &[type, percent, target] : cmds) {
			l.push_back({type, 0, percent, (intptr_t)target});
		}
		l.push_back({0, 0, 0, 0});
		lists.push_back(l);
		return lists.back().data();
	}
	static constexpr u8 GUNCMD_PLAY_TYPE = 10;
};

TEST_F(HandAnimTest, ListsStartThroughChoosersAndARandomOneNeverRepeats)
{
	hand *h = &p->hands[0];
	guncmd *a = play(3), *b = play(4);
	guncmd *pick = chooser({{7, 100, a}, {7, 100, b}});
	std::vector<s32> loads;
	for (s32 i = 0; i < 4; i++) {
		bgunStartAnimation(pick, 0, h);
		loads.push_back(h->animload);
	}
	EXPECT_EQ(loads, (std::vector<s32>{3, 4, 3, 4}));
	EXPECT_EQ(h->unk0ce8, b);

	// A null include and a chooser that includes itself leave the hand as it was.
	const LogMark mark;
	guncmd *broken = chooser({{6, 0, nullptr}});
	bgunStartAnimation(broken, 0, h);
	EXPECT_EQ(mark.count("BGUN.ANIM.NULL: bgunStartAnimation called with NULL cmd (handnum=0)"), 1u);
	lists.push_back({{6, 0, 0, 0}, {0, 0, 0, 0}});
	guncmd *self = lists.back().data();
	self[0].unk04 = (intptr_t)self;
	bgunStartAnimation(self, 0, h);
	EXPECT_EQ(mark.count("BGUN.ANIM: hand=0 animation choosers nested deeper than 8"), 1u);
	EXPECT_EQ(h->animload, 4);
}

TEST_F(HandAnimTest, CuesArmPitchAndPausedSway)
{
	hand *h = &p->hands[0];
	bgunResetAnim(h);
	EXPECT_TRUE(bgun0f098a44(h, 2)); // nothing waiting or playing
	bgunStartAnimation(play(5), 0, h);
	EXPECT_FALSE(bgun0f098a44(h, 2)); // waiting to start
	EXPECT_TRUE(bgunIsAnimBusy(h) == 0);

	bgunSetArmPitch(h, 0);
	Mtxf id;
	mtx4LoadIdentity(&id);
	for (s32 i = 0; i < 4; i++) {
		for (s32 j = 0; j < 4; j++) {
			EXPECT_FLOAT_EQ(h->posrotmtx.m[i][j], id.m[i][j]);
		}
	}
	bgunSetArmPitch(h, BGUN_ARMPITCH_LOWERED);
	EXPECT_NEAR(h->posrotmtx.m[3][1], -80.0f * (1 - cosf(BGUN_ARMPITCH_LOWERED)), 1e-4);
	EXPECT_NEAR(h->posrotmtx.m[3][2], 15.0f * sinf(BGUN_ARMPITCH_LOWERED), 1e-4);

	// A paused frame changes no damping sum.
	g_Vars.lvupdate240 = 0;
	const coord sum = h->damppossum;
	bgunUpdateBlend(h, 0);
	EXPECT_EQ(h->damppossum.x, sum.x);
	EXPECT_EQ(h->damppossum.z, sum.z);
	g_Vars.lvupdate240 = 4;
	bgunUpdateBlend(h, 0);
	EXPECT_NE(h->damplooksum.z, -19.999996f);
}

TEST_F(HandAnimTest, ASteadySideOffsetIsDampedPer240thToTwiceItself)
{
	// The keys at rest (no bob) and a steady side and height offset: each 240th the sums take 0.9872 of themselves
	// plus the offset, and the position is 2 x 0.012799978 of its sum, so it reaches twice the offset.
	hand *h = &p->hands[0];
	for (s32 k = 0; k < 4; k++) {
		h->blendpos[k] = {0, 0, 0};
	}
	h->damppossum = {0, 0, 0};
	h->xshift = 0;
	h->dampt = 0.5f;
	p->gunposamplitude = 1;
	h->adjustdamp = {-3.5f, 1.25f, 0};
	g_Vars.lvupdate240 = 4;
	f64 sum = 0;
	s32 done = 0;
	for (const s32 frames : {1, 15, 60, 600}) {
		for (; done < frames; done++) {
			bgunUpdateBlend(h, 0);
			for (s32 i = 0; i < 4; i++) {
				sum = 0.9872 * sum + 1;
			}
		}
		const f64 gain = 2 * 0.012799978 * sum;
		EXPECT_NEAR(h->damppos.x, -3.5 * gain, 1e-3 * 3.5 * gain) << frames << " frames";
		EXPECT_NEAR(h->damppos.y, 1.25 * gain, 1e-3 * 1.25 * gain) << frames << " frames";
		EXPECT_NEAR(h->damppos.z, 0, 1e-6) << frames << " frames";
	}
	EXPECT_NEAR(h->damppos.x, -7.0, 0.01) << "settled";
}

} // namespace

#include "lib/model.h"

namespace {

/* A model definition in memory with toggle parts: part number -> visibility word. */
struct ToggleModel {
	std::vector<modelnode> nodes;
	std::vector<modelrodata> ro;
	std::vector<u8> table;
	modeldef def = {};

	explicit ToggleModel(std::vector<std::pair<s16, u16>> parts)
	{
		nodes.resize(parts.size());
		ro.resize(parts.size());
		table.resize(parts.size() * (sizeof(modelnode *) + sizeof(s16)));
		for (size_t i = 0; i < parts.size(); i++) {
			nodes[i] = {};
			nodes[i].type = MODELNODETYPE_TOGGLE;
			ro[i] = {};
			ro[i].toggle.rwdataindex = parts[i].second;
			nodes[i].rodata = &ro[i];
			modelnode *n = &nodes[i];
			memcpy(&table[i * sizeof(n)], &n, sizeof(n));
			memcpy(&table[parts.size() * sizeof(n) + i * sizeof(s16)], &parts[i].first, sizeof(s16));
		}
		def.parts = (modelnode **)table.data();
		def.numparts = (s16)parts.size();
	}
};

TEST_F(HandAnimTest, PartVisibilityCommandsCartridgesAndTheHandParts)
{
	// Part numbers sorted; word 40 lies outside the 32 words and is ignored.
	ToggleModel gun({{7, 4}, {66, 5}, {100, 0}, {101, 1}, {102, 2}, {103, 40}});
	ToggleModel hands({{53, 3}});
	p->gunctrl.handmodeldef = &hands.def;
	set.add(WEAPON_DORAVE4);
	set.ammo(WEAPON_DORAVE4, 0, 3, 4, 0x8);
	gunviscmd vis[] = {{6, 0, 0, 7, 0}, {5, 0, 0, 53, 0}, {0, 0, 0, 0, 0}};
	set.weapons[WEAPON_DORAVE4]->gunviscmds = vis;
	hand *h = &p->hands[0];
	h->gset.weaponnum = WEAPON_DORAVE4;
	h->clipsizes[0] = 4;
	h->loadedammo[0] = 2;
	for (u32 &w : h->unk0a6c) {
		w = 7;
	}
	h->handsavedata[3] = 7;
	bgun0f098030(h, &gun.def);
	EXPECT_EQ(h->unk0a6c[4], 1u); // shown for the right hand
	EXPECT_EQ(h->unk0a6c[5], 0u); // part 66 always hidden
	EXPECT_EQ(h->unk0a6c[0], 1u); // cartridges below the clip's count shown
	EXPECT_EQ(h->unk0a6c[1], 1u);
	EXPECT_EQ(h->unk0a6c[2], 0u);
	EXPECT_EQ(h->handsavedata[3], 7u); // the left-hand command does not hold for the right hand
	bgunSetPartVisible(53, 0, h, &gun.def);
	EXPECT_EQ(h->handsavedata[3], 0u); // part 53 belongs to the hand model
	EXPECT_EQ(h->unk0a6c[3], 7u);
}

} // namespace

namespace {

TEST_F(HandAnimTest, APrimedGrenadeHeldPastItsFuseGoesOffInTheHand)
{
	// A drawn gun with animated parts (flags 0x40 and 0x2000): its fire animation waits for the gun's steps.
	set.add(WEAPON_GRENADE, 0x2040);
	weaponfunc_any_t &f = set.func(WEAPON_GRENADE, 0, 2);
	f.throw_.activatetime60 = 30;
	f.throw_.recoverytime60 = 10;
	f.base.fire_animation = play(9); // waits for its release cue while held
	set.ammo(WEAPON_GRENADE, 0, 5, 1, 0, 0);
	invGiveSingleWeapon(WEAPON_GRENADE);
	p->ammoheldarr[5] = 3;
	equip(WEAPON_GRENADE);
	ASSERT_EQ(p->hands[0].loadedammo[0], 1);
	s32 wentoff = -1;
	for (s32 fr = 0; fr < 40; fr++) {
		frame(1);
		if (wentoff < 0 && p->hands[0].firing) {
			wentoff = fr;
			EXPECT_EQ(p->hands[0].attacktype, 3);
			EXPECT_EQ(p->hands[0].stateminor, 55);
		}
	}
	EXPECT_EQ(wentoff, 30); // the frame its primed time passes 30
	EXPECT_EQ(p->hands[0].loadedammo[0], 0);
	EXPECT_EQ(p->hands[0].state, HANDSTATE_ATTACK); // it lasts until 240 past the fuse
}

TEST_F(HandAnimTest, AGunThatStepsNoAnimationReloadsAndFiresWithoutWaitingForIt)
{
	// Weapon flags: none (no model), a model without animated parts, and a drawn gun with animated parts.
	for (const u32 flags : {0u, 0x40u, 0x2040u}) {
		SCOPED_TRACE(flags);
		set.add(WEAPON_DORAVE4, flags);
		weaponfunc_any_t &f = set.func(WEAPON_DORAVE4, 0, 1);
		f.base.fire_animation = play(9);
		set.ammo(WEAPON_DORAVE4, 0, 3, 10, 0, 0).reload_animation = play(8);
		invGiveSingleWeapon(WEAPON_DORAVE4);
		p->ammoheldarr[3] = 30;
		equip(WEAPON_DORAVE4);
		hand *h = &p->hands[0];
		h->loadedammo[0] = 4;
		const LogMark mark;
		bgunReloadIfPossible(0);
		frames(3);
		const bool steps = flags == 0x2040u;
		// Only the drawn gun's cartridges wait for its animation to reach their cue; the others reload at once.
		EXPECT_EQ(h->loadedammo[0], steps ? 4 : 10);
		EXPECT_EQ(h->animload, steps ? 8 : -1);
		EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunTickHand player=0 hand=0 wpn=5 animation load=8 mode=0 dropped"),
				steps ? 0u : 1u);
		if (!steps) {
			EXPECT_EQ(h->state, HANDSTATE_IDLE);
			frame(1);
			EXPECT_EQ(h->state, HANDSTATE_ATTACK);
			frames(2, 1);
			EXPECT_EQ(h->loadedammo[0], 9) << "the shot does not wait for the fire animation";
		}
		bgunResetAnim(h);
		equip(WEAPON_UNARMED);
	}
}

} // namespace
