/*
 * Characters move by their animations: when the model's animation advances
 * with root motion, the model library calls chr0f01f378 with the position
 * the animation wants (y relative to the ground). This file is that
 * callback and what it builds on: extra movement (death throws, knock-back
 * pushes, falling drift), collision with sliding along walls
 * (chrCalculatePushPos), vertical tests (chr0f01f264), ground following
 * with smoothing, ladders, falling to death, and finally moving the prop.
 * It also publishes the character's collision cylinder, its box, the noise
 * test and the auto-aim point.
 *
 * Ground smoothing keeps sumground ≈ 10 × manground: each 60th,
 * sumground = 0.9 × sumground + ground, so manground eases towards the
 * ground, never lagging more than 30 below it. Collision type mask 63
 * (every solid kind) is used throughout.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] the root-motion callback
 *   [SECTION] collision and sliding
 *   [SECTION] box, geometry, noise and auto-aim
 */
#include <math.h>

#include "chr_local.h"
#include "chraction_local.h"
#include "game/body.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/game_096360.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/anim.h"
#include "lib/capsule.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/vars.h"

namespace {

constexpr u32 CDTYPES = 63;
constexpr f32 SUM_FACTOR = 9.999998f;
constexpr f32 SUM_INVERSE = 0.10000002f;

/* Adds the rooms of overlap (-1 terminated) that rooms lacks to rooms (-1 terminated, at most 7 kept). */
void s_mergeRooms(const RoomNum *overlap, RoomNum *rooms)
{
	s32 n = 0;
	while (n < 7 && rooms[n] >= 0) {
		n++;
	}
	for (s32 i = 0; overlap[i] >= 0 && n < 7; i++) {
		bool have = false;
		for (s32 j = 0; j < n; j++) {
			have |= rooms[j] == overlap[i];
		}
		if (!have) {
			rooms[n++] = overlap[i];
		}
	}
	rooms[n] = -1;
}

/* The rooms the body's box at pos overlaps: the box widens from the first seven of rooms through the portals it
 * overlaps (from an empty list it finds none). */
void s_overlapRooms(chrdata *chr, const coord *pos, const RoomNum *rooms, RoomNum overlap[8])
{
	s32 n = 0;
	for (; n < 7 && rooms[n] >= 0; n++) {
		overlap[n] = rooms[n];
	}
	overlap[n] = -1;
	chr0f021fa8(chr, pos, overlap);
}

/* Adds the rooms the body's box overlaps at pos to rooms (-1 terminated, at most 7 kept). */
void s_addOverlapRooms(chrdata *chr, const coord *pos, RoomNum *rooms)
{
	RoomNum overlap[8];
	s_overlapRooms(chr, pos, rooms, overlap);
	s_mergeRooms(overlap, rooms);
}

/* Rooms at newpos traced from the prop, plus those the body overlaps there. */
void s_roomsAt(chrdata *chr, const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *out)
{
	func0f065e74(pos, rooms, newpos, out);
	s_addOverlapRooms(chr, newpos, out);
}

struct GroundInfo {
	u16 floorflags = 0;
	s32 inlift = 0;
	prop *lift = nullptr;
};

/* The collision ground under the cylinder at pos, refined by the rendered floor just above it. */
f32 s_findGround(chrdata *chr, const coord *pos, const RoomNum *rooms, GroundInfo *info)
{
	f32 ground = cdFindGroundInfoAtCyl(pos, chr->radius, rooms, &chr->floorcol, &chr->floortype, &info->floorflags,
			&chr->floorroom, &info->inlift, &info->lift);
	f32 radius, ymax, ymin;
	chrGetBbox(chr->prop, &radius, &ymax, &ymin);
	const f32 rendered = capsuleFindRenderedFloor(chr->prop, pos, radius, ymin - chr->prop->pos.y, rooms, 240,
			nullptr);
	if (rendered != MESH_NOFLOOR && rendered > ground + 1 && rendered <= ymin + 20) {
		ground = rendered;
	}
	return ground;
}

bool s_animIsAbsolute(model *m)
{
	const s16 animnum = m->anim ? m->anim->animnum : 0;
	return animnum > 0 && g_Anims && animnum < g_NumAnimations && (g_Anims[animnum].flags & 0x02);
}

struct ExtraMove {
	f32 *timeextra;
	f32 *elapseextra;
	coord *extraspeed;
};

} // namespace

