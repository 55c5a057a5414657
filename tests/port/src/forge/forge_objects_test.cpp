// The editor's objects: defaults per category, the pool and the shared uid
// counter, selection, the placement ghost with bounds and budget, the held
// object, delete and duplicate, prefabs, the budget counts, the base-stage
// variant flags and the dependency list.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "forge.h"
#include "forge_internal.h"
#include "forgecore.h"
#include "log_fixture.h"

namespace {

// Runs the tests on the global editor state that the forge functions share, so a test starts from
// a core reset and reaches pool, selection, ghost and held object by calls alone. Objects are
// referred to by uid once placed, and uid 0 stands for no object.
class ForgeObjects : public ::testing::Test {
protected:
	// The reset empties what an earlier test left and starts uids at 1 again, so a test must not
	// carry object pointers or uids over from another one.
	void SetUp() override { forgeCoreReset(); }

	static forge_object *place(const char *id, f32 x = 0, f32 y = 0, f32 z = 0)
	{
		// The category passed is only a placeholder: for a catalog id the entry decides it, as
		// base:pad_sniper comes out as a weapon pad. The result is null when allocation fails, and
		// many callers dereference it unchecked.
		forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, id);
		if (o) {
			o->pos[0] = x;
			o->pos[1] = y;
			o->pos[2] = z;
		}
		return o;
	}

	/* Camera at the origin looking along +z: the ghost lands `d` units ahead. */
	static void aimAt(f32 x, f32 y, f32 z)
	{
		// The camera sits 400 units behind the target on z and the reach is 400, so with grid snap
		// off the ghost lands on (x, y, z) itself. For z = 8193 the camera is at 7793, and 7793 +
		// 400 = 8193.
		const f32 cam[3] = {x, y, z - 400.0f};
		forgePlaceUpdate(cam, 0, 0, 400);
	}
};

TEST_F(ForgeObjects, DefaultsFollowTheCategory)
{
	forge_object *o = place("base:pad_sniper");
	ASSERT_NE(nullptr, o);
	EXPECT_EQ(FORGE_CAT_WEAPON_PAD, o->category);
	EXPECT_EQ(FORGE_COLLISION_PASSTHROUGH, o->collision_mode);
	EXPECT_STREQ("base:pad_sniper", o->props.weapon_pad.weapon_id);
	EXPECT_EQ(-1, o->props.weapon_pad.ammo);
	EXPECT_FLOAT_EQ(10.0f, o->props.weapon_pad.respawn_sec);
	EXPECT_EQ(1, o->visible);
	EXPECT_EQ(1, o->enabled);
	EXPECT_EQ(1, o->cast_shadows);
	EXPECT_FLOAT_EQ(1.0f, o->scale[2]);

	o = place("base:zone_radiation");
	EXPECT_EQ(FORGE_ZONE_RADIATION, o->props.zone.type);
	EXPECT_FLOAT_EQ(5.0f, o->props.zone.damage_per_sec);
	EXPECT_FLOAT_EQ(-1.0f, o->props.zone.gravity_dir[1]);
	EXPECT_FLOAT_EQ(256.0f, o->props.zone.size[0]);
	// Zone types differ in their damage default: radiation starts at 5 per second, while the kill
	// zone has none.
	EXPECT_EQ(0.0f, place("base:zone_kill")->props.zone.damage_per_sec);

	o = place("base:door_keycard");
	EXPECT_EQ(1, o->props.door.locked);
	EXPECT_EQ(1, o->props.door.auto_close);
	o = place("base:door_destruct");
	EXPECT_EQ(0, o->props.door.auto_close);
	EXPECT_EQ(FORGE_DOOR_SWING, o->props.door.open_dir);
	EXPECT_EQ(0, o->props.door.locked);

	o = place("base:elevator_multi");
	EXPECT_EQ(2, o->props.elevator.num_stops);
	EXPECT_FLOAT_EQ(500.0f, o->props.elevator.stops_y[1]);
	o = place("base:switch_floor");
	EXPECT_EQ(FORGE_SWITCH_PROXIMITY, o->props.sw.activation);
	EXPECT_FLOAT_EQ(0.5f, o->props.sw.cooldown_sec);

	o = place("base:light_spot");
	EXPECT_EQ(FORGE_LIGHT_SPOT, o->props.light.type);
	EXPECT_FLOAT_EQ(35.0f, o->props.light.outer_cone_deg);
	o = place("base:ai_civilian");
	EXPECT_STREQ("base:body_varek", o->props.ai.body_id);
	EXPECT_FLOAT_EQ(1500.0f, o->props.ai.alert_radius);
	o = place("base:spawn_respawn");
	EXPECT_EQ(FORGE_SPAWN_RESPAWN, o->props.spawn.type);
	EXPECT_EQ(100, o->props.spawn.priority);

	// An id outside the catalog keeps the category asked for and no properties.
	o = forgeObjectAllocate(FORGE_CAT_LIGHT, "mod:lamp");
	EXPECT_EQ(FORGE_CAT_LIGHT, o->category);
	// The unknown id is not kept on the object, so its catalog id reads as empty.
	EXPECT_STREQ("", o->catalog_id);
	EXPECT_EQ(0.0f, o->props.light.range);
}

