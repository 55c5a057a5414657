#ifndef QV_GAME_ROOMLIGHT_H
#define QV_GAME_ROOMLIGHT_H
/*
 * Room lighting: every room keeps fixed values set at stage reset; a flash
 * brightness (lightning) and the current player's goggle view act on them.
 * Requests to change room lights are accepted and change nothing. Also the
 * travel-distance query used for sound volumes. Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
typedef s16 RoomNum;

#define DEVICE_NIGHTVISION 0x01
#define DEVICE_IRSCANNER   0x08

/* The goggle lens's brightness of this frame (188 night vision, 255 infra-red). */
extern u8 g_GoggleBrightness;

void func0f002a98(void);
void lightsReset(void);
/* Whether the current player looks through night vision or the infra-red scanner. */
s32 roomGoggleViewIsOn(void);
s32 roomGetFinalBrightness(s32 roomnum);
s32 roomGetFinalBrightnessForPlayer(s32 roomnum);
s32 roomGetSettledRegionalBrightnessForPlayer(s32 roomnum);
s32 roomGetSettledLocalBrightness(s32 roomnum);
s32 roomGetFlashBrightness(s32 roomnum);
void roomSetFlashBrightness(s32 roomnum, s32 value);
void roomSetLightOp(s32 roomnum, s32 operation, u8 br_to, u8 br_from, u8 duration60);
void roomSetLightsOn(s32 roomnum, s32 enable);
void roomSetLightsFaulty(s32 roomnum, s32 chance);
void roomFlashLighting(s32 roomnum, s32 start, s32 limit);
s32 lightsHandleHit(const coord *gunpos, const coord *hitpos, s32 roomnum);
/* Model lights (five commands) for a model drawn in the room, and the fixed ones of the background pass. */
Gfx *lightsSetForRoom(Gfx *gdl, RoomNum roomnum);
Gfx *lightsSetDefault(Gfx *gdl);
/* The night-vision hum and overload whine of the current player, once per frame. */
void lightsTick(void);
/* Lowers every room's flash toward 0 by 20 per 1/60 s of the tick. */
void lightingTick(void);
void func0f0056f4(s32 roomnum1, const coord *pos1, s32 roomnum2, const coord *pos2, s32 arg4, f32 *result, s32 arg6);

#ifdef __cplusplus
}
#endif

#endif
