/*
 * Interaction: the search over the props on screen (farthest passing object, a nearer door claiming), reach and
 * cone limits, the stance rules of grabbable objects, the use action by type and network role, the laptop take
 * back, and the prompt's labels and hold times. The neighbours (doors, pickups, menus, sounds, the tag and
 * training look-ups) are answered and recorded by the test.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "actionmap.h"
#include "game/bmove.h"
#include "game/door.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/propinteract.h"
#include "game/propobj.h"
#include "game/weaponobj.h"
#include "lib/vars.h"
#include "net.h"
#include "props/propinteract_local.h"

namespace {

// Tests the interaction search and the use action against scripted neighbours. The __wrap_
// functions take the place of the real ones through the linker's wrap option; they answer from the
// World that w points to and append what they were asked to do to its calls list. The fixture owns
// that World, a player at the origin, and storage for objects and props. A test places objects,
// hands them to screen() in far to near order, runs the search or the use, then checks the chosen
// prop, the recorded calls and their order. SetUp must point w at the World before any wrapped
// function runs.
struct World {
	std::vector<std::string> calls;
	std::vector<s32> tested; // objects whose use test reached the health check
	std::map<s32, defaultobj *> tags;
	prop *door = nullptr;    // the door whose test claims the use
	prop *bike = nullptr;    // the bike the player rides
	s32 crouchpos = 2;
	s32 controlmode = 1;
	bool tourdone = false, alarm = false, los = true, mounts = false;
	s32 pickupop = TICKOP_FREE;
	thrownlaptoplatch *latch = nullptr;
	std::map<s32, std::string> texts;
	textoverride *override = nullptr;
	s32 reserve = 0;
	s32 netop = -1;
	prop *netprop = nullptr;
	bool freedbeforemessage = false;
} *w;

void call(const std::string &s)
{
	w->calls.push_back(s);
}

// Matches whole strings, and calls pile up until a test clears them, so an earlier use can satisfy
// a later check.
bool called(const std::string &s)
{
	for (const std::string &c : w->calls) {
		if (c == s) {
			return true;
		}
	}
	return false;
}

} // namespace

extern "C" {
netbuf g_NetMsgRel;
menudialogdef g_DtDetailsMenuDialog, g_DtListMenuDialog, g_HtDetailsMenuDialog, g_HtListMenuDialog,
	g_FrTrainingInfoInGameMenuDialog, g_FrWeaponListMenuDialog, g_BioListMenuDialog,
	g_FrWeaponsAvailableMenuDialog, g_HangarListMenuDialog, g_CiMenuViaPcMenuDialog;

defaultobj *__wrap_objFindByTagId(s32 tag)
{
	auto it = w->tags.find(tag);
	return it == w->tags.end() ? nullptr : it->second;
}
s32 __wrap_objIsHealthy(defaultobj *obj)
{
	// Records pad because obj() stores the slot index there, which tells a test which objects the
	// search got as far as.
	w->tested.push_back(obj->pad);
	return 1;
}
s32 __wrap_bmoveGetCrouchPos(void)
{
	return w->crouchpos;
}
prop *__wrap_bmoveGetHoverbike(void)
{
	return w->bike;
}
s32 __wrap_cdTestLos06(const coord *, const RoomNum *, const coord *, const RoomNum *, u32)
{
	return w->los;
}
s32 __wrap_doorTestForInteract(prop *p)
{
	// A door claims by setting g_InteractProp and returning 0, which ends the search. It claims
	// only while nothing else has, so a stale g_InteractProp would silence it.
	if (p == w->door && !g_InteractProp) {
		g_InteractProp = p;
		return 0;
	}
	return 1;
}
s32 __wrap_propdoorInteract(prop *)
{
	call("door used");
	return TICKOP_NONE;
}
void __wrap_propExecuteTickOperation(prop *p, s32 op)
{
	call("tickop " + std::to_string(op));
	// True when a free is carried out while no network message has named the prop yet. The server
	// test relies on it to check the order of the two steps.
	w->freedbeforemessage = w->netprop == nullptr && op == TICKOP_FREE;
	(void)p;
}
u32 netmsgSvcPropUseWrite(netbuf *, struct netclient *, prop *p, s32 op)
{
	w->netprop = p;
	w->netop = op;
	return 0;
}
void __wrap_func0f0f85e0(menudialogdef *dialog, s32 root)
{
	const char *name = dialog == &g_BioListMenuDialog ? "bio" : dialog == &g_DtListMenuDialog ? "dtlist"
		: dialog == &g_CiMenuViaPcMenuDialog ? "cipc" : "other";
	call(std::string("dialog ") + name + " root " + std::to_string(root));
}
void __wrap_func0f0fd494(coord *)
{
	call("opening point");
}
struct sndstate *__wrap_sndStart(s32, s16 sound, struct sndstate **, s32, s32, f32, s32, s32)
{
	// The cast prints sound numbers above 32767 as positive: 33048 arrives here as the s16 value
	// -32488.
	call("sound " + std::to_string((u16)sound));
	return nullptr;
}
struct sndstate *__wrap_playerSndStart(s32, s16 sound, struct sndstate **, s32, f32, s32, s32)
{
	call("player sound " + std::to_string((u16)sound));
	return nullptr;
}
s32 __wrap_alarmIsActive(void)
{
	return w->alarm;
}
void __wrap_alarmActivate(void)
{
	call("alarm on");
}
void __wrap_alarmDeactivate(void)
{
	call("alarm off");
}
s32 __wrap_propPickupByPlayer(prop *, s32 showhudmsg)
{
	call("pickup " + std::to_string(showhudmsg));
	return w->pickupop;
}
s32 __wrap_currentPlayerTryMountHoverbike(prop *)
{
	call("mount");
	return w->mounts;
}
void __wrap_bmoveGrabProp(prop *)
{
	call("grab");
}
s32 __wrap_doorCallLift(prop *, s32)
{
	call("lift");
	return 0;
}
s32 __wrap_invGiveSingleWeapon(s32 weaponnum)
{
	call("give " + std::to_string(weaponnum));
	return 1;
}
void currentPlayerQueuePickupWeaponHudmsg(u32 weaponnum, s32)
{
	call("message " + std::to_string(weaponnum));
}
thrownlaptoplatch *__wrap_thrownLaptopLatchGet(autogunobj *)
{
	return w->latch;
}
s32 __wrap_mpPlayerGetIndex(struct chrdata *)
{
	return 0;
}
s32 __wrap_bgunGetAmmoTypeForWeapon(u32, u32)
{
	return 7;
}
s32 __wrap_bgunGetReservedAmmoCount(s32)
{
	return w->reserve;
}
void __wrap_bgunSetAmmoQuantity(s32 type, s32 qty)
{
	call("ammo " + std::to_string(type) + " " + std::to_string(qty));
}
s32 __wrap_optionsGetControlMode(s32)
{
	return w->controlmode;
}
char *__wrap_langGet(s32 id)
{
	auto it = w->texts.find(id);
	// Null stands for a missing text and makes the prompt fall back to its next source for the
	// name.
	return it == w->texts.end() ? nullptr : (char *)it->second.c_str();
}
textoverride *__wrap_invGetTextOverrideForObj(defaultobj *)
{
	return w->override;
}
s32 __wrap_actionmapGetEffectiveHoldMs(s32 action)
{
	return action == ACTION_USE ? 0 : -1;
}
s32 __wrap_actionmapGetInteractHoldExtraTerminalMs(void)
{
	// Added for terminals only: the usual 300 ms becomes 500 in the prompt test.
	return 200;
}
struct trainingdata *__wrap_dtGetData(void)
{
	static u8 flags;
	return (struct trainingdata *)&flags;
}
s32 __wrap_frIsInTraining(void)
{
	return 0;
}
s32 ciIsTourDone(void)
{
	return w->tourdone;
}
void __wrap_scenarioHandleActivatedProp(struct chrdata *, prop *)
{
	call("scenario");
}
}

namespace {

/* A player at the origin facing +z (heading 0), props placed around it, an on-screen list far to near. */
class Interact : public ::testing::Test {
protected:
	// Google Test builds a new fixture object for each test, so the World starts from its defaults
	// every time.
	World world;
	player pl{};
	prop plprop{};
	// Gives each slot room for the larger object types, since the code under test reaches them
	// through a pointer to their base.
	union Obj {
		defaultobj base;
		autogunobj autogun;
		hoverbikeobj bike;
	};
	// Both vectors keep their size of 8, so the pointers obj() takes into them stay valid for the
	// whole test.
	std::vector<Obj> objs = std::vector<Obj>(8);
	std::vector<prop> props = std::vector<prop>(8);
	std::vector<prop *> onscreen;