TEST_F(ForgeObjects, PoolFillsAtTheLimitAndUidsNeverRepeat)
{
	// One update, then commits: the ghost stays valid until the next update.
	forgePlaceBegin("base:floor_1x1");
	aimAt(0, 0, 0);
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		// A commit leaves the ghost active, so one begin and one update serve the whole loop.
		ASSERT_NE(0u, forgePlaceCommit()) << i;
	}
	EXPECT_EQ(FORGE_MAX_OBJECTS, forgeObjectCount());
	LogMark mark;
	// The ghost still counts as valid from the update before the loop, so it is the full pool that
	// refuses this commit, with uid 0 and one log line.
	EXPECT_EQ(0u, forgePlaceCommit());
	EXPECT_EQ(1u, mark.count("GRID: object pool full (FORGE_MAX_OBJECTS=1024)"));

	// The budget is over hard at 1,024 objects, so the ghost is invalid from now on.
	aimAt(0, 0, 0);
	EXPECT_EQ(0, forgeGetPlacement()->ghost_valid);
	forge_budget_stats b;
	forgeBudgetCompute(&b);
	EXPECT_EQ(1024, b.objects);
	EXPECT_EQ(1, forgeBudgetOverHard(&b));
	// A base:floor_1x1 adds two triangles, giving 2,048 in all.
	EXPECT_EQ(2 * 1024, b.triangles);
}

TEST_F(ForgeObjects, UidCounterWrapsPastZero)
{
	// Starts the counter at its last value. The draw after it would overflow to 0, which means "no
	// object" elsewhere, so the counter skips to 1.
	g_forgeCore.next_uid = 0xFFFFFFFFu;
	EXPECT_EQ(0xFFFFFFFFu, forgeObjectNextUid());
	EXPECT_EQ(1u, forgeObjectNextUid());
	EXPECT_EQ(2u, forgeObjectNextUid());
	forgeCoreReset();
	EXPECT_EQ(1u, forgeObjectNextUid());
}

