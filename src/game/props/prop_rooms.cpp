/*
 * Rooms of props: each room's list of the props registered in it, kept as a
 * chain of chunks from a pool of 256 (seven prop numbers and the index of
 * the next chunk each, -2 in entry 0 marking a free chunk), the small room
 * list helpers, and the functions that work out the rooms of a prop that
 * has moved.
 *
 * Order within a chain carries no meaning; a prop registered twice in one
 * room is listed twice. Every change of a prop's rooms is deregister, change
 * `rooms`, register. The last player pass of each frame compacts the chains
 * (propsDefragRoomProps) so that every chain but its last chunk is full.
 */
#include "game/prop.h"

#include <algorithm>
#include <vector>

#include "game/bg.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/portal.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

s16 *g_RoomPropListChunkIndexes;
roomproplistchunk *g_RoomPropListChunks;

namespace {

constexpr s16 CHUNK_FREE = -2;
constexpr s32 CHUNK_NEXT = 7;

s32 s_RoomGetPropsOverflowLoggedFrame = -1;
s32 s_ChunkPoolFullLoggedFrame = -1;

/* Where the search for a free chunk starts in the pool at s_FreeHintPool: every chunk below it is in use, so
 * the search finds the lowest free chunk, as one from the start does, without walking the chunks of every
 * registered prop (each prop moving between rooms frees and takes a chunk every tick). Frees lower it; a pool
 * emptied in place (its first chunk free) is searched from the start. */
s32 s_FreeHint = 0;
const roomproplistchunk *s_FreeHintPool = nullptr;

void s_noteChunkFreed(s32 chunkindex)
{
	s_FreeHint = std::min(s_FreeHint, chunkindex);
}

/* roomGetProps lists each prop once: a prop is in the output when its stamp is the call's. Same answer as
 * searching the output, without the search growing with the square of a busy room. */
std::vector<u32> s_ListedStamp;
u32 s_ListStamp;

u32 listStampBegin(void)
{
	if (s_ListedStamp.size() < (size_t)(g_Vars.maxprops > 0 ? g_Vars.maxprops : 0)) {
		s_ListedStamp.assign((size_t)g_Vars.maxprops, 0);
	}

	if (++s_ListStamp == 0) {
		std::fill(s_ListedStamp.begin(), s_ListedStamp.end(), 0);
		s_ListStamp = 1;
	}

	return s_ListStamp;
}

bool roomIsValid(s32 room)
{
	return room >= 0 && room < g_Vars.roomcount && g_RoomPropListChunkIndexes;
}

s16 propNumOf(const prop *prop)
{
	return (s16)propGetIndex(prop);
}

} // namespace

// [SECTION] the chunk pool

void varsResetRoomProps(void)
{
	const s32 rooms = g_Vars.roomcount > 0 ? g_Vars.roomcount : 0;

	// Pool allocations keep the next one aligned only when their sizes are multiples of 16.
	const u32 indexbytes = (u32)((sizeof(s16) * (size_t)rooms + 15) & ~(size_t)15);

	g_RoomPropListChunkIndexes = rooms ? (s16 *)mempAlloc(indexbytes, MEMPOOL_STAGE) : NULL;
	g_RoomPropListChunks =
		(roomproplistchunk *)mempAlloc(sizeof(roomproplistchunk) * ROOMPROPLIST_NUMCHUNKS, MEMPOOL_STAGE);

	if (!g_RoomPropListChunks) {
		g_RoomPropListChunkIndexes = NULL;
		sysLogPrintf(LOG_ERROR, "PROP.ROOMS: no memory for the room prop lists");
		return;
	}

	for (s32 i = 0; g_RoomPropListChunkIndexes && i < rooms; i++) {
		g_RoomPropListChunkIndexes[i] = -1;
	}

	s_FreeHint = 0;
	s_FreeHintPool = g_RoomPropListChunks;

	for (s32 i = 0; i < ROOMPROPLIST_NUMCHUNKS; i++) {
		g_RoomPropListChunks[i].propnums[0] = CHUNK_FREE;

		for (s32 j = 1; j < 8; j++) {
			g_RoomPropListChunks[i].propnums[j] = -1;
		}
	}
}

