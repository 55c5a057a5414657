/* HUD messages from outside text: the input is a list of operations, each
 * a byte of operation and its arguments, with texts cut from the input:
 * plain, flagged, coloured and timed creation with random types, colour
 * numbers, flags and channels, subtitles in and outside cutscenes, channel
 * hides and removals, ticks of random length and the render. The queue is
 * checked after every operation: stored texts stay terminated inside their
 * record and states inside 0..5. Every global the queue reads is set again
 * per input; the log is silenced (bad types warn per call). */
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "framesvc.h"
#include "game/gamefile_svc.h"
#include "game/hudmsg.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/text.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "boot.h"
#include "../fixtures/text_font_fixture.h"

static s32 s_ChannelFree;
static s32 s_Duration;

extern "C" {
s32 __wrap_psIsChannelFree(s32 channelnum) { return (channelnum & 1) ^ s_ChannelFree; }
s32 __wrap_psGetSubtitleOpacity(s32 channelnum) { return channelnum & 0xff; }
s32 __wrap_psGetDuration60(s32 channelnum) { return channelnum < 0 ? -1 : s_Duration; }
struct sndstate *__wrap_sndStart(s32, s16, struct sndstate **, s32, s32, f32, s32, s32) { return nullptr; }
void __wrap_sysLogPrintf(s32, const char *, ...) {}
s32 __wrap_lvGetSlowMotionType(void) { return 0; }
/* The storm tint and the gassed area are the weather library's, not linked here. */
Gfx *__wrap_nbombRenderOverlay(Gfx *gdl) { return gdl; }
Gfx *__wrap_gasRender(Gfx *gdl) { return gdl; }
/* The nerve-gas count lives with the stage loop, not linked here. */
s32 g_NbombsActive;
/* The match's simulants live with the main loop, not linked here. */
struct chrdata *g_MpBotChrPtrs[MAX_MPBOTS];
/* No movement frame runs here: the input stage is not linked. */
void bmoveProcessInput(s32, s32, s32, s32) {}
}

static void check(void)
{
	for (s32 i = 0; i < g_NumHudMessages; i++) {
		const hudmessage *m = &g_HudMessages[i];
		if (m->state > HUDMSGSTATE_CLOSING || memchr(m->text, 0, sizeof(m->text)) == nullptr) {
			__builtin_trap();
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static textfix::Face face{textfix::blockFont()};
	static std::vector<u8> heap(64u * 1024 * 1024);
	static bool heapset = false;
	static std::vector<Gfx> gfx(256 * 1024);
	if (size < 3) {
		return 0;
	}
	if (!heapset) {
		heapset = true;
		g_MempHeap = heap.data();
		g_MempHeapSize = (u32)heap.size();
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
	}
	mempResetPool(MEMPOOL_STAGE);

	g_FontHandelGothicXs = g_FontHandelGothicSm = g_FontHandelGothicMd = g_FontNumeric = face.fnt();
	g_CharsHandelGothicXs = g_CharsHandelGothicSm = g_CharsHandelGothicMd = g_CharsNumeric = face.chars();
	g_NetMode = 0;
	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	g_Vars.mplayerisrunning = data[0] & 1;
	g_Vars.normmplayerisrunning = 0;
	g_Vars.tickmode = TICKMODE_NORMAL;
	g_Vars.stagenum = 0x09;
	g_Vars.lvupdate60 = 1;
	optionsSetScreenSplit((data[0] >> 1) & 1);
	optionsSetInGameSubtitles(1);
	optionsSetCutsceneSubtitles((data[0] >> 2) & 1);
	s_ChannelFree = (data[0] >> 3) & 1;
	s_Duration = data[1] * 7;
	const s32 players = 1 + (data[2] & 3);
	playermgrAllocatePlayers(players);
	for (s32 i = 0; i < players; i++) {
		player *p = g_Vars.players[i];
		p->viewleft = (s16)(i * 10);
		p->viewtop = 0;
		p->viewwidth = (s16)(40 + (data[2] >> 2) * 4);
		p->viewheight = 220;
		p->isdead = 0;
	}
	setCurrentPlayerNum(0);
	hudmsgsReset();

	size_t at = 3;
	while (at + 5 <= size) {
		const u8 op = data[at];
		const s8 type = (s8)data[at + 1];
		const u8 colour = data[at + 2];
		const u8 flags = data[at + 3];
		const u8 len = data[at + 4];
		at += 5;
		const size_t n = len < size - at ? len : size - at;
		const std::string text((const char *)data + at, strnlen((const char *)data + at, n));
		at += n;
		setCurrentPlayerNum((op >> 4) % players);
		switch (op & 0xf) {
		case 0: hudmsgCreate(text.c_str(), type); break;
		case 1: hudmsgCreateWithFlags(text.c_str(), type, flags); break;
		case 2: hudmsgCreateWithColour(text.c_str(), type, colour); break;
		case 3:
			if (type >= 0 && type < HUDMSG_NUM_TYPES) {
				hudmsgCreateWithDuration(text.c_str(), type, &g_HudmsgTypes[type], (s8)flags);
			}
			break;
		case 4: hudmsgCreateAsSubtitle(text.c_str(), type, colour, (s8)flags); break;
		case 5:
			g_Vars.tickmode = TICKMODE_CUTSCENE;
			hudmsgCreateAsSubtitle(text.c_str(), type, colour, (s8)flags);
			break;
		case 6: hudmsgsHideByChannel((s8)flags); break;
		case 7: hudmsgsRemoveForDeadPlayer((s8)flags); break;
		case 8:
			g_Vars.lvupdate60 = flags & 7;
			for (s32 i = 0; i < (colour & 63); i++) {
				hudmsgsTick();
			}
			break;
		case 9: hudmsgsRender(gfx.data()); break;
		case 10: g_Vars.tickmode = flags & 1 ? TICKMODE_CUTSCENE : TICKMODE_NORMAL; break;
		case 11: g_Vars.players[(op >> 4) % players]->isdead = flags & 1; break;
		case 12: hudmsgRemoveAll(); break;
		default: hudmsgGetNext((s8)flags); break;
		}
		setCurrentPlayerNum(0);
		check();
	}
	hudmsgsTick();
	hudmsgsRender(gfx.data());
	check();
	for (s32 i = 0; i < 8; i++) {
		g_Vars.players[i] = nullptr;
	}
	g_HudMessages = nullptr;
	g_NumHudMessages = 0;
	return 0;
}