TEST_F(ForgeObjects, GhostValidInsideTheBoundsInclusive)
{
	// With snapping on, a target one unit past the limit would be moved to a grid point and the
	// edge could not be tested.
	forgeGetEditor()->snap_grid_enabled = 0;
	forgePlaceBegin("base:prop_desk");
	EXPECT_EQ(FORGE_TOOL_PLACE, forgeGetEditor()->tool);
	struct Case {
		f32 x, y, z;
		u8 valid;
	};
	// The limits are 8192 on x and z and 4096 on y, and a ghost exactly on a limit is still valid.
	const Case cases[] = {
		{8192, 0, 0, 1}, {8193, 0, 0, 0}, {-8192, 0, 0, 1}, {-8193, 0, 0, 0}, {0, 4096, 0, 1}, {0, 4097, 0, 0},
		{0, -4097, 0, 0}, {0, 0, 8192, 1}, {0, 0, 8193, 0}, {0, 0, -8193, 0},
	};
	for (const Case &c : cases) {
		aimAt(c.x, c.y, c.z);
		EXPECT_EQ(c.valid, forgeGetPlacement()->ghost_valid) << c.x << " " << c.y << " " << c.z;
	}
	aimAt(8193, 0, 0);
	// Commit refuses an invalid ghost by returning 0, yet the tool stays in place mode until the
	// cancel below.
	EXPECT_EQ(0u, forgePlaceCommit());
	forgePlaceCancel();
	EXPECT_EQ(FORGE_TOOL_SELECT, forgeGetEditor()->tool);
	EXPECT_EQ(0, forgeGetPlacement()->ghost_active);

	LogMark mark;
	forgePlaceBegin("base:nothing");
	EXPECT_EQ(1u, mark.count("GRID: placeBegin unknown catalog id 'base:nothing'"));
	EXPECT_EQ(0, forgeGetPlacement()->ghost_active);
}

TEST_F(ForgeObjects, CameraTargetSnapsToTheGrid)
{
	forgePlaceBegin("base:prop_desk");
	const f32 cam[3] = {10, 20, 30};
	// Yaw 90 looks along -x: the target lies there.
	forgePlaceUpdate(cam, 90, 0, 400);
	const forge_placement_state *pl = forgeGetPlacement();
	// Unsnapped, the target is (10 - 400, 20, 30) = (-390, 20, 30), and the grid moves it to
	// (-400, 0, 0).
	EXPECT_FLOAT_EQ(-400.0f, pl->ghost_pos[0]);
	EXPECT_FLOAT_EQ(0.0f, pl->ghost_pos[1]);
	EXPECT_FLOAT_EQ(0.0f, pl->ghost_pos[2]);
	forgeGetEditor()->snap_grid_enabled = 0;
	forgePlaceUpdate(cam, 90, 0, 400);
	// The same pointer shows the second update, since it refers to the live placement state. The
	// tolerance covers rounding in the sine and cosine of the yaw.
	EXPECT_NEAR(-390.0f, pl->ghost_pos[0], 0.05f);
	EXPECT_NEAR(30.0f, pl->ghost_pos[2], 0.05f);
	u32 uid = forgePlaceCommit();
	ASSERT_NE(0u, uid);
	EXPECT_NEAR(-390.0f, forgeObjectFindByUid(uid)->pos[0], 0.05f);
}

TEST_F(ForgeObjects, GhostAndHeldObjectLieWhereTheCameraLooksAndFlies)
{
	// The free-fly camera's forward is the walk's facing: what is placed
	// "ahead" must lie along it, or play walks backwards to it.
	const struct {
		f32 yaw, pitch;
	} cases[] = {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {45, 0}, {270, 30}, {135, -20}};
	forgeGetEditor()->snap_grid_enabled = 0;
	forge_object *o = place("base:prop_desk");
	// The held object and the ghost are driven from the same camera, so one expected point checks
	// both paths. Snapping is off because it applies to held objects too.
	forgeHeldSetUid(o->uid);
	forgePlaceBegin("base:prop_desk");
	const f32 cam[3] = {100, 50, -200};
	for (const auto &k : cases) {
		f32 fwd[3], right[3];
		// Takes the expected direction from the fly camera itself, so a sign change on one side
		// only makes the test fail.
		forgeFreeflyBasis(k.yaw, k.pitch, fwd, right);
		forgePlaceUpdate(cam, k.yaw, k.pitch, 400);
		forgeHeldUpdateFromCamera(cam, k.yaw, k.pitch, 400);
		for (int i = 0; i < 3; i++) {
			// At yaw 90 and pitch 0 forward is -x, so the expected point is (100 - 400, 50, -200)
			// = (-300, 50, -200).
			EXPECT_NEAR(cam[i] + 400.0f * fwd[i], forgeGetPlacement()->ghost_pos[i], 0.05f)
				<< "yaw " << k.yaw << " pitch " << k.pitch << " axis " << i;
			EXPECT_NEAR(cam[i] + 400.0f * fwd[i], o->pos[i], 0.05f)
				<< "yaw " << k.yaw << " pitch " << k.pitch << " axis " << i;
		}
	}
}

