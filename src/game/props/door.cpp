/*
 * This folder holds props and objects: the prop list, shots and hits, doors, lifts, vehicles, projectiles, pickups and prop sounds.
 *
 * Doors: creation and placement from the open fraction, the group's
 * movement once per frame with its blocking test, jamming, beam fades,
 * mode changes with their sounds and portals, windowed doors, ranges and
 * the tag queries.
 */
#include "game/door.h"
#include "game/lift.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/modeldef.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/portal.h"
#include "game/propmotion.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/roomlight.h"
#include "game/shards.h"
#include "game/sparks.h"
#include "game/wallhit.h"
#include "assetcatalog_svc.h"
#include "framesvc.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

// [SECTION] group walks

/* How many doors a group walk may visit: the stage's door count bounds every ring, even a broken
 * one. Counted once per frame, so walks stay cheap. */
static const prop *s_props = nullptr;
// Together with s_props, s_frame and s_max form the key of the cached count. s_count is at least
// 1, so a walk visits its starting door even when the count finds no doors.
static s32 s_frame = -1, s_count = 1, s_max = 0;

static s32 s_walkLimit(void)
{
	// A changed prop array, frame number or prop limit makes the count stale. doorInit also clears
	// s_props, so a door added within a frame is counted by the next walk of that frame.
	if (s_props != g_Vars.props || s_frame != g_Vars.lvframenum || s_max != g_Vars.maxprops) {
		s_props = g_Vars.props;
		s_frame = g_Vars.lvframenum;
		s_max = g_Vars.maxprops;
		s32 n = 0;
		for (s32 i = 0; g_Vars.props && i < g_Vars.maxprops; i++) {
			n += g_Vars.props[i].type == PROPTYPE_DOOR;
		}
		s_count = n > 0 ? n : 1;
	}
	return s_count;
}

// Kept outside the template on purpose: a static inside s_forGroup would exist once per lambda
// type and could warn once for each.
static bool s_loopWarned = false;

/* Calls fn on door and its siblings in ring order until it answers false; a loop that never
 * returns to the first door ends after as many steps as the stage has doors, with one warning. */
template <typename Fn> static void s_forGroup(doorobj *door, Fn fn)
{
	// The limit cuts rings that never lead back to the start. With three doors linked A to B to C
	// and back to B, the walk visits A, B and C, then stops at step 3 on reaching B again.
	const s32 limit = s_walkLimit();
	doorobj *d = door;
	for (s32 steps = 0; d; steps++) {
		if (steps >= limit) {
			if (!s_loopWarned) {
				s_loopWarned = true;
				sysLogPrintf(LOG_WARNING, "DOOR: sibling chain of door %p loops without returning to it -- walk cut",
					(void *)door);
			}
			return;
		}
		// A false answer ends the whole walk, not just this step, so callbacks use it to stop once
		// their question is settled.
		if (!fn(d)) {
			return;
		}
		// The link is read after fn has run, so a callback must leave d and its sibling pointer
		// valid. A null link also ends the walk, which is how a door with no group gets exactly
		// one visit.
		d = d->sibling;
		if (d == door) {
			return;
		}
	}
}

template <typename Fn> static void s_forSiblings(doorobj *door, Fn fn)
{
	// The starting door answers true without reaching fn, because false would end the walk before
	// any sibling was seen.
	s_forGroup(door, [&](doorobj *d) { return d == door ? true : fn(d); });
}

