/*
 * Simulants' decisions on a hand-built match: the decision tick's cloaks,
 * team jobs and route replans, goals, pickups, orders with distance keeping,
 * and jumps. Characters are props of the stage's prop array in the match
 * list with their configurations (teams); lying items are objects of the
 * prop chain. The weapon tables, the walk orders (recorded), the texts, the
 * pads and cover points, the rankings, the sweeps and floors of the jump
 * probe and the freeing of collected items are the test's own (link wraps).
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/libsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net.h"

namespace {

// Shared state between the link wraps and the tests. The wraps answer the game code from the
// tables here and append what that code did to the lists. SetUp assigns a fresh World, so a test
// that calls SetUp again for each case has to fill its tables after that call.
struct World {
	aibotweaponpreference prefs[WEAPON_NUM_RUNTIME] = {};
	inventory_ammo ammo[WEAPON_NUM_RUNTIME][2] = {};
	s32 capacity[BOT_NUM_AMMOTYPES] = {};
	// Zero-based, while the wrap that reads it takes slot numbers 1 to 6: setweapons[0] is the
	// weapon of slot 1.
	s32 setweapons[6] = {};
	u32 pairflag[WEAPON_NUM_RUNTIME] = {};
	struct Walk {
		chrdata *chr;
		char kind; /* 'p' go to prop, 'r' go to pos, 'f' run from, 's' stop, 'S' stand */
		coord pos;
		prop *target;
	};
	std::vector<Walk> walks;
	s32 pickers = 0;
	std::vector<pad> pads;
	std::vector<coverdefinition> covers;
	// Runs parallel to covers, as does coverrooms. The cover wraps use one index for all three
	// lists, so they must have the same length.
	std::vector<u16> coverflags;
	std::vector<s16> coverrooms;
	std::vector<s32> rankingslots; /* match indexes, best first */
	f32 obstacle = 0;      /* the height of the ledge ahead; 0 none */
	f32 groundbase = 0;    /* the floor where the simulant stands */
	std::vector<prop *> freed;
	std::vector<s32> sounds;
	std::vector<u32> seeds;
	s32 routes = 0;
} s_W;

// One buffer for all texts. Each lookup overwrites the previous one, so a returned name has to be
// compared before the next name is asked for.
char s_Text[32];

} // namespace

extern "C" {

aibotweaponpreference *__wrap_catalogManagerGetWeaponBotPref(s32 w)
{
	// A weapon the test never configured still gets an entry, with all fields zero. Only a number
	// outside the table gives null.
	return w >= 0 && w < WEAPON_NUM_RUNTIME ? &s_W.prefs[w] : nullptr;
}

inventory_ammo *__wrap_weaponGetAmmoByFunction(u32 w, u32 f)
{
	// A clip size of zero marks a function without ammunition. The helper gun() fills function 0
	// only, so function 1 yields null for the weapons it sets up.
	return w < WEAPON_NUM_RUNTIME && f < 2 && s_W.ammo[w][f].clipsize ? &s_W.ammo[w][f] : nullptr;
}

s32 __wrap_bgunGetCapacityByAmmotype(s32 t)
{
	return t >= 0 && t < BOT_NUM_AMMOTYPES ? s_W.capacity[t] : 0;
}

s32 __wrap_catalogGetMpWeaponNumChecked(s32 idx, s32 *out)
{
	// Slots are one-based to match SetUp, which stores 1 to 6 in g_MpSetup.weapons. A number
	// outside that range returns 0 and leaves the output untouched.
	if (idx < 1 || idx > 6) {
		return 0;
	}
	*out = s_W.setweapons[idx - 1];
	return 1;
}

s32 __wrap_weaponHasFlag(s32 w, u32 flag)
{
	return w >= 0 && w < WEAPON_NUM_RUNTIME && (s_W.pairflag[w] & flag) != 0;
}

s32 __wrap_chrGoToProp(chrdata *chr, prop *p, u32 flags)
{
	(void)flags;
	s_W.walks.push_back({chr, 'p', p->pos, p});
	// The character counts as walking from here on, but its position never changes. A test that
	// needs an arrival sets ACT_STAND itself, and one that needs movement writes the prop's
	// position.
	chr->actiontype = ACT_GOPOS;
	return 1;
}

s32 __wrap_chrGoToRoomPos(chrdata *chr, coord *pos, RoomNum *rooms, u32 flags)
{
	(void)rooms, (void)flags;
	s_W.walks.push_back({chr, 'r', *pos, nullptr});
	chr->actiontype = ACT_GOPOS;
	return 1;
}

s32 __wrap_chrRunFromPos(chrdata *chr, u32 flags, f32 dist, coord *from)
{
	(void)flags, (void)dist;
	// Unlike the two walk orders above, this one and the stop order below only record the call and
	// leave the action type as it was.
	s_W.walks.push_back({chr, 'f', *from, nullptr});
	return 1;
}

s32 __wrap_chrTryStop(chrdata *chr)
{
	s_W.walks.push_back({chr, 's', {}, nullptr});
	return 1;
}

void __wrap_chrStand(chrdata *chr)
{
	s_W.walks.push_back({chr, 'S', {}, nullptr});
	chr->actiontype = ACT_STAND;
}

char *__wrap_langGet(s32 id)
{
	snprintf(s_Text, sizeof(s_Text), "text %d", id);
	return s_Text;
}

void __wrap_amOpenPickTarget(void)
{
	s_W.pickers++;
}

void __wrap_padUnpack(s32 padnum, u32 fields, pad *out)
{
	(void)fields;
	*out = padnum >= 0 && padnum < (s32)s_W.pads.size() ? s_W.pads[(size_t)padnum] : pad{};
	// An unknown pad is handed out zeroed, and a zeroed room would look like room 0. Room -1 keeps
	// it from matching a real room.
	if (padnum < 0 || padnum >= (s32)s_W.pads.size()) {
		out->room = -1;
	}
}

void __wrap_padSetFlag(s32 padnum, u32 flag)
{
	// The checked access throws on a bad pad number, so the test fails at once instead of writing
	// outside the list.
	s_W.pads.at((size_t)padnum).flags |= flag;
}

void __wrap_padUnsetFlag(s32 padnum, u32 flag)
{
	s_W.pads.at((size_t)padnum).flags &= ~flag;
}

s32 __wrap_coverGetCount(void)
{
	return (s32)s_W.covers.size();
}

s32 __wrap_coverUnpack(s32 n, cover *cv)
{
	if (n < 0 || n >= (s32)s_W.covers.size()) {
		return 0;
	}
	// These pointers lead into s_W.covers itself. They hold only as long as the list is not
	// resized or replaced while a cover is in use.
	cv->pos = &s_W.covers[(size_t)n].pos;
	cv->look = &s_W.covers[(size_t)n].look;
	cv->rooms[0] = s_W.coverrooms[(size_t)n];
	cv->rooms[1] = -1;
	cv->flags = s_W.coverflags[(size_t)n];
	return 1;
}

s32 __wrap_coverIsSpecial(cover *cv)
{
	(void)cv;
	return 0;
}

void __wrap_coverSetFlag(s32 n, u32 flag)
{
	s_W.coverflags.at((size_t)n) |= (u16)flag;
}

void __wrap_coverUnsetFlag(s32 n, u32 flag)
{
	s_W.coverflags.at((size_t)n) &= (u16)~flag;
}

s32 __wrap_mpGetPlayerRankings(ranking *rankings)
{
	// Turns the test's match indexes into ranking entries in the same order, best first. An empty
	// list returns 0 and leaves the output array alone.
	s32 n = 0;
	for (s32 i : s_W.rankingslots) {
		rankings[n] = {};
		rankings[n].mpchr = g_MpAllChrConfigPtrs[i];
		n++;
	}
	return n;
}

/* Blocked at the simulant's height when a ledge is ahead; the raised sweep passes over ledges below 50. */
s32 __wrap_cdExamCylMove06(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, f32 width,
	u32 types, s32 checkvertical, f32 ymax, f32 ymin)
{
	(void)pos2, (void)rooms, (void)rooms2, (void)width, (void)types, (void)checkvertical, (void)ymax;
	if (s_W.obstacle <= 0) {
		return 1;
	}
	// Only the lower end of the sweep decides. With the floor at 0 and a ledge of 45, a sweep
	// whose bottom is at 30 is blocked and returns 0, while one whose bottom is at exactly 45
	// passes and returns 1.
	const f32 bottom = pos->y + ymin;
	return bottom >= s_W.groundbase + s_W.obstacle ? 1 : 0;
}

f32 __wrap_cdFindGroundAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol, u8 *floortype)
{
	(void)pos, (void)radius, (void)rooms, (void)floorcol, (void)floortype;
	// The answer does not depend on the position asked about: it is the top of the ledge, or the
	// plain floor when no ledge is set.
	return s_W.groundbase + s_W.obstacle;
}

