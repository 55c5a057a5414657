/*
 * The editor's placed objects: the 1,024-slot pool with the uid counter that
 * objects and logic nodes share, the selection (insertion order, at most
 * 64 uids), the placement ghost that follows the camera target, the held
 * object, deleting and duplicating the selection (with undo records),
 * prefabs, the budget, the base-stage variant flags and the mod
 * dependencies a map needs. Scans always run in slot order; a slot is free
 * when in_use is 0 and keeps its old bytes until reused.
 */
#include <math.h>
#include <string.h>

#include "forge_internal.h"
#include "system.h"

// The camera angles arrive in degrees while sinf and cosf take radians: 90 degrees times this
// factor is about 1.5708.
#define DEG2RAD 0.017453292f

// Goes through the lazy init before handing out the tables, so code that starts here never sees
// them unset. Helpers that read g_forgeCore directly, such as s_cameraTarget, rely on their caller
// having come through here first.
static ForgeCoreTables &C()
{
	forgeCoreInit();
	return g_forgeCore;
}

static void s_vec3(f32 *v, f32 x, f32 y, f32 z)
{
	v[0] = x;
	v[1] = y;
	v[2] = z;
}

extern "C" {

// [SECTION] uids

u32 forgeObjectNextUid(void)
{
	forgeCoreInit();
	u32 uid = g_forgeCore.next_uid;
	g_forgeCore.next_uid++;
	// Uid 0 means "no object" in the lookups, the selection and the hold, so the counter steps
	// over it: after handing out 0xFFFFFFFF it wraps to 0 and is set to 1.
	if (g_forgeCore.next_uid == 0) {
		g_forgeCore.next_uid = 1;
	}
	// Covers a counter that was itself 0 on entry: the increment above has already moved it to 1,
	// so the one nested call returns 1.
	return uid == 0 ? forgeObjectNextUid() : uid;
}

// [SECTION] pool

s32 forgeObjectPropsKind(const forge_object *o)
{
	if (!o) {
		return FORGE_PROPS_NONE;
	}
	// The result tells which member of the object's props is in use. For most categories the
	// category alone decides it.
	switch (o->category) {
	case FORGE_CAT_WEAPON_PAD: return FORGE_PROPS_WEAPON_PAD;
	case FORGE_CAT_SPAWN_POINT: return FORGE_PROPS_SPAWN;
	case FORGE_CAT_PICKUP: return FORGE_PROPS_PICKUP;
	case FORGE_CAT_LIGHT: return FORGE_PROPS_LIGHT;
	case FORGE_CAT_EFFECT: return FORGE_PROPS_EFFECT;
	case FORGE_CAT_ZONE: return FORGE_PROPS_ZONE;
	case FORGE_CAT_AI: return FORGE_PROPS_AI;
	case FORGE_CAT_INTERACTABLE:
		// Doors, elevators and switches share one category, so only the id prefix tells them
		// apart: "base:door_keycard" gives the door kind, while an interactable with another
		// prefix has no props. forgeObjectInitDefaults tests the same prefixes, so a new family of
		// ids has to be added in both places.
		if (forgeStrStartsWith(o->catalog_id, "base:door_")) {
			return FORGE_PROPS_DOOR;
		}
		if (forgeStrStartsWith(o->catalog_id, "base:elevator_")) {
			return FORGE_PROPS_ELEVATOR;
		}
		if (forgeStrStartsWith(o->catalog_id, "base:switch_")) {
			return FORGE_PROPS_SWITCH;
		}
		return FORGE_PROPS_NONE;
	default: return FORGE_PROPS_NONE;
	}
}

s32 forgeObjectCount(void)
{
	s32 n = 0;
	for (const forge_object &o : C().objects) {
		n += o.in_use ? 1 : 0;
	}
	return n;
}

// Returns the slot whether or not it is in use, so callers that walk the pool must test in_use
// themselves. Null comes back only for an index outside the pool.
forge_object *forgeObjectGet(s32 index)
{
	return index >= 0 && index < FORGE_MAX_OBJECTS ? &C().objects[index] : nullptr;
}

// Scans the pool for a live object. The pointer names a slot that a later allocation can reuse
// once the object is removed, which is why the selection and the hold keep uids and look them up
// again each time.
forge_object *forgeObjectFindByUid(u32 uid)
{
	if (uid == 0) {
		return nullptr;
	}
	for (forge_object &o : C().objects) {
		if (o.in_use && o.uid == uid) {
			return &o;
		}
	}
	return nullptr;
}

// Turns a slot into a fresh live object with a new uid. The general defaults come first, then the
// category's own, which may override them: pads, pickups and zones replace the solid collision
// mode with passthrough. A null entry leaves the category, catalog id and props at zero.
void forgeObjectInitDefaults(forge_object *o, const forge_catalog_entry *entry)
{
	if (!o) {
		return;
	}
	// A freed slot still holds its previous object's bytes. Clearing them first means the cases
	// below need to set only the fields whose default is not zero.
	memset(o, 0, sizeof(*o));
	o->uid = forgeObjectNextUid();
	o->in_use = o->visible = o->enabled = 1;
	o->collision_mode = FORGE_COLLISION_SOLID;
	s_vec3(o->scale, 1, 1, 1);
	s_vec3(o->tint, 1, 1, 1);
	o->cast_shadows = 1;
	if (!entry) {
		return;
	}
	o->category = (u8)entry->category;
	forgeCopyStr(o->catalog_id, entry->id, sizeof(o->catalog_id));
	// The meaning of the catalog's sub type depends on the category: a spawn, light or zone type,
	// an effect kind, a door's opening direction or a switch's activation.
	u8 sub = entry->default_sub_type;
	forge_object_props *p = &o->props;
	switch (entry->category) {
	case FORGE_CAT_WEAPON_PAD:
		o->collision_mode = FORGE_COLLISION_PASSTHROUGH;
		forgeCopyStr(p->weapon_pad.weapon_id, entry->id, sizeof(p->weapon_pad.weapon_id));
		p->weapon_pad.ammo = -1;
		p->weapon_pad.respawn_sec = 10.0f;
		p->weapon_pad.respawn_effect = 1;
		break;
	case FORGE_CAT_SPAWN_POINT:
		p->spawn.type = sub;
		p->spawn.priority = 100;
		p->spawn.radius = 256.0f;
		break;
	case FORGE_CAT_PICKUP:
		o->collision_mode = FORGE_COLLISION_PASSTHROUGH;
		forgeCopyStr(p->pickup.item_id, entry->id, sizeof(p->pickup.item_id));
		p->pickup.quantity = 1;
		p->pickup.respawn_sec = 30.0f;
		break;
	case FORGE_CAT_LIGHT:
		p->light.type = sub;
		s_vec3(p->light.color, 1, 1, 1);
		p->light.intensity = 1.0f;
		p->light.range = 1000.0f;
		p->light.inner_cone_deg = 20.0f;
		p->light.outer_cone_deg = 35.0f;
		p->light.falloff = 1.0f;
		p->light.width = p->light.height = 200.0f;
		break;
	case FORGE_CAT_EFFECT:
		p->effect.kind = sub;
		p->effect.intensity = 1.0f;
		p->effect.range = 500.0f;
		p->effect.looping = 1;
		forgeCopyStr(p->effect.asset_id, entry->id, sizeof(p->effect.asset_id));
		s_vec3(p->effect.color, 1, 1, 1);
		break;
	case FORGE_CAT_ZONE:
		p->zone.type = sub;
		p->zone.shape = FORGE_ZONE_SHAPE_BOX;
		s_vec3(p->zone.size, 256, 256, 256);
		p->zone.once_or_repeat = 1;
		// Only radiation zones start out with damage, 5 per second; other zone types start at 0.
		p->zone.damage_per_sec = sub == FORGE_ZONE_RADIATION ? 5.0f : 0.0f;
		p->zone.gravity_mult = 1.0f;
		s_vec3(p->zone.gravity_dir, 0, -1, 0);
		o->collision_mode = FORGE_COLLISION_PASSTHROUGH;
		break;
	case FORGE_CAT_INTERACTABLE:
		if (forgeStrStartsWith(entry->id, "base:door_")) {
			p->door.open_dir = sub;
			p->door.open_speed_sec = 1.0f;
			// Every door closes by itself except the destructible one, and only the keycard door
			// starts locked.
			p->door.auto_close = strcmp(entry->id, "base:door_destruct") != 0;
			p->door.auto_close_delay_sec = 3.0f;
			p->door.locked = strcmp(entry->id, "base:door_keycard") == 0;
		} else if (forgeStrStartsWith(entry->id, "base:elevator_")) {
			p->elevator.num_stops = 2;
			p->elevator.speed_units_per_sec = 200.0f;
			p->elevator.wait_time_sec = 2.0f;
			// The first stop keeps the 0 from the memset, so a new elevator's two stops are at 0
			// and 500.
			p->elevator.stops_y[1] = 500.0f;
			p->elevator.call_button = 1;
		} else if (forgeStrStartsWith(entry->id, "base:switch_")) {
			p->sw.type = 0;
			p->sw.activation = sub;
			p->sw.cooldown_sec = 0.5f;
		}
		break;
	case FORGE_CAT_AI:
		forgeCopyStr(p->ai.body_id, "base:body_varek", sizeof(p->ai.body_id));
		forgeCopyStr(p->ai.head_id, "base:head_varek", sizeof(p->ai.head_id));
		forgeCopyStr(p->ai.weapon_id, "base:pad_pistol", sizeof(p->ai.weapon_id));
		p->ai.behavior = FORGE_AI_PATROL;
		p->ai.faction = 1;
		p->ai.health_mult = 1.0f;
		p->ai.alert_radius = 1500.0f;
		p->ai.boss_scale = 1.0f;
		break;
	default:
		break;
	}
}

// Takes the first free slot in slot order. A known catalog id decides the category and cat is
// ignored; cat counts only when the id is null or not in the catalog, and such an object also has
// an empty catalog_id. Returns null when the pool is full.
forge_object *forgeObjectAllocate(forge_category cat, const char *id)
{
	ForgeCoreTables &c = C();
	const forge_catalog_entry *entry = id ? forgeCatalogFind(id) : nullptr;
	for (forge_object &o : c.objects) {
		if (!o.in_use) {
			forgeObjectInitDefaults(&o, entry);
			if (!entry) {
				o.category = (u8)cat;
			}
			return &o;
		}
	}
	sysLogPrintf(LOG_WARNING, "GRID: object pool full (FORGE_MAX_OBJECTS=%d)", FORGE_MAX_OBJECTS);
	return nullptr;
}

// Frees the slot without an undo record; forgeSelectionDelete is the path that records one. A hold
// on the object is not touched here and ends at the next forgeHeldUpdateFromCamera, when the uid
// is no longer found.
void forgeObjectRemove(u32 uid)
{
	forge_object *o = forgeObjectFindByUid(uid);
	if (!o) {
		return;
	}
	// Must come before in_use is cleared, because forgeSelectionRemove finds the object through a
	// lookup that sees live slots only.
	forgeSelectionRemove(uid);
	o->in_use = 0;
	o->selected = 0;
}

// [SECTION] selection

s32 forgeSelectionCount(void)
{
	return C().selection_count;
}

// Returns 0, which is never a valid uid, for an index past the end of the selection.
u32 forgeSelectionGet(s32 index)
{
	ForgeCoreTables &c = C();
	return index >= 0 && index < c.selection_count ? c.selection[index] : 0;
}

// The selection is held twice, as the uid list and as each object's selected flag, and the
// functions of this section keep the two in step. Adding uid 0, a duplicate or a uid beyond the
// list's capacity changes neither.
void forgeSelectionAdd(u32 uid)
{
	ForgeCoreTables &c = C();
	if (uid == 0 || c.selection_count >= FORGE_MAX_SELECTION) {
		return;
	}
	for (s32 i = 0; i < c.selection_count; i++) {
		if (c.selection[i] == uid) {
			return;
		}
	}
	c.selection[c.selection_count++] = uid;
	if (forge_object *o = forgeObjectFindByUid(uid)) {
		o->selected = 1;
	}
}

void forgeSelectionRemove(u32 uid)
{
	ForgeCoreTables &c = C();
	for (s32 i = 0; i < c.selection_count; i++) {
		if (c.selection[i] == uid) {
			// Closes the gap so that the insertion order survives. Removing the first of three
			// uids moves two entries down; removing the last moves none.
			memmove(&c.selection[i], &c.selection[i + 1], (size_t)(c.selection_count - i - 1) * sizeof(u32));
			c.selection_count--;
			break;
		}
	}
	// Runs even when the uid was not in the list, so a stray selected flag is cleared too.
	if (forge_object *o = forgeObjectFindByUid(uid)) {
		o->selected = 0;
	}
}

void forgeSelectionClear(void)
{
	ForgeCoreTables &c = C();
	for (s32 i = 0; i < c.selection_count; i++) {
		if (forge_object *o = forgeObjectFindByUid(c.selection[i])) {
			o->selected = 0;
		}
	}
	c.selection_count = 0;
}

// With uid 0 this simply leaves the selection empty, since the add ignores 0.
void forgeSelectionSelectOnly(u32 uid)
{
	forgeSelectionClear();
	forgeSelectionAdd(uid);
}

// Deletes the selected objects as one batch behind a single undo barrier. Uids whose object is
// already gone are skipped.
void forgeSelectionDelete(void)
{
	ForgeCoreTables &c = C();
	if (c.selection_count == 0) {
		return;
	}
	forgeUndoPushBarrier("delete");
	u32 uids[FORGE_MAX_SELECTION];
	s32 n = c.selection_count;
	// The loop works from a copy of the uids, so the selection can be emptied at once instead of
	// shrinking while it is being walked.
	memcpy(uids, c.selection, sizeof(u32) * (size_t)n);
	c.selection_count = 0;
	for (s32 i = 0; i < n; i++) {
		forge_object *o = forgeObjectFindByUid(uids[i]);
		if (!o) {
			continue;
		}
		// The snapshot is taken while the object is still marked in use and selected, so the undo
		// record describes it as it was before the delete.
		forge_object snap = *o;
		forgeUndoRecordDelete(o->uid, &snap);
		o->in_use = 0;
		o->selected = 0;
	}
}

/* Copies every field of src except the uid into a freshly allocated dst. */
static void s_copyExceptUid(forge_object *dst, const forge_object *src)
{
	// The uid must stay the one the allocation gave out: two live objects with one uid would make
	// forgeObjectFindByUid return only the first. The whole-struct copy overwrites it, so it is
	// saved and put back.
	u32 uid = dst->uid;
	*dst = *src;
	dst->uid = uid;
	dst->in_use = 1;
}

// Copies each selected object, shifts the copy by the given offset and makes the copies the new
// selection. If the pool fills up part way, the copies made so far stay, selected and recorded for
// undo.
void forgeSelectionDuplicate(f32 ox, f32 oy, f32 oz)
{
	ForgeCoreTables &c = C();
	if (c.selection_count == 0) {
		return;
	}
	u32 uids[FORGE_MAX_SELECTION];
	s32 n = c.selection_count;
	// Saved before the clear below, which empties the list the sources are read from.
	memcpy(uids, c.selection, sizeof(u32) * (size_t)n);
	forgeSelectionClear();
	forgeUndoPushBarrier("duplicate");
	for (s32 i = 0; i < n; i++) {
		forge_object *src = forgeObjectFindByUid(uids[i]);
		if (!src) {
			continue;
		}
		forge_object copy = *src;
		forge_object *o = forgeObjectAllocate((forge_category)copy.category, copy.catalog_id);
		if (!o) {
			break;
		}
		s_copyExceptUid(o, &copy);
		o->selected = 1;
		o->pos[0] += ox;
		o->pos[1] += oy;
		o->pos[2] += oz;
		forgeSelectionAdd(o->uid);
		// Recorded after the copy has been filled in and moved, so the record gets its final
		// position and not the defaults from the allocation.
		forgeUndoRecordPlace(o->uid, o);
	}
}

// [SECTION] placement and held object

forge_placement_state *forgeGetPlacement(void)
{
	return &C().placement;
}

// Ahead is where the free-fly camera looks and flies (the walk's facing,
// -sin along x): a placement behind the view would leave the player
// walking backwards to what was placed.
static void s_cameraTarget(const f32 *c, f32 yaw_deg, f32 pitch_deg, f32 d, f32 *out)
{
	f32 y = yaw_deg * DEG2RAD;
	f32 p = pitch_deg * DEG2RAD;
	f32 cp = cosf(p);
	// The pitch's cosine shortens the horizontal reach as the view tilts. From the origin with
	// distance 200, yaw 0 and pitch 30, the target is about (0, 100, 173); with yaw 90 and pitch 0
	// it is about (-200, 0, 0), before any snapping.
	out[0] = c[0] - d * sinf(y) * cp;
	out[1] = c[1] + d * sinf(p);
	out[2] = c[2] + d * cp * cosf(y);
	const forge_editor_state &e = g_forgeCore.editor;
	// A grid size of zero or less counts as no grid, whatever the snap switch says.
	if (e.snap_grid_enabled && e.grid_size > 0.0f) {
		for (s32 i = 0; i < 3; i++) {
			out[i] = forgeSnap(out[i], e.grid_size);
		}
	}
}

// Arms the ghost for one catalog id and switches to the place tool. An unknown id changes nothing,
// so a ghost that is already active carries on. Position and rotation keep their earlier values
// here; the next forgePlaceUpdate supplies the position.
void forgePlaceBegin(const char *id)
{
	ForgeCoreTables &c = C();
	if (!id) {
		return;
	}
	const forge_catalog_entry *e = forgeCatalogFind(id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "GRID: placeBegin unknown catalog id '%s'", FORGE_LT(id));
		return;
	}
	forge_placement_state &pl = c.placement;
	pl.ghost_active = pl.ghost_valid = 1;
	forgeCopyStr(pl.pending_catalog_id, id, sizeof(pl.pending_catalog_id));
	s_vec3(pl.ghost_scale, 1, 1, 1);
	c.editor.tool = FORGE_TOOL_PLACE;
	sysLogPrintf(LOG_NOTE, "GRID: place begin '%s' (%s)", FORGE_LT(id), e->name);
}

