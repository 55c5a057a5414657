/*
 * Where a character goes when it takes cover, flees, hides, dodges or
 * moves round its target. Each chooser picks a place and hands it to the
 * go-to-position action; nothing here moves the character itself.
 *
 * Cover points are the stage's cover table (pad.h). A character holds at
 * most one (its cover number), flagged in use while held; choosing another
 * releases it. The out-of-sight flag of a cover is the answer of the last
 * test, against whichever character asked.
 *
 * Candidates are ordered by a stable sort on their key: the order of the
 * adjacent-swap sort the table expects, without its quadratic cost on the
 * large cover tables of mod stages. Random keys (both order bits) are drawn
 * once per candidate in table order.
 *
 * Index:
 *   [SECTION] cover by criteria
 *   [SECTION] cover away from a danger, going and facing
 *   [SECTION] hiding behind an object
 *   [SECTION] running away
 *   [SECTION] dodging
 *   [SECTION] moving round the target
 */
#include <math.h>

#include <algorithm>
#include <vector>

#include "chraction_local.h"
#include "game/bg.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/gu.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

// Covers higher than this above the character's own y are passed over; there is no limit
// downwards.
constexpr f32 COVER_MAX_RISE = 170;
constexpr f32 DEG_PER_TURN = 360.0f / CHR_TURN;

// sqdist is the sort key: a squared distance cut to a whole number, a random number, or 0 when the
// criteria name no order by distance.
struct covercandidate {
	u64 sqdist;
	s32 covernum;
};

/* Reused across calls: the AI runs on the main thread, and a stage's candidates fit once grown. */
std::vector<covercandidate> s_Candidates;

// Stops at -1 or after max entries, so a full list needs no terminator.
bool s_roomIn(RoomNum room, const RoomNum *rooms, s32 max)
{
	for (s32 i = 0; i < max && rooms[i] != -1; i++) {
		if (rooms[i] == room) {
			return true;
		}
	}
	return false;
}

f32 s_sqdist(const coord *a, const coord *b)
{
	const f32 dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
	return dx * dx + dy * dy + dz * dz;
}

/* The reference rooms: the room, or the room with up to 6 neighbours (0x0080), or up to 7 neighbours alone
 * (0x0100); -1 terminated. */
s32 s_referenceRooms(RoomNum room, u16 criteria, RoomNum *out)
{
	s32 n = 0;
	// Neighbours-only wins when both bits are set. Either way the list holds at most 7 rooms and
	// the -1, which fits the caller's 9 entries. A negative room has no neighbours.
	if (criteria & COVERCRITERIA_NEIGHBOURSONLY) {
		RoomNum nb[8];
		const s32 got = room >= 0 ? bgRoomGetNeighbours(room, nb, 7) : 0;
		for (s32 i = 0; i < got && i < 7; i++) {
			out[n++] = nb[i];
		}
	} else {
		out[n++] = room;
		if (criteria & COVERCRITERIA_WITHNEIGHBOURS) {
			RoomNum nb[8];
			const s32 got = room >= 0 ? bgRoomGetNeighbours(room, nb, 6) : 0;
			for (s32 i = 0; i < got && i < 6; i++) {
				out[n++] = nb[i];
			}
		}
	}
	out[n] = -1;
	return n;
}

void s_bboxHeights(prop *p, f32 *radius, f32 *ymax, f32 *ymin)
{
	chrGetBbox(p, radius, ymax, ymin);
	*ymax -= p->pos.y;
	*ymin -= p->pos.y;
}

} // namespace