void __wrap_func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	(void)pos, (void)newpos;
	newrooms[0] = rooms[0];
	newrooms[1] = -1;
}

s32 __wrap_cdTestLos05(const coord *a, const RoomNum *ar, const coord *b, const RoomNum *br, u32 types, u32 geo)
{
	(void)a, (void)ar, (void)b, (void)br, (void)types, (void)geo;
	// Sight is clear between any two points, so walls play no part in what the simulants see in
	// these tests.
	return 1;
}

s32 __wrap_objCanPickupFromSafe(defaultobj *obj)
{
	(void)obj;
	return 1;
}

s32 __wrap_func0f085194(defaultobj *obj)
{
	return obj->type == OBJTYPE_WEAPON || obj->type == OBJTYPE_AMMOCRATE || obj->type == OBJTYPE_MULTIAMMOCRATE
		|| obj->type == OBJTYPE_SHIELD;
}

s32 __wrap_weaponGetPickupAmmoQty(weaponobj *w)
{
	(void)w;
	// A fixed amount for each weapon keeps the sums in the pickup tests simple: two weapons
	// collected for their ammunition add 20.
	return 10;
}

s32 __wrap_ammocrateGetPickupAmmoQty(ammocrateobj *c)
{
	(void)c;
	return 20;
}

void __wrap_objFree(defaultobj *obj, s32 freeprop, s32 canregen)
{
	(void)freeprop, (void)canregen;
	// The object is only noted, not released, so a test can still read its flags after the
	// collection.
	s_W.freed.push_back(obj->prop);
}

void __wrap_weaponPlayPickupSound(s32 w)
{
	// The negative sign keeps weapon pickup sounds apart from the sound numbers that the next wrap
	// adds to the same list.
	s_W.sounds.push_back(-w);
}

s32 __wrap_psCreate(struct audiochannel *channel, prop *p, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
	s32 type, coord *pos, f32 a, RoomNum *rooms, s32 room, f32 b, f32 c, f32 d)
{
	(void)channel, (void)p, (void)padnum, (void)vol, (void)flags, (void)flags2, (void)type, (void)pos, (void)a,
		(void)rooms, (void)room, (void)b, (void)c, (void)d;
	s_W.sounds.push_back(soundnum);
	return 0;
}

waypoint *__wrap_waypointFindClosestToPos(coord *pos, RoomNum *rooms)
{
	(void)pos, (void)rooms;
	// Every position resolves to this one waypoint. Routes are therefore only counted, never
	// really searched, and no waypoint graph has to be built.
	static waypoint any = {0, nullptr, 0, 0};
	return &any;
}

s32 __wrap_navFindRoute(waypoint *from, waypoint *to, waypoint **arr, s32 arrlen)
{
	(void)from, (void)to, (void)arrlen;
	// The replan test compares this counter before and after a tick to see whether the simulant
	// looked for a route. The route handed back is an empty list ended by null.
	s_W.routes++;
	arr[0] = nullptr;
	return 1;
}

void __wrap_navSetSeed(u32 upper, u32 lower)
{
	(void)lower;
	s_W.seeds.push_back(upper);
}

} // extern "C"

namespace {

// Size of the prop array that characters and items share. Characters fill it from the front and
// items from the back, so the two ranges must not meet.
constexpr s32 kMax = 40;

/* Characters 0..n-1 as props 0..n-1, all in the match list with a configuration; items from prop kMax-1 down. */
class BotGoals : public ::testing::Test {
protected:
	prop m_props[kMax] = {};
	chrdata m_chrs[kMax] = {};
	aibot m_bots[kMax] = {};
	mpchrconfig m_cfgs[kMax] = {};
	s32 m_ammo[kMax][BOT_NUM_AMMOTYPES] = {};
	invitem m_items[kMax][BOT_INV_SIZE] = {};
	weaponobj m_weapons[8] = {};
	ammocrateobj m_crates[4] = {};
	shieldobj m_shields[2] = {};
	// The next free prop for an item. SetUp does not wind it back, so items placed after repeated
	// SetUp calls in one test go on using up props and weapon records. The reach test, with four
	// cases, takes props 39 to 36.
	s32 m_nextitem = kMax - 1;
	waypoint m_waypoints[16] = {};

	// Builds an empty combat match with no characters, players or items. Tests with a case table
	// call it again for each case, so it must reset everything an earlier case could have changed,
	// the random seed included.
	void SetUp() override
	{
		s_W = World{};
		g_Vars.props = m_props;
		g_Vars.maxprops = kMax;
		g_Vars.activeprops = nullptr;
		g_Vars.pausedprops = nullptr;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.mplayerisrunning = 1;
		g_Vars.lvframe60 = 1000;
		g_Vars.lvframenum = 1000;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1;
		g_Vars.lvmpbotlevel = 1;
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_MpSetup.options = 0;
		g_MpSetup.scenario = MPSCENARIO_COMBAT;
		for (s32 i = 0; i < 6; i++) {
			// Slot i holds the number i + 1, which the weapon set wrap maps back to setweapons[i].
			g_MpSetup.weapons[i] = (u8)(i + 1);
		}
		g_MpNumChrs = 0;
		g_BotCount = 0;
		g_NetMode = 0;
		memset(&g_ScenarioData, 0, sizeof(g_ScenarioData));
		// The memset above leaves 0 here, which would read as room 0. The value -1 means there is
		// no hill until a test names one.
		g_ScenarioData.koh.hillrooms[0] = -1;
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		g_StageSetup.waypoints = nullptr;
		botJumpReset();
		// A fixed seed makes the draws repeat from run to run. Tests that want other draws seed
		// again after calling SetUp.
		rngSetSeed(12345);
	}

	void TearDown() override
	{
		// The globals point into arrays that belong to the fixture object, which is destroyed
		// after each test. They have to be dropped here, or the next user of the globals would
		// follow dangling pointers.
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		g_Vars.activeprops = nullptr;
		g_MpNumChrs = 0;
		g_BotCount = 0;
		g_StageSetup.waypoints = nullptr;
		for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
			g_MpAllChrPtrs[i] = nullptr;
			g_MpAllChrConfigPtrs[i] = nullptr;
		}
		botmgrRemoveAll();
	}

