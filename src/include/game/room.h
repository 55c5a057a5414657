#ifndef QV_GAME_ROOM_H
#define QV_GAME_ROOM_H
/*
 * Room matrices, portal fractions and room acoustics of the stage
 * background.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct roomacousticdata {
	f32 surfacearea;
	f32 unk04;
	f32 unk08;
	f32 roomvolume;
} roomacousticdata;

typedef struct roomacoustictail {
	s16 unk00;
	f32 unk04;
} roomacoustictail;

// [SECTION] room matrix pool (roommtx.cpp)

extern s32 g_RoomMtxNumSlots;
extern u8 *g_RoomMtxAges;
extern RoomNum *g_RoomMtxLinkedRooms;
extern RoomNum *g_RoomMtxBaseRooms;
extern f32 *g_RoomMtxScales;
extern Mtx *g_RoomMtxMatrices;

void roomsReset(void);
void roomsTick(void);
/* Touches the room's slot and writes one command loading its matrix. */
Gfx *roomApplyMtx(Gfx *gdl, s32 roomnum);
s32 roomTouchMtx(s32 roomnum);
void roomPopulateMtx(Mtxf *mtx, s32 roomnum);
s32 roomAllocateMtx(void);
void roomLinkMtx(s32 index, s32 roomnum);
void roomUnlinkMtx(s32 index, s32 roomnum);
void roomFreeMtx(s32 index);
void roomSetLastForOffset(s32 room);
void roomGetPos(s32 room, coord *pos);
/* The room's position; a shared (0, 0, 0) for a room outside the table. */
coord *roomGetPosPtr(s32 room);

// [SECTION] acoustics (roommtx.cpp)

extern roomacousticdata *g_RoomAcousticData;
extern roomacoustictail var8009dd78[10];

void acousticReset(void);

#ifdef __cplusplus
}
#endif

#endif