// Moves the ghost to the camera target and decides whether it may be placed, the verdict
// forgePlaceCommit relies on. It counts the whole budget on each call while a ghost is active.
void forgePlaceUpdate(const f32 *cpos, f32 yaw_deg, f32 pitch_deg, f32 distance)
{
	ForgeCoreTables &c = C();
	forge_placement_state &pl = c.placement;
	if (!pl.ghost_active || !cpos) {
		return;
	}
	s_cameraTarget(cpos, yaw_deg, pitch_deg, distance, pl.ghost_pos);
	s32 inside = 1;
	for (s32 i = 0; i < 3; i++) {
		// Written as a negated "inside" test so that a NaN coordinate, for which both comparisons
		// are false, counts as outside.
		if (!(pl.ghost_pos[i] >= c.settings.bounds_min[i] && pl.ghost_pos[i] <= c.settings.bounds_max[i])) {
			inside = 0;
		}
	}
	forge_budget_stats b;
	forgeBudgetCompute(&b);
	// Any single budget line at its hard limit blocks every placement: with 64 lights on the map,
	// a prop cannot be placed either.
	pl.ghost_valid = inside && !forgeBudgetOverHard(&b);
}

// Turns the ghost into an object and returns its uid, or 0 when nothing was placed. The ghost
// stays active afterwards, so repeated commits place more of the same entry until
// forgePlaceCancel.
u32 forgePlaceCommit(void)
{
	ForgeCoreTables &c = C();
	forge_placement_state &pl = c.placement;
	if (!pl.ghost_active || !pl.ghost_valid) {
		return 0;
	}
	forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, pl.pending_catalog_id);
	if (!o) {
		return 0;
	}
	memcpy(o->pos, pl.ghost_pos, sizeof(o->pos));
	memcpy(o->rot, pl.ghost_rot, sizeof(o->rot));
	// A ghost scale that was never set is zero and would flatten the object; in that case the
	// allocation's scale of 1 stays.
	if (pl.ghost_scale[0] > 0.01f) {
		memcpy(o->scale, pl.ghost_scale, sizeof(o->scale));
	}
	sysLogPrintf(LOG_NOTE, "GRID: place commit '%s' uid=%u at (%.0f %.0f %.0f)", FORGE_LT(pl.pending_catalog_id), o->uid,
		o->pos[0], o->pos[1], o->pos[2]);
	forgeUndoRecordPlace(o->uid, o);
	return o->uid;
}