	// Sets up character i as prop i, chrnum i and slot i of the match list, so a single number
	// serves as prop number and as player number throughout the tests. Calling it again for the
	// same i starts that character afresh.
	chrdata *chr(s32 i, f32 x, f32 z, bool simulant, s32 type = BOTTYPE_NORMAL, s32 diff = BOTDIFF_NORMAL, u8 team = 0)
	{
		prop *p = &m_props[i];
		chrdata *c = &m_chrs[i];
		memset(p, 0, sizeof(*p));
		memset(c, 0, sizeof(*c));
		memset(&m_bots[i], 0, sizeof(m_bots[i]));
		p->type = PROPTYPE_CHR;
		p->chr = c;
		p->pos = {x, 0, z};
		p->rooms[0] = 1;
		p->rooms[1] = -1;
		c->prop = p;
		c->chrnum = (s16)i;
		c->actiontype = ACT_STAND;
		c->height = 185;
		c->radius = 20;
		c->maxdamage = 8;
		c->target = -1;
		// With teams on, the bit comes from the team number, otherwise from the index: character 2
		// gets the value 4 without teams. The team option must therefore be set before the first
		// character is made.
		c->team = (u8)(g_MpSetup.options & MPOPTION_TEAMSENABLED ? 1 << team : 1 << i);
		c->myaction = SIMGOAL_DECIDE;
		m_cfgs[i] = {};
		m_cfgs[i].team = team;
		g_MpAllChrPtrs[i] = c;
		g_MpAllChrConfigPtrs[i] = &m_cfgs[i];
		// The count follows the highest index, not the number of calls. Indexes should be filled
		// without gaps, because the slots below the count are taken as part of the match.
		if (g_MpNumChrs <= i) {
			g_MpNumChrs = i + 1;
		}
		if (simulant) {
			aibot *a = &m_bots[i];
			// Configurations are handed out in the order the simulants are created, not by
			// character index. In a match whose simulants are characters 4 to 11, character 4 gets
			// configuration 0.
			mpbotconfig *cfg = &g_BotConfigsArray[g_BotCount];
			cfg->type = (u8)type;
			cfg->difficulty = (u8)diff;
			a->config = cfg;
			a->aibotnum = (s16)g_BotCount;
			memset(m_ammo[i], 0, sizeof(m_ammo[i]));
			a->ammoheld = m_ammo[i];
			a->items = m_items[i];
			a->maxitems = BOT_INV_SIZE;
			// An invitem cleared to zero is not yet marked as empty, so each slot gets the type
			// NONE explicitly.
			for (invitem &it : m_items[i]) {
				it = invitem{};
				it.type = INVITEMTYPE_NONE;
			}
			a->weaponnum = WEAPON_UNARMED;
			a->ismeleeweapon = 1;
			a->command = SIMCMD_FREE;
			// In these reference fields -1 stands for nobody or nothing. Zero would name
			// character, pad or cover 0.
			a->attackpropnum = a->followprotectpropnum = -1;
			a->attackingplayernum = a->followingplayernum = -1;
			a->lastkilledbyplayernum = a->feudplayernum = -1;
			a->hillpadnum = a->hillcovernum = -1;
			a->lastknownhill = -1;
			a->distmode = -1;
			a->random3ttl60 = -1;
			// The long lifetimes keep random1 and random2 from being drawn anew during a short
			// test, so the values a test writes there stay in force. The cloak test relies on
			// this.
			a->random2ttl60 = 100000;
			a->random1ttl60 = 100000;
			a->targetlastseen60 = a->lastseenanytarget60 = -1;
			for (s32 k = 0; k < BOT_MAX_MPCHRS; k++) {
				// This is 2 to the power of 32, far beyond any distance used here, so a character
				// nobody has measured yet counts as out of range. The follow test writes the
				// distances it needs.
				a->chrdistances[k] = 4294967296.0f;
				a->chrslastseen60[k] = -1;
				a->chrnumsbydistanceasc[k] = -1;
				a->chrrooms[k] = -1;
			}
			c->aibot = a;
			g_MpBotChrPtrs[g_BotCount++] = c;
		}
		return c;
	}

	void link(prop *p)
	{
		// Items go to the front of the chain, so the one placed last is met first when the chain
		// is walked.
		p->next = g_Vars.activeprops;
		p->prev = nullptr;
		if (g_Vars.activeprops) {
			g_Vars.activeprops->prev = p;
		}
		g_Vars.activeprops = p;
	}

	/* A lying weapon at (x, 0, z) from pad padnum. */
	prop *lyingWeapon(s32 w, f32 x, f32 z, s16 padnum = 0)
	{
		// The record index must be worked out before the next line lowers m_nextitem. The first
		// item gets record 0 and prop 39, the second record 1 and prop 38. There are eight
		// records, and a shield also uses up a number.
		weaponobj *o = &m_weapons[kMax - 1 - m_nextitem];
		prop *p = &m_props[m_nextitem--];
		*o = weaponobj{};
		*p = prop{};
		o->base.type = OBJTYPE_WEAPON;
		o->base.prop = p;
		o->base.pad = padnum;
		o->base.flags = OBJFLAG_COLLECTABLE;
		o->gunsettings.weaponnum = (u8)w;
		p->type = PROPTYPE_WEAPON;
		p->obj = &o->base;
		p->pos = {x, 0, z};
		p->rooms[0] = 1;
		p->rooms[1] = -1;
		link(p);
		return p;
	}

	prop *lyingShield(f32 amount, f32 x, f32 z)
	{
		// All shields share this one record, so placing a second shield takes over the object of
		// the first. Tests can have one shield lying at a time.
		shieldobj *o = &m_shields[0];
		prop *p = &m_props[m_nextitem--];
		*o = shieldobj{};
		*p = prop{};
		o->base.type = OBJTYPE_SHIELD;
		o->base.prop = p;
		o->amount = amount;
		p->type = PROPTYPE_OBJ;
		p->obj = &o->base;
		p->pos = {x, 0, z};
		p->rooms[0] = 1;
		p->rooms[1] = -1;
		link(p);
		return p;
	}

	/* A gun with one function, its ammunition type, clip, capacity and ammo goals. */
	static void gun(s32 w, s32 ammotype, s32 clip, s32 cap, u8 score, u16 target, u16 critical)
	{
		// Writes only to s_W, so it has to run after SetUp. The capacity belongs to the ammunition
		// type: two guns of the same type share the value given last.
		s_W.ammo[w][0].type = (u32)ammotype;
		s_W.ammo[w][0].clipsize = (s16)clip;
		s_W.capacity[ammotype] = cap;
		aibotweaponpreference &p = s_W.prefs[w];
		p.unk00 = p.unk01 = score;
		p.haspriammogoal = 1;
		p.targetammopri = target;
		p.criticalammopri = critical;
	}

	static s32 walksOf(chrdata *c, char kind)
	{
		s32 n = 0;
		for (const auto &w : s_W.walks) {
			n += w.chr == c && w.kind == kind;
		}
		return n;
	}
};

// [SECTION] orders and their names

TEST_F(BotGoals, CommandNamesComeFromTheTextTableAndUnknownOnesNameCommandFour)
{
	// Command 7 yields text 22710. Numbers without a name of their own, such as 14 and 99, all
	// yield 22707, the text of command four.
	struct Case {
		s32 command;
		const char *text;
	} cases[] = {
		{SIMCMD_FOLLOW, "text 22703"}, {7, "text 22710"}, {SIMCMD_GUARDCASE, "text 22737"},
		{SIMCMD_PROTECT, "text 22742"}, {99, "text 22707"}, {14, "text 22707"},
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(botGetCommandName(c.command), c.text) << "command " << c.command;
	}
}

