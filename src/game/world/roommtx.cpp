/*
 * Room matrices and room acoustics.
 *
 * Geometry stored relative to a room's origin (wall hits, smoke, explosions)
 * is drawn after a model-view matrix that moves the room's origin to its
 * place relative to the current player's draw-world offset. roomApplyMtx
 * finds or builds that matrix in a slot of a per-stage pool and emits one
 * command loading it.
 *
 * Slot states: free (age >= 2, base room -1) or in use (base room >= 0).
 * Room R names slot S exactly when S's linked room is R. A slot in use is
 * never rewritten (outside overflow), so a command emitted earlier in the
 * frame stays valid until the display list is drawn; roomsTick frees a slot
 * at the second tick without use. A room's matrix is rebuilt only when its
 * slot is missing, the player's base room changed or the fixed-point scale
 * changed.
 *
 * Index:
 *   [SECTION] pool
 *   [SECTION] matrices
 *   [SECTION] positions
 *   [SECTION] acoustics
 */
#include "game/room.h"

#include <string.h>

#include "game/bg.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

s32 g_RoomMtxNumSlots;
u8 *g_RoomMtxAges;
RoomNum *g_RoomMtxLinkedRooms;
RoomNum *g_RoomMtxBaseRooms;
f32 *g_RoomMtxScales;
Mtx *g_RoomMtxMatrices;
roomacousticdata *g_RoomAcousticData;
roomacoustictail var8009dd78[10];

} // extern "C"

static bool s_OverflowWarned;

static inline bool s_roomValid(s32 roomnum)
{
	return g_Rooms && roomnum >= 0 && roomnum < g_Vars.roomcount;
}

static inline u32 s_round16(u32 bytes)
{
	return (bytes + 15) & ~15u;
}

static s32 s_currentBaseRoom(void)
{
	return g_Vars.currentplayer ? g_Vars.currentplayer->lastroomforoffset : -1;
}

// [SECTION] pool

extern "C" void roomsReset(void)
{
	const s32 numplayers = playerGetCount();
	g_RoomMtxNumSlots = numplayers > 4 ? 400 : numplayers >= 3 ? 200 : 120;
	s_OverflowWarned = false;

	const u32 n = (u32)g_RoomMtxNumSlots;
	g_RoomMtxAges = (u8 *)mempAlloc(s_round16(n), MEMPOOL_STAGE);
	g_RoomMtxLinkedRooms = (RoomNum *)mempAlloc(s_round16(n * 2), MEMPOOL_STAGE);
	g_RoomMtxBaseRooms = (RoomNum *)mempAlloc(s_round16(n * 2), MEMPOOL_STAGE);
	g_RoomMtxScales = (f32 *)mempAlloc(s_round16(n * 4), MEMPOOL_STAGE);
	g_RoomMtxMatrices = (Mtx *)mempAlloc(s_round16(n * (u32)sizeof(Mtx)), MEMPOOL_STAGE);

	if (!g_RoomMtxAges || !g_RoomMtxLinkedRooms || !g_RoomMtxBaseRooms || !g_RoomMtxScales || !g_RoomMtxMatrices) {
		// mempAlloc has said why; rooms then draw with no matrix command.
		g_RoomMtxNumSlots = 0;
	}

	// Every non-null player: a sparse player array would otherwise keep stale offsets.
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			g_Vars.players[i]->lastroomforoffset = -1;
		}
	}

	for (s32 i = 0; i < g_RoomMtxNumSlots; i++) {
		g_RoomMtxLinkedRooms[i] = -1;
		roomFreeMtx(i);
	}

	for (s32 i = 0; g_Rooms && i < g_Vars.roomcount; i++) {
		g_Rooms[i].roommtxindex = -1;
	}
}

extern "C" void roomsTick(void)
{
	for (s32 i = 0; i < g_RoomMtxNumSlots; i++) {
		if (g_RoomMtxBaseRooms[i] >= 0) {
			if (g_RoomMtxAges[i] < 0xff) {
				g_RoomMtxAges[i]++;
			}
			if (g_RoomMtxAges[i] > 1) {
				roomFreeMtx(i);
			}
		}
	}
}