TEST_F(ForgeObjects, BudgetCountsSoftAndHard)
{
	// 501 zone triggers lie past a soft limit but under the hard ones, which separates the two
	// checks.
	for (s32 i = 0; i < 501; i++) {
		place("base:zone_trigger");
	}
	forge_budget_stats b;
	forgeBudgetCompute(&b);
	EXPECT_EQ(1, forgeBudgetOverSoft(&b));
	EXPECT_EQ(0, forgeBudgetOverHard(&b));
	// A null stats pointer counts as within budget.
	EXPECT_EQ(0, forgeBudgetOverSoft(nullptr));
	EXPECT_EQ(0, forgeBudgetOverHard(nullptr));

	forgeCoreReset();
	place("base:fx_sound_amb");
	place("base:fx_decal_blood");
	place("base:fx_fire");
	place("base:light_area");
	forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER);
	forgeBudgetCompute(&b);
	// The logic node has its own count and is not an object. The three fx ids add only one emitter
	// and one effect, so at least one of them is in neither count.
	EXPECT_EQ(4, b.objects);
	EXPECT_EQ(1, b.audio_emitters);
	EXPECT_EQ(1, b.effects);
	EXPECT_EQ(1, b.lights);
	EXPECT_EQ(1, b.logic_nodes);
	EXPECT_EQ(32, b.lights_soft);
	EXPECT_EQ(1000000, b.triangles_hard);
}

TEST_F(ForgeObjects, SelectionKeepsOrderAndRefusesRepeats)
{
	u32 a = place("base:floor_1x1")->uid, b = place("base:floor_2x2")->uid;
	forgeSelectionAdd(a);
	forgeSelectionAdd(a);
	forgeSelectionAdd(0);
	forgeSelectionAdd(b);
	forgeSelectionAdd(9999); // no object: still listed
	// Five adds leave three entries: the repeat of a and uid 0 are refused.
	ASSERT_EQ(3, forgeSelectionCount());
	EXPECT_EQ(a, forgeSelectionGet(0));
	EXPECT_EQ(9999u, forgeSelectionGet(2));
	// An index outside the list gives 0 rather than a stale uid.
	EXPECT_EQ(0u, forgeSelectionGet(-1));
	EXPECT_EQ(0u, forgeSelectionGet(3));
	EXPECT_EQ(1, forgeObjectFindByUid(a)->selected);
	forgeSelectionRemove(a);
	// Removal closes the gap, so b moves from index 1 to 0 and the order holds.
	EXPECT_EQ(b, forgeSelectionGet(0));
	EXPECT_EQ(0, forgeObjectFindByUid(a)->selected);
	for (u32 u = 100; u < 200; u++) {
		forgeSelectionAdd(u);
	}
	// b and 9999 are still listed, so 100 more would make 102; the list stops at its limit and
	// ignores the rest.
	EXPECT_EQ(FORGE_MAX_SELECTION, forgeSelectionCount());
	forgeSelectionSelectOnly(a);
	EXPECT_EQ(1, forgeSelectionCount());
	// Replacing the selection must also clear the flag on objects that drop out of it.
	EXPECT_EQ(0, forgeObjectFindByUid(b)->selected);
}