TEST_F(BotGoals, OrdersStoreTheirTargetOrPlaceAndForceADecision)
{
	chrdata *b = chr(0, 0, 0, true);
	chrdata *human = chr(1, 500, 0, false);
	aibot *a = b->aibot;
	botApplyFollow(b, human->prop);
	EXPECT_EQ(a->command, SIMCMD_FOLLOW);
	// The order stores the index of the prop, not a pointer. The human is character 1 and
	// therefore prop 1.
	EXPECT_EQ(a->followprotectpropnum, 1);
	EXPECT_EQ(a->forcemainloop, 1);

	a->forcemainloop = 0;
	botApplyAttack(b, lyingWeapon(WEAPON_AR34, 0, 0));
	EXPECT_EQ(a->command, SIMCMD_FREE) << "a prop that is no character clears the order";
	EXPECT_EQ(a->attackpropnum, -1);
	EXPECT_EQ(a->followprotectpropnum, -1);
	EXPECT_EQ(a->forcemainloop, 1);

	coord pos = {10, 20, 30};
	RoomNum rooms[3] = {5, 6, -1};
	botApplyHold(b, &pos, rooms, 1.5f);
	EXPECT_EQ(a->command, SIMCMD_HOLD);
	EXPECT_EQ(a->defendholdpos.z, 30);
	EXPECT_EQ(a->defendholdrooms[0], 5);
	EXPECT_EQ(a->defendholdrot, 1.5f);

	// The active menu's attack order opens the target picker and changes nothing yet.
	player pl = {};
	pl.prop = human->prop;
	// Orders from the menu act on behalf of the current player: the protect order below takes this
	// player's prop as the one to protect, hence prop number 1.
	g_Vars.currentplayer = &pl;
	botcmdApply(b, SIMCMD_ATTACK);
	EXPECT_EQ(s_W.pickers, 1);
	EXPECT_EQ(a->command, SIMCMD_HOLD);
	botcmdApply(b, SIMCMD_PROTECT);
	EXPECT_EQ(a->command, SIMCMD_PROTECT);
	EXPECT_EQ(a->followprotectpropnum, 1);
	botcmdApply(b, SIMCMD_TAKEHILL);
	EXPECT_EQ(a->command, SIMCMD_TAKEHILL);
	// The standing order is what the active menu lights; a character without a simulant record has none.
	EXPECT_EQ(botGetCommand(b), SIMCMD_TAKEHILL);
	EXPECT_EQ(botGetCommand(human), -1);
	EXPECT_EQ(botGetCommand(nullptr), -1);
	// The player is a local variable and TearDown does not reset this pointer, so it has to be
	// cleared before the test ends.
	g_Vars.currentplayer = nullptr;

	// Nothing happens to a character without simulant record.
	botApplyFollow(human, b->prop);
	EXPECT_EQ(human->aibot, nullptr);
}

TEST_F(BotGoals, ALeaderWhoLeftTheMatchFreesTheFollowerWhichDecidesAgain)
{
	chrdata *b = chr(0, 0, 0, true);
	chrdata *human = chr(1, 300, 0, false);
	botApplyFollow(b, human->prop);
	botChooseGoal(b);
	EXPECT_EQ(b->myaction, SIMGOAL_FOLLOW);
	EXPECT_EQ(b->aibot->followingplayernum, 1);

	// The human leaves: its prop is freed.
	human->prop->type = 0;
	// The stored prop number 1 is still a valid index, but no character stands behind it any more.
	// The follower has to notice that and let go of the order.
	human->prop->chr = nullptr;
	g_MpAllChrPtrs[1] = nullptr;
	b->aibot->forcemainloop = 1;
	botChooseGoal(b);
	EXPECT_EQ(b->aibot->command, SIMCMD_FREE);
	EXPECT_EQ(b->aibot->followprotectpropnum, -1);
	EXPECT_EQ(b->aibot->forcemainloop, 1) << "a new decision is forced";
}

// [SECTION] distance keeping

TEST_F(BotGoals, DistanceBandsByRowDifficultyAndSight)
{
	struct Case {
		const char *name;
		s32 diff;
		f32 dist;
		s32 mode;
		char act;
	} cases[] = {
		{"Normal at 300 of row 3 backs off", BOTDIFF_NORMAL, 300, SIMDIST_BACKOFF, 'f'},
		{"Meat keeps a minimum of 210", BOTDIFF_MEAT, 300, SIMDIST_HOLD, 's'},
		{"Meat backs off below 210", BOTDIFF_MEAT, 200, SIMDIST_BACKOFF, 'f'},
		{"Easy keeps a minimum of 300", BOTDIFF_EASY, 310, SIMDIST_HOLD, 's'},
		{"beyond the band it approaches", BOTDIFF_NORMAL, 1300, SIMDIST_APPROACH, 'p'},
		{"beyond the far limit too", BOTDIFF_NORMAL, 5000, SIMDIST_FARAPPROACH, 'p'},
	};
	for (const Case &c : cases) {
		// The preferences are part of s_W and are wiped here, so the distance row has to be set
		// again for every case, after this call.
		SetUp();
		s_W.prefs[WEAPON_AR34].pridistconfig = 3; // 600..1200
		chrdata *b = chr(0, 0, 0, true, BOTTYPE_NORMAL, c.diff);
		chr(1, 0, c.dist, false);
		b->aibot->weaponnum = WEAPON_AR34;
		b->aibot->gunfunc = 0;
		b->target = 1;
		b->aibot->targetinsight = 1;
		botcmdTickDistMode(b);
		EXPECT_EQ(b->aibot->distmode, c.mode) << c.name;
		// Each decision gives exactly one movement order. Row 3 spans 600 to 1200, and its minimum
		// drops to 210 for Meat and 300 for Easy. At a distance of 300, Normal therefore runs away
		// while Meat stops.
		ASSERT_EQ(s_W.walks.size(), 1u) << c.name;
		EXPECT_EQ(s_W.walks[0].kind, c.act) << c.name;
		EXPECT_EQ(b->aibot->distmodettl60, 60) << c.name;
		TearDown();
	}
}

TEST_F(BotGoals, TooCloseOutOfSightApproachesThenHoldsForTheOverrideOnceSeen)
{
	std::set<s32> holds;
	for (u32 seed = 1; seed <= 40; seed++) {
		SetUp();
		rngSetSeed(seed);
		s_W.prefs[WEAPON_AR34].pridistconfig = 3;
		chrdata *b = chr(0, 0, 0, true);
		chr(1, 0, 100, false);
		aibot *a = b->aibot;
		a->weaponnum = WEAPON_AR34;
		b->target = 1;
		a->targetinsight = 0;
		botcmdTickDistMode(b);
		EXPECT_EQ(a->distmode, SIMDIST_APPROACH) << "out of sight it walks towards the target";
		ASSERT_EQ(s_W.walks.back().kind, 'p');
		// The countdown is drawn while the target is out of sight, from 20 to 139 frames.
		const s32 countdown = a->distoverridetimer60;
		EXPECT_GE(countdown, 20);
		EXPECT_LE(countdown, 139);
		a->targetinsight = 1;
		s32 held = 0;
		// Each call takes one frame off, as lvupdate60 is 1. A countdown of 20 gives 19 calls that
		// hold, and the 20th backs off. The limit of 200 lies above the largest draw of 139, so
		// the loop always has room to finish.
		for (s32 f = 0; f < 200 && a->distmode != SIMDIST_BACKOFF; f++) {
			botcmdTickDistMode(b);
			held += a->distmode == SIMDIST_HOLD;
		}
		EXPECT_EQ(a->distmode, SIMDIST_BACKOFF) << "seen and too close, it backs off once the countdown runs out";
		EXPECT_EQ(held, countdown - 1) << "it holds while the countdown stays above the frame step";
		holds.insert(held);
		TearDown();
	}
	// One fixed countdown would give a set of size 1. More than five different lengths over forty
	// seeds show that it varies.
	EXPECT_GT(holds.size(), 5u) << "the countdown is drawn";
}

TEST_F(BotGoals, AReferenceFallenOutOfTheWorldFreezesTheMode)
{
	chrdata *b = chr(0, 0, 0, true);
	chrdata *t = chr(1, 0, 5000, false);
	b->target = 1;
	b->aibot->targetinsight = 1;
	// Hold is set on purpose: with the target 5000 away a normal update would switch to approach.
	// That the mode stays at hold and no walk is recorded shows the update was skipped.
	b->aibot->distmode = SIMDIST_HOLD;
	t->ground = -20001;
	botcmdTickDistMode(b);
	EXPECT_EQ(b->aibot->distmode, SIMDIST_HOLD);
	EXPECT_TRUE(s_W.walks.empty());
	t->ground = -20000;
	botcmdTickDistMode(b);
	EXPECT_EQ(b->aibot->distmode, SIMDIST_APPROACH) << "at -20000 it still has ground";
}