void forgePlaceCancel(void)
{
	ForgeCoreTables &c = C();
	forge_placement_state &pl = c.placement;
	if (pl.ghost_active) {
		sysLogPrintf(LOG_NOTE, "GRID: place cancel '%s'", FORGE_LT(pl.pending_catalog_id));
	}
	pl.ghost_active = 0;
	pl.pending_catalog_id[0] = '\0';
	// Goes back to the select tool only if the place tool is still current, so a tool chosen in
	// the meantime is kept.
	if (c.editor.tool == FORGE_TOOL_PLACE) {
		c.editor.tool = FORGE_TOOL_SELECT;
	}
}

u32 forgeHeldGetUid(void)
{
	return C().held_uid;
}

// Uid 0 releases the hold. A uid without a live object also ends the current hold rather than
// leaving the previous object attached.
void forgeHeldSetUid(u32 uid)
{
	ForgeCoreTables &c = C();
	if (uid == 0) {
		forgeHeldRelease();
		return;
	}
	forge_object *o = forgeObjectFindByUid(uid);
	if (!o) {
		c.held_uid = 0;
		return;
	}
	c.held_uid = uid;
	sysLogPrintf(LOG_NOTE, "GRID: held attach uid=%u catalog='%s'", uid, FORGE_LT(o->catalog_id));
}