TEST_F(ForgeObjects, DuplicateSelectsExactlyTheShiftedCopies)
{
	u32 src[3];
	for (s32 i = 0; i < 3; i++) {
		forge_object *o = place("base:prop_barrel", (f32)i * 10, 5, 7);
		// A distinct label per source lets the loop below match copy i to source i.
		forgeCopyStr(o->label, ("b" + std::to_string(i)).c_str(), sizeof(o->label));
		src[i] = o->uid;
		forgeSelectionAdd(src[i]);
	}
	forgeSelectionDuplicate(100, 0, 0);
	ASSERT_EQ(3, forgeSelectionCount());
	EXPECT_EQ(6, forgeObjectCount());
	for (s32 i = 0; i < 3; i++) {
		const forge_object *c = forgeObjectFindByUid(forgeSelectionGet(i));
		ASSERT_NE(nullptr, c);
		EXPECT_NE(src[i], c->uid);
		// Sources stand at x = 0, 10 and 20, so the copies, selected in source order, stand at
		// 100, 110 and 120.
		EXPECT_FLOAT_EQ((f32)i * 10 + 100, c->pos[0]);
		EXPECT_FLOAT_EQ(7.0f, c->pos[2]);
		EXPECT_STREQ(("b" + std::to_string(i)).c_str(), c->label);
		EXPECT_EQ(1, c->selected);
		EXPECT_EQ(0, forgeObjectFindByUid(src[i])->selected);
	}
	// One undo step removes the three copies.
	forgeUndoApplyUndo();
	EXPECT_EQ(3, forgeObjectCount());
}

TEST_F(ForgeObjects, HeldObjectFollowsTheCameraUntilItIsGone)
{
	forge_object *o = place("base:prop_desk");
	u32 uid = o->uid;
	LogMark mark;
	forgeHeldSetUid(uid);
	EXPECT_EQ(uid, forgeHeldGetUid());
	const f32 cam[3] = {0, 0, 0};
	forgeHeldUpdateFromCamera(cam, 0, 0, 449);
	// Grid snap is at its default here, so the reach of 449 comes to rest at 400.
	EXPECT_FLOAT_EQ(400.0f, o->pos[2]);
	// Removal frees the object while it is held, so o must not be used from here on; the release
	// has to cope with a uid that finds nothing.
	forgeObjectRemove(uid);
	forgeHeldRelease();
	EXPECT_EQ(1u, mark.count("(object already gone)"));
	forgeHeldSetUid(4242);
	// A uid without an object cannot be held.
	EXPECT_EQ(0u, forgeHeldGetUid());
	forgeHeldSetUid(place("base:prop_desk")->uid);
	forgeSelectionSelectOnly(forgeHeldGetUid());
	forgeSelectionDelete();
	forgeHeldUpdateFromCamera(cam, 0, 0, 400);
	// After a delete through the selection, the next camera update leaves nothing held.
	EXPECT_EQ(0u, forgeHeldGetUid());
}

TEST_F(ForgeObjects, PrefabStoresRelativeCopiesAndInstantiates)
{
	forgeMapSettings()->author[0] = 'Q';
	u32 a = place("base:prop_crate_small", 100, 0, 0)->uid;
	u32 b = place("base:light_point", 300, 50, 0)->uid;
	// With an empty selection no prefab is made.
	EXPECT_EQ(nullptr, forgePrefabSaveFromSelection("none"));
	forgeSelectionAdd(a);
	forgeSelectionAdd(b);
	forge_prefab *pf = forgePrefabSaveFromSelection(nullptr);
	ASSERT_NE(nullptr, pf);
	EXPECT_STREQ("Unnamed Prefab", pf->name);
	EXPECT_EQ('Q', pf->author[0]);
	ASSERT_EQ(2, pf->num_objects);
	// Positions are stored relative to the midpoint of the selection, here (200, 25, 0): 100 - 200
	// = -100 on x, and 50 - 25 = 25 on y for the light.
	EXPECT_FLOAT_EQ(-100.0f, pf->objects[0].pos[0]);
	EXPECT_FLOAT_EQ(25.0f, pf->objects[1].pos[1]);
	// Stored copies are templates outside the pool, so they carry no uid.
	EXPECT_EQ(0u, pf->objects[0].uid);
	EXPECT_EQ(1, forgePrefabCount());

	const f32 origin[3] = {1000, 0, 0};
	// One prefab exists, so only index 0 is valid; other indexes create nothing and return 0.
	EXPECT_EQ(0, forgePrefabInstantiate(1, origin));
	EXPECT_EQ(0, forgePrefabInstantiate(64, origin));
	EXPECT_EQ(2, forgePrefabInstantiate(0, origin));
	EXPECT_EQ(4, forgeObjectCount());
	ASSERT_EQ(2, forgeSelectionCount());
	const forge_object *c = forgeObjectFindByUid(forgeSelectionGet(1));
	// The light's offset is 300 - 200 = 100, added to the origin at 1000. The new copies have
	// replaced the old selection.
	EXPECT_FLOAT_EQ(1100.0f, c->pos[0]);
	EXPECT_EQ(FORGE_CAT_LIGHT, c->category);
	forgeUndoApplyUndo();
	// Both instances go in a single undo step, leaving the two sources.
	EXPECT_EQ(2, forgeObjectCount());
}