	void SetUp() override
	{
		w = &world;
		memset(objs.data(), 0, objs.size() * sizeof(Obj));
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayernum = 0;
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.stagenum = 38;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		g_NetMode = NETMODE_NONE;
		// The globals outlive a fixture, so a prop left here by an earlier test has to be dropped
		// before the next search.
		g_InteractProp = nullptr;
		g_ThrownLaptops = nullptr;
		pl.prop = &plprop;
		pl.vv_theta = 0;
		pl.varekmovemode = 0;
		pl.crouchoffset = 0;
		// 0.2617994 radians is 15 degrees. It is set again here because the reach test leaves
		// other values in the setter's global state.
		propSetInteractCastHalfAngleRad(0.2617994f);
	}

	void TearDown() override
	{
		// These point into the fixture, which is destroyed right after this.
		g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
		g_Vars.currentplayer = nullptr;
		w = nullptr;
	}

	/* Object i of the type at (x, y, z), usable by flags (a usable terminal unless told otherwise). */
	prop *obj(s32 i, coord pos, u8 type = OBJTYPE_BASIC, u32 flags3 = OBJFLAG3_USABLE, u32 flags = 0)
	{
		// Only the fields assigned below are reset. A slot used twice in one test keeps its old
		// hidden and flags2 bits.
		defaultobj *o = &objs[(size_t)i].base;
		o->type = type;
		o->flags = flags;
		o->flags3 = flags3;
		o->pad = (s16)i;
		o->modelnum = 1;
		prop *p = &props[(size_t)i];
		p->type = PROPTYPE_OBJ;
		p->flags = PROPFLAG_ONSCREEN;
		p->pos = pos;
		p->obj = o;
		o->prop = p;
		return p;
	}

