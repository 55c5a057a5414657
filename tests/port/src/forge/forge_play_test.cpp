// Play mode with real game objects on the small object stage: a mods tree
// whose prop components carry the editor's base ids ("base:prop_crate_small",
// "base:door_slide_single") with OBJ models and a weapon with one of its own.
// Entering play makes real crates, doors with their opening vectors and a
// weapon on its pad, registered in the stage's rooms; leaving frees every
// one of them off the active list and out of the rooms.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "forgecore.h"
#include "game/door.h"
#include "game/inv.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/weaponobj.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "obj_fixture.h"
#include "zip_fixture.h"

extern "C" void propsReset(void);

namespace {

// A small flat quad a crate or door stands on; its bounds give the rooms it touches.
const char kQuad[] = "v -20 0 -20\nv 20 0 -20\nv 20 40 20\nv -20 40 20\nf 1 2 3\nf 1 3 4\n";

struct ForgePlay : ::testing::Test {
	std::string root;
	std::unique_ptr<qvtest::ObjStage> st;
	u32 since = 0;

	void SetUp() override
	{
		char tmpl[] = "/tmp/qvfp-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(tmpl));
		root = tmpl;
		assetCatalogClear();
		assetCatalogInit();
		component("props", "crate", "[prop]\ncatalog_id = base:prop_crate_small\nmodel_file = model.obj\n");
		component("props", "door", "[prop]\ncatalog_id = base:door_slide_single\nmodel_file = model.obj\n");
		component("weapons", "padgun", "[weapon]\ncatalog_id = mod:padgun\nmodel_file = model.obj\n");
		ASSERT_EQ(3, assetCatalogScanComponents((root + "/mods").c_str()));
		st = std::make_unique<qvtest::ObjStage>(256);
		propsReset();
		forgeRuntimeResetForTest();
		forgeCoreReset();
		since = sysLogEntryGetSequence();
	}

	void TearDown() override
	{
		forgeRuntimeExitPlay();
		forgeRuntimeResetForTest();
		st.reset();
		zipfix::shell("rm -rf '" + root + "'");
	}

	void component(const char *kind, const char *name, const std::string &ini)
	{
		const std::string dir = root + "/mods/mod_forge/_components/" + kind + "/" + name;
		zipfix::shell("mkdir -p '" + dir + "'");
		zipfix::writeFile(dir + "/" + name + ".ini", ini);
		zipfix::writeFile(dir + "/model.obj", kQuad);
	}

	forge_object *place(forge_category cat, const char *id, f32 x, f32 y, f32 z)
	{
		forge_object *o = forgeObjectAllocate(cat, id);
		EXPECT_NE(nullptr, o);
		o->pos[0] = x;
		o->pos[1] = y;
		o->pos[2] = z;
		o->enabled = 1;
		return o;
	}