player *chrPlayerOfProp(prop *p)
{
	if (!p || p->type != PROPTYPE_PLAYER) {
		return nullptr;
	}
	for (player *pl : g_Vars.players) {
		if (pl && pl->prop == p) {
			return pl;
		}
	}
	return nullptr;
}

extern "C" {

// [SECTION] the root-motion callback

s32 chr0f01f378(struct model *model, coord *from, coord *to, f32 *mangroundptr)
{
	chrdata *chr = model->chr;
	if (!chr || !chr->prop) {
		return 1;
	}
	prop *p = chr->prop;
	s32 step = g_Vars.lvupdate240;
	f32 f = g_Vars.lvupdate60f;
	f32 fr = g_Vars.lvupdate60freal;
	f32 yinc = 0;
	const f32 m0 = chr->manground;
	coord P = *to;
	RoomNum rooms[8];
	GroundInfo info;

	if (s_animIsAbsolute(model)) {
		if (chr->hidden & CHRH_ROOMSBYPOS) {
			func0f065e98(&p->pos, p->rooms, &P, rooms);
		} else {
			func0f065e74(&p->pos, p->rooms, &P, rooms);
		}
		f32 ground = s_findGround(chr, &P, rooms, &info);
		if (ground < -1000000) {
			ground = 0;
		}
		chr->ground = chr->manground = ground;
		chr->sumground = ground * SUM_FACTOR;
		chr->fallspeed = {};
		chr->act_die.timeextra = 0;
		P.y -= ground;
	} else {
		P.y += m0;

		if (chr->aibot) {
			// The simulant's own movement replaces the animation's.
			botTickMovementState(chr, &step, &f, &fr);
			f32 delta[2] = {0, 0};
			bot0f1921f8(chr, delta, step, fr);
			P.x = from->x + delta[0];
			P.z = from->z + delta[1];
		}

		if (chr->actiontype == ACT_PATROL || chr->actiontype == ACT_GOPOS) {
			chr->onladder = cdFindLadder(&p->pos, 2.5f * chr->radius, chr->manground + chr->height - p->pos.y,
					chr->manground + 1 - p->pos.y, p->rooms, 0x40, &chr->laddernormal);
		} else {
			chr->onladder = 0;
		}

		if (chr->aibot) {
			// A simulant crouches under what lies over its head (or as its route says), then takes its knock-back.
			if (chr->actiontype == ACT_GOPOS && (chr->act_gopos.flags & 0x80)) {
				chr->height = 135;
			} else if (chr->actiontype == ACT_GOPOS && (chr->act_gopos.flags & 0x40)) {
				chr->height = 90;
			} else if (cd0002a13c(&p->pos, 1.1f * chr->radius, chr->manground + 185 - p->pos.y,
						chr->manground - 10 - p->pos.y, p->rooms, 0x1000)) {
				chr->height = 135;
			} else if (cd0002a13c(&p->pos, 1.1f * chr->radius, chr->manground + 135 - p->pos.y,
						chr->manground - 10 - p->pos.y, p->rooms, 0x800)) {
				chr->height = 90;
			} else {
				chr->height = 185;
			}
			botApplyShotKnockback(chr, &P, fr);
		}

		ExtraMove extra = chr->actiontype == ACT_DIE
				? ExtraMove{&chr->act_die.timeextra, &chr->act_die.elapseextra, &chr->act_die.extraspeed}
				: ExtraMove{&chr->timeextra, &chr->elapseextra, &chr->extraspeed};
		if (*extra.timeextra > 0) {
			const f32 playspeed = chrGetPlaySpeed(chr);
			const f32 k = f * playspeed * (*extra.timeextra - *extra.elapseextra) / *extra.timeextra;
			P.x += k * extra.extraspeed->x;
			P.z += k * extra.extraspeed->z;
			yinc += k * extra.extraspeed->y;
			*extra.elapseextra += f * playspeed;
			if (*extra.elapseextra > *extra.timeextra) {
				*extra.timeextra = 0;
			}
		}

		if (chr->pushspeed[0] != 0 || chr->pushspeed[1] != 0) {
			P.x += chr->pushspeed[0] * fr;
			P.z += chr->pushspeed[1] * fr;
			chr->pushspeed[0] *= 0.9f;
			chr->pushspeed[1] *= 0.9f;
			if (chr->pushspeed[0] != 0 || chr->pushspeed[1] != 0) {
				const f32 len = sqrtf(chr->pushspeed[0] * chr->pushspeed[0] + chr->pushspeed[1] * chr->pushspeed[1]);
				const f32 less = fr * 0.1f;
				if (less >= len || len <= 0) {
					chr->pushspeed[0] = chr->pushspeed[1] = 0;
				} else {
					chr->pushspeed[0] *= (len - less) / len;
					chr->pushspeed[1] *= (len - less) / len;
				}
			}
		}

		P.x += chr->fallspeed.x * fr;
		P.z += chr->fallspeed.z * fr;

		struct eyespy *eyespy = chr->race == RACE_EYESPY ? chrToEyespy(chr) : nullptr;
		const bool leaping = chr->actiontype == ACT_SKJUMP && chr->act_skjump.state == 1
				&& !chr->act_skjump.needsnewanim && step != 0;
		if (eyespy && eyespyIsDeployed(eyespy)) {
			P = p->pos;
		} else if (leaping) {
			P.x = chr->act_skjump.pos.x;
			P.z = chr->act_skjump.pos.z;
			yinc = chr->act_skjump.pos.y;
		} else if (chr->onladder) {
			const f32 dx = to->x - from->x, dz = to->z - from->z;
			const f32 wanted = sqrtf(dx * dx + dz * dz);
			P.x = from->x;
			P.z = from->z;
			yinc += wanted > 100 ? 100 : wanted;
			chr->floortype = 4;
		}

		if (p->type == PROPTYPE_PLAYER && chr->actiontype == ACT_VAREKMULTI) {
			P.x = p->pos.x;
			P.z = p->pos.z;
			roomsCopy(p->rooms, rooms);
			chr->invalidmove = 0;
			chr->lastmoveok60 = g_Vars.lvframe60;
		} else {
			if (chr->chrflags & CHRC_NOHORIZMOVE) {
				P.x = from->x;
				P.z = from->z;
			}
			chrCalculatePushPos(chr, &P, rooms, 1);
		}

		bool done = false;
		if (leaping || chr->onladder) {
			if (chr0f01f264(chr, &P, rooms, yinc, 1)) {
				chr->manground += yinc;
				chr->sumground = chr->manground * SUM_FACTOR;
				chr->ground = chr->manground;
			}
			P.y -= chr->manground;
			done = true;
		}

		if (!done) {
			f32 ground;
			player *pl = chrPlayerOfProp(p);
			if (chr->race == RACE_EYESPY) {
				ground = chr->manground;
			} else if (pl) {
				ground = pl->vv_manground;
				chr->floorcol = pl->floorcol;
				chr->floortype = pl->floortype;
			} else {
				coord test = P;
				RoomNum testrooms[8];
				roomsCopy(rooms, testrooms);
				if (P.y - m0 < 69) {
					test.y = m0 + 69;
					s_roomsAt(chr, &p->pos, p->rooms, &test, testrooms);
				}
				ground = s_findGround(chr, &test, testrooms, &info);
				if (chr->aibot && botRescueFromVoid(chr, ground, &P, rooms)) {
					ground = s_findGround(chr, &P, rooms, &info);
					fr = 0;
				}
				chr->inlift = info.inlift != 0;
				chr->lift = info.inlift ? info.lift : nullptr;
			}
			if (ground < -100000) {
				ground = -100000;
			}
			chr->ground = ground;

			if (chr->chrflags & CHRC_SNAPGROUND) {
				P.y = ground + yinc - m0 + P.y;
				chr->chrflags &= ~CHRC_SNAPGROUND;
				chr->manground = ground;
				chr->sumground = ground * SUM_FACTOR;
				modelnode *root = model->definition ? model->definition->rootnode : nullptr;
				if (root && (root->type & 0xff) == MODELNODETYPE_CHRINFO) {
					modelrwdata_chrinfo *rw = (modelrwdata_chrinfo *)modelGetNodeRwData(model, root);
					if (rw) {
						rw->unk34.y = rw->unk24.y;
					}
				}
			}

			if (chr->fallspeed.y != 0 || chr->manground > ground) {
				bool doomed = false;
				if (p->type == PROPTYPE_CHR && chr->manground <= -30000) {
					doomed = true;
				}
				f32 vy = chr->fallspeed.y;
				f32 drop = 0;
				func0f0965e4(&drop, &vy, fr);
				yinc += drop;
				if (chr0f01f264(chr, &P, rooms, yinc, 0)) {
					chr->manground += yinc;
					chr->fallspeed.y = vy;
				}
				if (ground >= chr->manground) {
					chr->manground = ground;
					chr->sumground = ground * SUM_FACTOR;
					chr->fallspeed.y = 0;
					if (info.floorflags & 0x4000) {
						doomed = true;
					}
				}
				if (doomed) {
					if (chr->aibot) {
						chrdata *killer = chr->lastattacker;
						const s32 index = killer && mpPlayerGetIndex(killer) >= 0 ? mpPlayerGetIndex(killer)
								: mpPlayerGetIndex(chr);
						chrDie(chr, index);
					} else {
						chr->hidden |= CHRH_REMOVE;
					}
				}
			} else {
				for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
					chr->sumground = 0.9f * chr->sumground + ground;
					chr->fallspeed.x *= 0.9f;
					chr->fallspeed.z *= 0.9f;
				}
				chr->manground = SUM_INVERSE * chr->sumground;
				if (chr->manground < ground - 30) {
					chr->manground = ground - 30;
					chr->sumground = chr->manground * SUM_FACTOR;
				}
				if (fabsf(chr->fallspeed.x) < 0.1f && fabsf(chr->fallspeed.z) < 0.1f) {
					chr->fallspeed.x = 0;
					chr->fallspeed.z = 0;
				}
			}

			if (chr->manground != m0) {
				P.y += chr->manground - m0;
				s_roomsAt(chr, &p->pos, p->rooms, &P, rooms);
			}
			P.y -= chr->manground;
		}
	}

	*mangroundptr = chr->manground;
	p->pos.x = P.x;
	p->pos.y = chr->manground + P.y;
	p->pos.z = P.z;
	if (chr->actiontype == ACT_SKJUMP && p->pos.y < chr->act_skjump.ground) {
		chr->manground += chr->act_skjump.ground - p->pos.y;
		p->pos.y = chr->act_skjump.ground;
	}
	// The prop leaves the rooms it is listed in before it takes the new ones: the registration below leaves only
	// the new list, so a room left behind would keep the prop listed (one more entry at every room change, until the
	// room lists' pool is full and props drop out of them).
	propDeregisterRooms(p);
	roomsCopy(rooms, p->rooms);
	if (p->type == PROPTYPE_CHR) {
		for (s32 i = 0; i < 8 && p->rooms[i] >= 0; i++) {
			if (p->rooms[i] == chr->floorroom) {
				p->rooms[0] = chr->floorroom;
				p->rooms[1] = -1;
				break;
			}
		}
	}
	chr0f0220ac(chr);
	propCalculateShadeColour(p, chr->nextcol, chr->floorcol);
	*to = P;
	return 1;
}