	void screen(std::vector<prop *> farToNear)
	{
		// The fixture keeps the vector because g_Vars only borrows its data. The end pointer is
		// one past the last entry, and there is no null terminator.
		onscreen = std::move(farToNear);
		g_Vars.onscreenprops = onscreen.data();
		g_Vars.endonscreenprops = onscreen.data() + onscreen.size();
	}
};

TEST_F(Interact, TheFarthestPassingObjectWinsAndANearerDoorClaimsFirst)
{
	prop *near = obj(1, {{{0, 0, 100}}}), *far = obj(2, {{{0, 0, 150}}});
	screen({far, near});
	// Both objects pass every test. The search runs from the near end of the list, and a later
	// pass replaces an earlier one, so the object at 150 beats the one at 100.
	EXPECT_EQ(propFindForInteract(0), far);

	// A door nearer than the object: it claims, and the object behind it is never tested.
	prop door{};
	door.type = PROPTYPE_DOOR;
	world.door = &door;
	world.tested.clear();
	// The place in the list makes the door the nearer one; its position is left at zero. tested
	// was cleared first because the search above had filled it.
	screen({far, &door});
	EXPECT_EQ(propFindForInteract(0), &door);
	EXPECT_TRUE(world.tested.empty());

	// The eyespy's search skips objects.
	world.door = nullptr;
	screen({far, near});
	EXPECT_EQ(propFindForInteract(1), nullptr);
}