TEST_F(BotGoals, AMeleeFollowerEngagesATargetNearItsLeaderAndOtherwiseKeepsToTheLeader)
{
	struct Case {
		const char *name;
		f32 targetz;
		prop *expected; /* index: 1 leader, 2 target */
		s32 ref;
	} cases[] = {
		{"a target 400 from the leader is engaged", 1400, nullptr, 2},
		{"a target 600 from the leader is not", 1600, nullptr, 1},
	};
	// The leader stands at z 1000, so targets at 1400 and 1600 are 400 and 600 away from it. The
	// prop in the recorded walk tells whom the simulant chose: number 2 is the target, number 1
	// the leader.
	for (const Case &c : cases) {
		SetUp();
		g_MpSetup.options = MPOPTION_TEAMSENABLED;
		chrdata *b = chr(0, 0, 0, true, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 1);
		chr(1, 0, 1000, false, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 1);
		chr(2, 0, c.targetz, false, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 2);
		aibot *a = b->aibot;
		a->weaponnum = WEAPON_UNARMED; // row 0
		b->myaction = SIMGOAL_FOLLOW;
		a->followingplayernum = 1;
		a->chrsinsight[1] = 1;
		b->target = 2;
		a->targetinsight = 1;
		botcmdTickDistMode(b);
		ASSERT_EQ(s_W.walks.size(), 1u) << c.name;
		EXPECT_EQ(s_W.walks[0].kind, 'p') << c.name;
		EXPECT_EQ(s_W.walks[0].target, &m_props[c.ref]) << c.name;
		TearDown();
	}
	// Within 250 of the leader it stands (row 6).
	SetUp();
	chrdata *b = chr(0, 0, 0, true);
	chr(1, 0, 200, false);
	b->myaction = SIMGOAL_FOLLOW;
	b->aibot->followingplayernum = 1;
	b->aibot->chrsinsight[1] = 1;
	botcmdTickDistMode(b);
	EXPECT_EQ(b->aibot->distmode, SIMDIST_HOLD);
}

// [SECTION] goals

TEST_F(BotGoals, FollowChainsThatLoopAreRefused)
{
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	chrdata *a = chr(0, 0, 0, true);
	chrdata *b = chr(1, 100, 0, true);
	chrdata *c = chr(2, 200, 0, true);
	chrdata *d = chr(3, 300, 0, true);
	// A character counts as following only while its action is FOLLOW; the player number alone is
	// not enough. That is why b, still deciding, ends the chain in the checks below.
	a->myaction = SIMGOAL_FOLLOW;
	a->aibot->followingplayernum = 1;
	EXPECT_EQ(botCanFollow(b, a), 0) << "b following a that follows b";
	EXPECT_EQ(botCanFollow(c, a), 1) << "c following a that follows b that is free";
	b->myaction = SIMGOAL_FOLLOW;
	b->aibot->followingplayernum = 0; // a and b follow each other (orders skip the test)
	// Starting at a, the chain runs a, b, a, b without ever meeting c. A test that only looked for
	// c would never end, so the search has to stop by itself and refuse.
	EXPECT_EQ(botCanFollow(c, a), 0) << "a loop that never reaches c is refused too";
	EXPECT_EQ(botCanFollow(d, c), 1);

	// The search refuses the loop and takes the other teammate.
	b->myaction = SIMGOAL_DECIDE;
	a->aibot->followingplayernum = 1;
	// A chance of 100 takes luck out of the search, which the fixed answers below require.
	b->aibot->followchance = 100;
	b->aibot->chrdistances[0] = 100;
	b->aibot->chrdistances[2] = 200;
	b->aibot->chrdistances[3] = 400;
	// The nearest teammate, a at 100, follows b and is refused. Next comes c at 200, ahead of d at
	// 400. With a range of 150, c is too far as well and the answer is -1.
	EXPECT_EQ(botFindTeammateToFollow(b, 1000), 2);
	EXPECT_EQ(botFindTeammateToFollow(b, 150), -1) << "the nearest allowed one must be within range";
}

TEST_F(BotGoals, AJudgeAttacksTheWorstRankedVisibleOpponent)
{
	chrdata *judge = chr(0, 0, 0, true, BOTTYPE_JUDGE);
	chr(1, 100, 0, false);
	chr(2, 200, 0, false);
	chrdata *c3 = chr(3, 300, 0, false);
	// Best first, so the search runs from the end: character 1 is worst and is attacked. Once it
	// is dead, character 3 is next. Character 0 in this list is the judge itself.
	s_W.rankingslots = {2, 0, 3, 1};
	botChooseGoal(judge);
	EXPECT_EQ(judge->myaction, SIMGOAL_ATTACK);
	EXPECT_EQ(judge->aibot->attackingplayernum, 1);
	EXPECT_EQ(judge->aibot->abortattacktimer60, -1);

	// A dead one is passed over.
	m_chrs[1].actiontype = ACT_DEAD;
	// The action goes back to DECIDE so that the judge makes a new choice instead of keeping its
	// attack.
	judge->myaction = SIMGOAL_DECIDE;
	botChooseGoal(judge);
	EXPECT_EQ(judge->aibot->attackingplayernum, 3);
	(void)c3;
}

TEST_F(BotGoals, EveryHillPlaceInUseGivesOneAndClearsTheFlags)
{
	s_W.pads.resize(4);
	for (s32 i = 0; i < 4; i++) {
		s_W.pads[(size_t)i].room = i < 3 ? 7 : 8;
		s_W.pads[(size_t)i].pos = {(f32)i * 100, 0, 0};
		s_W.pads[(size_t)i].look = {0, 0, 1};
		s_W.pads[(size_t)i].flags = BOT_PADFLAG_CHOSEN;
		m_waypoints[i].padnum = i;
	}
	// A pad number of -1 ends the waypoint list. Without it the search would run on into the
	// unused waypoints, whose pad number is 0.
	m_waypoints[4].padnum = -1;
	g_StageSetup.waypoints = m_waypoints;
	s_W.covers = {{{5, 0, 5}, {1, 0, 0}, 0, 0}, {{6, 0, 6}, {1, 0, 0}, 0, 0}};
	s_W.coverrooms = {7, 7};
	s_W.coverflags = {BOT_COVERFLAG_CHOSEN, BOT_COVERFLAG_CHOSEN};
	coord pos;
	f32 angle;
	// Starting from -2 shows that both outputs are written: a found place gives an index in one of
	// them and -1 in the other.
	s32 padnum = -2, covernum = -2;
	ASSERT_EQ(botroomFindPos(7, &pos, &angle, &padnum, &covernum), 1);
	EXPECT_TRUE((padnum >= 0 && padnum < 3 && covernum == -1) || (padnum == -1 && covernum >= 0 && covernum < 2));
	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(s_W.pads[(size_t)i].flags & BOT_PADFLAG_CHOSEN, 0u) << "pad " << i;
	}
	EXPECT_NE(s_W.pads[3].flags & BOT_PADFLAG_CHOSEN, 0u) << "another room's pad keeps its flag";
	EXPECT_EQ(s_W.coverflags[0] | s_W.coverflags[1], 0);

	// With one place free, only that one is taken.
	s_W.pads[0].flags = s_W.pads[2].flags = BOT_PADFLAG_CHOSEN;
	s_W.coverflags = {BOT_COVERFLAG_CHOSEN, BOT_COVERFLAG_CHOSEN};
	for (s32 k = 0; k < 10; k++) {
		ASSERT_EQ(botroomFindPos(7, &pos, &angle, &padnum, &covernum), 1);
		EXPECT_EQ(padnum, 1);
		EXPECT_EQ(covernum, -1);
		EXPECT_EQ(pos.x, 100);
	}
	EXPECT_EQ(botroomFindPos(9, &pos, &angle, &padnum, &covernum), 0) << "a room without places";
}

TEST_F(BotGoals, ADefenderPushedOffItsSpotWalksBackOnlyWhenItsReturnTimerRunsOut)
{
	chrdata *b = chr(0, 0, 0, true);
	aibot *a = b->aibot;
	coord spot = {0, 0, 0};
	RoomNum rooms[2] = {1, -1};
	botApplyDefend(b, &spot, rooms, 0);
	botChooseGoal(b);
	ASSERT_EQ(b->myaction, SIMGOAL_DEFEND);
	// The walk order left the action at ACT_GOPOS. Standing on the spot is what the next check
	// takes as arrival, and it then loads the return timer with 60.
	b->actiontype = ACT_STAND; // arrived
	botCheckGoal(b);
	EXPECT_EQ(a->returntodefendtimer60, 60);
	s_W.walks.clear();
	b->prop->pos.x = 50; // pushed
	s32 frames = 0;
	// Each check takes one frame off the timer, so the order to walk back comes with the 60th. The
	// limit of 200 ends the loop if no order is given.
	while (walksOf(b, 'r') == 0 && frames < 200) {
		botCheckGoal(b);
		frames++;
	}
	EXPECT_EQ(frames, 60);
	EXPECT_EQ(b->myaction, SIMGOAL_DEFEND);
}