// [SECTION] collision and sliding

void chrCalculatePushPos(chrdata *chr, coord *dstpos, RoomNum *dstrooms, s32 recordok)
{
	prop *p = chr->prop;
	if (chr->race == RACE_EYESPY) {
		roomsCopy(p->rooms, dstrooms);
		chrSetPerimEnabled(chr, 1);
		return;
	}

	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	const f32 half = 0.5f * radius;
	const f32 top = ymax - p->pos.y;
	const f32 bottom = ymin - p->pos.y;

	chrSetPerimEnabled(chr, 0);
	defaultobj *chair = chr->myspecial >= 0 ? objFindByTagId(chr->myspecial) : nullptr;
	prop *chairprop = chair ? chair->prop : nullptr;
	if (chairprop) {
		objSetPerimEnabled(chairprop, 0);
	}

	// Rooms at a point: those traced to it (dst) and those the trace touched (near), plus the overlap.
	auto roomsFor = [&](const coord *pos, RoomNum *dst, RoomNum *near) {
		func0f065dfc(&p->pos, p->rooms, (coord *)pos, dst, near, 20);
		// One box at one point: its overlap, widened from the rooms traced to it, is found once for both lists.
		RoomNum overlap[8];
		s_overlapRooms(chr, pos, dst, overlap);
		s_mergeRooms(overlap, dst);
		s_mergeRooms(overlap, near);
	};

	RoomNum nearrooms[21];
	roomsFor(dstpos, dstrooms, nearrooms);

	s32 result = 1;
	const bool longmove = fabsf(dstpos->x - p->pos.x) > half || fabsf(dstpos->z - p->pos.z) > half;
	const RoomNum *testrooms = nearrooms;
	if (longmove) {
		result = cdExamCylMove05(&p->pos, p->rooms, dstpos, dstrooms, CDTYPES, 1, top, bottom);
		testrooms = dstrooms;
	}

	bool accepted = false;
	if (result == 1) {
		result = cdExamCylMove01(&p->pos, dstpos, radius, testrooms, CDTYPES, 1, top, bottom);
		if (result == 1) {
			accepted = true;
			if (recordok) {
				chr->invalidmove = 0;
				chr->lastmoveok60 = g_Vars.lvframe60;
			}
		}
	}

	if (!accepted && result == 0) {
		coord e1, e2;
		cdGetEdge(&e1, &e2, __LINE__, __FILE__);
		const f32 mx = dstpos->x - p->pos.x;
		const f32 mz = dstpos->z - p->pos.z;

		auto tryCandidate = [&](f32 dx, f32 dz) {
			// A slide that goes nowhere is no slide: a move straight into a wall stays refused.
			if (fabsf(dx) < 0.01f && fabsf(dz) < 0.01f) {
				return false;
			}
			coord cand = {{{p->pos.x + dx, dstpos->y, p->pos.z + dz}}};
			RoomNum candrooms[8], candnear[21];
			roomsFor(&cand, candrooms, candnear);
			if ((fabsf(dx) > half || fabsf(dz) > half)
					&& !cdTestCylMove02(&p->pos, p->rooms, &cand, candrooms, CDTYPES, 1, top, bottom)) {
				return false;
			}
			if (!cdTestVolume(&cand, radius, candrooms, CDTYPES, 1, top, bottom)) {
				return false;
			}
			dstpos->x = cand.x;
			dstpos->z = cand.z;
			roomsCopy(candrooms, dstrooms);
			chr->invalidmove = 2;
			return true;
		};

		// Along the hit edge.
		const f32 ex = e2.x - e1.x, ez = e2.z - e1.z;
		const f32 elen = sqrtf(ex * ex + ez * ez);
		if (elen > 0) {
			const f32 ux = ex / elen, uz = ez / elen;
			const f32 along = mx * ux + mz * uz;
			accepted = tryCandidate(ux * along, uz * along);
		}

		// Around a corner: perpendicular to the corner's direction from the character.
		if (!accepted) {
			const coord *corner = nullptr;
			auto near = [&](const coord &e) {
				const f32 dx = e.x - dstpos->x, dz = e.z - dstpos->z;
				const bool differs = e.x != p->pos.x || e.z != p->pos.z;
				return differs && dx * dx + dz * dz <= radius * radius;
			};
			if (near(e1)) {
				corner = &e1;
			} else if (near(e2)) {
				corner = &e2;
			}
			if (corner) {
				const f32 cx = corner->x - p->pos.x, cz = corner->z - p->pos.z;
				const f32 clen = sqrtf(cx * cx + cz * cz);
				const f32 px = -cz / clen, pz = cx / clen;
				const f32 along = mx * px + mz * pz;
				accepted = tryCandidate(px * along, pz * along);
			}
		}
	}

	if (!accepted) {
		dstpos->x = p->pos.x;
		dstpos->z = p->pos.z;
		roomsCopy(p->rooms, dstrooms);
		chr->invalidmove = 1;
	}

	chrSetPerimEnabled(chr, 1);
	if (chairprop) {
		objSetPerimEnabled(chairprop, 1);
	}
}