void forgeHeldRelease(void)
{
	ForgeCoreTables &c = C();
	if (c.held_uid == 0) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "GRID: held release uid=%u%s", c.held_uid,
		forgeObjectFindByUid(c.held_uid) ? "" : " (object already gone)");
	c.held_uid = 0;
}

void forgeHeldUpdateFromCamera(const f32 *cpos, f32 yaw_deg, f32 pitch_deg, f32 distance)
{
	ForgeCoreTables &c = C();
	if (c.held_uid == 0 || !cpos) {
		return;
	}
	forge_object *o = forgeObjectFindByUid(c.held_uid);
	// The held object may have been deleted since the last call, so the uid is looked up afresh
	// and a failed lookup ends the hold.
	if (!o) {
		c.held_uid = 0;
		return;
	}
	s_cameraTarget(cpos, yaw_deg, pitch_deg, distance, o->pos);
}

// [SECTION] prefabs

s32 forgePrefabCount(void)
{
	s32 n = 0;
	for (const forge_prefab &p : C().prefabs) {
		n += p.in_use ? 1 : 0;
	}
	return n;
}

forge_prefab *forgePrefabGet(s32 index)
{
	return index >= 0 && index < FORGE_MAX_PREFABS ? &C().prefabs[index] : nullptr;
}