extern "C" s32 roomAllocateMtx(void)
{
	for (s32 i = 0; i < g_RoomMtxNumSlots; i++) {
		if (g_RoomMtxAges[i] >= 2 && g_RoomMtxBaseRooms[i] == -1) {
			return i;
		}
	}

	if (!s_OverflowWarned) {
		s_OverflowWarned = true;
		sysLogPrintf(LOG_WARNING, "ROOM: all %d room matrices in use, slot 0 is taken over", g_RoomMtxNumSlots);
	}
	// The room that held slot 0 is unlinked, so it rebuilds on its next touch.
	if (g_RoomMtxLinkedRooms[0] >= 0) {
		roomUnlinkMtx(0, g_RoomMtxLinkedRooms[0]);
	}
	return 0;
}

extern "C" void roomLinkMtx(s32 index, s32 roomnum)
{
	if (index < 0 || index >= g_RoomMtxNumSlots || !s_roomValid(roomnum)) {
		return;
	}
	g_Rooms[roomnum].roommtxindex = (s16)index;
	g_RoomMtxLinkedRooms[index] = (RoomNum)roomnum;
}

extern "C" void roomUnlinkMtx(s32 index, s32 roomnum)
{
	if (s_roomValid(roomnum)) {
		g_Rooms[roomnum].roommtxindex = -1;
	}
	if (index >= 0 && index < g_RoomMtxNumSlots) {
		g_RoomMtxLinkedRooms[index] = -1;
	}
}

extern "C" void roomFreeMtx(s32 index)
{
	if (index < 0 || index >= g_RoomMtxNumSlots) {
		return;
	}
	if (g_RoomMtxLinkedRooms[index] != -1) {
		roomUnlinkMtx(index, g_RoomMtxLinkedRooms[index]);
	}
	g_RoomMtxAges[index] = 2;
	g_RoomMtxBaseRooms[index] = -1;
	g_RoomMtxScales[index] = 1.0f;
}

// [SECTION] matrices

/* Rooms placed by their position alone, by stage-table row. */
static const struct {
	s32 row;
	s32 room;
} s_FixedRooms[10] = {
	{0, 15}, {5, 15}, {27, 15}, {33, 15}, {2, 2}, {22, 2}, {14, 1}, {28, 1}, {35, 1}, {32, 0x71},
};

static bool s_roomIsFixed(s32 roomnum)
{
	for (const auto &f : s_FixedRooms) {
		if (f.room != roomnum) {
			continue;
		}
		const stagetableentry *entry = stageGetEntry(f.row);
		if (entry && entry->id == g_Vars.stagenum) {
			return true;
		}
	}
	return false;
}

extern "C" void roomPopulateMtx(Mtxf *mtx, s32 roomnum)
{
	mtx4LoadIdentity(mtx);

	coord pos = {{{0, 0, 0}}};
	roomGetPos(roomnum, &pos);
	if (!s_roomIsFixed(roomnum) && g_Vars.currentplayer) {
		const coord &off = g_Vars.currentplayer->globaldrawworldoffset;
		pos.x -= off.x;
		pos.y -= off.y;
		pos.z -= off.z;
	}
	mtx->m[3][0] = pos.x;
	mtx->m[3][1] = pos.y;
	mtx->m[3][2] = pos.z;
}