TEST_F(BotGoals, AKazeThatSeesItsTargetAttacksIt)
{
	chrdata *b = chr(0, 0, 0, true, BOTTYPE_KAZE);
	chr(1, 0, 500, false);
	b->target = 1;
	b->aibot->targetinsight = 1;
	botChooseGoal(b);
	EXPECT_EQ(b->myaction, SIMGOAL_ATTACK);
	EXPECT_EQ(b->aibot->attackingplayernum, 1);
}

// [SECTION] pickups

TEST_F(BotGoals, AClaimedWeaponIsNotChosenUntilTheClaimIsCleared)
{
	gun(WEAPON_AR34, 3, 30, 200, 50, 60, 20);
	s_W.setweapons[0] = WEAPON_AR34;
	chrdata *b = chr(0, 0, 0, true);
	prop *w = lyingWeapon(WEAPON_AR34, 500, 0);
	s32 found = 0;
	for (s32 k = 0; k < 32; k++) {
		found += botFindAnyPickup(b) == w;
	}
	// About 30 hits are expected in 32 tries at 15/16, so the bound of 20 leaves ample room for
	// the random misses.
	EXPECT_GT(found, 20) << "offered with chance 15/16";
	w->obj->flags3 |= BOT_OBJFLAG3_CLAIMED;
	for (s32 k = 0; k < 32; k++) {
		EXPECT_EQ(botFindAnyPickup(b), nullptr);
	}
	// Collection clears the claim.
	b->prop->pos.z = 0;
	// The weapon moves to within 100, the reach for a simulant on screen, which applies because
	// cheap is 0.
	w->pos = {50, 0, 0};
	b->aibot->cheap = 0;
	EXPECT_EQ(botTestPropForPickup(w, b), 1);
	EXPECT_EQ(w->obj->flags3 & BOT_OBJFLAG3_CLAIMED, 0u);
}

TEST_F(BotGoals, AFetchOnItsLastLegClaimsThePickupAndAnyOtherWalkRestarts)
{
	chrdata *b = chr(0, 0, 0, true);
	prop *w = lyingWeapon(WEAPON_AR34, 500, 0);
	static waypoint wp = {0, nullptr, 0, 0};
	b->actiontype = ACT_GOPOS;
	b->act_gopos.endpos = {500, 0, 0};
	b->act_gopos.endrooms[0] = 1;
	b->act_gopos.endrooms[1] = -1;
	b->act_gopos.flags = 2;
	b->act_gopos.curindex = 0;
	b->act_gopos.waypoints[0] = &wp;
	// The route has one waypoint and then null. While curindex is 0 the simulant still heads for
	// that waypoint. At 1 it has reached the null entry, which is the last leg to the pickup
	// itself.
	b->act_gopos.waypoints[1] = nullptr;

	botCheckFetch(b);
	EXPECT_EQ(walksOf(b, 'r'), 1) << "not fetching: the walk restarts to its end";
	EXPECT_EQ(s_W.walks.back().pos.x, 500);

	b->myaction = SIMGOAL_FETCH;
	b->aibot->gotoprop = w;
	botCheckFetch(b);
	EXPECT_EQ(w->obj->flags3 & BOT_OBJFLAG3_CLAIMED, 0u) << "not yet on the last leg";
	EXPECT_EQ(b->aibot->forcemainloop, 1);
	// The earlier check has already set this, so it is cleared to show that the check on the last
	// leg sets it too.
	b->aibot->forcemainloop = 0;
	b->act_gopos.curindex = 1;
	botCheckFetch(b);
	EXPECT_NE(w->obj->flags3 & BOT_OBJFLAG3_CLAIMED, 0u);
	EXPECT_EQ(b->aibot->forcemainloop, 1);
	EXPECT_EQ(walksOf(b, 'r'), 1);
}

TEST_F(BotGoals, DefaultSearchFindsNothingWhileTheBestHeldWeaponIsStocked)
{
	gun(WEAPON_AR34, 3, 30, 200, 50, 60, 20);
	gun(WEAPON_SNIPERRIFLE, 5, 8, 40, 70, 20, 5);
	s_W.setweapons[0] = WEAPON_AR34;
	s_W.setweapons[1] = WEAPON_SNIPERRIFLE;
	chrdata *b = chr(0, 0, 0, true);
	botinvGiveSingleWeapon(b, WEAPON_SNIPERRIFLE);
	lyingWeapon(WEAPON_AR34, 300, 0);
	lyingWeapon(WEAPON_SNIPERRIFLE, 400, 0);
	// The rifle scores 70 against 50 and its target is 20 rounds of type 5. With exactly 20
	// nothing is wanted; with 10 the simulant looks for more.
	b->aibot->ammoheld[5] = 20;
	for (s32 k = 0; k < 16; k++) {
		EXPECT_EQ(botFindDefaultPickup(b), nullptr);
	}
	b->aibot->ammoheld[5] = 10; // below the target of 20
	s32 found = 0;
	for (s32 k = 0; k < 16; k++) {
		// Props are handed out from 39 down, so the second item placed, the rifle, is number 38.
		found += botFindDefaultPickup(b) == &m_props[kMax - 2];
	}
	EXPECT_GT(found, 10) << "a weapon of its ammo type tops it up";
}

TEST_F(BotGoals, AMeatSimulantWhoseMoodHasLowBitsZeroOrOneNeverFetchesAShield)
{
	s_W.setweapons[0] = WEAPON_MPSHIELD;
	s_W.prefs[WEAPON_MPSHIELD].unk00 = s_W.prefs[WEAPON_MPSHIELD].unk01 = 10;
	struct Case {
		// Only the lowest three bits count: 8 and 9 behave like 0 and 1, while 2, 3 and 7 allow
		// the fetch.
		u32 random2;
		bool fetches;
	} cases[] = {{0, false}, {1, false}, {8, false}, {9, false}, {2, true}, {3, true}, {7, true}};
	for (const Case &c : cases) {
		SetUp();
		s_W.setweapons[0] = WEAPON_MPSHIELD;
		s_W.prefs[WEAPON_MPSHIELD].unk00 = s_W.prefs[WEAPON_MPSHIELD].unk01 = 10;
		chrdata *b = chr(0, 0, 0, true, BOTTYPE_NORMAL, BOTDIFF_MEAT);
		b->aibot->random2 = c.random2;
		b->aibot->randomfrac = 0;
		b->damage = 7.5f; // health 0.5
		prop *sh = lyingShield(4, 300, 0);
		s32 found = 0;
		for (s32 k = 0; k < 16; k++) {
			found += botFindAnyPickup(b) == sh;
		}
		EXPECT_EQ(found > 8, c.fetches) << "random2 " << c.random2;
		TearDown();
	}
}

TEST_F(BotGoals, ReachIs250OffScreenAnd100OnScreen)
{
	struct Case {
		bool cheap;
		f32 dist;
		s32 collected;
	} cases[] = {{true, 200, 1}, {false, 200, 0}, {false, 100, 1}, {true, 251, 0}};
	// A distance of 200 lies between the two reaches, so only the setting of cheap decides there.
	// The limit itself still counts: exactly 100 is collected on screen, and 251 is just outside
	// the larger reach.
	for (const Case &c : cases) {
		SetUp();
		gun(WEAPON_AR34, 3, 30, 200, 50, 60, 20);
		chrdata *b = chr(0, 0, 0, true);
		b->aibot->cheap = c.cheap;
		prop *w = lyingWeapon(WEAPON_AR34, c.dist, 0);
		EXPECT_EQ(botTestPropForPickup(w, b), c.collected) << "cheap " << c.cheap << " at " << c.dist;
		EXPECT_EQ(s_W.freed.size(), (size_t)c.collected);
		TearDown();
	}
}