// Stores copies of the selected objects with positions relative to their average. Objects at x 100
// and 300 have centre 200 and are stored at -100 and 100; forgePrefabInstantiate with origin x
// 1000 then puts them at 900 and 1100. Returns null when nothing is selected or no prefab slot is
// free.
forge_prefab *forgePrefabSaveFromSelection(const char *name)
{
	ForgeCoreTables &c = C();
	if (c.selection_count == 0) {
		return nullptr;
	}
	forge_prefab *pf = nullptr;
	for (forge_prefab &p : c.prefabs) {
		if (!p.in_use) {
			pf = &p;
			break;
		}
	}
	if (!pf) {
		sysLogPrintf(LOG_WARNING, "GRID: prefab pool full");
		return nullptr;
	}
	memset(pf, 0, sizeof(*pf));
	forgeCopyStr(pf->name, name ? name : "Unnamed Prefab", sizeof(pf->name));
	forgeCopyStr(pf->author, c.settings.author, sizeof(pf->author));
	pf->in_use = 1;
	forge_object *objs[FORGE_PREFAB_MAX_OBJECTS];
	s32 n = 0;
	f32 centre[3] = {0, 0, 0};
	// Stops at the prefab's capacity; selected objects beyond it are left out of both the copies
	// and the centre.
	for (s32 i = 0; i < c.selection_count && n < FORGE_PREFAB_MAX_OBJECTS; i++) {
		if (forge_object *o = forgeObjectFindByUid(c.selection[i])) {
			objs[n++] = o;
			for (s32 k = 0; k < 3; k++) {
				centre[k] += o->pos[k];
			}
		}
	}
	// Selected uids may all name objects that are gone, which leaves n at 0 and must not reach the
	// division.
	if (n > 0) {
		for (s32 k = 0; k < 3; k++) {
			centre[k] /= (f32)n;
		}
	}
	for (s32 i = 0; i < n; i++) {
		forge_object *dst = &pf->objects[i];
		*dst = *objs[i];
		for (s32 k = 0; k < 3; k++) {
			dst->pos[k] -= centre[k];
		}
		// A stored copy is not a live object, so it carries no uid; each instance gets its own
		// from forgeObjectAllocate.
		dst->uid = 0;
	}
	pf->num_objects = (u8)n;
	sysLogPrintf(LOG_NOTE, "GRID.PREFAB: saved '%s' with %d objects", FORGE_LT(pf->name), n);
	return pf;
}