extern "C" s32 roomTouchMtx(s32 roomnum)
{
	if (g_RoomMtxNumSlots <= 0 || !s_roomValid(roomnum)) {
		return -1;
	}

	const s32 base = s_currentBaseRoom();
	s32 slot = g_Rooms[roomnum].roommtxindex;
	if (slot >= g_RoomMtxNumSlots) {
		slot = -1;
	}

	if (slot != -1 && g_RoomMtxBaseRooms[slot] == base && g_RoomMtxScales[slot] == var8005ef10[0]) {
		g_RoomMtxAges[slot] = 0;
		return slot;
	}

	if (slot != -1) {
		// The old slot stays in use until roomsTick retires it: earlier commands still point at it.
		roomUnlinkMtx(slot, roomnum);
	}

	slot = roomAllocateMtx();
	roomLinkMtx(slot, roomnum);
	g_RoomMtxAges[slot] = 0;
	g_RoomMtxBaseRooms[slot] = (RoomNum)base;
	g_RoomMtxScales[slot] = var8005ef10[0];

	Mtxf mtx;
	roomPopulateMtx(&mtx, roomnum);
	mtxF2L(&mtx, &g_RoomMtxMatrices[slot]);
	return slot;
}

extern "C" Gfx *roomApplyMtx(Gfx *gdl, s32 roomnum)
{
	s32 slot = -1;

	// The cached path first: a valid slot for this base room and scale costs two comparisons.
	if (g_Rooms && (u32)roomnum < (u32)g_Vars.roomcount && g_Vars.currentplayer) {
		const s32 cached = g_Rooms[roomnum].roommtxindex;
		if ((u32)cached < (u32)g_RoomMtxNumSlots
				&& g_RoomMtxBaseRooms[cached] == g_Vars.currentplayer->lastroomforoffset
				&& g_RoomMtxScales[cached] == var8005ef10[0]) {
			g_RoomMtxAges[cached] = 0;
			slot = cached;
		}
	}
	if (slot < 0) {
		slot = roomTouchMtx(roomnum);
		if (slot < 0) {
			return gdl;
		}
	}
	gdl->words.w0 = 0x01020040u;
	gdl->words.w1 = (uintptr_t)&g_RoomMtxMatrices[slot];
	return gdl + 1;
}

// [SECTION] positions

extern "C" void roomSetLastForOffset(s32 room)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->lastroomforoffset = room;
	}
}

extern "C" coord *roomGetPosPtr(s32 room)
{
	static coord s_Origin;
	if (!g_BgRooms || !s_roomValid(room)) {
		s_Origin = {{{0, 0, 0}}};
		return &s_Origin;
	}
	return &g_BgRooms[room].pos;
}

extern "C" void roomGetPos(s32 room, coord *pos)
{
	*pos = *roomGetPosPtr(room);
}

// [SECTION] acoustics

extern "C" void acousticReset(void)
{
	const s32 n = g_Rooms && g_Vars.roomcount > 0 ? g_Vars.roomcount : 0;
	g_RoomAcousticData = n ? (roomacousticdata *)mempAlloc(s_round16((u32)n * sizeof(roomacousticdata)),
			MEMPOOL_STAGE) : nullptr;

	for (s32 i = 0; g_RoomAcousticData && i < n; i++) {
		roomacousticdata *a = &g_RoomAcousticData[i];
		const room *rm = &g_Rooms[i];
		a->surfacearea = 1.0f;
		a->roomvolume = 1.0f;
		bool degenerate = false;
		f32 ext[3];
		for (s32 k = 0; k < 3; k++) {
			ext[k] = rm->bbmax[k] - rm->bbmin[k];
			if (ext[k] > 0.0f) {
				a->roomvolume = a->roomvolume * ext[k] / 100.0f;
			} else {
				degenerate = true;
			}
		}
		if (degenerate) {
			a->surfacearea = 20000000.0f;
		} else {
			a->surfacearea = 2.0f * (ext[0] * ext[1] + ext[0] * ext[2] + ext[1] * ext[2]);
		}
	}

	for (s32 i = 0; g_RoomAcousticData && i < n; i++) {
		g_RoomAcousticData[i].unk04 = 0.0f;
		g_RoomAcousticData[i].unk08 = 0.0f;
	}
	for (auto &t : var8009dd78) {
		t.unk00 = -1;
		t.unk04 = 0.0f;
	}
}
