/*
 * The AI commands on the stage's environment: rain and snow, room flags
 * and the environment switch (room flags 0x4000 and 0x8000, room light
 * bytes, the nose-dive and UFO sounds, the music queue). Rain and snow are
 * the only way a stage's weather starts; on a stage without weather they
 * do nothing but advance. Room flag 0x4000 marks a room whose players hear
 * the stage's ambient music. A room number outside the stage's table is
 * refused with a warning (the command still advances).
 *
 * Effect gates: whatever the gate answers, the handler moves past the
 * command; it skips only its own effect when the gate did the work.
 */
#include "chrai_local.h"
#include "game/bg.h"
#include "game/roomlight.h"
#include "game/weather.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"
#include "system.h"

#define ROOMFLAG_AMBIENTMUSIC 0x4000
#define ROOMFLAG_8000 0x8000

/* The sound and music calls of the switch; weak, since the audio library sits above the characters' one (programs
 * without it have no such sounds). */
extern "C" {
void sndPlayNosedive(s32 seconds) __attribute__((weak));
void sndStopNosedive(void) __attribute__((weak));
void sndPlayUfo(s32 seconds) __attribute__((weak));
void sndStopUfo(void) __attribute__((weak));
void musicTickEvents(void) __attribute__((weak));
}

/* The room record a command names, or null (with a warning) when the stage has no such room. */
static room *s_room(s32 roomnum, u16 opcode)
{
	if (!g_Rooms || roomnum < 0 || roomnum >= g_Vars.roomcount) {
		sysLogPrintf(LOG_WARNING, "AI: command %04x names room %d, which the stage (%d rooms) does not have; ignored",
			opcode, roomnum, g_Rooms ? g_Vars.roomcount : 0);
		return nullptr;
	}
	return &g_Rooms[roomnum];
}

static void s_setFlag(room *r, u16 flag, u8 on)
{
	r->flags = (u16)((r->flags & ~flag) | (on ? flag : 0));
}

s32 aiConfigureRain(void)
{
	const u8 intensity = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteConfigureRain(intensity)) {
		weatherConfigureRain(intensity);
	}
	chraiNext(3);
	return 0;
}

s32 aiConfigureSnow(void)
{
	const u8 intensity = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteConfigureSnow(intensity)) {
		weatherConfigureSnow(intensity);
	}
	chraiNext(3);
	return 0;
}

s32 aiSetRoomFlag(void)
{
	const s32 roomnum = (s16)chraiWord(2);
	const u16 flags = chraiWord(4);
	if (!scenarioSourceAiGraphExecuteSetRoomFlag(roomnum, (s16)flags)) {
		room *r = s_room(roomnum, 0x01d4);
		if (r) {
			r->flags |= flags;
		}
	}
	chraiNext(6);
	return 0;
}

s32 aiConfigureEnvironment(void)
{
	const s32 roomnum = (s16)chraiWord(2);
	const u8 op = chraiByte(4);
	const u8 value = chraiByte(5);
	if (!scenarioSourceAiGraphExecuteConfigureEnvironment(roomnum, op, value)) {
		room *r = nullptr;
		switch (op) {
		case 5:
			if ((r = s_room(roomnum, 0x01d6))) {
				s_setFlag(r, ROOMFLAG_AMBIENTMUSIC, value);
			}
			break;
		case 6:
			if ((r = s_room(roomnum, 0x01d6))) {
				s_setFlag(r, ROOMFLAG_8000, value);
			}
			break;
		case 7:
			if ((r = s_room(roomnum, 0x01d6))) {
				r->unk4e_04 = value & 15;
			}
			break;
		case 8:
			if ((r = s_room(roomnum, 0x01d6))) {
				r->unk4d = value;
			}
			break;
		case 9:
			// Room 0 is left alone.
			for (s32 i = 1; g_Rooms && i < g_Vars.roomcount; i++) {
				s_setFlag(&g_Rooms[i], ROOMFLAG_AMBIENTMUSIC, value);
			}
			break;
		case 10:
			if (sndPlayNosedive) {
				sndPlayNosedive(value);
			}
			break;
		case 11:
			if (musicTickEvents) {
				musicTickEvents();
			}
			break;
		case 12:
			if (s_room(roomnum, 0x01d6)) {
				roomSetLightsFaulty(roomnum, value);
			}
			break;
		case 13:
			if (sndStopNosedive) {
				sndStopNosedive();
			}
			break;
		case 14:
			if (sndPlayUfo) {
				sndPlayUfo(value);
			}
			break;
		case 15:
			if (sndStopUfo) {
				sndStopUfo();
			}
			break;
		default: // 0-4 are accepted and do nothing
			break;
		}
	}
	chraiNext(6);
	return 0;
}