s32 propTryAddToChunk(s16 propnum, s32 chunkindex)
{
	roomproplistchunk *chunk = &g_RoomPropListChunks[chunkindex];

	for (s32 i = 0; i < ROOMPROPLIST_CHUNKSLOTS; i++) {
		if (chunk->propnums[i] < 0) {
			chunk->propnums[i] = propnum;
			return 1;
		}
	}

	return 0;
}

s32 roomAllocatePropListChunk(s32 room, s32 prevchunkindex)
{
	const bool hinted = s_FreeHintPool == g_RoomPropListChunks && g_RoomPropListChunks[0].propnums[0] != CHUNK_FREE;
	const s32 start = hinted ? std::min(s_FreeHint, (s32)ROOMPROPLIST_NUMCHUNKS) : 0;
	s_FreeHintPool = g_RoomPropListChunks;

	// From the hint on, then (should a chunk below it have been freed elsewhere) the chunks below it.
	for (s32 k = 0; k < ROOMPROPLIST_NUMCHUNKS; k++) {
		const s32 i = start + k < ROOMPROPLIST_NUMCHUNKS ? start + k : start + k - ROOMPROPLIST_NUMCHUNKS;
		roomproplistchunk *chunk = &g_RoomPropListChunks[i];

		if (chunk->propnums[0] != CHUNK_FREE) {
			continue;
		}

		// A free chunk below the hint means chunks were freed elsewhere: the next search starts from the start.
		s_FreeHint = i >= start ? i + 1 : 0;

		for (s32 j = 0; j < 8; j++) {
			chunk->propnums[j] = -1;
		}

		if (prevchunkindex < 0) {
			g_RoomPropListChunkIndexes[room] = (s16)i;
		} else {
			g_RoomPropListChunks[prevchunkindex].propnums[CHUNK_NEXT] = (s16)i;
		}

		return i;
	}

	return -1;
}

// [SECTION] registering

void propRegisterRoom(prop *prop, s16 room)
{
	if (!roomIsValid(room)) {
		return;
	}

	const s16 propnum = propNumOf(prop);

	if (propnum < 0) {
		return;
	}

	s32 prev = -1;

	for (s32 c = g_RoomPropListChunkIndexes[room]; c >= 0; c = g_RoomPropListChunks[c].propnums[CHUNK_NEXT]) {
		if (propTryAddToChunk(propnum, c)) {
			return;
		}

		prev = c;
	}

	const s32 chunk = roomAllocatePropListChunk(room, prev);

	if (chunk < 0) {
		// Not in the room's list until it registers again; said once a frame.
		if (s_ChunkPoolFullLoggedFrame != g_Vars.lvframe60) {
			s_ChunkPoolFullLoggedFrame = g_Vars.lvframe60;
			sysLogPrintf(LOG_WARNING, "PROP.ROOMS: chunk pool full, registration dropped room=%d prop=%p type=%d",
				room, (void *)prop, prop->type);
		}
		return;
	}

	propTryAddToChunk(propnum, chunk);
}

void propDeregisterRoom(prop *prop, s16 room)
{
	if (!roomIsValid(room)) {
		return;
	}

	const s16 propnum = propNumOf(prop);
	s32 prev = -1;
	s32 c = g_RoomPropListChunkIndexes[room];

	while (c >= 0) {
		roomproplistchunk *chunk = &g_RoomPropListChunks[c];
		const s32 next = chunk->propnums[CHUNK_NEXT];
		bool found = false;
		bool populated = false;

		for (s32 i = 0; i < ROOMPROPLIST_CHUNKSLOTS; i++) {
			if (chunk->propnums[i] == propnum) {
				chunk->propnums[i] = -1;
				found = true;
			} else if (chunk->propnums[i] >= 0) {
				populated = true;
			}
		}

		if (!populated) {
			chunk->propnums[0] = CHUNK_FREE;
			s_noteChunkFreed(c);

			if (prev < 0) {
				g_RoomPropListChunkIndexes[room] = (s16)next;
			} else {
				g_RoomPropListChunks[prev].propnums[CHUNK_NEXT] = (s16)next;
			}
		} else {
			prev = c;
		}

		if (found) {
			return;
		}

		c = next;
	}
}

/* Walks the prop's own list: an invalid room cuts the list there, a list
 * without terminator is ended at entry 7. Entry 7 is the terminator's place,
 * so it is never registered: a room registered there and then cut off could
 * never be deregistered again. */