// Places a copy of each stored object, selects the copies and returns how many were made, which is
// fewer than stored when the pool fills up. A null origin leaves them at their stored offsets,
// around the world origin.
s32 forgePrefabInstantiate(s32 prefab_index, const f32 *origin)
{
	ForgeCoreTables &c = C();
	if (prefab_index < 0 || prefab_index >= FORGE_MAX_PREFABS || !c.prefabs[prefab_index].in_use) {
		return 0;
	}
	const forge_prefab *pf = &c.prefabs[prefab_index];
	forgeUndoPushBarrier("instantiate prefab");
	forgeSelectionClear();
	s32 made = 0;
	// The stored count is clamped so that the loop cannot run past the objects array.
	s32 count = pf->num_objects < FORGE_PREFAB_MAX_OBJECTS ? pf->num_objects : FORGE_PREFAB_MAX_OBJECTS;
	for (s32 i = 0; i < count; i++) {
		const forge_object *src = &pf->objects[i];
		forge_object *o = forgeObjectAllocate((forge_category)src->category, src->catalog_id);
		if (!o) {
			break;
		}
		s_copyExceptUid(o, src);
		// The stored copy was taken from a selected object and brings that flag along. It is
		// cleared so that forgeSelectionAdd alone sets it, and a copy that no longer fits in the
		// selection is not marked as selected.
		o->selected = 0;
		if (origin) {
			for (s32 k = 0; k < 3; k++) {
				o->pos[k] += origin[k];
			}
		}
		forgeSelectionAdd(o->uid);
		forgeUndoRecordPlace(o->uid, o);
		made++;
	}
	return made;
}

