/*
 * Props as the collision queries see them, least form until the props
 * subsystem is built: a prop's shape and the collision-type bits it counts
 * for are handed in with propStandinSetShape; the rooms a prop stands in
 * are its `rooms` list.
 */
#include "game/prop.h"

#include "game/bg.h"
#include "lib/portal.h"
#include "lib/vars.h"
#include "standin.h"
#include "system.h"

// Only the pointers are stored, so the geometry must outlive its use by the prop.
void propStandinSetShape(prop *prop, u8 *start, u8 *end, u32 cdtypes)
{
	STANDIN();
	prop->standingeostart = start;
	prop->standingeoend = end;
	prop->standincdtypes = cdtypes;
}

s32 propUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	STANDIN();

	// A missing or empty range gives 0 and leaves start and end unwritten, so callers must check
	// the result first.
	if (!prop->standingeostart || prop->standingeoend <= prop->standingeostart) {
		return 0;
	}

	*start = prop->standingeostart;
	*end = prop->standingeoend;
	return 1;
}

s32 propIsOfCdType(prop *prop, u32 types)
{
	STANDIN();
	return !prop->standinperimoff && (prop->standincdtypes & types) != 0;
}

void propSetPerimEnabled(prop *prop, s32 enable)
{
	STANDIN();
	// The flag is kept inverted, so a zeroed prop counts as enabled; while it is set,
	// propIsOfCdType refuses every type.
	prop->standinperimoff = enable ? 0 : 1;
}

static s32 propRoomsMeet(const RoomNum *proprooms, const RoomNum *rooms)
{
	// A prop's list may fill all eight places without a -1, while rooms must end with one.
	for (s32 i = 0; i < 8 && proprooms[i] != -1; i++) {
		for (s32 j = 0; rooms[j] != -1; j++) {
			if (proprooms[i] == rooms[j]) {
				return 1;
			}
		}
	}

	return 0;
}

void roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len)
{
	STANDIN();

	if (!propnums || len <= 0) {
		return;
	}

	s32 count = 0;

	for (s32 i = 0; g_Vars.props && i < g_Vars.maxprops; i++) {
		prop *prop = &g_Vars.props[i];

		if (prop->type == 0 || !propRoomsMeet(prop->rooms, rooms)) {
			continue;
		}

		// One place is kept for the closing -1: a len of 4 holds three props.
		if (count >= len - 1) {
			static s32 s_warnedframe = -1;

			if (s_warnedframe != g_Vars.lvframenum) {
				s_warnedframe = g_Vars.lvframenum;
				sysLogPrintf(LOG_WARNING, "roomGetProps: more than %d props in the rooms, list cut", len - 1);
			}
			break;
		}

		propnums[count++] = (s16)i;
	}

	propnums[count] = -1;
}

s32 arrayIntersects(const s16 *a, const s16 *b)
{
	STANDIN();

	for (s32 i = 0; a[i] != -1; i++) {
		for (s32 j = 0; b[j] != -1; j++) {
			if (a[i] == b[j]) {
				return 1;
			}
		}
	}

	return 0;
}

void func0f065d1c(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms,
		RoomNum *morerooms, s32 max)
{
	STANDIN();
	RoomNum endrooms[8];
	s32 count = 0;

	portal00018148(pos, newpos, rooms, endrooms, morerooms, max);

	// Of the rooms reached by the move, only those containing the new position are kept, so the
	// result can be empty.
	for (s32 i = 0; endrooms[i] != -1; i++) {
		if (bgRoomContainsCoord(newpos, endrooms[i])) {
			newrooms[count++] = endrooms[i];
		}
	}

	newrooms[count] = -1;
}

void roomsCopy(const RoomNum *src, RoomNum *dst)
{
	STANDIN();
	s32 i = 0;

	for (; src[i] != -1; i++) {
		dst[i] = src[i];
	}

	dst[i] = -1;
}

// It tries the path through the portals, then searches the rooms from 1 up, and at last keeps the
// old rooms. newrooms must be a separate array, because the first search overwrites it before the
// old list is copied.
void func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	STANDIN();
	RoomNum touched[21];

	func0f065d1c(pos, rooms, newpos, newrooms, touched, 20);

	if (newrooms[0] != -1) {
		return;
	}

	for (s32 r = 1; g_Rooms && r < g_Vars.roomcount; r++) {
		if (bgRoomContainsCoord(newpos, r)) {
			newrooms[0] = (RoomNum)r;
			newrooms[1] = -1;
			return;
		}
	}

	roomsCopy(rooms, newrooms);
}
