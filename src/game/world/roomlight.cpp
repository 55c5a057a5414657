/*
 * Room lighting. Stage backgrounds carry no light fittings, so every room
 * keeps fixed values from the stage reset: a flash brightness (lightning)
 * and the goggle view act on them. Without goggles the brightness for the
 * player is the flash over full regional light (255), since the regional
 * field stays 0 and would draw every shard, wall hit and smoke puff black;
 * the plain final brightness keeps the field, so only lightning drives
 * overexposure and the night-vision overload. The flash fades in the tick.
 */
#include "game/roomlight.h"

#include <math.h>

#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/gfx.h"
#include "game/player.h"
#include "lib/vars.h"

u8 g_GoggleBrightness;

static s32 roomValid(s32 roomnum)
{
	return g_Rooms && roomnum >= 0 && roomnum < g_Vars.roomcount;
}

static s32 clampBrightness(s32 value)
{
	return value < 0 ? 0 : value > 255 ? 255 : value;
}

void func0f002a98(void)
{
	for (s32 i = 1; g_Rooms && i < g_Vars.roomcount; i++) {
		g_Rooms[i].br_flash = 0;
		g_Rooms[i].br_settled_local = 128;
		g_Rooms[i].br_settled_regional = 0;
	}
}

void lightsReset(void)
{
}

s32 roomGoggleViewIsOn(void)
{
	const player *p = g_Vars.currentplayer;

	if (!p || p->isdead || g_Vars.in_cutscene) {
		return 0;
	}

	const u32 inuse = p->devicesactive & ~p->devicesinhibit;
	return (inuse & (DEVICE_NIGHTVISION | DEVICE_IRSCANNER)) != 0;
}

s32 roomGetFinalBrightness(s32 roomnum)
{
	if (!roomValid(roomnum)) {
		return 0;
	}

	return clampBrightness(g_Rooms[roomnum].br_flash + g_Rooms[roomnum].br_settled_regional);
}

s32 roomGetSettledRegionalBrightnessForPlayer(s32 roomnum)
{
	(void)roomnum;
	return roomGoggleViewIsOn() ? g_GoggleBrightness : 255;
}

s32 roomGetFinalBrightnessForPlayer(s32 roomnum)
{
	const s32 flash = roomValid(roomnum) ? g_Rooms[roomnum].br_flash : 0;
	return clampBrightness(flash + roomGetSettledRegionalBrightnessForPlayer(roomnum));
}

s32 roomGetSettledLocalBrightness(s32 roomnum)
{
	return roomValid(roomnum) ? g_Rooms[roomnum].br_settled_local : 0;
}

s32 roomGetFlashBrightness(s32 roomnum)
{
	return roomValid(roomnum) && g_Rooms[roomnum].br_flash >= 256 ? 255 : 0;
}

void roomSetFlashBrightness(s32 roomnum, s32 value)
{
	if (roomValid(roomnum)) {
		g_Rooms[roomnum].br_flash = (s16)value;
	}
}

void roomSetLightOp(s32 roomnum, s32 operation, u8 br_to, u8 br_from, u8 duration60)
{
	(void)roomnum;
	(void)operation;
	(void)br_to;
	(void)br_from;
	(void)duration60;
}

void roomSetLightsOn(s32 roomnum, s32 enable)
{
	(void)roomnum;
	(void)enable;
}

void roomSetLightsFaulty(s32 roomnum, s32 chance)
{
	(void)roomnum;
	(void)chance;
}

void roomFlashLighting(s32 roomnum, s32 start, s32 limit)
{
	(void)roomnum;
	(void)start;
	(void)limit;
}

s32 lightsHandleHit(const coord *gunpos, const coord *hitpos, s32 roomnum)
{
	(void)gunpos;
	(void)hitpos;
	(void)roomnum;
	return 0;
}

void lightingTick(void)
{
	const s32 step = 20 * g_Vars.lvupdate240 / 4;

	for (s32 i = 1; g_Rooms && step > 0 && i < g_Vars.roomcount; i++) {
		s16 *flash = &g_Rooms[i].br_flash;

		if (*flash > 0) {
			*flash = (s16)(*flash > step ? *flash - step : 0);
		} else if (*flash < 0) {
			*flash = (s16)(*flash < -step ? *flash + step : 0);
		}
	}
}

void func0f0056f4(s32 roomnum1, const coord *pos1, s32 roomnum2, const coord *pos2, s32 arg4, f32 *result, s32 arg6)
{
	(void)roomnum1;
	(void)roomnum2;
	(void)arg4;
	(void)arg6;
	const f32 limit = *result;
	const f32 dx = pos1->x - pos2->x;
	const f32 dy = pos1->y - pos2->y;
	const f32 dz = pos1->z - pos2->z;

	if (fabsf(dx) < limit && fabsf(dz) < limit && fabsf(dy) < limit) {
		const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);

		if (d < limit) {
			*result = d;
		}
	}
}

// [SECTION] model lights

/* The display list's two-light layout: ambient at 0 and 4, directional at 8 and 12, direction at 16. */
static void lightsFillBlock(u8 *block, u8 ambient, u8 directional)
{
	for (s32 c = 0; c < 3; c++) {
		block[c] = block[4 + c] = ambient;
		block[8 + c] = block[12 + c] = directional;
	}

	block[16] = 77;
	block[17] = 77;
	block[18] = 46;
}

static Gfx *lightsCommands(Gfx *gdl, u8 *block)
{
	const LookAt *lookat = camGetLookAt();
	const uintptr_t words[5][2] = {{0xbc000002u, 0x80000040u}, {0x03860010u, (uintptr_t)(block + 8)},
			{0x03880010u, (uintptr_t)block}, {0x03840010u, (uintptr_t)lookat},
			{0x03820010u, (uintptr_t)((const u8 *)lookat + 16)}};

	for (const auto &w : words) {
		gdl->words.w0 = w[0];
		gdl->words.w1 = w[1];
		gdl++;
	}

	return gdl;
}

Gfx *lightsSetForRoom(Gfx *gdl, RoomNum roomnum)
{
	u8 *block = (u8 *)gfxAllocate(24);
	const s32 b = roomGetFinalBrightnessForPlayer(roomnum);

	if (!block) {
		return lightsSetDefault(gdl);
	}

	lightsFillBlock(block, (u8)(s32)((b & 0xff) * 0.5882353f), (u8)b);
	return lightsCommands(gdl, block);
}

Gfx *lightsSetDefault(Gfx *gdl)
{
	static u8 block[24];
	lightsFillBlock(block, 150, 255);
	return lightsCommands(gdl, block);
}