extern "C" {

// [SECTION] cover by criteria

s32 chrCheckCoverOutOfSight(chrdata *chr, s32 covernum, s32 soft)
{
	cover c;
	if (covernum < 0 || covernum >= coverGetCount() || !coverUnpack(covernum, &c)) {
		return 0;
	}
	// Without a target the answer is 0, so chrAssignCoverByCriteria finds nothing for a character
	// that has none, whatever the criteria.
	prop *target = chrGetTargetProp(chr);
	if (!target) {
		return 0;
	}
	// Sight is tested from the target to the cover. A nonzero soft, which the chooser below passes
	// for COVERCRITERIA_FULLLOS, uses a single line against sight-blocking geometry; zero uses the
	// near-sight test with a margin of 50.
	const s32 seen = soft ? cdTestLos03(&target->pos, target->rooms, c.pos, 0x23, GEOFLAG_BLOCKSIGHT)
						  : cdIsNearlyInSight(&target->pos, target->rooms, c.pos, 50, 0x23);
	coverSetOutOfSight(covernum, !seen);
	return seen ? 0 : 1;
}

// Filters the table, gives each survivor a key, sorts, then takes the first one out of the
// target's sight. When it returns -1 the cover held before is still held. refdist is signed: 500
// keeps covers nearer than 500, -500 those further than 500, and 0 sets no limit.
s32 chrAssignCoverByCriteria(chrdata *chr, u16 criteria, s32 refdist)
{
	if (!chr || !chr->prop) {
		return -1;
	}
	prop *gotoprop = nullptr;
	if (criteria & COVERCRITERIA_DISTTOGOTO) {
		gotoprop = chr->aibot ? chr->aibot->gotoprop : nullptr;
		if (!gotoprop) {
			return -1;
		}
	}
	prop *target = chrGetTargetProp(chr);
	// Rooms are counted from the target for either target criterion unless COVERCRITERIA_MYROOM
	// overrides it. Distance to the target still needs a target then, hence the second half of the
	// next test.
	const bool targetroom = (criteria & (COVERCRITERIA_TARGETROOM | COVERCRITERIA_DISTTOTARGET))
		&& !(criteria & COVERCRITERIA_MYROOM);
	if ((targetroom || (criteria & COVERCRITERIA_DISTTOTARGET)) && !target) {
		return -1;
	}
	const RoomNum refroom = targetroom ? target->rooms[0] : chr->prop->rooms[0];
	RoomNum refrooms[9];
	const s32 numref = s_referenceRooms(refroom, criteria, refrooms);
	// Squared in f64 because a distance such as 50000 would overflow an s32. The sign is lost
	// here, so the filters below test refdist itself.
	const f64 limit = (f64)refdist * (f64)refdist;

	bool random = false;
	s_Candidates.clear();
	const s32 count = coverGetCount();
	for (s32 i = 0; i < count; i++) {
		cover c;
		if (!coverUnpack(i, &c) || coverIsSpecial(&c)) {
			continue;
		}
		if ((criteria & COVERCRITERIA_ONLY10) && !(c.flags & 0x10)) {
			continue;
		}
		if (!(criteria & COVERCRITERIA_ALLOWTARGET08) && (c.flags & 0x08) && target
			&& s_roomIn(c.rooms[0], target->rooms, 8)) {
			continue;
		}
		// Both order bits together ask for random order. They are cleared in the local copy at the
		// first candidate to get here, and the flag carries the choice from then on.
		if ((criteria & (COVERCRITERIA_NEAREST | COVERCRITERIA_FURTHEST))
			== (COVERCRITERIA_NEAREST | COVERCRITERIA_FURTHEST)) {
			random = true;
			criteria &= ~(COVERCRITERIA_NEAREST | COVERCRITERIA_FURTHEST);
		}
		// A held cover is normally in use and would fail the next test anyway; this one matters
		// when COVERCRITERIA_ONLY10 turns that test off.
		if ((criteria & COVERCRITERIA_NOTCURRENT) && i == chr->cover) {
			continue;
		}
		// COVERCRITERIA_ONLY10 lifts both limits, so a cover in use or high above the character
		// can be picked.
		if (!(criteria & COVERCRITERIA_ONLY10)
			&& (coverIsInUse(i) || c.pos->y > chr->prop->pos.y + COVER_MAX_RISE)) {
			continue;
		}
		const bool inref = s_roomIn(c.rooms[0], refrooms, 9);
		if ((criteria & COVERCRITERIA_OUTSIDEROOMS) && inref) {
			continue;
		}
		if ((criteria & COVERCRITERIA_INROOMS) && !inref) {
			continue;
		}
		// Applies only when there is more than one reference room; with a single one, rooms the
		// character came from stay allowed.
		if ((criteria & COVERCRITERIA_NOTOLDROOMS) && numref > 1 && chr->oldrooms[0] != -1
			&& s_roomIn(c.rooms[0], chr->oldrooms, 8)) {
			continue;
		}

		f32 key;
		bool keyed = true;
		if (random) {
			key = (f32)(rngRandom() % 61440);
		} else if (criteria & COVERCRITERIA_DISTTOME) {
			key = s_sqdist(&chr->prop->pos, c.pos);
		} else if (criteria & COVERCRITERIA_DISTTOTARGET) {
			key = s_sqdist(&target->pos, c.pos);
		} else if (criteria & COVERCRITERIA_DISTTOGOTO) {
			key = s_sqdist(&gotoprop->pos, c.pos);
		} else {
			// Without a distance criterion all keys are equal and refdist is ignored.
			key = 0;
			keyed = false;
		}
		if (keyed && refdist > 0 && !((f64)key < limit)) {
			continue;
		}
		if (keyed && refdist < 0 && !((f64)key > limit)) {
			continue;
		}
		s_Candidates.push_back({(u64)key, i});
	}

	if (s_Candidates.size() > 1) {
		// COVERCRITERIA_DISTTOGOTO sorts nearest first even without the nearest bit, and wins over
		// furthest. With no order bit the candidates stay in table order.
		if (random || (criteria & (COVERCRITERIA_NEAREST | COVERCRITERIA_DISTTOGOTO))) {
			std::stable_sort(s_Candidates.begin(), s_Candidates.end(),
				[](const covercandidate &a, const covercandidate &b) { return a.sqdist < b.sqdist; });
		} else if (criteria & COVERCRITERIA_FURTHEST) {
			std::stable_sort(s_Candidates.begin(), s_Candidates.end(),
				[](const covercandidate &a, const covercandidate &b) { return a.sqdist > b.sqdist; });
		}
	}

	// Sight is tested after sorting, so the tests stop at the first cover that passes. Each one
	// also rewrites that cover's out-of-sight flag.
	for (const covercandidate &cand : s_Candidates) {
		if (chrCheckCoverOutOfSight(chr, cand.covernum, criteria & COVERCRITERIA_FULLLOS)) {
			// Release comes before claim: if the same cover is chosen again, the other order would
			// leave it held but marked free.
			if (chr->cover != -1) {
				coverSetInUse(chr->cover, 0);
			}
			chr->cover = (s16)cand.covernum;
			coverSetInUse(cand.covernum, 1);
			return cand.covernum;
		}
	}
	return -1;
}

// [SECTION] cover away from a danger, going and facing

s32 chrAssignCoverAwayFromDanger(chrdata *chr, s32 mindist, s32 maxdist)
{
	if (!chr || !chr->prop) {
		return -1;
	}
	prop *p = chr->prop;
	// Horizontal direction from the danger to the character, which is the way to flee.
	f32 fx = p->pos.x - chr->runfrompos.x, fy = 0, fz = p->pos.z - chr->runfrompos.z;
	guNormalize(&fx, &fy, &fz);
	const f32 min2 = (f32)mindist * (f32)mindist, max2 = (f32)maxdist * (f32)maxdist;

	s32 best = -1;
	f32 bestscore = 0;
	const s32 count = coverGetCount();
	for (s32 i = 0; i < count; i++) {
		cover c;
		if (!coverUnpack(i, &c) || coverIsInUse(i) || c.pos->y > p->pos.y + COVER_MAX_RISE || coverIsSpecial(&c)) {
			continue;
		}
		// The range is measured from the danger to the cover, not from the character.
		const f32 d2 = s_sqdist(&chr->runfrompos, c.pos);
		if (d2 < min2 || d2 > max2) {
			continue;
		}
		f32 cx = c.pos->x - p->pos.x, cy = 0, cz = c.pos->z - p->pos.z;
		guNormalize(&cx, &cy, &cz);
		// The cosine between the way to flee and the way to the cover: 1 is straight away, 0 is
		// sideways. Fleeing along x, a cover at 60 along x and 80 along z scores 0.6. Distance
		// does not count, covers at or behind the side are refused, and the first of two equals
		// wins.
		const f32 score = cx * fx + cz * fz;
		if (score > 0 && score > bestscore) {
			best = i;
			bestscore = score;
		}
	}

	// The old cover is given up even when no new one was found, unlike in
	// chrAssignCoverByCriteria; the character then holds -1.
	if (chr->cover != -1) {
		coverSetInUse(chr->cover, 0);
	}
	chr->cover = (s16)best;
	if (best != -1) {
		coverSetInUse(best, 1);
	}
	return best;
}

// Returns the number of the cover it heads for, where 0 is a valid cover, or -1 when the character
// is not ready or holds no usable cover.
s16 chrGoToCover(chrdata *chr, u8 speed)
{
	if (!chr) {
		return 0;
	}
	cover c;
	if (!chrIsReadyForOrders(chr) || chr->cover < 0 || !coverUnpack(chr->cover, &c)) {
		return -1;
	}
	RoomNum rooms[2] = {c.rooms[0], -1};
	chrGoToRoomPos(chr, c.pos, rooms, speed);
	return chr->cover;
}

s32 func0f03aca0(chrdata *chr, f32 dist, u8 absolute)
{
	// Turns a wanted distance from the danger into the part still missing: 5000 wanted at 1000
	// away leaves 4000. A negative result means the character is already far enough.
	if (!absolute) {
		dist -= chrGetDistanceToCoord(chr, &chr->runfrompos);
	}
	s32 found = -1;
	if (dist >= 0) {
		// The range runs from 2000 below the distance, but at least 2000, to 10000 above it: 7000
		// gives 5000 to 17000, 3000 gives 2000 to 13000.
		const f32 lo = dist - 2000 > 2000 ? dist - 2000 : 2000;
		found = chrAssignCoverAwayFromDanger(chr, (s32)lo, (s32)(dist + 10000));
	}
	if (dist < 0 || found == -1) {
		// The result is not needed, because chrGoToCover reads the cover held. After a failed
		// search above that is -1 unless this call finds one; with a negative distance the old
		// cover may still be held and is used.
		chrAssignCoverByCriteria(chr, 0x090a, 0);
	}
	return chrGoToCover(chr, 2);
}

s32 chrFaceCover(chrdata *chr)
{
	cover c;
	if (!chr || chr->cover < 0 || !coverUnpack(chr->cover, &c)) {
		return 0;
	}
	chrStand(chr);
	chr->act_stand.flags = 0x10;
	// The negated look turns the character to face opposite to the cover's look direction; a look
	// of (0, 0, -1) gives 0.
	chr->act_stand.entityid = (s32)(atan2f(-c.look->x, -c.look->z) * 10432.039f);
	chr->act_stand.reaim = 0;
	chr->act_stand.turning = 1;
	return 1;
}

// [SECTION] hiding behind an object

s32 chrGoToCoverProp(chrdata *chr)
{
	prop *target = chr ? chrGetTargetProp(chr) : nullptr;
	if (!target || !chr->prop) {
		return 0;
	}
	if (!chrIsReadyForOrders(chr)) {
		return 0;
	}
	prop *self = chr->prop;
	s16 propnums[256];
	roomGetProps(self->rooms, propnums, 256);
	s32 count = 0;
	// Stops at 255 entries even if no negative number ends the list. The check for an empty list
	// below also keeps the random pick from dividing by zero.
	while (count < 255 && propnums[count] >= 0) {
		count++;
	}
	if (count == 0) {
		return 0;
	}
	f32 chrradius, chrymax, chrymin;
	propGetBbox(self, &chrradius, &chrymax, &chrymin);
	const f32 chrheight = chrymax - chrymin;

	// Starts at a random prop and wraps, so each is tried at most once and the first fit wins: 5
	// props from 3 go 3, 4, 0, 1, 2.
	const s32 start = (s32)(rngRandom() % (u32)count);
	for (s32 k = 0; k < count; k++) {
		const s16 propnum = propnums[(start + k) % count];
		prop *p = &g_Vars.props[propnum];
		if (p->type != PROPTYPE_OBJ || !p->obj) {
			continue;
		}
		defaultobj *obj = p->obj;
		// Bit 0x200000 is set below on the object chosen, so no character picks it again while the
		// bit stays.
		if ((obj->hidden2 & 0x40) || (obj->hidden & 0x8000) || (obj->hidden & 0x200000)) {
			continue;
		}
		const f32 t = sqrtf(s_sqdist(&target->pos, &p->pos));
		const f32 c = sqrtf(s_sqdist(&self->pos, &p->pos));
		// The object has to be within 300 of the character and more than 800 from the target. That
		// also keeps t above zero for the divisions below.
		if (!(c < 300 && t > 2 * c && t > 800)) {
			continue;
		}
		f32 objradius, objymax, objymin;
		propGetBbox(p, &objradius, &objymax, &objymin);
		const f32 objheight = objymax - objymin;
		// Tall enough to hide behind but lower than the character: for a height of 180, between 72
		// and 162.
		if (!(objheight > chrheight * 0.4f && objheight < chrheight * 0.9f)) {
			continue;
		}
		// The object's own perimeter would block the line to its centre and the way round it. It
		// is back on before either outcome is acted on.
		propSetPerimEnabled(p, 0);
		bool ok = cdTestLos04(&self->pos, self->rooms, &p->pos, 0x22) != 0;
		coord spot;
		if (ok) {
			// The spot lies behind the object as seen from the target. With the target at x 0, the
			// object at x 1000 with radius 40 and a character of radius 30, the offset is 80 and
			// the spot is at x 1080.
			const f32 off = 1.25f * objradius + chr->radius;
			spot.x = p->pos.x + (p->pos.x - target->pos.x) * off / t;
			spot.y = p->pos.y;
			spot.z = p->pos.z + (p->pos.z - target->pos.z) * off / t;
			ok = func0f036974(self, &spot) != 0;
		}
		propSetPerimEnabled(p, 1);
		if (!ok) {
			continue;
		}
		const u32 speed = chr->race != RACE_HUMAN ? 1 : c < 100 ? 0 : 1;
		RoomNum rooms[8];
		func0f065e74(&self->pos, self->rooms, &spot, rooms);
		chrGoToRoomPos(chr, &spot, rooms, speed);
		chr->proppreset1 = propnum;
		obj->hidden |= 0x200000;
		return 1;
	}
	return 0;
}

// [SECTION] running away

s32 chrRunFromPos(chrdata *chr, u32 goposflags, f32 rundist, coord *frompos)
{
	if (!chr || !chr->prop || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	prop *p = chr->prop;
	const f32 dx = p->pos.x - frompos->x, dz = p->pos.z - frompos->z;
	if (dx == 0 || dz == 0) {
		return 0;
	}
	const f32 len = sqrtf(dx * dx + dz * dz);
	// The offset is scaled to rundist: 300 and 400 away from the position with a rundist of 1000
	// adds 600 and 800.
	coord dest = {{{p->pos.x + dx / len * rundist, p->pos.y, p->pos.z + dz / len * rundist}}};
	chrSetPerimEnabled(chr, 0);
	// When a wall is in the way, the destination becomes the point where the line was stopped.
	// cdGetPos reports on the latest query, so no other query may come between. The rooms are
	// worked out afterwards, for the shortened line.
	if (!cdExamLos08(&p->pos, p->rooms, &dest, 0x3f, GEOFLAG_WALL)) {
		cdGetPos(&dest, __LINE__, __FILE__);
	}
	chrSetPerimEnabled(chr, 1);
	RoomNum rooms[8];
	func0f065e74(&p->pos, p->rooms, &dest, rooms);
	return chrGoToRoomPos(chr, &dest, rooms, goposflags);
}

s32 chrTryRunFromTarget(chrdata *chr)
{
	if (!chr || !chr->prop || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	prop *target = chrGetTargetProp(chr);
	if (!target) {
		return 0;
	}
	prop *p = chr->prop;
	f32 ux = target->pos.x - p->pos.x, uy = 0, uz = target->pos.z - p->pos.z;
	guNormalize(&ux, &uy, &uz);
	// u points at the target, so subtracting it goes 1000 straight away from it.
	coord dest = {{{p->pos.x - 1000 * ux, p->pos.y, p->pos.z - 1000 * uz}}};
	f32 radius, ymax, ymin;
	s_bboxHeights(p, &radius, &ymax, &ymin);
	chrSetPerimEnabled(chr, 0);
	if (!cdExamCylMove03(&p->pos, p->rooms, &dest, 0x33, 1, ymax, ymin)) {
		cdGetPos(&dest, __LINE__, __FILE__);
	}
	chrSetPerimEnabled(chr, 1);
	// Comes back two radii towards the target, so the body does not end against what stopped it.
	// This applies to an open line too: a radius of 30 gives 940 instead of 1000.
	dest.x += 2 * radius * ux;
	dest.z += 2 * radius * uz;
	if (!func0f036974(p, &dest)) {
		return 0;
	}
	const f32 dist = chrGetDistanceToCoord(chr, &dest);
	// Short runs are slower: over 100 gives 2, 50 to 100 gives 1, less gives 0. Characters that
	// are not human use 2 throughout.
	const u32 speed = chr->race != RACE_HUMAN ? 2 : dist > 100 ? 2 : dist >= 50 ? 1 : 0;
	RoomNum rooms[8];
	func0f065e74(&p->pos, p->rooms, &dest, rooms);
	chrGoToRoomPos(chr, &dest, rooms, speed);
	return 1;
}

// [SECTION] dodging

namespace {
struct dodge {
	s32 animnum;
	f32 endframe;
};
// chrAvoid picks by index: 0 and 1 for a target ahead, 2 for one behind, 3 for either side,
// mirrored for one of them. chrIsAvoiding knows a dodge by this range of animation numbers, so a
// new entry outside it would not be recognised.
const dodge s_Dodges[4] = {{ANIM_0064, 48}, {ANIM_0065, 58}, {ANIM_0066, 35}, {ANIM_0067, 35}};
} // namespace

void chrAvoid(chrdata *chr)
{
	prop *target = chr ? chrGetTargetProp(chr) : nullptr;
	if (!target || !chr->prop || !chr->model) {
		return;
	}
	// b is in degrees, while a goes to sinf and cosf below and is in radians.
	const f32 b = chrGetAngleToPos(chr, &target->pos) / CHR_TURN * 360;
	const f32 a = modelGetChrRotY(chr->model);
	chrSetPerimEnabled(chr, 0);
	if (!chrIsReadyForOrders(chr)) {
		chrSetPerimEnabled(chr, 1);
		return;
	}

	s32 which;
	bool flip = false;
	f32 dir;
	if (b > 45 && b <= 135) {
		which = 3;
		flip = true;
		dir = a + 3.1415927f;
	} else if (b > 135 && b < 225) {
		// With the target behind, only 2 of the 255 remainders lead to a dodge; otherwise the
		// threat flag is dropped and nothing plays.
		if (rngRandom() % 255 > 1) {
			chr->chrflags &= ~CHRC_MELEETHREAT;
			chrSetPerimEnabled(chr, 1);
			return;
		}
		which = 2;
		dir = a;
	} else if (b > 225 && b < 315) {
		which = 3;
		dir = a + 3.1415927f;
	} else if (rngRandom() % 100 >= 50) {
		which = 1;
		dir = a + 1.5707964f;
	} else {
		which = 0;
		dir = a - 1.5707964f;
	}

	prop *p = chr->prop;
	coord spot = {{{p->pos.x - sinf(dir) * 100, p->pos.y, p->pos.z + cosf(dir) * 100}}};
	RoomNum rooms[8];
	func0f065e74(&p->pos, p->rooms, &spot, rooms);
	chr0f021fa8(chr, &spot, rooms);

	bool ok = true;
	const f32 half = chr->radius * 0.5f;
	// spot went to the call above by pointer and is tested as it now stands. If it is within half
	// a radius of the character on both axes, the dodge plays without a move test.
	if (fabsf(spot.x - p->pos.x) > half || fabsf(spot.z - p->pos.z) > half) {
		f32 radius, ymax, ymin;
		s_bboxHeights(p, &radius, &ymax, &ymin);
		ok = cdExamCylMove05(&p->pos, p->rooms, &spot, rooms, 0x3f, 1, ymax, ymin) == 1;
	}
	if (ok) {
		chrStartAnim(chr, s_Dodges[which].animnum, 0, s_Dodges[which].endframe, flip ? CHRANIMFLAG_FLIP : 0, 2,
			0.6f);
	} else {
		chr->chrflags &= ~CHRC_MELEETHREAT;
	}
	chrSetPerimEnabled(chr, 1);
}

s32 chrIsAvoiding(chrdata *chr)
{
	if (!chr) {
		return 0;
	}
	// More than a query: each call drops the melee threat flag, even when the answer is no.
	chr->chrflags &= ~CHRC_MELEETHREAT;
	if (!chr->model) {
		return 0;
	}
	const s32 anim = modelGetAnimNum(chr->model);
	return anim >= ANIM_0064 && anim <= ANIM_0067;
}

// [SECTION] moving round the target

f32 func0f04c784(chrdata *chr)
{
	prop *target = chr ? chrGetTargetProp(chr) : nullptr;
	if (!target || !chr->prop) {
		return 0;
	}
	f32 facing = 0;
	if (target->type == PROPTYPE_CHR && target->chr) {
		facing = 360 - chrGetInverseTheta(target->chr) * DEG_PER_TURN;
	} else if (target->type == PROPTYPE_PLAYER) {
		const s32 playernum = playermgrGetPlayerNumByProp(target);
		if (playernum >= 0 && playernum < 8 && g_Vars.players[playernum]) {
			facing = g_Vars.players[playernum]->vv_theta;
		}
	}
	const f32 dx = target->pos.x - chr->prop->pos.x, dz = target->pos.z - chr->prop->pos.z;
	// The character's bearing round the target, relative to the target's facing. With facing 0, a
	// target along +x gives 90; one along -x gives 180 + 90 = 270, wrapped to -90.
	f32 r = atan2f(dz, dx) * DEG_PER_TURN - facing + 90;
	if (r > 180) {
		r -= 360;
	}
	return r;
}

static void s_aroundTarget(chrdata *chr, prop *target, const coord &P, u32 angle360, f32 beta, coord *pos)
{
	// Brings the wanted bearing to the scale of func0f04c784, so 270 becomes -90. Turning by the
	// difference from the current bearing beta moves the character to the wanted one at the same
	// horizontal distance from the target.
	const f32 w = angle360 > 180 ? (f32)angle360 - 360 : (f32)angle360;
	const f32 theta = (w - beta) * 0.017450513f;
	const f32 dx = P.x - target->pos.x, dz = P.z - target->pos.z;
	pos->x = target->pos.x + cosf(theta) * dx - sinf(theta) * dz;
	pos->y = P.y;
	pos->z = target->pos.z + sinf(theta) * dx + cosf(theta) * dz;

	prop *p = chr->prop;
	f32 radius, ymax, ymin;
	s_bboxHeights(p, &radius, &ymax, &ymin);
	if (!cdExamCylMove03(&P, p->rooms, pos, 0x23, 1, ymax, ymin)) {
		coord hit;
		cdGetPos(&hit, __LINE__, __FILE__);
		const f32 bx = P.x - hit.x, bz = P.z - hit.z;
		const f32 back = sqrtf(bx * bx + bz * bz);
		// A blocked way ends 50 short of the hit: from x 0 with a hit at x 200 the spot is x 150.
		// A hit within 50 leaves the character where it is, which also avoids dividing by zero.
		if (back <= 50) {
			*pos = P;
		} else {
			pos->x = hit.x + bx / back * 50;
			pos->y = P.y;
			pos->z = hit.z + bz / back * 50;
		}
	}
}

s32 chr0f04c874(chrdata *chr, u32 angle360, coord *pos, u8 mirror, u32 speed)
{
	prop *target = chr ? chrGetTargetProp(chr) : nullptr;
	if (!target || !chr->prop) {
		return 0;
	}
	const f32 beta = func0f04c784(chr);
	const coord P = chr->prop->pos;
	s_aroundTarget(chr, target, P, angle360, beta, pos);
	if (mirror) {
		// Kept because the second call overwrites pos. The mirrored bearing of 90 is 270, and the
		// spot further from the character wins. Both are already shortened by obstacles, so a
		// blocked side tends to lose; on a tie the mirrored one stays.
		const coord first = *pos;
		const f32 d1 = (first.x - P.x) * (first.x - P.x) + (first.z - P.z) * (first.z - P.z);
		s_aroundTarget(chr, target, P, 360 - angle360, beta, pos);
		const f32 d2 = (pos->x - P.x) * (pos->x - P.x) + (pos->z - P.z) * (pos->z - P.z);
		if (d1 > d2) {
			*pos = first;
		}
	}
	chrGoToPos(chr, pos, speed);
	return 1;
}

} // extern "C"