extern "C" {

/* portalnum as a usable index, -1 when outside the portal table (warned once). */
static s32 s_portal(doorobj *door)
{
	// One flag serves all doors, so only the first bad index met is logged.
	static bool warned = false;
	if (door->portalnum < 0) {
		return -1;
	}
	if (door->portalnum >= bgGetNumPortals()) {
		if (!warned) {
			warned = true;
			sysLogPrintf(LOG_WARNING, "DOOR: portal %d outside the portal table -- treated as none", door->portalnum);
		}
		return -1;
	}
	return door->portalnum;
}

// [SECTION] sounds

namespace {

// A zero ends the open and close lists early, and a zero in opened or closed means silence for
// that event.
struct DoorSoundRow {
	u16 open[3];
	u16 close[3];
	u16 opened;
	u16 closed;
};

/* By soundtype: the sounds of opening and closing starts (first, then further ones), fully open, fully shut. */
const DoorSoundRow k_DoorSounds[33] = {
	{{0}, {0}, 0, 0},
	{{0x801a, 0x801b}, {0x801a, 0x801b}, 0x801a, 0x801a},
	{{0x801a, 0x801c}, {0x801a, 0x801c}, 0x801a, 0x801a},
	{{0x8014, 0x8016}, {0x8014, 0x8016}, 0x8015, 0x8015},
	{{0x801e, 0x8020}, {0x801e, 0x8020}, 0x801f, 0x801f},
	{{0x8001}, {0x8001}, 0x8002, 0x8002},
	{{0x8004}, {0}, 0, 0x8003},
	{{0x8005}, {0}, 0, 0x8006},
	{{0x800a, 0x8008}, {0x800a, 0x8008}, 0x801a, 0x801a},
	{{0x8004, 0x800b}, {0x8004, 0x800b}, 0x8003, 0x8003},
	{{0x800c}, {0x800c}, 0x800d, 0x800d},
	{{0x800e}, {0}, 0, 0x800f},
	{{0x8010}, {0}, 0, 0x8011},
	{{0x8012}, {0}, 0, 0x8013},
	{{0x8017, 0x8019}, {0x8017, 0x8019}, 0x816d, 0x8018},
	{{0x8022}, {0x8022}, 0x8021, 0x8021},
	{{0x8026}, {0x8026}, 0x8027, 0x8027},
	{{0x801e}, {0x801e}, 0x801f, 0x801f},
	{{0x81b0, 0x8014, 0x8016}, {0x81b0, 0x8014, 0x8016}, 0x8015, 0x8015},
	{{0x81ae, 0x81b3}, {0}, 0x81af, 0},
	{{0x81b1, 0x81b6}, {0}, 0x81b2, 0},
	{{0x81a8, 0x81aa}, {0}, 0x81a8, 0},
	{{0x81ae, 0x81b5}, {0}, 0x81af, 0},
	{{0x80ac, 0x80ae}, {0x80ac, 0x80ae}, 0x80ad, 0x80ad},
	{{0x816b, 0x816c}, {0x816b, 0x816c}, 0x816d, 0x816d},
	{{0x81b8}, {0x81b8}, 0x81b7, 0x81b7},
	{{0x042c, 0x042b}, {0}, 0x042c, 0},
	{{0x8014, 0x042b}, {0}, 0x8015, 0},
	{{0x8007}, {0x8007}, 0x801a, 0x801a},
	{{0x8015, 0x801d}, {0x8015, 0x801d}, 0x8015, 0x8015},
	{{0x816b, 0x81aa}, {0x816b, 0x81aa}, 0x816d, 0x816d},
	{{0x81ab, 0x81b4}, {0}, 0x81ab, 0},
	{{0x81ab, 0x81ad}, {0}, 0x81ab, 0},
};

// Door sounds are created and stopped under this one number; the two uses must stay equal for the
// stop calls to find what s_play started.
constexpr s32 k_DoorSoundType = 12;

} // namespace

static void s_play(prop *prop, s32 sfx, u32 flags)
{
	psCreate(nullptr, prop, sfx, -1, -1, flags, 0, k_DoorSoundType, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
}

/* Stops the prop's door sounds; null when it must stay silent (a cutscene) or the row has no sounds. */
static const DoorSoundRow *s_soundRow(s32 soundtype, prop *prop)
{
	// The stop comes before the tests below, so a running door sound ends even when nothing new
	// may start.
	psStopSound(prop, k_DoorSoundType, 0xffff);
	if (playerAnyCutsceneInProgress() && prop && (prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR)
		&& prop->obj && !(prop->obj->flags3 & OBJFLAG3_SOUNDINCUTSCENE)) {
		return nullptr;
	}
	if (soundtype < 0 || soundtype >= (s32)(sizeof(k_DoorSounds) / sizeof(k_DoorSounds[0]))) {
		return nullptr;
	}
	return &k_DoorSounds[soundtype];
}

static void s_playStart(const u16 sounds[3], prop *prop)
{
	// Only the first sound carries PSFLAG_POSITIONONCE; the further ones start with no flags. Row
	// 18 fills all three slots, while a row of {0} plays nothing.
	for (s32 i = 0; i < 3 && sounds[i]; i++) {
		s_play(prop, sounds[i], i == 0 ? PSFLAG_POSITIONONCE : 0);
	}
}

void doorPlayOpeningSound(s32 soundtype, prop *prop)
{
	if (const DoorSoundRow *row = s_soundRow(soundtype, prop)) {
		s_playStart(row->open, prop);
	}
}

void doorPlayClosingSound(s32 soundtype, prop *prop)
{
	if (const DoorSoundRow *row = s_soundRow(soundtype, prop)) {
		s_playStart(row->close, prop);
	}
}

void doorPlayOpenedSound(s32 soundtype, prop *prop)
{
	// Fetching the row already stops the movement sound, so a row without an opened sound still
	// falls silent when the door arrives.
	const DoorSoundRow *row = s_soundRow(soundtype, prop);
	if (row && row->opened) {
		s_play(prop, row->opened, PSFLAG_POSITIONONCE);
	}
}

void doorPlayClosedSound(s32 soundtype, prop *prop)
{
	const DoorSoundRow *row = s_soundRow(soundtype, prop);
	if (row && row->closed) {
		s_play(prop, row->closed, PSFLAG_POSITIONONCE);
	}
}

// [SECTION] portals

void doorActivatePortal(doorobj *door)
{
	const s32 portal = s_portal(door);
	if (portal >= 0) {
		bgSetPortalOpenState(portal, 1);
	}
}

void doorDeactivatePortal(doorobj *door)
{
	const s32 portal = s_portal(door);
	if (portal >= 0) {
		bgSetPortalOpenState(portal, 0);
	}
}

/* Part 1 of a windowed door's model is its glass toggle; a miss is logged and counts as broken glass. */
void *doorGetWindowedDoorToggleRwData(model *m, const char *site)
{
	// The chain of tests below names the first missing link and never reads through a null
	// pointer: node is looked at only if the model has a definition, and rodata only if node
	// exists.
	modelnode *node = m && m->definition ? modelGetPart(m->definition, 1) : nullptr;
	const char *reason = !m || !m->definition ? "missing-model" : !node ? "missing-node" : !node->rodata ? "NULL" : nullptr;
	if (reason) {
		modelRodataLogMiss(site, m, node, node ? node->rodata : nullptr, 16, reason);
		return nullptr;
	}
	return modelGetNodeRwData(m, node);
}

void doorUpdatePortalIfWindowed(prop *doorprop, s32 playercount)
{
	doorobj *door = doorprop->door;
	if (!door || !(door->doorflags & DOORFLAG_WINDOWED)) {
		return;
	}
	// Opacity follows from the distances held in xludist and opadist. It is stored on the door and
	// also decides below whether the portal can be shut.
	door->fadealpha = (s16)glassCalculateOpacity(&doorprop->pos, door->xludist, door->opadist, 0.0f);
	// The portal may close only behind glass that is fully opaque (255) in a door that is fully
	// shut; anything less would leave a visible hole where the next room should be.
	bool mayclose = door->fadealpha == 255 && door->frac <= 0.0f;
	model *m = door->base.model;
	// Only models with the windowed skeleton have a glass toggle to ask. Zero there, or no toggle
	// data, means the pane is gone and the portal must stay open.
	if (mayclose && m && m->definition && m->definition->skel && m->definition->skel->skel == OBJSKEL_WINDOWEDDOOR) {
		s32 *toggle = (s32 *)doorGetWindowedDoorToggleRwData(m, "WindowedDoor.portal-toggle");
		mayclose = toggle && *toggle != 0;
	}
	// The opacity comes from a single viewpoint, so with more than one player the portal is kept
	// open.
	if (playercount <= 1 && mayclose) {
		doorDeactivatePortal(door);
	} else {
		doorActivatePortal(door);
	}
}

void doorDestroyGlass(doorobj *door)
{
	model *m = door->base.model;
	modelnode *pane = m && m->definition ? modelGetPart(m->definition, 2) : nullptr;
	const s32 portal = s_portal(door);
	if (portal >= 0) {
		// The old flags are kept because the test asks what the portal was before see-through was
		// set. A closed portal that lacked the flag gets only the flag in this call.
		const u8 before = g_BgPortals[portal].flags;
		g_BgPortals[portal].flags |= PORTALFLAG_SEETHROUGH;
		if ((before & PORTALFLAG_CLOSED) && !(before & PORTALFLAG_SEETHROUGH)) {
			return;
		}
	}
	if (pane && pane->rodata && door->base.prop) {
		// The pane's extent in the door's frame: four floats after a leading word.
		f32 ext[4];
		memcpy(ext, (const u8 *)pane->rodata + 4, sizeof(ext));
		Mtxf mtx;
		doorGetMtx(door, &mtx);
		// Row 3 of the matrix is the door's position, and rows 0 to 2, passed on below, are its
		// axes, so the shards take on the door's place, turn and scale.
		coord pos = {{{mtx.m[3][0], mtx.m[3][1], mtx.m[3][2]}}};
		shardsCreate(&pos, mtx.m[0], mtx.m[1], mtx.m[2], ext[0], ext[1], ext[2], ext[3], 0, door->base.prop);
	}
	if (door->base.prop) {
		wallhitsFreeByProp(door->base.prop, 1);
	}
	// Zero in the toggle also tells doorUpdatePortalIfWindowed that the glass is gone, so from
	// then on it holds the portal open.
	if (s32 *toggle = (s32 *)doorGetWindowedDoorToggleRwData(m, "WindowedDoor.destroy-toggle")) {
		*toggle = 0;
	}
}

// [SECTION] geometry

void doorGetBbox(doorobj *door, modelrodata_bbox *dst)
{
	// Caps the log at 16 lines for all doors together, since this runs whenever a door's tiles are
	// updated.
	static u32 misses = 0;
	modelrodata_bbox *bbox = door->base.model ? modelFindBboxRodata(door->base.model) : nullptr;
	if (!bbox) {
		// Callers use dst without a result to check, so a missing box becomes one of zero size
		// rather than uninitialised memory.
		memset(dst, 0, sizeof(*dst));
		if (misses < 16) {
			misses++;
			sysLogPrintf(LOG_WARNING,
				"DOOR.DIAG: doorGetBbox — no bbox for modelnum=%d model=%p flags=0x%x doortype=%d (count=%u)",
				door->base.modelnum, (void *)door->base.model, door->doorflags, door->doortype, misses);
		}
		return;
	}
	*dst = *bbox;
	// The cut is made in the caller's copy, since the model's own box must keep its full size for
	// the next call. A rising door from ymin 0 to ymax 200 at frac 0.25 gets ymax 150; a sliding
	// one from xmin 0 to xmax 100 gets xmin 25.
	if (door->doorflags & DOORFLAG_CLIPMESH) {
		if (door->doortype == DOORTYPE_RISE) {
			dst->ymax = dst->ymax + (dst->ymin - dst->ymax) * door->frac;
		} else {
			dst->xmin = dst->xmin + (dst->xmax - dst->xmin) * door->frac;
		}
	}
}

void doorGetMtx(doorobj *door, Mtxf *mtx)
{
	// realrot already contains the model scale, so the result both turns and scales. The door must
	// have a prop, as its position is read without a test.
	mtx3ToMtx4(door->base.realrot, mtx);
	mtx4SetTranslation(&door->base.prop->pos, mtx);
	// A mirrored door has its third axis turned round; posIsInFrontOfDoor and
	// vectorIsInFrontOfDoor swap sides for the same flag.
	if (door->doorflags & DOORFLAG_MIRRORED) {
		for (s32 i = 0; i < 3; i++) {
			mtx->m[2][i] = -mtx->m[2][i];
		}
	}
}

/* The part's matrix, placed at its part position and turned by rot, multiplied onto parent. */
static void s_partMatrix(model *m, s32 partnum, const Mtxf *parent, const Mtxf *rot)
{
	modelnode *node = modelGetPart(m->definition, partnum);
	// A model lacking this part, or with another node type there, keeps its matrix untouched
	// instead of having the wrong rodata variant read.
	if (!node || (node->type & 0xff) != MODELNODETYPE_POSITION || !node->rodata) {
		return;
	}
	const s32 index = node->rodata->position.mtxindexes[0];
	if (!objModelMatrixIndexIsValid(m, index)) {
		return;
	}
	Mtxf place, tmp;
	mtx4LoadTranslation(&node->rodata->position.pos, &place);
	// The right-hand matrix acts first: the part turns about its own origin, then moves to its
	// place, then follows the parent. Swapping place and rot would swing it around the parent's
	// origin.
	mtx4MultMtx4(&place, rot, &tmp);
	mtx4MultMtx4(parent, &tmp, &m->matrices[index]);
}

void doorInitMatrices(prop *doorprop)
{
	doorobj *door = doorprop->door;
	model *m = door ? door->base.model : nullptr;
	if (!m || !m->matrices) {
		return;
	}
	Mtxf place;
	doorGetMtx(door, &place);
	// Matrix 0 must be written first, because the leaf and arm matrices below are multiplied onto
	// it.
	mtx4MultMtx4(camGetWorldToScreenMtxf(), &place, &m->matrices[0]);
	const s32 skel = m->definition && m->definition->skel ? m->definition->skel->skel : -1;
	Mtxf rot;
	if (skel == OBJSKEL_11) {
		// Two leaves turning opposite ways about x.
		mtx4LoadXRotation(DOOR_TURN - door->frac * DOOR_DEGREE, &rot);
		s_partMatrix(m, 1, &m->matrices[0], &rot);
		mtx4LoadXRotation(door->frac * DOOR_DEGREE, &rot);
		s_partMatrix(m, 2, &m->matrices[0], &rot);
	} else if (skel == OBJSKEL_13) {
		// Six blades: each arm swings out past 30 % open, its blade turns all the way.
		const f32 c = 0.3f * door->maxfrac;
		// Maps the travel past c onto the full range, and the second test avoids dividing by zero
		// when maxfrac is 0. With maxfrac 90, c is 27: frac 27 gives 0, frac 58.5 gives 31.5 * 90
		// / 63 = 45, and frac 90 gives 90.
		const f32 r = door->frac <= c || door->maxfrac - c == 0.0f ? 0.0f
		                                                        : (door->frac - c) * door->maxfrac / (door->maxfrac - c);
		// Parts come in pairs: arms are 1, 3, 5, 7, 9 and 11, and the blade of an arm has the next
		// number.
		for (s32 i = 0; i < 6; i++) {
			mtx4LoadZRotation(r * DOOR_DEGREE, &rot);
			s_partMatrix(m, 2 * i + 1, &m->matrices[0], &rot);
			// The arm's matrix index is looked up again because the blade hangs from the arm, not
			// from the door. The arm must already be written, and without a usable arm matrix the
			// blade is skipped.
			modelnode *arm = modelGetPart(m->definition, 2 * i + 1);
			const s32 armindex = arm && (arm->type & 0xff) == MODELNODETYPE_POSITION && arm->rodata
				? arm->rodata->position.mtxindexes[0]
				: -1;
			if (objModelMatrixIndexIsValid(m, armindex)) {
				mtx4LoadZRotation(door->frac * DOOR_DEGREE, &rot);
				s_partMatrix(m, 2 * i + 2, &m->matrices[armindex], &rot);
			}
		}
	}
}

/* A rotation by angle about the unit axis (Rodrigues), as a 4x4 matrix without translation. */
static void s_axisRotation(const coord *axis, f32 angle, Mtxf *m)
{
	const f32 c = cosf(angle), s = sinf(angle), t = 1.0f - c;
	const f32 x = axis->x, y = axis->y, z = axis->z;
	mtx4LoadIdentity(m);
	// Row i holds the image of axis i. For the axis (0, 1, 0) and a quarter turn, c is 0 and s and
	// t are 1, so row 0 becomes (0, 0, -1): x turns onto negative z.
	m->m[0][0] = t * x * x + c;
	m->m[0][1] = t * x * y + s * z;
	m->m[0][2] = t * x * z - s * y;
	m->m[1][0] = t * x * y - s * z;
	m->m[1][1] = t * y * y + c;
	m->m[1][2] = t * y * z + s * x;
	m->m[2][0] = t * x * z + s * y;
	m->m[2][1] = t * y * z - s * x;
	m->m[2][2] = t * z * z + c;
}

// Works out a hinged door's pose afresh from its shut pose, the pad and frac. Nothing is added to
// the last frame's pose, so rounding errors don't build up and a rollback of frac restores the
// pose exactly.
static void s_swing(doorobj *door)
{
	pad p;
	padUnpack(door->base.pad, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_BBOX, &p);
	const bool reversed = (door->base.flags & OBJFLAG_DOORSWINGREVERSED) != 0;
	// The hinge point h begins at the bottom of the pad's box, measured along its up vector, and
	// is then moved sideways to the edge the door turns on.
	coord h = {{{p.pos.x + p.bbox.ymin * p.up.x, p.pos.y + p.bbox.ymin * p.up.y, p.pos.z + p.bbox.ymin * p.up.z}}};
	f32 along;
	const coord *axis;
	if (door->doortype == DOORTYPE_SWINGAXIS) {
		along = p.bbox.zmin;
		axis = &p.look;
	} else {
		// Reversing a door moves its hinge to the opposite edge as well as turning it the other
		// way; DOORTYPE_SWINGZ uses xmax in either case.
		along = (door->doortype == DOORTYPE_SWINGZ || reversed) ? p.bbox.xmax : p.bbox.xmin;
		axis = &p.normal;
	}
	h.x += along * axis->x;
	h.y += along * axis->y;
	h.z += along * axis->z;

	Mtxf rot;
	if (door->doortype == DOORTYPE_SWINGAXIS) {
		// The opposite turn is written as the rest of a full circle: frac 30 becomes 330 degrees
		// when reversed.
		const f32 deg = reversed ? 360.0f - door->frac : door->frac;
		s_axisRotation(&p.normal, deg * DOOR_DEGREE, &rot);
	} else {
		f32 a = door->frac * DOOR_DEGREE;
		if (reversed) {
			a = DOOR_TURN - a;
		}
		if (door->doortype == DOORTYPE_SWING) {
			mtx4LoadYRotation(a, &rot);
		} else {
			mtx4LoadZRotation(a, &rot);
		}
	}

	Mtxf shut, tomove, tmp, tmp2, back;
	// mtx98 is the rotation saved by doorInit while the door was unturned, model scale included.
	mtx3ToMtx4(door->mtx98, &shut);
	const coord rel = {{{door->startpos.x - h.x, door->startpos.y - h.y, door->startpos.z - h.z}}};
	mtx4LoadTranslation(&rel, &tomove);
	mtx4LoadTranslation(&h, &back);
	// Three steps, again with the right-hand matrix acting first: put the shut door relative to
	// the hinge, turn it, and move the hinge back. At zero turn, rel plus h gives startpos again.
	mtx4MultMtx4(&tomove, &shut, &tmp);
	mtx4MultMtx4(&rot, &tmp, &tmp2);
	mtx4MultMtx4(&back, &tmp2, &tmp);
	mtx4ToMtx3(&tmp, door->base.realrot);
	door->base.prop->pos.x = tmp.m[3][0];
	door->base.prop->pos.y = tmp.m[3][1];
	door->base.prop->pos.z = tmp.m[3][2];
}

void doorUpdateTiles(doorobj *door)
{
	prop *p = door->base.prop;
	if (!p) {
		return;
	}
	// Position is a straight line from startpos along the slide vector. A start of 100 with a
	// slide of 200 at frac 0.25 gives 150. Doors that neither slide nor swing keep their position.
	if (door->doorflags & DOORFLAG_SLIDES) {
		p->pos.x = door->startpos.x + door->frac * door->unk98.x;
		p->pos.y = door->startpos.y + door->frac * door->unk98.y;
		p->pos.z = door->startpos.z + door->frac * door->unk98.z;
	} else if (door->doortype == DOORTYPE_SWING || door->doortype == DOORTYPE_SWINGZ
		|| door->doortype == DOORTYPE_SWINGAXIS) {
		s_swing(door);
	}

	modelrodata_bbox bbox;
	doorGetBbox(door, &bbox);
	// From perimfrac on, the door no longer blocks: the flag makes s_calcFrac skip its overlap
	// test, and the block keeps its last shape. The position has already been updated above, so
	// the visible door still moves.
	if (door->frac >= door->perimfrac) {
		door->base.hidden |= OBJHFLAG_PERIMOPEN;
		return;
	}
	door->base.hidden &= ~OBJHFLAG_PERIMOPEN;
	geoblock *block = door->base.geoblock;
	if (!block) {
		return;
	}
	// Only DOORTYPE_RISE sets the flag and keeps its block. Other types rebuild it on each call,
	// so the height offsets below start from fresh bounds for them.
	if (!(door->doorflags & DOORFLAG_BLOCKBUILT)) {
		Mtxf mtx;
		doorGetMtx(door, &mtx);
		objCalculateGeoBlockFromBboxAndMtx(&bbox, &mtx, block);
		if (door->doortype == DOORTYPE_RISE) {
			door->doorflags |= DOORFLAG_BLOCKBUILT;
		}
	}
	if (door->doortype == DOORTYPE_RISE) {
		block->ymin = objGetRotatedLocalYMinByMtx3(&bbox, door->base.realrot) + door->startpos.y;
	} else if (door->doortype == DOORTYPE_DROPOUT) {
		block->ymin = p->pos.y - 10000.0f;
	} else if (door->doorflags & DOORFLAG_TALLBLOCK) {
		block->ymin -= 1000.0f;
	}
	// Past 40 percent of its travel, the block of these two types is cut to 50 units above its
	// bottom, so what lies higher is free to pass.
	if ((door->doortype == DOORTYPE_INPLACE6 || door->doortype == DOORTYPE_INPLACE7)
		&& door->frac > 0.4f * door->maxfrac) {
		block->ymax = block->ymin + 50.0f;
	} else if (door->doortype == DOORTYPE_DROPOUT) {
		block->ymax = p->pos.y + 1000.0f;
	} else if (door->doorflags & DOORFLAG_TALLBLOCK) {
		block->ymax += 1000.0f;
	}
}

/* The door's tiles after it moved. */
static void s_refreshTiles(doorobj *door)
{
	func0f069b4c(&door->base);
}

// [SECTION] creation

prop *doorInit(doorobj *door, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *slide, coord *centre)
{
	s_props = nullptr; // a new door: count again
	door->base.flags |= OBJFLAG_COLLIDES;
	prop *p = objInitWithAutoModel(&door->base);
	// On failure the door has no prop and the fields below stay unset, so callers must check for
	// null.
	if (!p) {
		return nullptr;
	}
	// The flag set here decides how doorUpdateTiles moves the door, and further down whether the
	// slide vector or the shut rotation is stored.
	const u16 t = door->doortype;
	if (t <= DOORTYPE_RISE || t == DOORTYPE_DROPOUT || t == DOORTYPE_BEAM) {
		door->doorflags |= DOORFLAG_SLIDES;
	}

	// 4096 stands for a scale of one, so 2048 halves the model. A model number outside the table
	// gets scale 1 instead of a read past its end.
	const f32 scale = door->base.modelnum >= 0 && door->base.modelnum < NUM_MODELSTATES
		? g_ModelStates[door->base.modelnum].scale / 4096.0f
		: 1.0f;
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			door->base.realrot[i][j] = mtx->m[i][j] * scale;
		}
	}

	// Must be set before doorUpdateTiles runs below, so a door that starts open is placed open at
	// once.
	door->frac = (door->base.flags & OBJFLAG_DOORKEEPOPEN) ? door->maxfrac : 0.0f;
	door->fracspeed = 0.0f;
	door->mode = DOORMODE_IDLE;
	door->glasshits = 0;
	// The door has no portal until one is assigned after this call; s_portal treats any negative
	// number as none.
	door->portalnum = -1;
	door->startpos = *centre;

	if (door->doorflags & DOORFLAG_SLIDES) {
		door->unk98 = *slide;
		// Clipped meshes keep the model's own vertices; the cut applies to the bbox and block.
		door->unka4 = nullptr;
	} else {
		memcpy(door->mtx98, door->base.realrot, sizeof(door->mtx98));
	}

	RoomNum newrooms[8];
	func0f065e74(pos, rooms, centre, newrooms);
	p->type = PROPTYPE_DOOR;
	p->door = door;
	p->pos = *centre;
	// The prop leaves its old rooms before the list is overwritten; afterwards the old rooms could
	// no longer be found from it.
	propDeregisterRooms(p);
	roomsCopySafe(newrooms, p->rooms, 8);

	doorUpdateTiles(door);
	func0f069c70(&door->base, 0, 1);
	s_refreshTiles(door);
	memcpy(door->base.shadecol, door->base.nextcol, sizeof(door->base.shadecol));
	return p;
}