TEST_F(Interact, ReachAndConeAreStrict)
{
	struct Case {
		const char *name;
		coord pos;
		u32 flags3;
		u16 modelnum;
		// In radians. With the usual 15 degrees, the offset of 0.35 (about 20 degrees) falls
		// outside and 0.17 (about 10) inside. With 0 only an exact line passes: one unit aside at
		// 100 is already 0.6 degrees off.
		f32 halfangle;
		bool offered;
	} cases[] = {
		{"straight ahead at 199", {{{0, 0, 199}}}, OBJFLAG3_USABLE, 1, 0.2617994f, true},
		{"straight ahead at 200", {{{0, 0, 200}}}, OBJFLAG3_USABLE, 1, 0.2617994f, false},
		{"200 above", {{{0, 200, 10}}}, OBJFLAG3_USABLE, 1, 0.2617994f, false},
		{"200 below", {{{0, -200, 10}}}, OBJFLAG3_USABLE, 1, 0.2617994f, false},
		{"short use range at 120", {{{0, 0, 120}}}, OBJFLAG3_USABLE | OBJFLAG3_SHORTUSERANGE, 1, 0.2617994f, false},
		{"model 200 at 450", {{{0, 0, 450}}}, OBJFLAG3_USABLE, 200, 0.2617994f, true},
		{"20 degrees off at 15", {{{sinf(0.35f) * 100, 0, cosf(0.35f) * 100}}}, OBJFLAG3_USABLE, 1, 0.2617994f,
			false},
		{"10 degrees off at 15", {{{sinf(0.17f) * 100, 0, cosf(0.17f) * 100}}}, OBJFLAG3_USABLE, 1, 0.2617994f,
			true},
		{"exactly in line at 0", {{{0, 0, 100}}}, OBJFLAG3_USABLE, 1, 0.0f, true},
		{"slightly off at 0", {{{1, 0, 100}}}, OBJFLAG3_USABLE, 1, 0.0f, false},
		{"behind", {{{0, 0, -100}}}, OBJFLAG3_USABLE, 1, 0.2617994f, false},
		{"an ordinary object", {{{0, 0, 100}}}, 0, 1, 0.2617994f, false},
	};
	for (const Case &c : cases) {
		prop *p = obj(1, c.pos, OBJTYPE_BASIC, c.flags3);
		p->obj->modelnum = c.modelnum;
		propSetInteractCastHalfAngleRad(c.halfangle);
		screen({p});
		EXPECT_EQ(propFindForInteract(0) == p, c.offered) << c.name;
	}

	// The half-angle is kept within 0..pi/2.
	propSetInteractCastHalfAngleRad(2.0f);
	EXPECT_FLOAT_EQ(propGetInteractCastHalfAngleRad(), 1.5707964f);
	propSetInteractCastHalfAngleRad(-1.0f);
	EXPECT_FLOAT_EQ(propGetInteractCastHalfAngleRad(), 0.0f);
	// NaN fails every ordered comparison, so it needs an outcome of its own; it ends up at 0, the
	// narrowest cone.
	propSetInteractCastHalfAngleRad(NAN);
	EXPECT_FLOAT_EQ(propGetInteractCastHalfAngleRad(), 0.0f);

	// Sight is asked only of objects that need it; a blocked line refuses them.
	propSetInteractCastHalfAngleRad(0.2617994f);
	prop *p = obj(1, {{{0, 0, 100}}});
	world.los = false;
	screen({p});
	// The line is blocked already, yet the object is offered because it does not carry the flag
	// that asks for sight.
	EXPECT_EQ(propFindForInteract(0), p);
	p->obj->flags2 |= OBJFLAG2_USENEEDSLOS;
	EXPECT_EQ(propFindForInteract(0), nullptr);
	// Off screen, or unusable: never offered.
	p->obj->flags2 = 0;
	p->flags = 0;
	EXPECT_EQ(propFindForInteract(0), nullptr);
	// Each refusal is undone before the next is set up, so one cause at a time explains the null.
	p->flags = PROPFLAG_ONSCREEN;
	p->obj->flags |= OBJFLAG_UNUSABLE;
	EXPECT_EQ(propFindForInteract(0), nullptr);
}