s32 chr0f01f264(chrdata *chr, coord *pos, RoomNum *rooms, f32 dy, s32 apply)
{
	prop *p = chr->prop;
	coord target = {{{pos->x, pos->y + dy, pos->z}}};
	RoomNum targetrooms[8];
	s_roomsAt(chr, pos, rooms, &target, targetrooms);

	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	chrSetPerimEnabled(chr, 0);

	s32 free;
	if (dy != 0) {
		capsulecast cast = {};
		cast.start = *pos;
		cast.radius = radius;
		cast.ymin_offset = ymin - p->pos.y;
		cast.ymax_offset = ymax - p->pos.y;
		cast.move = {{{0, dy, 0}}};
		roomsCopy(rooms, cast.rooms);
		cast.cdtypes = CDTYPES;
		cast.selfprop = p;
		free = capsuleSweep(&cast) >= 1;
	} else {
		free = cdTestVolume(&target, radius, targetrooms, CDTYPES, 1, ymax - p->pos.y, ymin - p->pos.y);
	}

	chrSetPerimEnabled(chr, 1);
	if (apply && free) {
		pos->y = target.y;
		roomsCopy(targetrooms, rooms);
	}
	return free;
}

// [SECTION] box, geometry, noise and auto-aim

void chrGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	chrdata *chr = prop->chr;
	*radius = chr->radius;
	*ymax = chr->manground + chr->height;
	*ymin = chr->manground + 20;
	if (chr->actiontype == ACT_SKJUMP && chr->act_skjump.ground + 20 < *ymin) {
		*ymin = chr->act_skjump.ground + 20;
	}
}