// [SECTION] modes

static void s_startOpen(doorobj *door)
{
	// Once the keep-open flag is gone, the timer in doorTick may close the door again.
	door->base.flags &= ~OBJFLAG_DOORKEEPOPEN;
	door->base.hidden |= OBJHFLAG_DOOROPENED;
	doorPlayOpeningSound(door->soundtype, door->base.prop);
	// The portal opens as movement begins, so the room behind is visible through the first gap.
	doorActivatePortal(door);
	if (door->doortype == DOORTYPE_DROPOUT) {
		door->base.flags |= OBJFLAG_UNUSABLE;
		// With perimfrac 0, doorUpdateTiles counts the door as open at any frac, and without
		// OBJFLAG_COLLIDES the overlap test skips it. Together with the emptied block this leaves
		// nothing that could hold a falling door up.
		door->perimfrac = 0.0f;
		if (door->base.geoblock && (door->base.flags & OBJFLAG_COLLIDES)) {
			door->base.geoblock->header.numvertices = 0;
			door->base.flags &= ~OBJFLAG_COLLIDES;
		}
	}
	// A beam gets 60 ticks of fading, counted down in s_calcIntendedFrac. Opening starts from full
	// brightness; closing, in s_startClose, starts from none.
	door->fadetime60 = door->doortype == DOORTYPE_BEAM ? 60 : 0;
	if (door->doortype == DOORTYPE_BEAM) {
		door->laserfade = 255;
	}
}