	s32 logged(const std::string &text) const
	{
		s32 n = 0;
		for (s32 i = 0; i < sysLogRingGetCount(); i++) {
			const LogEntry *e = sysLogEntryGet(i);
			if (e && e->sequence > since && strstr(e->text, text.c_str())) {
				n++;
			}
		}
		return n;
	}
};

bool onList(prop *head, prop *p)
{
	for (prop *q = head; q; q = q->next) {
		if (q == p) {
			return true;
		}
	}
	return false;
}

s32 listLength(prop *head)
{
	s32 n = 0;
	for (prop *q = head; q && n < 10000; q = q->next) {
		n++;
	}
	return n;
}

bool inRoomOne(prop *p)
{
	const RoomNum rooms[] = {1, -1};
	s16 nums[300];
	roomGetProps(rooms, nums, 300);
	for (s32 i = 0; i < 300 && nums[i] >= 0; i++) {
		if (nums[i] == (s16)(p - g_Vars.props)) {
			return true;
		}
	}
	return false;
}

struct DoorWant {
	u8 dir;
	f32 x, y, z;
	u16 type;
};

TEST_F(ForgePlay, RealCratesDoorsAndAWeaponPadComeAndGoWithPlayMode)
{
	std::vector<forge_object *> crates;
	for (s32 i = 0; i < 3; i++) {
		crates.push_back(place(FORGE_CAT_PROP, "base:prop_crate_small", 300.0f + 200.0f * (f32)i, 0, 500));
	}
	crates[2]->collision_mode = FORGE_COLLISION_PASSTHROUGH;
	// One door per opening direction, all turned to yaw 90.
	const DoorWant want[] = {{FORGE_DOOR_SLIDE_LEFT, 0, 0, -100, 0}, {FORGE_DOOR_SLIDE_RIGHT, 0, 0, 100, 0},
		{FORGE_DOOR_SLIDE_UP, 0, 100, 0, 4}, {FORGE_DOOR_SWING, 100, 0, 0, 0}};
	std::vector<forge_object *> doors;
	for (const DoorWant &w : want) {
		forge_object *d = place(FORGE_CAT_INTERACTABLE, "base:door_slide_single", 1000.0f + 200.0f * (f32)doors.size(), 0,
			1500);
		d->rot[1] = 90.0f;
		d->props.door.open_dir = w.dir;
		d->props.door.auto_close = w.dir == FORGE_DOOR_SLIDE_RIGHT;
		doors.push_back(d);
	}
	forge_object *pad = place(FORGE_CAT_WEAPON_PAD, "base:pad_pistol", 1500, 0, 300);
	forgeCopyStr(pad->props.weapon_pad.weapon_id, "mod:padgun", sizeof(pad->props.weapon_pad.weapon_id));
	catalog_weapon_result_t wres;
	ASSERT_TRUE(catalogResolveWeapon("mod:padgun", &wres));

	const s32 activeBefore = listLength(g_Vars.activeprops);
	for (s32 round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		since = sysLogEntryGetSequence();
		forgeRuntimeEnterPlay();
		std::vector<prop *> made;
		for (forge_object *c : crates) {
			prop *p = forgeRuntimeFindPropByUid(c->uid);
			ASSERT_NE(nullptr, p);
			EXPECT_EQ(PROPTYPE_OBJ, p->type);
			EXPECT_EQ(c->pos[0], p->pos.x);
			EXPECT_EQ(c == crates[2] ? 0x400u : 0u, p->obj->flags3 & 0x400);
			EXPECT_EQ(1, logged("GRID.RUNTIME: spawned prop uid=" + std::to_string(c->uid) + " 'base:prop_crate_small' at ("
							+ std::to_string((int)c->pos[0]) + ",0,500)"));
			made.push_back(p);
		}
		for (size_t i = 0; i < doors.size(); i++) {
			doorobj *d = forgeRuntimeFindDoorByUid(doors[i]->uid);
			ASSERT_NE(nullptr, d) << i;
			prop *p = forgeRuntimeFindPropByUid(doors[i]->uid);
			ASSERT_EQ(d->base.prop, p);
			EXPECT_EQ(PROPTYPE_DOOR, p->type);
			EXPECT_NEAR(want[i].x, d->unk98.x, 0.05f) << i;
			EXPECT_NEAR(want[i].y, d->unk98.y, 0.05f) << i;
			EXPECT_NEAR(want[i].z, d->unk98.z, 0.05f) << i;
			EXPECT_EQ(want[i].type, d->doortype) << i;
			EXPECT_EQ(want[i].dir == FORGE_DOOR_SLIDE_RIGHT ? 0x90u : 0x80u, (u32)d->doorflags) << i;
			EXPECT_EQ(doors[i]->pos[0], d->startpos.x);
			EXPECT_EQ(1, logged("GRID.RUNTIME: spawned door uid=" + std::to_string(doors[i]->uid)
							+ " 'base:door_slide_single' type=" + std::to_string(want[i].type)));
			made.push_back(p);
		}
		prop *gun = forgeRuntimeFindPropByUid(pad->uid);
		ASSERT_NE(nullptr, gun);
		EXPECT_EQ(PROPTYPE_WEAPON, gun->type);
		EXPECT_EQ(wres.weapon_num, (s32)gun->weapon->gunsettings.weaponnum);
		EXPECT_EQ(1, logged("GRID.RUNTIME: spawned weapon pad uid=" + std::to_string(pad->uid) + " 'mod:padgun' wnum="
						+ std::to_string(wres.weapon_num) + " at (1500,0,300)"));
		made.push_back(gun);
		EXPECT_EQ(1, logged("GRID.RUNTIME: enterPlay -- spawns=0 bots=0 weapons=1 props=7 zones=0 deferred=0"));
		// Live in the stage: on the active list and in the room their bounds touch.
		for (prop *p : made) {
			EXPECT_TRUE(onList(g_Vars.activeprops, p));
			EXPECT_TRUE(inRoomOne(p));
		}
		EXPECT_EQ(activeBefore + (s32)made.size(), listLength(g_Vars.activeprops));

		forgeRuntimeExitPlay();
		EXPECT_EQ(1, logged("GRID.RUNTIME: exitPlay -- freed=8 bots_removed=0 spawns_flushed=0 zones_cleared=0 doors_cleared=4"));
		EXPECT_EQ(0, logged("spawn pool rebuilt"));
		// Off every list and out of the room, back with the free props; the active list is whole.
		for (prop *p : made) {
			EXPECT_FALSE(onList(g_Vars.activeprops, p));
			EXPECT_FALSE(inRoomOne(p));
			EXPECT_TRUE(onList(g_Vars.freeprops, p));
		}
		EXPECT_EQ(activeBefore, listLength(g_Vars.activeprops));
		EXPECT_EQ(nullptr, forgeRuntimeFindPropByUid(crates[0]->uid));
	}
}

// The pad's weapon comes from a slot an earlier object left behind (here one that was taken, marked uncollectable
// and fused): the spawn makes it a fresh weapon lying free under the pad's number, and a player who walks onto the
// pad collects it into the inventory.
TEST_F(ForgePlay, AWeaponPadMakesAFreshWeaponThatAPlayerOnThePadCollects)
{
	ASSERT_NE(nullptr, g_WeaponSlots);
	ASSERT_GT(g_MaxWeaponSlots, 0);
	weaponobj *stale = &g_WeaponSlots[g_NextWeaponSlot >= 0 && g_NextWeaponSlot < g_MaxWeaponSlots ? g_NextWeaponSlot : 0];
	memset(stale, 0, sizeof(*stale));
	stale->base.type = OBJTYPE_KEY;
	stale->base.pad = 7;
	stale->base.flags = OBJFLAG_UNCOLLECTABLE | OBJFLAG_PICKUPDISABLED;
	stale->base.flags2 = OBJFLAG2_INSAFE;
	stale->base.hidden = OBJHFLAG_REMOVE;
	stale->timer240 = 50;
	stale->dualweaponnum = 3;
	stale->gunsettings.weaponfunc = 1;

	forge_object *pad = place(FORGE_CAT_WEAPON_PAD, "base:pad_pistol", 1500, 0, 300);
	forgeCopyStr(pad->props.weapon_pad.weapon_id, "mod:padgun", sizeof(pad->props.weapon_pad.weapon_id));
	catalog_weapon_result_t wres;
	ASSERT_TRUE(catalogResolveWeapon("mod:padgun", &wres));
	forgeRuntimeEnterPlay();
	prop *gun = forgeRuntimeFindPropByUid(pad->uid);
	ASSERT_NE(nullptr, gun);
	ASSERT_EQ(PROPTYPE_WEAPON, gun->type);
	weaponobj *w = gun->weapon;
	ASSERT_EQ(stale, w) << "the slot the search offered first";
	EXPECT_EQ(&w->base, gun->obj);
	EXPECT_EQ(gun, w->base.prop);
	EXPECT_EQ(OBJTYPE_WEAPON, w->base.type);
	EXPECT_EQ(wres.weapon_num, (s32)w->gunsettings.weaponnum);
	EXPECT_EQ(0, w->gunsettings.weaponfunc);
	EXPECT_EQ(-1, w->base.pad);
	EXPECT_EQ(0u, w->base.flags & (OBJFLAG_UNCOLLECTABLE | OBJFLAG_PICKUPDISABLED | OBJFLAG_OWNEDBYCHR));
	EXPECT_EQ(0u, w->base.flags2);
	EXPECT_EQ(0u, w->base.hidden);
	EXPECT_EQ(OBJFLAG3_NOGEOMETRY, w->base.flags3 & OBJFLAG3_NOGEOMETRY);
	EXPECT_EQ(-1, w->timer240);
	EXPECT_EQ(-1, w->dualweaponnum);
	EXPECT_EQ(nullptr, w->dualweapon);
	EXPECT_EQ(1500.0f, gun->pos.x);
	EXPECT_EQ(300.0f, gun->pos.z);
	EXPECT_TRUE(inRoomOne(gun));

	// A player standing on the pad, in its room, with an empty inventory.
	player *pl = (player *)calloc(1, sizeof(player));
	prop *pp = (prop *)calloc(1, sizeof(prop));
	pl->prop = pp;
	pp->pos = coord{1500, 0, 340};
	pp->rooms[0] = 1;
	pp->rooms[1] = -1;
	pl->magnetattracttime = -1;
	player *prevPlayer = g_Vars.currentplayer;
	const s32 prevNum = g_Vars.currentplayernum;
	const s32 prevUpdate = g_Vars.lvupdate240;
	g_Vars.currentplayer = pl;
	g_Vars.currentplayernum = 0;
	g_Vars.lvupdate240 = 4;
	invInit(0);
	EXPECT_FALSE(invHasSingleWeaponIncAllGuns(wres.weapon_num));
	since = sysLogEntryGetSequence();
	EXPECT_EQ(TICKOP_FREE, objTestForPickup(gun));
	EXPECT_TRUE(invHasSingleWeaponIncAllGuns(wres.weapon_num));
	EXPECT_EQ(1, logged("PICKUP: player=0 object type=8 pad=-1 op=1"));
	EXPECT_EQ(nullptr, w->base.prop) << "consumed and freed";
	// The pad's handle lets go of the freed prop: play mode neither hands it out nor frees it again on leaving.
	EXPECT_EQ(nullptr, forgeRuntimeFindPropByUid(pad->uid));
	const s32 freeBefore = listLength(g_Vars.freeprops);
	forgeRuntimeExitPlay();
	EXPECT_EQ(1, logged("GRID.RUNTIME: exitPlay -- freed=0 "));
	EXPECT_EQ(freeBefore, listLength(g_Vars.freeprops));
	g_Vars.currentplayer = prevPlayer;
	g_Vars.currentplayernum = prevNum;
	g_Vars.lvupdate240 = prevUpdate;
	free(pl);
	free(pp);
}

// A prop or door whose editor id has no catalog entry (the mods tree holds none for them), or past its pool (64
// props, 16 doors), is left out with its reason and its uid; the others are made as usual.
TEST_F(ForgePlay, PropsAndDoorsWithoutACatalogEntryOrPastTheirPoolAreDroppedWithTheReason)
{
	const forge_object *lostProp = place(FORGE_CAT_PROP, "base:prop_barrel", 200, 0, 200);
	const forge_object *lostDoor = place(FORGE_CAT_INTERACTABLE, "base:door_slide_double", 300, 0, 200);
	std::vector<forge_object *> crates, doors;
	for (s32 i = 0; i < 65; i++) {
		crates.push_back(place(FORGE_CAT_PROP, "base:prop_crate_small", 100.0f + 40.0f * (f32)(i % 16), 0,
			600.0f + 40.0f * (f32)(i / 16)));
	}
	for (s32 i = 0; i < 17; i++) {
		doors.push_back(place(FORGE_CAT_INTERACTABLE, "base:door_slide_single", 100.0f + 60.0f * (f32)i, 0, 1500));
	}
	forgeRuntimeEnterPlay();
	const auto uid = [](const forge_object *o) { return std::to_string(o->uid); };
	EXPECT_EQ(1, logged("GRID.RUNTIME: prop uid=" + uid(lostProp) + " -- cannot resolve 'base:prop_barrel'"));
	EXPECT_EQ(1, logged("GRID.RUNTIME: door uid=" + uid(lostDoor) + " -- cannot resolve 'base:door_slide_double'"));
	EXPECT_EQ(1, logged("GRID.RUNTIME: prop pool full -- uid=" + uid(crates[64]) + " 'base:prop_crate_small' dropped"));
	EXPECT_EQ(1, logged("GRID.RUNTIME: door pool full -- uid=" + uid(doors[16]) + " 'base:door_slide_single' dropped"));
	EXPECT_EQ(2, logged("pool full"));
	EXPECT_EQ(64, logged("GRID.RUNTIME: spawned prop uid="));
	EXPECT_EQ(16, logged("GRID.RUNTIME: spawned door uid="));
	EXPECT_EQ(nullptr, forgeRuntimeFindPropByUid(lostProp->uid));
	EXPECT_EQ(nullptr, forgeRuntimeFindDoorByUid(lostDoor->uid));
	EXPECT_EQ(nullptr, forgeRuntimeFindPropByUid(crates[64]->uid));
	EXPECT_EQ(nullptr, forgeRuntimeFindDoorByUid(doors[16]->uid));
	EXPECT_NE(nullptr, forgeRuntimeFindPropByUid(crates[63]->uid));
	EXPECT_NE(nullptr, forgeRuntimeFindDoorByUid(doors[15]->uid));
	EXPECT_EQ(80, forgeRuntimeHandleCount());
}

TEST_F(ForgePlay, AFullMapLogsItsCountsTheZonesActAndLeavingFreesIt)
{
	place(FORGE_CAT_PROP, "base:prop_crate_small", 400, 0, 400);
	place(FORGE_CAT_PROP, "base:prop_crate_small", 600, 0, 400)->enabled = 0;
	place(FORGE_CAT_INTERACTABLE, "base:door_slide_single", 800, 0, 400);
	forge_object *pad = place(FORGE_CAT_WEAPON_PAD, "base:pad_pistol", 900, 0, 400);
	forgeCopyStr(pad->props.weapon_pad.weapon_id, "mod:padgun", sizeof(pad->props.weapon_pad.weapon_id));
	std::vector<forge_object *> spawns;
	for (s32 i = 0; i < 41; i++) {
		spawns.push_back(place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", 100.0f + 40.0f * (f32)i, 0, 1800));
	}
	forge_object *dest = place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", 3000, 0, 3000);
	dest->enabled = 0; // only the teleporter's destination
	forge_object *box = place(FORGE_CAT_ZONE, "base:zone_trigger", 1000, 0, 1000);
	box->props.zone.shape = FORGE_ZONE_SHAPE_BOX;
	box->props.zone.size[0] = box->props.zone.size[1] = box->props.zone.size[2] = 50;
	forgeCopyStr(box->props.zone.channel_on_enter, "box_in", 64);
	forgeCopyStr(box->props.zone.channel_on_exit, "box_out", 64);
	forge_object *sphere = place(FORGE_CAT_ZONE, "base:zone_trigger", 2000, 0, 1000);
	sphere->props.zone.shape = FORGE_ZONE_SHAPE_SPHERE;
	sphere->props.zone.size[0] = 100;
	forgeCopyStr(sphere->props.zone.channel_on_enter, "orb", 64);
	forge_object *tele = place(FORGE_CAT_ZONE, "base:zone_teleporter", 2500, 0, 2500);
	tele->props.zone.type = FORGE_ZONE_TELEPORTER;
	tele->props.zone.size[0] = tele->props.zone.size[1] = tele->props.zone.size[2] = 20;
	tele->props.zone.teleport_target_uid = dest->uid;
	forge_object *ai = place(FORGE_CAT_AI, "base:ai_guard_vadodoze", 1200, 0, 1200);
	// The enter and exit events reach the logic graph: each sets a channel.
	const auto wire = [](forge_logic_op ev, u32 zone, const char *channel) {
		forge_logic_node *e = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, ev);
		e->target_uid_a = zone;
		forge_logic_node *a = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
		forgeCopyStr(a->param_text_a, channel, 128);
		a->param_int_a = 1;
		forgeLogicWireCreate(e->uid, a->uid, 0, 0);
	};
	wire(FORGE_OP_ON_PLAYER_ENTER, box->uid, "ev_in");
	wire(FORGE_OP_ON_PLAYER_EXIT, box->uid, "ev_out");

	forgeRuntimeEnterPlay();
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawned prop uid="));
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawned door uid="));
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawned weapon pad uid="));
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawn point uid=" + std::to_string(spawns[40]->uid) + " dropped -- pool full"));
	const s32 took = forgeRuntimeSpawnInjected();
	EXPECT_GT(took, 0);
	EXPECT_EQ(1, logged("GRID.RUNTIME: injected " + std::to_string(took) + "/40 forge spawn points into pool"));
	EXPECT_EQ(3, logged("GRID.RUNTIME: registered zone uid="));
	// The AI object reached the bot manager; the object stage has no characters, so no simulant exists and
	// none is counted.
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawn bot uid=" + std::to_string(ai->uid) + " slot=31 chrnum="));
	EXPECT_EQ(1, logged("GRID.RUNTIME: enterPlay -- spawns=40 bots=0 weapons=1 props=2 zones=3 deferred=0"));

	// The player walks through the zones.
	player *pl = (player *)calloc(1, sizeof(player));
	prop *pp = (prop *)calloc(1, sizeof(prop));
	pl->prop = pp;
	g_Vars.currentplayer = pl;
	const auto walk = [&](f32 x, f32 z) {
		pp->pos = coord{x, 0, z};
		forgeRuntimeTick();
	};
	const auto on = [](const char *name) {
		const forge_channel *c = forgeChannelFind(name);
		return c && c->state;
	};
	walk(0, 0);
	EXPECT_FALSE(on("box_in"));
	walk(1050, 1050); // on the box's corner: inside
	EXPECT_TRUE(on("box_in"));
	EXPECT_TRUE(on("ev_in"));
	EXPECT_FALSE(on("ev_out"));
	walk(1051, 1000);
	EXPECT_TRUE(on("box_out"));
	EXPECT_TRUE(on("ev_out"));
	walk(2100, 1000); // 100 from the sphere's centre: outside
	EXPECT_FALSE(on("orb"));
	walk(2099, 1000);
	EXPECT_TRUE(on("orb"));
	walk(2500, 2505);
	EXPECT_EQ(3000.0f, pp->pos.x);
	EXPECT_EQ(3000.0f, pp->pos.z);
	// At the destination: the next tick sees the player outside (the exit), and stays put.
	forgeRuntimeTick();
	forgeRuntimeTick();
	EXPECT_EQ(3000.0f, pp->pos.x);
	EXPECT_EQ(3000.0f, pp->pos.z);

	const s32 before = logged("GRID.RUNTIME: spawn pool rebuilt (forge points flushed)");
	forgeRuntimeExitPlay();
	EXPECT_EQ(before + 1, logged("GRID.RUNTIME: spawn pool rebuilt (forge points flushed)"));
	EXPECT_EQ(1, logged("GRID.RUNTIME: exitPlay -- freed=3 bots_removed=0 spawns_flushed=" + std::to_string(took)
					+ " zones_cleared=3 doors_cleared=1"));
	EXPECT_EQ(0, forgeRuntimeHandleCount());
	EXPECT_EQ(0, forgeRuntimeZoneCount());
	g_Vars.currentplayer = nullptr;
	free(pl);
	free(pp);
}

} // namespace