TEST_F(BotGoals, ASecondCopyFromThePadOfTheFirstGivesOnlyAmmunition)
{
	gun(WEAPON_RADUVU2, 1, 7, 100, 30, 20, 5);
	s_W.pairflag[WEAPON_RADUVU2] = 0x1000;
	chrdata *b = chr(0, 0, 0, true);
	LogMark logs;
	prop *first = lyingWeapon(WEAPON_RADUVU2, 50, 0, 3);
	EXPECT_EQ(botPickupProp(first, b), 1);
	EXPECT_EQ(botinvGetItemType(b, WEAPON_RADUVU2), INVITEMTYPE_WEAP);
	EXPECT_EQ(botinvGetWeaponPad(b, WEAPON_RADUVU2), 3);
	// The result tells what was gained: 1 for a weapon, 2 for ammunition alone. The pad remembered
	// with the first copy decides: a second one from pad 3 adds 10 rounds, while one from pad 4
	// completes the pair.
	prop *again = lyingWeapon(WEAPON_RADUVU2, 50, 0, 3);
	EXPECT_EQ(botPickupProp(again, b), 2);
	EXPECT_EQ(botinvGetItemType(b, WEAPON_RADUVU2), INVITEMTYPE_WEAP) << "still a single one";
	EXPECT_EQ(b->aibot->ammoheld[1], 20) << "the ammunition of both";
	prop *other = lyingWeapon(WEAPON_RADUVU2, 50, 0, 4);
	EXPECT_EQ(botPickupProp(other, b), 1);
	EXPECT_EQ(botinvGetItemType(b, WEAPON_RADUVU2), INVITEMTYPE_DUAL);
	EXPECT_TRUE(logs.count("BOT.PICKUP: chrnum=0 prop=39 kind=weapon result=1") == 1);
	EXPECT_EQ(s_W.freed.size(), 3u);
}

TEST_F(BotGoals, CollectabilityOfKinds)
{
	struct Case {
		s32 weapon;
		u8 func;
		s32 collectable;
	} cases[] = {
		{WEAPON_AR34, 0, 1}, {WEAPON_GRENADE, 0, 0}, {WEAPON_NBOMB, 0, 0}, {WEAPON_GRENADEROUND, 0, 0},
		{WEAPON_TIMEDMINE, 0, 0}, {WEAPON_PROXIMITYMINE, 0, 0}, {WEAPON_REMOTEMINE, 0, 0}, {WEAPON_SKROCKET, 0, 0},
		{WEAPON_DRAGON, 0, 1}, {WEAPON_DRAGON, 1, 0},
	};
	// The weapon number decides for most entries, but the Dragon depends on its function: it can
	// be collected with function 0 and not with function 1.
	for (const Case &c : cases) {
		weaponobj w = {};
		w.base.type = OBJTYPE_WEAPON;
		w.gunsettings.weaponnum = (u8)c.weapon;
		w.gunsettings.weaponfunc = c.func;
		EXPECT_EQ(botIsObjCollectable(&w.base), c.collectable) << "weapon " << c.weapon << " function " << (s32)c.func;
	}
	defaultobj o = {};
	for (u8 t : {OBJTYPE_AMMOCRATE, OBJTYPE_MULTIAMMOCRATE, OBJTYPE_SHIELD}) {
		o.type = t;
		EXPECT_EQ(botIsObjCollectable(&o), 1);
	}
	o.type = OBJTYPE_HAT;
	EXPECT_EQ(botIsObjCollectable(&o), 0);
}

// [SECTION] team jobs and the decision tick

TEST_F(BotGoals, InDevIVivAThirdHunterJoinsWithProbabilityOneHalf)
{
	s32 hunts = 0;
	const s32 runs = 400;
	for (s32 run = 0; run < runs; run++) {
		SetUp();
		// This must follow SetUp, which puts the seed back to 12345. Otherwise all 400 runs would
		// draw the same number.
		rngSetSeed((u32)run * 7919u + 1);
		g_MpSetup.options = MPOPTION_TEAMSENABLED;
		g_MpSetup.scenario = MPSCENARIO_DEVIVIV;
		for (s32 i = 0; i < 4; i++) {
			chr(i, (f32)i * 100, 0, true, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 1)->aibot->teamisonlyai = 1;
		}
		// With a team of four the threshold (4 + 1) / 2 is 2 in whole numbers. Two hunters already
		// meet it, so the third simulant's choice is left to chance.
		m_bots[0].command = m_bots[1].command = SIMCMD_HUNTVICTIM;
		botChooseTeamCommand(&m_chrs[2]);
		hunts += m_bots[2].command == SIMCMD_HUNTVICTIM;
		EXPECT_GE(m_bots[2].commandtimer60, 1200);
		EXPECT_LT(m_bots[2].commandtimer60, 3600);
		// With fewer than (t + 1) / 2 hunting it always hunts.
		m_bots[1].command = m_bots[2].command = SIMCMD_FREE;
		m_bots[3].commandtimer60 = 0;
		botChooseTeamCommand(&m_chrs[3]);
		EXPECT_EQ(m_bots[3].command, SIMCMD_HUNTVICTIM);
		TearDown();
	}
	// Around 200 of the 400 runs should hunt, with a standard deviation of 10. The bounds of 168
	// and 232 lie about three deviations away, and the fixed seeds keep the result the same each
	// time.
	EXPECT_GT(hunts, runs * 42 / 100);
	EXPECT_LT(hunts, runs * 58 / 100);
}

TEST_F(BotGoals, TeamCountsAndTheHill)
{
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	g_MpSetup.scenario = MPSCENARIO_KINGOFTHEHILL;
	g_ScenarioData.koh.hillrooms[0] = 9;
	for (s32 i = 0; i < 3; i++) {
		chr(i, 0, 0, true, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 1);
	}
	for (s32 i = 3; i < 6; i++) {
		chr(i, 0, 0, false, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 2);
	}
	chr(6, 0, 0, false, BOTTYPE_NORMAL, BOTDIFF_NORMAL, 3);
	// Room 9 is the hill. Simulants 0 and 1 stand in it with hill orders, simulant 2 does not.
	// Team 2 has two members inside and team 3 has one, so the largest opposing group is 2, not
	// the sum of 3.
	m_props[0].rooms[0] = m_props[1].rooms[0] = 9;
	m_bots[0].command = SIMCMD_GUARDHILL;
	m_bots[1].command = SIMCMD_TAKEHILL;
	m_bots[2].command = SIMCMD_GUARDHILL; // not in the hill
	m_props[3].rooms[0] = m_props[4].rooms[0] = m_props[6].rooms[0] = 9;
	EXPECT_EQ(botGetTeamSize(&m_chrs[0]), 3);
	EXPECT_EQ(botGetNumTeammatesDefendingHill(&m_chrs[2]), 2);
	EXPECT_EQ(botGetNumOpponentsInHill(&m_chrs[0]), 2) << "the largest other team in the hill";
	// The last argument says whether the asking simulant counts itself. Simulants 0 and 2 guard
	// the hill, so simulant 0 gets 1 without itself and 2 with itself.
	EXPECT_EQ(botGetCountInTeamDoingCommand(&m_chrs[0], SIMCMD_GUARDHILL, 0), 1);
	EXPECT_EQ(botGetCountInTeamDoingCommand(&m_chrs[0], SIMCMD_GUARDHILL, 1), 2);
}