static void s_startClose(doorobj *door)
{
	door->base.flags &= ~OBJFLAG_DOORKEEPOPEN;
	doorPlayClosingSound(door->soundtype, door->base.prop);
	door->fadetime60 = door->doortype == DOORTYPE_BEAM ? 60 : 0;
	if (door->doortype == DOORTYPE_BEAM) {
		door->laserfade = 0;
	}
}

static void s_finishOpen(doorobj *door)
{
	doorPlayOpenedSound(door->soundtype, door->base.prop);
	if (door->doortype == DOORTYPE_DROPOUT) {
		// The flight gives it a projectile record with an identity matrix; it drops as a free object.
		func0f0685e4(door->base.prop);
		if ((door->base.hidden & OBJHFLAG_PROJECTILE) && door->base.projectile) {
			door->base.projectile->flags |= 0x1;
			const coord &at = door->base.prop->pos;
			sysLogPrintf(LOG_VERBOSE, "DOOR: dropout door falls free at (%.1f,%.1f,%.1f)", at.x, at.y, at.z);
		}
	}
	if (door->doortype == DOORTYPE_BEAM) {
		door->laserfade = 0;
	}
}

static void s_finishClose(doorobj *door)
{
	doorPlayClosedSound(door->soundtype, door->base.prop);
	bool open = false;
	// Double doors can share one portal. It shuts only when the last of them is closed; an earlier
	// one finds a sibling with frac above zero and leaves it open.
	s_forSiblings(door, [&](doorobj *d) {
		if (d->portalnum == door->portalnum && d->frac > 0.0f) {
			open = true;
			return false;
		}
		return true;
	});
	if (!open) {
		doorDeactivatePortal(door);
	}
	if (door->doortype == DOORTYPE_BEAM && door->fadetime60 == 0) {
		door->laserfade = 255;
	}
}