TEST_F(Interact, AGrabbableCrateNeedsAStandingWalkerAndALadderGrabsNothing)
{
	prop *crate = obj(1, {{{0, 0, 100}}}, OBJTYPE_BASIC, OBJFLAG3_GRABBABLE);
	screen({crate});
	EXPECT_EQ(propFindForInteract(0), crate);
	world.crouchpos = 1;
	EXPECT_EQ(propFindForInteract(0), nullptr) << "crouching";
	world.crouchpos = 2;
	// The stance already reads as standing here, so the offset alone must refuse the crate until
	// it is back at 0.
	pl.crouchoffset = -10;
	EXPECT_EQ(propFindForInteract(0), nullptr) << "still rising";
	pl.crouchoffset = 0;
	pl.varekmovemode = MOVEMODE_BIKE;
	EXPECT_EQ(propFindForInteract(0), nullptr) << "riding";
	pl.varekmovemode = MOVEMODE_WALK;

	// On a ladder it is offered, but the use grabs nothing.
	pl.onladder = 1;
	// The result is 0 because a prop was found, even though nothing was grabbed; 1 is kept for an
	// empty search. Mounting is tried first and fails, as mounts is false, and then the ladder
	// stops the grab.
	EXPECT_EQ(currentPlayerInteract(0), 0);
	EXPECT_TRUE(called("mount"));
	EXPECT_FALSE(called("grab"));
	pl.onladder = 0;
	world.calls.clear();
	EXPECT_EQ(currentPlayerInteract(0), 0);
	EXPECT_TRUE(called("grab"));
	EXPECT_TRUE(called("lift"));
	EXPECT_TRUE(crate->obj->hidden & OBJHFLAG_ACTIVATEDBYVAREK);

	// The bike the player rides is not offered again.
	prop *bike = obj(2, {{{0, 0, 100}}}, OBJTYPE_HOVERBIKE, 0);
	bike->obj->hidden |= OBJHFLAG_RIDDEN;
	world.bike = bike;
	screen({bike});
	EXPECT_EQ(propFindForInteract(0), nullptr);
	world.bike = nullptr;
	// OBJHFLAG_RIDDEN is still set, so the refusal above came from this being the player's own
	// bike and not from the flag.
	EXPECT_EQ(propFindForInteract(0), bike);
}

TEST_F(Interact, HubTerminalsAlarmAndPickupsActByType)
{
	// Tag 14 opens the biographies with the typing sound; tag 16 before the tour opens nothing.
	prop *bio = obj(1, {{{0, 0, 100}}}, OBJTYPE_BASIC, 0);
	world.tags[14] = bio->obj;
	screen({bio});
	EXPECT_EQ(currentPlayerInteract(0), 0);
	// The whole list is compared, so the order counts: the dialog and its sound come before the
	// steps that every such object goes through, and the operation comes last.
	EXPECT_EQ(world.calls, (std::vector<std::string>{"dialog bio root 13", "sound 33048", "opening point", "lift",
		"tickop 0"}));
	world.tags.clear();
	world.tags[16] = bio->obj;
	world.calls.clear();
	currentPlayerInteract(0);
	EXPECT_EQ(world.calls, (std::vector<std::string>{"opening point", "lift", "tickop 0"}));
	world.tourdone = true;
	world.calls.clear();
	currentPlayerInteract(0);
	EXPECT_TRUE(called("dialog dtlist root 13"));
	// Off the hub stage tags mean nothing.
	g_Vars.stagenum = 39;
	// Tag 16 still points at this object in the map, so the 0 comes from the stage number alone.
	EXPECT_EQ(propobjGetCiTagId(bio), 0u);
	g_Vars.stagenum = 38;
	world.tags.clear();

	// The alarm switches.
	prop *alarm = obj(2, {{{0, 0, 100}}}, OBJTYPE_ALARM, 0);
	screen({alarm});
	world.calls.clear();
	currentPlayerInteract(0);
	EXPECT_TRUE(called("sound 186") && called("alarm on"));
	world.alarm = true;
	currentPlayerInteract(0);
	EXPECT_TRUE(called("alarm off"));

	// An object that walking over does not collect is picked up by the use, and its operation applied.
	prop *item = obj(3, {{{0, 0, 100}}}, OBJTYPE_BASIC, 0, OBJFLAG_PICKUPDISABLED);
	screen({item});
	world.calls.clear();
	currentPlayerInteract(0);
	EXPECT_TRUE(called("pickup 1"));
	// The pickup reports TICKOP_FREE through pickupop, and that result is what must be carried
	// out, after the pickup itself.
	EXPECT_EQ(world.calls.back(), "tickop 1");

	// Nothing in reach: 1, and nothing happens.
	screen({});
	world.calls.clear();
	EXPECT_EQ(currentPlayerInteract(0), 1);
	EXPECT_TRUE(world.calls.empty());
}