// [SECTION] budget

void forgeBudgetCompute(forge_budget_stats *out)
{
	if (!out) {
		return;
	}
	memset(out, 0, sizeof(*out));
	for (const forge_object &o : C().objects) {
		if (!o.in_use) {
			continue;
		}
		out->objects++;
		// Objects whose id is not in the catalog still count as objects but add no triangles.
		if (const forge_catalog_entry *e = forgeCatalogFind(o.catalog_id)) {
			out->triangles += e->tri_cost;
		}
		if (o.category == FORGE_CAT_LIGHT) {
			out->lights++;
		} else if (o.category == FORGE_CAT_EFFECT) {
			// Effects of kind 0 and kind 1 have separate limits; other kinds count only towards
			// objects and triangles.
			if (o.props.effect.kind == 0) {
				out->effects++;
			} else if (o.props.effect.kind == 1) {
				out->audio_emitters++;
			}
		}
	}
	out->logic_nodes = forgeLogicNodeCount();
	out->objects_soft = 500;
	out->objects_hard = 1024;
	out->triangles_soft = 500000;
	out->triangles_hard = 1000000;
	out->lights_soft = 32;
	out->lights_hard = 64;
	out->logic_nodes_soft = 128;
	out->logic_nodes_hard = 256;
	out->effects_soft = 16;
	out->effects_hard = 32;
	out->audio_emitters_soft = 16;
	out->audio_emitters_hard = 32;
}

// The soft limit may be reached without a warning: 32 lights pass, 33 do not.
s32 forgeBudgetOverSoft(const forge_budget_stats *s)
{
	return s && (s->objects > s->objects_soft || s->triangles > s->triangles_soft || s->lights > s->lights_soft
		|| s->logic_nodes > s->logic_nodes_soft || s->effects > s->effects_soft
		|| s->audio_emitters > s->audio_emitters_soft);
}

// Unlike the soft test this is true at the limit itself, because it answers whether there is room
// for one more: 63 lights still allow a placement, 64 do not.
s32 forgeBudgetOverHard(const forge_budget_stats *s)
{
	return s && (s->objects >= s->objects_hard || s->triangles >= s->triangles_hard || s->lights >= s->lights_hard
		|| s->logic_nodes >= s->logic_nodes_hard || s->effects >= s->effects_hard
		|| s->audio_emitters >= s->audio_emitters_hard);
}

// [SECTION] base-stage variant

void forgeImportBaseStageObjects(void)
{
	s32 n = 0;
	for (forge_object &o : C().objects) {
		if (o.in_use && !o.from_base) {
			o.from_base = 1;
			n++;
		}
	}
	sysLogPrintf(LOG_NOTE, "GRID.VARIANT: marked %d objects as from_base", n);
}