void doorSetMode(doorobj *door, s32 newmode)
{
	if (newmode == DOORMODE_OPENING) {
		// Start effects belong to a door at rest. One that reverses while closing keeps its portal
		// open and just changes direction, without a new opening sound.
		if (door->mode == DOORMODE_IDLE || door->mode == DOORMODE_QUEUEDOPEN) {
			s_startOpen(door);
		}
		door->mode = DOORMODE_OPENING;
	} else if (newmode == DOORMODE_CLOSING) {
		if (door->mode == DOORMODE_IDLE && door->frac > 0.0f) {
			s_startClose(door);
		}
		// A shut idle door ignores the request, which lets doorsRequestMode send it to a whole
		// group. A shut door still waiting to open goes back to idle, so its queued opening is
		// cancelled.
		if (door->mode == DOORMODE_OPENING || door->mode == DOORMODE_CLOSING || door->frac > 0.0f) {
			door->mode = DOORMODE_CLOSING;
		} else if (door->mode == DOORMODE_QUEUEDOPEN) {
			door->mode = DOORMODE_IDLE;
		}
	} else {
		door->mode = (s8)newmode;
	}
	// Sent on each call in this net mode, even if the mode ended up the same. Code that writes
	// door->mode directly, as s_calcFrac does, sends nothing from here.
	if (g_NetMode == 1 && netmsgSvcPropDoorWrite) {
		netmsgSvcPropDoorWrite(door->base.prop, g_Vars.currentplayernum);
	}
}