TEST_F(Interact, NetworkRolesServerReportsFirstClientWorksOnlyDoors)
{
	netclient cl{};
	pl.client = &cl;
	prop *item = obj(1, {{{0, 0, 100}}}, OBJTYPE_BASIC, 0, OBJFLAG_PICKUPDISABLED);
	screen({item});

	g_NetMode = NETMODE_SERVER;
	currentPlayerInteract(0);
	EXPECT_EQ(world.netprop, item);
	EXPECT_EQ(world.netop, TICKOP_FREE);
	// Once freed, the record could no longer identify the prop to the clients, so the message must
	// be written before the operation runs.
	EXPECT_FALSE(world.freedbeforemessage) << "the message names the prop before it is freed";

	// A client at a terminal does nothing itself; a door it works.
	g_NetMode = NETMODE_CLIENT;
	world.calls.clear();
	// The use still counts as handled, which is why the result is 0 and not the 1 of an empty
	// search.
	EXPECT_EQ(currentPlayerInteract(0), 0);
	EXPECT_TRUE(world.calls.empty());
	prop door{};
	door.type = PROPTYPE_DOOR;
	world.door = &door;
	screen({&door});
	currentPlayerInteract(0);
	EXPECT_EQ(world.calls, (std::vector<std::string>{"door used"}));
}

TEST_F(Interact, ALaptopIsTakenBackByItsOwnerOrByAnyoneItsLatchAllows)
{
	std::vector<autogunobj> laptops(2);
	memset(laptops.data(), 0, laptops.size() * sizeof(autogunobj));
	g_ThrownLaptops = laptops.data();
	// Slot 0 belongs to the current player, whose index is 0, and slot 1 to someone else. Clearing
	// hidden matters because slot 0 is placed twice, and the first take back leaves
	// OBJHFLAG_REMOVE set.
	auto place = [&](s32 slot) {
		autogunobj *l = &laptops[(size_t)slot];
		defaultobj *o = &l->base;
		o->type = OBJTYPE_AUTOGUN;
		o->flags = OBJFLAG_PICKUPDISABLED;
		o->hidden = 0;
		prop *p = &props[(size_t)(4 + slot)];
		p->type = PROPTYPE_OBJ;
		p->flags = PROPFLAG_ONSCREEN;
		p->pos = {{{0, 0, 100}}};
		p->obj = o;
		o->prop = p;
		l->ammoquantity = 30;
		screen({p});
		return l;
	};

	// The player's own laptop without a latch gives the laptop gun back with its rounds.
	autogunobj *own = place(0);
	world.reserve = 5;
	currentPlayerInteract(0);
	EXPECT_TRUE(called("give " + std::to_string(WEAPON_LAPTOPGUN)));
	EXPECT_TRUE(called("message " + std::to_string(WEAPON_LAPTOPGUN)));
	// The 30 rounds left in the laptop are added to the reserve of 5; ammo type 7 is what the
	// wrapped look-up answers for any weapon.
	EXPECT_TRUE(called("ammo 7 35"));
	EXPECT_TRUE(own->base.hidden & OBJHFLAG_REMOVE);

	// Someone else's: only when the latch lets anyone, and then its weapon and sound.
	autogunobj *other = place(1);
	world.calls.clear();
	currentPlayerInteract(0);
	EXPECT_FALSE(called("give " + std::to_string(WEAPON_LAPTOPGUN)));
	EXPECT_FALSE(other->base.hidden & OBJHFLAG_REMOVE);
	thrownlaptoplatch latch{};
	latch.valid = 1;
	// -1 leaves recovery allowed, while the 0 set further down refuses it.
	latch.pickuprecover = -1;
	latch.recoverweaponnum = WEAPON_CYCLONE;
	latch.interactanyone = 1;
	latch.pickupsound = 77;
	latch.recoverammonone = 1;
	world.latch = &latch;
	currentPlayerInteract(0);
	EXPECT_TRUE(called("give " + std::to_string(WEAPON_CYCLONE)));
	EXPECT_TRUE(called("player sound 77"));
	EXPECT_FALSE(called("ammo 7 35")) << "the latch gives no rounds back";

	// A latch that refuses recovery gives nothing, even to the owner.
	latch.pickuprecover = 0;
	// interactanyone is still 1 in the latch, so this also shows that the refusal outweighs it.
	own = place(0);
	world.calls.clear();
	currentPlayerInteract(0);
	EXPECT_FALSE(own->base.hidden & OBJHFLAG_REMOVE);
	// The global points into the local vector, which goes away when the test returns.
	g_ThrownLaptops = nullptr;
}