f32 chrGetGround(prop *prop)
{
	return prop->chr->ground;
}

s32 chrUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	chrdata *chr = prop->chr;
	if (!chr || chr->actiontype == ACT_DEAD || chr->actiontype == ACT_DRUGGEDKO
			|| (chr->chrflags & (CHRC_HIDDEN | CHRC_NOGEO)) || (chr->hidden & CHRH_NOPERIM)) {
		*start = nullptr;
		*end = nullptr;
		return 0;
	}
	geocyl *geo = &chr->geo;
	geo->header.type = GEOTYPE_CYL;
	geo->header.flags = chr->actiontype == ACT_DIE || chr->actiontype == ACT_DRUGGEDDROP ? 0x10 : 0x14;
	f32 ymin = chr->manground;
	if (chr->actiontype == ACT_SKJUMP && chr->act_skjump.ground < ymin) {
		ymin = chr->act_skjump.ground;
	}
	geo->ymin = ymin;
	geo->ymax = chr->manground + chr->height;
	geo->x = prop->pos.x;
	geo->z = prop->pos.z;
	geo->radius = g_Vars.useperimshoot ? 15 : chr->radius;
	*start = (u8 *)geo;
	*end = (u8 *)geo + GEOCYL_SIZE;
	return 1;
}

void chrsCheckForNoise(f32 noiseradius)
{
	player *pl = g_Vars.currentplayer;
	if (!pl || !pl->prop) {
		return;
	}
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!chr->model || !chr->prop || chr->prop->type != PROPTYPE_CHR || chrGetTargetProp(chr) != pl->prop) {
			continue;
		}
		const f32 dist = chrGetDistanceToCurrentPlayer(chr);
		if (dist == 0 || noiseradius * 100 * chr->hearingscale * 1.075f / dist > 1) {
			chrRecordLastHearTargetTime(chr);
		}
	}
}