TEST_F(ForgeObjects, VariantFlagsAndCounts)
{
	u32 a = place("base:floor_1x1")->uid;
	place("base:floor_1x1");
	forgeImportBaseStageObjects();
	u32 c = place("base:floor_1x1")->uid;
	// The import marks the two objects present at that moment as base; the one placed afterwards
	// counts as delta.
	EXPECT_EQ(2, forgeCountBaseObjects());
	EXPECT_EQ(1, forgeCountDeltaObjects());
	EXPECT_EQ(1, forgeObjectResetToBase(a));
	// Reset and removal from base apply to base objects only and return 0 for a delta object.
	EXPECT_EQ(0, forgeObjectResetToBase(c));
	EXPECT_EQ(0, forgeObjectRemoveFromBase(c));
	forgeSelectionAdd(a);
	EXPECT_EQ(1, forgeObjectRemoveFromBase(a));
	// Removing the object also takes its uid out of the selection.
	EXPECT_EQ(0, forgeSelectionCount());
	EXPECT_EQ(1, forgeCountBaseObjects());
}

TEST_F(ForgeObjects, DependenciesSkipBaseIdsAndRepeats)
{
	place("base:pad_pistol");
	place("base:ai_guard_doroz");
	char deps[128][48];
	EXPECT_EQ(0, forgeCollectDependencies(deps, 128));
	// Without an output buffer the call returns 0.
	EXPECT_EQ(0, forgeCollectDependencies(nullptr, 128));

	forge_object *o = place("base:zone_sound");
	forgeCopyStr(o->material_id, "mod:mat", 48);
	forgeCopyStr(o->props.zone.sound_loop_id, "mod:loop", 64);
	// Repeats mod:mat from another field, so the id must be listed once, at its first place.
	forgeCopyStr(o->props.zone.enter_sound_id, "mod:mat", 64);
	forge_object *d = place("base:door_keycard");
	forgeCopyStr(d->props.door.key_id, "mod:key", 48);
	forgeCopyStr(forgeAtmosphere()->sky_id, "mod:sky", 48);
	forge_gametype *g = forgeGameType();
	// Two waves make indexes 0 and 1 count; index 2 is ignored even though it is marked in use.
	g->num_waves = 2;
	g->waves[1].in_use = 1;
	forgeCopyStr(g->waves[1].enemy_catalog_id, "mod:grunt", 48);
	g->waves[2].in_use = 1; // beyond num_waves
	forgeCopyStr(g->waves[2].enemy_catalog_id, "mod:never", 48);
	forgeCopyStr(forgeMapSettings()->base_stage_id, "mod:stage", 48);
	ASSERT_EQ(6, forgeCollectDependencies(deps, 128));
	// The order is fixed: object fields in placement order, then sky, waves and base stage.
	const char *want[] = {"mod:mat", "mod:loop", "mod:key", "mod:sky", "mod:grunt", "mod:stage"};
	for (s32 i = 0; i < 6; i++) {
		EXPECT_STREQ(want[i], deps[i]);
	}
	// The second argument caps the rows written and the count returned.
	EXPECT_EQ(2, forgeCollectDependencies(deps, 2));
}

} // namespace