s32 forgeObjectResetToBase(u32 uid)
{
	forge_object *o = forgeObjectFindByUid(uid);
	if (!o || !o->from_base) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "GRID.VARIANT: reset uid=%u to base pristine state", uid);
	return 1;
}

s32 forgeObjectRemoveFromBase(u32 uid)
{
	forge_object *o = forgeObjectFindByUid(uid);
	if (!o || !o->from_base) {
		return 0;
	}
	o->in_use = 0;
	// The slot is already free here, so forgeSelectionRemove takes the uid off the list but no
	// longer finds the object; its selected flag is therefore cleared separately on the next line.
	forgeSelectionRemove(uid);
	o->selected = 0;
	sysLogPrintf(LOG_NOTE, "GRID.VARIANT: removed base object uid=%u", uid);
	return 1;
}

s32 forgeCountBaseObjects(void)
{
	s32 n = 0;
	for (const forge_object &o : C().objects) {
		n += (o.in_use && o.from_base) ? 1 : 0;
	}
	return n;
}

s32 forgeCountDeltaObjects(void)
{
	s32 n = 0;
	for (const forge_object &o : C().objects) {
		n += (o.in_use && !o.from_base) ? 1 : 0;
	}
	return n;
}

// [SECTION] dependencies

struct DepList {
	// Points at the caller's array of 48-byte entries; add fills it in order and n is the number
	// written. Empty ids, base ids and ids already listed are skipped, as is anything after the
	// array is full.
	char (*out)[48];
	s32 max;
	s32 n;

	void add(const char *id)
	{
		if (!id || !id[0] || forgeIdIsBase(id) || n >= max) {
			return;
		}
		for (s32 i = 0; i < n; i++) {
			// Compares 47 characters because that is all an entry can hold beside its terminator.
			// A 60-character id is stored shortened and still matches its own entry the next time
			// it turns up.
			if (strncmp(out[i], id, 47) == 0) {
				return;
			}
		}
		forgeCopyStr(out[n++], id, 48);
	}
};

// Collects each non-base id the map refers to once, in the order found: objects by slot, then the
// sky, the starting weapon, the waves and the base stage. Returns the number written, at most max.
s32 forgeCollectDependencies(char (*out)[48], s32 max)
{
	if (!out || max <= 0) {
		return 0;
	}
	ForgeCoreTables &c = C();
	DepList d = {out, max, 0};
	for (const forge_object &o : c.objects) {
		if (!o.in_use) {
			continue;
		}
		d.add(o.catalog_id);
		d.add(o.material_id);
		const forge_object_props &p = o.props;
		// The props must be read through the member that fits the category, since the kinds
		// overlay the same bytes and another member would yield unrelated data as text.
		switch (o.category) {
		case FORGE_CAT_WEAPON_PAD: d.add(p.weapon_pad.weapon_id); break;
		case FORGE_CAT_PICKUP: d.add(p.pickup.item_id); break;
		case FORGE_CAT_EFFECT: d.add(p.effect.asset_id); break;
		case FORGE_CAT_ZONE:
			d.add(p.zone.sound_loop_id);
			d.add(p.zone.enter_sound_id);
			break;
		case FORGE_CAT_INTERACTABLE:
			// Elevators and switches share this category but have none of the door's id fields.
			if (forgeStrStartsWith(o.catalog_id, "base:door_")) {
				d.add(p.door.key_id);
				d.add(p.door.open_sound);
				d.add(p.door.close_sound);
			}
			break;
		case FORGE_CAT_AI:
			d.add(p.ai.body_id);
			d.add(p.ai.head_id);
			d.add(p.ai.weapon_id);
			break;
		default: break;
		}
	}
	d.add(c.atmosphere.sky_id);
	d.add(c.gametype.starting_weapon);
	// Keeps the loop within the waves array when num_waves is larger than it; a count of zero or
	// less visits no wave.
	s32 nw = c.gametype.num_waves < FORGE_MAX_WAVES ? c.gametype.num_waves : FORGE_MAX_WAVES;
	for (s32 i = 0; i < nw; i++) {
		if (c.gametype.waves[i].in_use) {
			d.add(c.gametype.waves[i].enemy_catalog_id);
		}
	}
	d.add(c.settings.base_stage_id);
	return d.n;
}

} // extern "C"