s32 chrCalculateAutoAim(prop *prop, coord *pos, f32 *extent1, f32 *extent2)
{
	chrdata *chr = prop->chr;
	if (!chr || !(prop->flags & 0x02)) {
		return 0;
	}
	switch (chr->actiontype) {
	case ACT_DIE:
	case ACT_DEAD:
	case ACT_DRUGGEDDROP:
	case ACT_DRUGGEDKO:
		return 0;
	default:
		break;
	}
	if (chr->chrflags & CHRC_NOAUTOAIM) {
		return 0;
	}

	player *cur = g_Vars.currentplayer;
	if (chr->hidden & CHRH_CLOAKED) {
		if (!cur || cur->isdead || playerAnyCutsceneInProgress()) {
			return 0;
		}
		if (cur->eyespy && eyespyIsActive(cur->eyespy)) {
			return 0;
		}
		if (!((cur->devicesactive & ~cur->devicesinhibit) & 0x8)) {
			return 0;
		}
	}

	player *owner = chrPlayerOfProp(prop);
	if (owner && owner->isdead) {
		return 0;
	}
	if (owner && g_Vars.coopplayernum >= 0 && (owner == g_Vars.varek || owner == g_Vars.coop)) {
		return 0;
	}

	model *m = chr->model;
	if (!m || !m->matrices) {
		return 0;
	}
	coord aim = {{{m->matrices[0].m[3][0], m->matrices[0].m[3][1], m->matrices[0].m[3][2]}}};
	if (m->definition && m->definition->skel == g_SkelChr && m->definition->nummatrices > 1) {
		aim.x = (aim.x + m->matrices[1].m[3][0]) * 0.5f;
		aim.y = (aim.y + m->matrices[1].m[3][1]) * 0.5f;
		aim.z = (aim.z + m->matrices[1].m[3][2]) * 0.5f;
	}
	if (aim.z >= 0) {
		return 0;
	}
	*pos = aim;
	extent1[0] = extent1[1] = 0;
	extent2[0] = extent2[1] = 0;
	if (func0f067d88) {
		func0f067d88(m, &extent1[1], &extent1[0], &extent2[1], &extent2[0]);
	}
	return 1;
}

} // extern "C"
