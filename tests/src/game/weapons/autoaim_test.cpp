/*
 * Auto-aim on a 640x480 view whose camera space is the world: candidates
 * stand at camera-space positions with a 40-unit square span (the
 * character's aim extents are a recording fake), and the movement code's
 * auto-aim receivers record what they are given.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "game/autoaim.h"
#include "game/bmove_input.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "game/weapontypes.h"
#include "lib/vars.h"

s32 s_numslots; // character slots the Vazadiro walks

namespace {

// Holds the switches that the fakes below read and the record of what the auto-aim receivers were
// given. The 99 lies outside the screen range, where -1 and 1 are the edges and 0 the middle, so a
// value that was not delivered stands out. meleefunc lives here because a fake hands out its
// address.
struct AimWorld {
	bool yenabled = true, xenabled = true, gangstaweapon = false, melee = false, blocked = false;
	std::set<const chrdata *> friends;
	prop *yprop = nullptr, *xprop = nullptr;
	f32 yvalue = 99, xvalue = 99;
	s32 yupdates = 0;
	weaponfunc meleefunc{};
};

AimWorld *g_Aim;

struct Enemy {
	chrdata chr{};
	prop p{};

	// The character and its prop point at each other, so an Enemy must stay at one address. The
	// camera looks down -z, so a z of -300 becomes a depth p.z of 300.
	Enemy(f32 x, f32 y, f32 z, bool armed = true)
	{
		p.type = PROPTYPE_CHR;
		p.chr = &chr;
		p.flags = PROPFLAG_ONSCREEN | PROPFLAG_ENABLED;
		p.pos = {{{x, y, z}}};
		p.z = -z;
		chr.prop = &p;
		chr.chrflags = armed ? 0x20000 : 0;
	}
};

class AutoAimTest : public ::testing::Test {
protected:
	AimWorld world;
	player pl{};
	prop plprop{};
	chrdata plchr{};
	std::vector<std::unique_ptr<Enemy>> enemies;
	std::vector<prop *> onscreen;

	void SetUp() override
	{
		g_Aim = &world;
		pl.prop = &plprop;
		plprop.type = PROPTYPE_PLAYER;
		plprop.chr = &plchr;
		plprop.rooms[0] = -1;
		pl.hands[0].inuse = 1;
		pl.gunctrl.weaponnum = WEAPON_DORAVE4;
		g_Vars.currentplayer = &pl;
		g_Vars.players[0] = &pl;
		camSetScreenSize(640, 480);
		camSetScreenPosition(0, 0);
		pl.c_recipscalex = 200;
		pl.c_recipscaley = 200;
	}

	void TearDown() override
	{
		g_Aim = nullptr;
		g_Vars.currentplayer = nullptr;
		g_Vars.players[0] = nullptr;
		g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
		g_ChrSlots = nullptr;
	}

	Enemy *add(f32 x, f32 y, f32 z, bool armed = true)
	{
		enemies.push_back(std::make_unique<Enemy>(x, y, z, armed));
		onscreen.clear();
		for (auto &e : enemies) {
			onscreen.push_back(&e->p);
		}
		// Deepest first, so the nearest is last, and autoaimTick works from the end. The list is
		// rebuilt whole because a growing vector can move its data. After enemies.clear() it holds
		// stale pointers until the next add.
		std::sort(onscreen.begin(), onscreen.end(), [](prop *a, prop *b) { return a->z > b->z; });
		g_Vars.onscreenprops = onscreen.data();
		g_Vars.endonscreenprops = onscreen.data() + onscreen.size();
		return enemies.back().get();
	}

	f32 score(Enemy *e, s32 cangangsta = 0)
	{
		f32 x[2] = {e->p.pos.x - 20, e->p.pos.x + 20}, y[2] = {e->p.pos.y - 20, e->p.pos.y + 20};
		f32 screen[2] = {-1, -1};
		return func0f06438c(&e->p, &e->p.pos, x, y, screen, 0, cangangsta, 0);
	}
};

TEST_F(AutoAimTest, ScoreFallsFromTheMiddleAndRejectsWhatIsTooClose)
{
	// A score of 1 is the middle, -1 means too close or behind, and -2 means outside the capture
	// width or out of sight. Equal lo and hi ask for an exact score.
	struct Case {
		const char *what;
		f32 x, z;
		f32 lo, hi;
	} cases[] = {
		{"centred", 0, -400, 1, 1},
		{"three units in front is scored", 0, -3, 1, 1},
		{"two units in front is not", 0, -2, -1, -1},
		{"behind the camera", 0, 100, -1, -1},
		{"off to the side: between 0 and 1", 60, -400, 0.01f, 0.99f},
		{"beyond the capture width", 400, -400, -2, -2},
	};

	for (const Case &c : cases) {
		Enemy *e = add(c.x, 0, c.z);
		const f32 s = score(e);
		EXPECT_GE(s, c.lo) << c.what;
		EXPECT_LE(s, c.hi) << c.what;
	}

	world.blocked = true;
	EXPECT_EQ(score(add(0, 0, -400)), -2); // out of sight
}

TEST_F(AutoAimTest, CentredEnemyEndsTheSearchAndTheNearerOfEqualScoresWins)
{
	Enemy *side = add(60, 0, -300);   // nearest, scored first, less than 1
	Enemy *centre = add(0, 0, -500);  // scores 1
	add(0, 0, -800);                  // never reached
	autoaimTick();
	EXPECT_EQ(world.yprop, &centre->p);
	EXPECT_EQ(world.xprop, &centre->p);
	EXPECT_NEAR(world.xvalue, 0, 1e-3);
	(void)side;

	enemies.clear();
	Enemy *nearer = add(0, 0, -300);
	add(0, 0, -600); // also 1, farther
	autoaimTick();
	EXPECT_EQ(world.yprop, &nearer->p);

	// An unarmed or friendly enemy is no target.
	enemies.clear();
	add(0, 0, -300, false);
	Enemy *buddy = add(0, 0, -400);
	world.friends.insert(&buddy->chr);
	// The record still holds the last target, so null afterwards shows that the tick reported no
	// target, not that it reported nothing.
	autoaimTick();
	EXPECT_EQ(world.yprop, nullptr);
	EXPECT_EQ(world.xprop, nullptr);
}

TEST_F(AutoAimTest, MeleeFunctionClearsBothTargets)
{
	add(0, 0, -300);
	world.melee = true;
	world.yprop = world.xprop = &plprop;
	autoaimTick();
	EXPECT_EQ(world.yprop, nullptr);
	EXPECT_EQ(world.xprop, nullptr);
}

TEST_F(AutoAimTest, StanceNeedsAnArmedEnemyWithin200)
{
	world.gangstaweapon = true;
	struct Case {
		f32 z;
		bool armed;
		u8 gangsta;
	} cases[] = {{-150, true, 1}, {-250, true, 0}, {-150, false, 0}};

	for (const Case &c : cases) {
		enemies.clear();
		add(0, 0, c.z, c.armed);
		// Starts from the opposite stance, so the tick itself has to bring about the expected one.
		pl.gunctrl.gangsta = 1 - c.gangsta;
		autoaimTick();
		EXPECT_EQ(pl.gunctrl.gangsta, c.gangsta) << c.z << " armed " << c.armed;
	}
}

TEST_F(AutoAimTest, FollowLockBendsBothAxesAndIgnoresTheOuterEighth)
{
	pl.gunctrl.weaponnum = WEAPON_VOZ150;
	pl.hands[0].gset.weaponfunc = 1;
	world.yenabled = world.xenabled = false; // the weapon's own settings do not matter
	Enemy *inner = add(0, 0, -300);
	Enemy *outer = add(0, 0, -300);
	// An eighth of this screen is 80 pixels across and 60 down, so a box ending at (60, 50) lies
	// inside the margin. It stands first in the list, so the lock has to pass over it to reach the
	// second.
	pl.trackedprops[0] = {&outer->p, 0, 0, 60, 50};     // wholly in the outer eighth
	pl.trackedprops[1] = {&inner->p, 300, 200, 340, 260};

	autoaimTick();
	EXPECT_EQ(world.xprop, &inner->p);
	EXPECT_EQ(world.yprop, &inner->p);
	// The box spans 300 to 340, so its middle is 320 and x comes to 0. For y, (400 + 260) / 3 =
	// 220 and 220 / 240 - 1 is about -0.083, a little above the middle.
	EXPECT_NEAR(world.xvalue, 320.0f / 320 - 1, 1e-4);
	EXPECT_NEAR(world.yvalue, (2 * 200 + 260) / 3.0f / 240 - 1, 1e-4); // a third down the box

	pl.trackedprops[1] = {};
	autoaimTick();
	EXPECT_EQ(world.xprop, nullptr);
}

TEST_F(AutoAimTest, VazadiroTakesTheEnemyNearestTheViewNeverOneBehind)
{
	static chrdata slots[4];
	static prop props[4];
	// Slot 0 is behind, slot 1 about 17 degrees off the view, and slot 2 under 1 degree off though
	// about three times as far. Slot 3 is straight ahead and nearest, but its actiontype rules it
	// out.
	const coord pos[4] = {{{0, 0, 5000}}, {{300, 0, -1000}}, {{40, 0, -3000}}, {{0, 0, -100}}};
	for (s32 i = 0; i < 4; i++) {
		slots[i] = {};
		props[i] = {};
		slots[i].prop = &props[i];
		props[i].chr = &slots[i];
		props[i].type = PROPTYPE_CHR;
		// The on-screen flag is left out, since this choice goes through the character slots and
		// not the on-screen list.
		props[i].flags = PROPFLAG_ENABLED;
		props[i].pos = pos[i];
	}
	slots[3].actiontype = 5; // dead
	g_ChrSlots = slots;
	s_numslots = 4;
	pl.gunctrl.weaponnum = WEAPON_VAZADIRO;
	pl.varek2.unk1c = {{{0, 0, -1}}};

	vazadiroChooseTarget();
	EXPECT_EQ(pl.autoerasertarget, &props[2]); // far, but nearest the view direction
	// The true distance is about 3000.27, so the tolerance of 0.1 tells it from the depth of 3000
	// alone.
	EXPECT_NEAR(pl.autoeraserdist, sqrtf(40 * 40 + 3000 * 3000), 1e-1);

	// Facing away, only the one behind would lie ahead of the view.
	pl.varek2.unk1c = {{{0, 0, 1}}};
	vazadiroChooseTarget();
	EXPECT_EQ(pl.autoerasertarget, &props[0]);

	pl.gunctrl.weaponnum = WEAPON_DORAVE4;
	vazadiroChooseTarget();
	EXPECT_EQ(pl.autoerasertarget, nullptr);
	EXPECT_EQ(pl.autoeraserdist, -1);
	// TearDown clears g_ChrSlots but not this count, and a later walk over 4 slots would then read
	// through null.
	s_numslots = 0;
}

} // namespace

// [SECTION] recording fakes

extern "C" {

s32 chrsGetNumSlots(void) { return s_numslots; }

s32 chrCalculateAutoAim(prop *prop, coord *pos, f32 *extent1, f32 *extent2)
{
	*pos = prop->pos;
	extent1[0] = pos->x - 20, extent1[1] = pos->x + 20;
	extent2[0] = pos->y - 20, extent2[1] = pos->y + 20;
	return 1;
}

s32 chrCompareTeams(chrdata *chr1, chrdata *chr2, s32 checktype)
{
	(void)chr2, (void)checktype;
	// Looks up chr1 alone, so the enemy has to be passed first to count as a friend.
	return g_Aim && g_Aim->friends.count(chr1);
}

s32 bmoveIsAutoAimYEnabledForCurrentWeapon(void) { return g_Aim && g_Aim->yenabled; }
s32 bmoveIsAutoAimXEnabledForCurrentWeapon(void) { return g_Aim && g_Aim->xenabled; }

void bmoveUpdateAutoAimYProp(prop *prop, f32 value)
{
	g_Aim->yprop = prop;
	g_Aim->yvalue = value;
	g_Aim->yupdates++;
}

void bmoveUpdateAutoAimXProp(prop *prop, f32 value)
{
	g_Aim->xprop = prop;
	g_Aim->xvalue = value;
}

// The __wrap_ prefix belongs to the linker's --wrap option, which sends calls of weaponHasFlag
// here. Flags other than 0x80000 read as unset.
s32 __wrap_weaponHasFlag(s32 weaponnum, u32 flag)
{
	(void)weaponnum;
	return g_Aim && g_Aim->gangstaweapon && flag == 0x80000;
}

weaponfunc *__wrap_gsetGetWeaponFunction(gset *gset)
{
	(void)gset;
	// Null stands for a weapon without a function; type 3 is what the auto-aim code takes as
	// melee.
	if (!g_Aim || !g_Aim->melee) {
		return nullptr;
	}
	g_Aim->meleefunc.type = 3;
	return &g_Aim->meleefunc;
}

void bgunGetCrossPos(f32 *x, f32 *y)
{
	*x = 320;
	*y = 240;
}

s32 __wrap_cdTestLos03(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, u32 types, u16 geoflags)
{
	(void)viewpos, (void)rooms, (void)targetpos, (void)types, (void)geoflags;
	return !(g_Aim && g_Aim->blocked);
}

} // extern "C"