TEST_F(BotGoals, CloakChargeAbove1250SwitchesOnAndBetweenTheThresholdsKeepsTheState)
{
	// random1 giving 1200 + ((r >> 5) mod 1200) = 1250 and (r >> 17) mod 1200 = 1000.
	const u32 r = (1000u << 17) | (850u << 5);
	// The upper part of r also enters this draw: r >> 5 is 4096850, which leaves 50 after division
	// by 1200, and so the threshold is 1250. The value 850 was chosen to make up for that.
	ASSERT_EQ(1200 + (r >> 5) % 1200, 1250u);
	ASSERT_EQ((r >> 17) % 1200, 1000u);
	struct Case {
		s32 charge;
		u8 before, after;
	} cases[] = {{1300, 0, 1}, {1100, 0, 0}, {1100, 1, 1}, {900, 1, 0}};
	// The cloak goes on above 1250 and off below 1000. The charge of 1100 appears with both
	// starting states, because in between the earlier state has to survive.
	for (const Case &c : cases) {
		SetUp();
		chrdata *b = chr(0, 0, 0, true);
		b->aibot->random1 = r;
		b->aibot->ammoheld[20] = c.charge;
		b->aibot->cloakdeviceenabled = c.before;
		botTickUnpaused(b);
		EXPECT_EQ(b->aibot->cloakdeviceenabled, c.after) << "charge " << c.charge << " from " << (s32)c.before;
		TearDown();
	}
}

TEST_F(BotGoals, WithTwelveMatchCharactersEachSimulantReplansEveryTwelveFrames)
{
	for (s32 i = 0; i < 12; i++) {
		chr(i, (f32)i * 1000, 0, i >= 4);
	}
	for (s32 i = 4; i < 12; i++) {
		m_chrs[i].target = (s16)(i == 4 ? 5 : 4);
	}
	std::vector<std::vector<s32>> frames(12);
	for (s32 f = 0; f < 48; f++) {
		g_Vars.lvframenum = 2000 + f;
		g_Vars.lvframe60 = 2000 + f;
		for (s32 i = 4; i < 12; i++) {
			const s32 before = s_W.routes;
			botTickUnpaused(&m_chrs[i]);
			if (s_W.routes > before) {
				frames[(size_t)i].push_back(f);
			}
		}
	}
	for (s32 i = 4; i < 12; i++) {
		if (m_chrs[i].target < 0) {
			continue; // perception may drop a target no one can see
		}
		ASSERT_EQ(frames[(size_t)i].size(), 4u) << "simulant " << i;
		for (size_t k = 1; k < frames[(size_t)i].size(); k++) {
			EXPECT_EQ(frames[(size_t)i][k] - frames[(size_t)i][k - 1], 12);
		}
		// The frame number modulo 12 picks the simulant. Since 2000 leaves 8, simulant 8 replans
		// at f = 0, 12, 24 and 36, and simulant 4 starts at f = 8. That spreads the route searches
		// over the frames and gives four in 48.
		EXPECT_EQ((2000 + frames[(size_t)i][0]) % 12, i);
	}
}

// [SECTION] jumps

class BotJumps : public BotGoals {
protected:
	chrdata *m_b = nullptr;
	void SetUp() override
	{
		// The base call has to come first, because it clears the match options and the characters
		// set up below. Case loops that call SetUp get this version and with it a new simulant.
		BotGoals::SetUp();
		g_MpSetup.options = MPOPTION_BOTJUMPING;
		m_b = chr(0, 0, 0, true);
		m_b->manground = m_b->ground = 0;
		m_b->prop->pos.y = 0;
	}
	void difficulty(s32 d) { m_b->aibot->config->difficulty = (u8)d; }
	/* Evaluates at frames far enough apart for the budget; the jumps made. */
	s32 evals(s32 n)
	{
		s32 jumps = 0;
		for (s32 k = 0; k < n; k++) {
			// A step of 100 frames is well beyond the 30 that must pass between two jumps, so each
			// evaluation is free to jump.
			g_Vars.lvframe60 += 100;
			m_b->fallspeed.y = 0;
			// A jump raises manground to 1. Putting it back on the floor and clearing the speed
			// makes the simulant stand again; otherwise the next evaluation would find it in the
			// air.
			m_b->manground = m_b->ground;
			botJumpTickEval(m_b);
			jumps += m_b->fallspeed.y > 0;
		}
		return jumps;
	}
};

TEST_F(BotJumps, ALedgeAheadGivesTheSpeedOfTheDifficulty)
{
	struct Case {
		s32 diff;
		f32 ledge, speed;
	} cases[] = {
		{BOTDIFF_HARD, 45, 9.7f}, {BOTDIFF_NORMAL, 45, 8.2f}, {BOTDIFF_VANTIS, 45, 9.7f}, {BOTDIFF_HARD, 25, 8.2f},
	};
	for (const Case &c : cases) {
		SetUp();
		difficulty(c.diff);
		s_W.obstacle = c.ledge;
		LogMark logs;
		g_Vars.lvframe60 = 5000;
		botJumpTickEval(m_b);
		EXPECT_FLOAT_EQ(m_b->fallspeed.y, c.speed) << "difficulty " << c.diff << " ledge " << c.ledge;
		EXPECT_EQ(m_b->manground, 1);
		EXPECT_EQ(logs.count("BOT.JUMP: chrnum=0 reason=OBST"), 1u) << c.diff;
		TearDown();
	}
	// A ledge too high for the raised sweep is no obstacle to jump.
	SetUp();
	s_W.obstacle = 70;
	EXPECT_EQ(evals(3), 0);
}

TEST_F(BotJumps, NeverWithTheOptionOff)
{
	g_MpSetup.options = 0;
	s_W.obstacle = 45;
	EXPECT_EQ(evals(10), 0);
}

TEST_F(BotJumps, NoSecondJumpWithinThirtyFrames)
{
	s_W.obstacle = 45;
	g_Vars.lvframe60 = 5000;
	botJumpTickEval(m_b);
	ASSERT_GT(m_b->fallspeed.y, 0);
	s32 next = -1;
	for (s32 f = 1; f <= 40 && next < 0; f++) {
		g_Vars.lvframe60 = 5000 + f;
		// The simulant is put back on the floor every frame, so the waiting time is the only thing
		// left that can hold back the second jump. If none comes within 40 frames, next stays -1
		// and the check fails.
		m_b->fallspeed.y = 0;
		m_b->manground = m_b->ground;
		botJumpTickEval(m_b);
		if (m_b->fallspeed.y > 0) {
			next = f;
		}
	}
	EXPECT_GE(next, 30);
}

TEST_F(BotJumps, ReachJumpsTowardsAnOrderedTargetByThreshold)
{
	struct Case {
		s32 diff;
		f32 height;
		s32 jumps;
	} cases[] = {
		{BOTDIFF_MEAT, 100, 1}, {BOTDIFF_MEAT, 80, 0}, {BOTDIFF_NORMAL, 80, 1}, {BOTDIFF_HARD, 45, 1},
		{BOTDIFF_HARD, 35, 0}, {BOTDIFF_VANTIS, 35, 1},
		{BOTDIFF_MEAT, 130, 0}, {BOTDIFF_NORMAL, 130, 0}, {BOTDIFF_VANTIS, 130, 0},
	};
	for (const Case &c : cases) {
		SetUp();
		difficulty(c.diff);
		chrdata *t = chr(1, 0, 300, false);
		t->manground = c.height;
		// No ledge is set in this test, so a jump can only come from the ordered target standing
		// higher. Normal jumps at 80 where Meat needs more, Vantis already at 35 where Hard does
		// not, and at 130 none of the three tested levels tries.
		m_b->aibot->attackpropnum = 1;
		EXPECT_EQ(evals(1), c.jumps) << "difficulty " << c.diff << " height " << c.height;
		TearDown();
	}
}

TEST_F(BotJumps, ReasonNames)
{
	EXPECT_STREQ(botJumpReasonName(1), "OBST");
	EXPECT_STREQ(botJumpReasonName(2), "REACH");
	EXPECT_STREQ(botJumpReasonName(3), "TACTICAL");
	// Numbers without a name give a fixed text rather than null, so the result can go straight
	// into a log line.
	EXPECT_STREQ(botJumpReasonName(9), "UNKNOWN");
	EXPECT_EQ(botJumpChrIndex(nullptr), -1);
}

} // namespace