void doorsRequestMode(doorobj *door, s32 newmode)
{
	if ((door->base.flags2 & OBJFLAG2_DOORAIRLOCK) && newmode == DOORMODE_OPENING) {
		// An idle airlock door only queues while its siblings are told to close; doorTick opens it
		// once they are all shut.
		doorSetMode(door, door->mode == DOORMODE_IDLE ? DOORMODE_QUEUEDOPEN : DOORMODE_OPENING);
		s_forSiblings(door, [](doorobj *d) {
			doorSetMode(d, DOORMODE_CLOSING);
			return true;
		});
		return;
	}
	s_forGroup(door, [&](doorobj *d) {
		doorSetMode(d, newmode);
		return true;
	});
}

s32 doorIsClosed(doorobj *door)
{
	// A queued door hasn't started moving, so it still counts as closed. A door stopped halfway is
	// neither closed nor open by these two tests.
	return (door->mode == DOORMODE_IDLE || door->mode == DOORMODE_QUEUEDOPEN) && door->frac <= 0.0f;
}

s32 doorIsOpen(doorobj *door)
{
	return (door->mode == DOORMODE_IDLE || door->mode == DOORMODE_QUEUEDOPEN) && door->frac >= door->maxfrac;
}

// [SECTION] movement

static void s_createSparks(doorobj *door)
{
	prop *dp = door->base.prop;
	pad p;
	padUnpack(door->base.pad, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_BBOX, &p);
	// Sparks come from a height that drops as the door opens. With ymin 0 and ymax 200, frac 0.25
	// gives 150; p1 and p2 are the two ends of the box at that height.
	const f32 y0 = p.bbox.ymin + (1.0f - door->frac) * (p.bbox.ymax - p.bbox.ymin);
	const coord b = {{{p.pos.x + y0 * p.up.x, p.pos.y + y0 * p.up.y, p.pos.z + y0 * p.up.z}}};
	coord p1 = {{{b.x + p.bbox.zmax * p.look.x, b.y + p.bbox.zmax * p.look.y, b.z + p.bbox.zmax * p.look.z}}};
	coord p2 = {{{b.x + p.bbox.zmin * p.look.x, b.y + p.bbox.zmin * p.look.y, b.z + p.bbox.zmin * p.look.z}}};
	coord down = {{{-p.up.x, -p.up.y, -p.up.z}}};
	const s32 room = dp->rooms[0];
	sparksCreate(room, dp, &p1, &down, &p.up, 9);
	sparksCreate(room, dp, &p2, &down, &p.up, 9);
	sparksCreate(room, dp, &p1, &down, &p.up, (rngRandom() & 1) ? 12 : 13);
	psCreate(nullptr, dp, psGetRandomSparkSound(), -1, -1, 0, 0, 0, &p1, -1.0f, dp->rooms, -1, -1.0f, -1.0f, -1.0f);
	psCreate(nullptr, dp, psGetRandomSparkSound(), -1, -1, 0, 0, 0, &p2, -1.0f, dp->rooms, -1, -1.0f, -1.0f, -1.0f);
	// The room list ends at -1 or after eight entries, whichever comes first.
	for (s32 i = 0; i < 8 && dp->rooms[i] != -1; i++) {
		roomFlashLighting(dp->rooms[i], 128, 200);
	}
}

// Leaves the door idle at whatever frac it had reached. The fresh lastopen60 starts the waiting
// time in doorTick anew, so a jammed door can later close by itself.
static void s_jamStop(doorobj *door)
{
	psStopSound(door->base.prop, k_DoorSoundType, 0xffff);
	door->mode = DOORMODE_IDLE;
	door->lastopen60 = g_Vars.lvframe60;
}

/* One door's advance toward its target; whether it moves. */
static s32 s_calcIntendedFrac(doorobj *door)
{
	if (door->doortype == DOORTYPE_BEAM && door->fadetime60 > 0) {
		s32 left = door->fadetime60 - g_Vars.lvupdate60;
		door->fadetime60 = (s8)(left < 0 ? 0 : left);
		// An opening beam stays in place while it fades; a closing one moves while it brightens.
		// From 60 with an update of 4, fadetime60 is 56, giving laserfade 238 when opening or 17
		// when closing.
		if (door->mode == DOORMODE_OPENING) {
			door->laserfade = (u8)(door->fadetime60 * 255 / 60);
			return 0;
		}
		door->laserfade = (u8)((60 - door->fadetime60) * 255 / 60);
	}
	if (door->mode != DOORMODE_OPENING && door->mode != DOORMODE_CLOSING) {
		return 0;
	}
	// Taken before the jam code, which may set the mode to idle, so this frame's step keeps its
	// direction.
	const f32 target = door->mode == DOORMODE_OPENING ? door->maxfrac : 0.0f;

	if (door->base.flags3 & OBJFLAG3_DOORSPARKS) {
		const u32 r = rngRandom();
		// The divisor is random from 30 to 93, so jams come at irregular times. The second test
		// limits them further to ticks divisible by four.
		if (g_Vars.lvframenum % (s32)((r & 63) + 30) == 0 && g_Vars.lvframe60 % 4 == 0) {
			door->fracspeed = 0.0f;
			s_createSparks(door);
			// One coin toss decides for the group whether this is a full stop or a stutter. Moving
			// siblings then toss their own coin on joining in, and those that do follow the shared
			// decision.
			const bool stop = (rngRandom() & 1) != 0;
			if (stop) {
				s_jamStop(door);
			}
			s_forGroup(door, [&](doorobj *d) {
				if ((rngRandom() & 1) && d->mode != DOORMODE_IDLE) {
					d->fracspeed = 0.0f;
					s_createSparks(d);
					if (stop) {
						s_jamStop(d);
					}
				}
				return true;
			});
			doorPlayClosedSound(door->soundtype, door->base.prop);
		}
	}

	applySpeed(&door->frac, target, &door->fracspeed, door->accel, door->decel, door->maxspeed);
	if (door->frac < 0.0f) {
		door->frac = 0.0f;
	} else if (door->frac > door->maxfrac) {
		door->frac = door->maxfrac;
	}
	return 1;
}