TEST_F(Interact, PromptLabelsAndHoldTimes)
{
	struct Case {
		const char *name;
		u8 proptype, objtype;
		u32 flags3;
		const char *label;
		s32 hold;
	} cases[] = {
		{"a door", PROPTYPE_DOOR, OBJTYPE_DOOR, 0, "Open", 300},
		{"a weapon", PROPTYPE_WEAPON, OBJTYPE_WEAPON, 0, "Pick up", 300},
		{"a terminal", PROPTYPE_OBJ, OBJTYPE_BASIC, OBJFLAG3_HACKABLE, "Access", 500},
		{"a switch", PROPTYPE_OBJ, OBJTYPE_BASIC, OBJFLAG3_USABLE, "Use", 300},
		{"an item", PROPTYPE_OBJ, OBJTYPE_BASIC, 0, "Pick up", 300},
	};
	for (const Case &c : cases) {
		prop *p = obj(1, {{{0, 0, 100}}}, c.objtype, c.flags3);
		// obj() makes every prop a PROPTYPE_OBJ, so the door and weapon cases need their type put
		// in afterwards.
		p->type = c.proptype;
		// Set directly, without a search, because the prompt functions read only the prop already
		// chosen.
		g_InteractProp = p;
		EXPECT_STREQ(propInteractPromptLabel(), c.label) << c.name;
		EXPECT_EQ(propInteractPromptHoldThresholdMs(), c.hold) << c.name;
		EXPECT_EQ(propGetActionUseHoldThresholdMs(), c.hold) << c.name;
		EXPECT_EQ(propInteractPromptPreferPressStyle(), 0) << c.name;
	}
	g_InteractProp = nullptr;
	EXPECT_EQ(propInteractPromptLabel(), nullptr);
	EXPECT_EQ(propGetActionUseHoldThresholdMs(), 300);

	// A bike: "Enter" and the first segment of its own text, of the default title, or "Hoverbike".
	prop *bike = obj(2, {{{0, 0, 100}}}, OBJTYPE_HOVERBIKE, 0);
	g_InteractProp = bike;
	EXPECT_STREQ(propInteractPromptLabel(), "Enter Hoverbike");
	// This is the id of the default title, 22834. The label takes the text up to the bar, so "the
	// fast one" is dropped.
	world.texts[44 * 512 + 306] = "Jet bike|the fast one";
	EXPECT_STREQ(propInteractPromptLabel(), "Enter Jet bike");
	textoverride o{};
	o.inventorytext = 5;
	world.override = &o;
	world.texts[5] = std::string(100, 'x') + "\n";
	// The override's own text comes before the default title. Its 100 characters are cut to 71,
	// and "Enter " is not counted in that limit.
	EXPECT_EQ(std::string(propInteractPromptLabel()), "Enter " + std::string(71, 'x')) << "at most 71 characters";
	world.texts[5] = "|";
	EXPECT_STREQ(propInteractPromptLabel(), "Enter Jet bike") << "an empty segment falls back";
	EXPECT_EQ(propInteractPromptPreferPressStyle(), 1);
	// Slot 1 still holds the plain object of the last case above, and only a vehicle gets an
	// "Enter" label.
	EXPECT_EQ(propBuildEnterVehicleInteractLabel(&objs[1].base), nullptr);
}

} // namespace