static void propWalkOwnRooms(prop *prop, bool reg)
{
	const char *verb = reg ? "register" : "deregister";
	s32 i;

	for (i = 0; i < 7 && prop->rooms[i] != -1; i++) {
		const s32 room = prop->rooms[i];

		if (room < 0 || room >= g_Vars.roomcount) {
			sysLogPrintf(LOG_WARNING, "PROP.ROOMS: %s invalid room=%d prop=%p type=%d", verb, room, (void *)prop,
				prop->type);
			prop->rooms[i] = -1;
			return;
		}

		if (reg) {
			propRegisterRoom(prop, (s16)room);
		} else {
			propDeregisterRoom(prop, (s16)room);
		}
	}

	if (i == 7 && prop->rooms[7] != -1) {
		sysLogPrintf(LOG_WARNING, "PROP.ROOMS: %s room list missing terminator prop=%p type=%d", verb, (void *)prop,
			prop->type);
		prop->rooms[7] = -1;
	}
}

void propRegisterRooms(prop *prop)
{
	propWalkOwnRooms(prop, true);
}

void propDeregisterRooms(prop *prop)
{
	propWalkOwnRooms(prop, false);
}

// [SECTION] listing and compaction

void roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len)
{
	if (!propnums || len <= 0) {
		return;
	}

	s32 count = 0;
	bool overflow = false;
	const u32 stamp = listStampBegin();

	for (s32 r = 0; rooms && rooms[r] != -1; r++) {
		if (!roomIsValid(rooms[r])) {
			continue;
		}

		s32 steps = 0;

		for (s32 c = g_RoomPropListChunkIndexes[rooms[r]]; c >= 0 && steps < ROOMPROPLIST_NUMCHUNKS;
				c = g_RoomPropListChunks[c].propnums[CHUNK_NEXT], steps++) {
			const roomproplistchunk *chunk = &g_RoomPropListChunks[c];

			for (s32 i = 0; i < ROOMPROPLIST_CHUNKSLOTS; i++) {
				const s16 num = chunk->propnums[i];

				if (num < 0) {
					continue;
				}

				bool seen = false;

				if ((size_t)num < s_ListedStamp.size()) {
					seen = s_ListedStamp[(size_t)num] == stamp;
				} else {
					for (s32 k = 0; k < count; k++) {
						if (propnums[k] == num) {
							seen = true;
							break;
						}
					}
				}

				if (seen) {
					continue;
				}

				if (count < len - 1) {
					propnums[count++] = num;

					if ((size_t)num < s_ListedStamp.size()) {
						s_ListedStamp[(size_t)num] = stamp;
					}
				} else {
					overflow = true;
				}
			}
		}
	}

	propnums[count] = -1;

	if (overflow && s_RoomGetPropsOverflowLoggedFrame != g_Vars.lvframe60) {
		s_RoomGetPropsOverflowLoggedFrame = g_Vars.lvframe60;
		sysLogPrintf(LOG_WARNING,
			"roomGetProps: buffer full (len=%d, holding %d propnums) -- truncating prop list; caller stack-array "
			"would have overflowed (B-307b class). frame=%d",
			len, count, g_Vars.lvframe60);
	}
}

static bool chunkHasProps(const roomproplistchunk *chunk)
{
	for (s32 i = 0; i < ROOMPROPLIST_CHUNKSLOTS; i++) {
		if (chunk->propnums[i] >= 0) {
			return true;
		}
	}

	return false;
}

void propsDefragRoomProps(void)
{
	if (!g_RoomPropListChunkIndexes || !g_RoomPropListChunks) {
		return;
	}

	for (s32 room = 0; room < g_Vars.roomcount; room++) {
		s32 cur = g_RoomPropListChunkIndexes[room];

		while (cur >= 0) {
			roomproplistchunk *chunk = &g_RoomPropListChunks[cur];
			s32 next = chunk->propnums[CHUNK_NEXT];

			if (next < 0) {
				break;
			}

			for (s32 i = 0; i < ROOMPROPLIST_CHUNKSLOTS && next >= 0; i++) {
				if (chunk->propnums[i] >= 0) {
					continue;
				}

				roomproplistchunk *succ = &g_RoomPropListChunks[next];

				for (s32 j = 0; j < ROOMPROPLIST_CHUNKSLOTS; j++) {
					if (succ->propnums[j] >= 0) {
						chunk->propnums[i] = succ->propnums[j];
						succ->propnums[j] = -1;
						break;
					}
				}

				if (!chunkHasProps(succ)) {
					const s32 after = succ->propnums[CHUNK_NEXT];

					succ->propnums[0] = CHUNK_FREE;
					s_noteChunkFreed(next);
					chunk->propnums[CHUNK_NEXT] = (s16)after;
					next = after;

					// The slot may still be empty if the freed chunk gave nothing; try it again.
					if (chunk->propnums[i] < 0) {
						i--;
					}
				}
			}

			if (next < 0) {
				break;
			}

			cur = next;
		}
	}
}