/* A character in a lift doorway is moved on where it can be. */
static void s_blockedBy(prop *obstacle)
{
	if (obstacle && obstacle->type == PROPTYPE_CHR && obstacle->chr) {
		obstacle->chr->hidden |= CHRHFLAG_BLOCKINGDOOR;
	}
}

// Advances a whole group as one unit in passes: compute new fractions, pose and test the doors,
// then accept the step for all or undo it for all. A single blocked leaf therefore holds its
// partners, and double doors stay in step.
static void s_calcFrac(doorobj *door)
{
	bool moved = false;
	s_forGroup(door, [&](doorobj *d) {
		// Saved before any change, since this is the value the rollback below returns to.
		d->prevfrac = d->frac;
		if (s_calcIntendedFrac(d)) {
			moved = true;
		}
		return true;
	});

	bool blocked = false;
	if (moved) {
		s_forGroup(door, [&](doorobj *d) {
			doorUpdateTiles(d);
			setup0f0923d4(&d->base);
			// The flag is read from the ticking door but the mode from the door being tested: with
			// the flag, only closing doors can be blocked.
			if ((door->doorflags & DOORFLAG_BLOCKONCLOSE) && d->mode != DOORMODE_CLOSING) {
				return true;
			}
			if (!d->base.geoblock || (d->base.hidden & OBJHFLAG_PERIMOPEN) || !(d->base.flags & OBJFLAG_COLLIDES)) {
				return true;
			}
			// The door's own perimeter is switched off during the test, or it would find itself as
			// the obstacle. It has to come back on before either return.
			propSetPerimEnabled(d->base.prop, 0);
			// The test answers 0 when the block meets something.
			const s32 overlap = !cdTestBlockOverlapsAnyProp(d->base.geoblock, d->base.prop->rooms, 0x41d);
			propSetPerimEnabled(d->base.prop, 1);
			if (overlap) {
				blocked = true;
				s_blockedBy(cdGetObstacleProp());
				// One hit settles it for the group. Doors not yet posed in this walk don't matter,
				// because the rollback poses them all again.
				return false;
			}
			return true;
		});
	}

	s_forGroup(door, [&](doorobj *d) {
		// End positions count only for an accepted step; otherwise a door could finish closing on
		// top of whatever is in its way.
		if (!blocked) {
			if (d->mode == DOORMODE_OPENING && d->frac >= d->maxfrac) {
				d->mode = DOORMODE_IDLE;
				d->fracspeed = 0.0f;
				d->lastopen60 = g_Vars.lvframe60;
				s_finishOpen(d);
			} else if (d->mode == DOORMODE_CLOSING && d->frac <= 0.0f) {
				d->mode = DOORMODE_IDLE;
				d->fracspeed = 0.0f;
				d->lastopen60 = 0;
				s_finishClose(d);
			}
			if (moved) {
				func0f069c70(&d->base, 0, 0);
				s_refreshTiles(d);
			}
		} else {
			// The mode is left alone, so a blocked door tries again from zero speed on the next
			// update and moves on once the way is clear.
			d->fracspeed = 0.0f;
			d->frac = d->prevfrac;
			doorUpdateTiles(d);
			setup0f0923d4(&d->base);
		}
		// Despite the field's name this is an lvframe240 value. Stamping the whole group keeps the
		// siblings' own ticks from advancing it again in the same frame.
		d->lastcalc60 = g_Vars.lvframe240;
		return true;
	});

	const s32 portal = s_portal(door);
	if (moved && portal >= 0) {
		f32 sum = 0.0f;
		s32 n = 0;
		s_forGroup(door, [&](doorobj *d) {
			// The portal gets the mean opening of the doors that share it: one at 45 of 90 and one
			// at 90 of 90 give 0.75. The ticking door matches itself, so n is at least 1.
			if (d->portalnum == door->portalnum) {
				sum += d->maxfrac > 0.0f ? d->frac / d->maxfrac : 0.0f;
				n++;
			}
			return true;
		});
		portalSetXluFrac(portal, sum / (f32)n);
		portalSetXluFrac2(portal, sum / (f32)n);
	}
}

void doorTick(prop *doorprop)
{
	doorobj *door = doorprop->door;
	if (!door) {
		return;
	}

	// A dropout door is never used again once it has opened: closing it would pull the fallen door back into
	// its frame, where it opens and falls again, over and over.
	if (door->lastopen60 > 0 && door->mode == DOORMODE_IDLE && !(door->base.flags & OBJFLAG_DOORKEEPOPEN)
		&& door->doortype != DOORTYPE_DROPOUT && door->lastopen60 < g_Vars.lvframe60 - door->autoclosetime) {
		// The wait is over only when strictly more than autoclosetime has passed: opened at 1000
		// with a time of 300, the door gets here from 1301 on. One automatic door in the group
		// replaces the plain timer with the range test.
		bool anyauto = false;
		s_forGroup(door, [&](doorobj *d) {
			anyauto = anyauto || (d->doorflags & DOORFLAG_AUTOMATIC);
			return !anyauto;
		});
		if (!anyauto) {
			doorsRequestMode(door, DOORMODE_CLOSING);
		} else if (door->doorflags & DOORFLAG_AUTOMATIC) {
			// Only an automatic door makes this decision; in a mixed group the others leave it to
			// that one.
			bool empty = true;
			s_forGroup(door, [&](doorobj *d) {
				empty = doorIsRangeEmpty(d) != 0;
				return empty;
			});
			if (empty) {
				doorsRequestMode(door, DOORMODE_CLOSING);
			} else {
				// Someone is still near a door of the group, so the full wait starts again for all
				// of them.
				s_forGroup(door, [](doorobj *d) {
					d->lastopen60 = g_Vars.lvframe60;
					return true;
				});
			}
		}
	}

	if (door->mode == DOORMODE_QUEUEDOPEN) {
		bool shut = true;
		// The second half of the airlock rule: the queued door waits until its siblings are idle
		// and at zero. With no siblings it opens at once.
		s_forSiblings(door, [&](doorobj *d) {
			shut = d->mode == DOORMODE_IDLE && d->frac <= 0.0f;
			return shut;
		});
		if (shut) {
			doorSetMode(door, DOORMODE_OPENING);
		}
	}

	// A dropout door needs nobody to use it: it is activated as soon as it is shut and its padlock
	// no longer holds it.
	if (door->doortype == DOORTYPE_DROPOUT && doorIsClosed(door) && doorIsPadlockFree(door)) {
		doorsActivate(doorprop, 0);
	}

	// Kept so the threshold test further down can tell whether this tick crossed it.
	const f32 before = door->frac;
	// The stamp shows whether a sibling already moved the group this frame. When lvupdate240 is 0
	// the clock stands still and the stamp would block the call, so that case is let through.
	if (door->lastcalc60 < g_Vars.lvframe240 || g_Vars.lvupdate240 == 0) {
		s_calcFrac(door);
	}

	modeldef *def = door->base.model ? door->base.model->definition : nullptr;
	if (def && def->skel && def->skel->skel == OBJSKEL_13) {
		const f32 c = 0.3f * door->maxfrac;
		// The threshold is the 30 percent point at which doorInitMatrices starts swinging the
		// arms. With maxfrac 90, going from 26 to 28 plays the first sound and from 28 to 27 the
		// second; staying on one side plays none.
		if (before <= c && door->frac > c) {
			s_play(doorprop, 0x8014, 0);
		} else if (before > c && door->frac <= c) {
			s_play(doorprop, 0x8015, 0);
		}
	}
}

// [SECTION] ranges

s32 doorIsPosInRange(doorobj *door, coord *pos, f32 distance, s32 isbike)
{
	// Other door types have no range test and report nobody near, so an automatic door of such a
	// type closes on its timer.
	if (door->doortype != DOORTYPE_SLIDE && door->doortype != DOORTYPE_RISE && door->doortype != DOORTYPE_SWING) {
		return 0;
	}
	// The reach is 200 units, or 400 for a long-range door or a bike, plus the caller's distance:
	// a distance of 50 gives 250 or 450.
	const f32 r = distance + ((door->doorflags & DOORFLAG_LONGRANGE) || isbike ? 400.0f : 200.0f);
	coord half = {{{r, 0.0f, 0.0f}}};
	return func0f0678f8(pos, &half, door->base.pad);
}

s32 doorIsObjInRange(doorobj *door, defaultobj *obj, s32 isbike)
{
	f32 e = 0.0f;
	if (modelrodata_bbox *b = objFindBboxRodata(obj)) {
		const f32 v[6] = {b->xmin, -b->xmax, b->ymin, -b->ymax, b->zmin, -b->zmax};
		for (f32 x : v) {
			e = x > e ? x : e;
		}
		e *= obj->model ? obj->model->scale : 1.0f;
	}
	return obj->prop ? doorIsPosInRange(door, &obj->prop->pos, e, isbike) : 0;
}

s32 doorIsRangeEmpty(doorobj *door)
{
	prop *dp = door->base.prop;
	// Without a prop there are no rooms to search, and the range counts as empty.
	if (!dp) {
		return 1;
	}
	s16 propnums[257];
	// Only props in the door's own rooms are looked at. The array has one slot more than the limit
	// passed here, and a negative number ends the list.
	roomGetProps(dp->rooms, propnums, 256);
	for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		if (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) {
			if (doorIsPosInRange(door, &p->pos, 0.0f, 0)) {
				return 0;
			}
		} else if ((p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) && p->obj
			&& (p->obj->hidden & (OBJHFLAG_RIDDEN | OBJHFLAG_GRABBED))) {
			// Objects count only while ridden or grabbed, so something left lying in the doorway
			// doesn't hold the door. A ridden one gets the longer bike range.
			if (doorIsObjInRange(door, p->obj, (p->obj->hidden & OBJHFLAG_RIDDEN) != 0)) {
				return 0;
			}
		}
	}
	return 1;
}

s32 posIsInFrontOfDoor(coord *pos, doorobj *door)
{
	pad p;
	padUnpack(door->base.pad, PADFIELD_POS | PADFIELD_NORMAL, &p);
	// This is the distance from the pad's plane along its normal, positive in front. A point
	// exactly on the plane is in front, for mirrored doors too, since negated zero still passes
	// the test.
	f32 d = (pos->x - p.pos.x) * p.normal.x + (pos->y - p.pos.y) * p.normal.y + (pos->z - p.pos.z) * p.normal.z;
	if (door->doorflags & DOORFLAG_MIRRORED) {
		d = -d;
	}
	return d >= 0.0f;
}

s32 vectorIsInFrontOfDoor(doorobj *door, coord *vec)
{
	pad p;
	padUnpack(door->base.pad, PADFIELD_NORMAL, &p);
	const s32 front = vec->x * p.normal.x + vec->y * p.normal.y + vec->z * p.normal.z >= 0.0f;
	// The answer itself is inverted here, so a vector parallel to the door is in front of a plain
	// door but behind a mirrored one, unlike in posIsInFrontOfDoor.
	return (door->doorflags & DOORFLAG_MIRRORED) ? !front : front;
}

// [SECTION] tag queries

static doorobj *s_doorByTag(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	// The type is checked before the cast, because a tag may name any kind of object and only a
	// door has the fields read by the callers.
	return obj && obj->prop && obj->type == OBJTYPE_DOOR ? (doorobj *)obj : nullptr;
}

f32 gasGetDoorFrac(s32 tag_id)
{
	doorobj *door = s_doorByTag(tag_id);
	// An unknown tag reads the same as a fully shut door.
	return door ? door->frac : 0.0f;
}

s32 doorIsOpenOrOpening(s32 tag_id)
{
	doorobj *door = s_doorByTag(tag_id);
	// A door at rest partly open, such as a jammed one, counts as open. One that is closing or
	// still queued doesn't.
	return door && (door->mode == DOORMODE_OPENING || (door->mode == DOORMODE_IDLE && door->frac > 0.0f));
}

} // extern "C"