// [SECTION] room lists

void roomsCopy(const RoomNum *src, RoomNum *dst)
{
	s32 i = 0;

	for (; src[i] != -1; i++) {
		dst[i] = src[i];
	}

	dst[i] = -1;
}

void roomsCopySafe(const RoomNum *src, RoomNum *dst, s32 maxdst)
{
	if (maxdst <= 0) {
		return;
	}

	s32 i = 0;

	for (; i < maxdst - 1 && src[i] != -1; i++) {
		dst[i] = src[i];
	}

	dst[i] = -1;
}

void roomsAppend(const RoomNum *newrooms, RoomNum *dstrooms, s32 maxlen)
{
	s32 len = 0;

	while (dstrooms[len] != -1) {
		len++;
	}

	for (s32 i = 0; newrooms[i] != -1; i++) {
		bool have = false;

		for (s32 j = 0; j < len; j++) {
			if (dstrooms[j] == newrooms[i]) {
				have = true;
				break;
			}
		}

		if (!have && len < maxlen) {
			dstrooms[len++] = newrooms[i];
			dstrooms[len] = -1;
		}
	}
}

s32 arrayIntersects(const s16 *a, const s16 *b)
{
	for (s32 i = 0; a[i] != -1; i++) {
		for (s32 j = 0; b[j] != -1; j++) {
			if (a[i] == b[j]) {
				return 1;
			}
		}
	}

	return 0;
}

// [SECTION] rooms of a new position

void func0f065d1c(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms,
		RoomNum *morerooms, s32 max)
{
	RoomNum endrooms[8];
	s32 count = 0;

	portal00018148(pos, newpos, rooms, endrooms, morerooms, max);

	for (s32 i = 0; i < 7 && endrooms[i] != -1; i++) {
		if (bgRoomContainsCoord(newpos, endrooms[i])) {
			newrooms[count++] = endrooms[i];
		}
	}

	newrooms[count] = -1;
}

void func0f065dd8(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	func0f065d1c(pos, rooms, newpos, newrooms, NULL, 0);
}

s32 roomsFindByBox(const coord *newpos, RoomNum *list)
{
	RoomNum inrooms[21];
	RoomNum aboverooms[21];

	bgFindRoomsByPos(newpos, inrooms, aboverooms, 20, NULL);

	if (inrooms[0] == -1 && aboverooms[0] == -1) {
		return 0;
	}

	roomsCopy(inrooms[0] != -1 ? inrooms : aboverooms, list);
	return 1;
}

void roomsPickFloor(const coord *newpos, const RoomNum *list, RoomNum *newrooms)
{
	const s32 room = cdFindFloorRoomAtPos(newpos, list);

	newrooms[0] = room > 0 ? (RoomNum)room : list[0];
	newrooms[1] = -1;
}

void func0f065e98(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	RoomNum list[21];

	(void)pos;

	if (!roomsFindByBox(newpos, list)) {
		roomsCopy(rooms, newrooms);
		return;
	}

	roomsPickFloor(newpos, list, newrooms);
}

void func0f065dfc(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms,
		RoomNum *morerooms, s32 max)
{
	func0f065d1c(pos, rooms, newpos, newrooms, morerooms, max);

	if (newrooms[0] == -1) {
		func0f065e98(pos, rooms, newpos, newrooms);

		if (morerooms) {
			roomsAppend(newrooms, morerooms, max);
		}
	}
}

void func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	func0f065dfc(pos, rooms, newpos, newrooms, NULL, 0);
}

} // extern "C"
