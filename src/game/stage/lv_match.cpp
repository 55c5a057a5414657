/*
 * The stage tick's match limits and stage clock.
 *
 * In a normal multiplayer match the time limit warns every player a minute
 * before the end, plays the countdown sound over the last ten seconds and
 * ends the stage at the limit; a network client never ends it itself, the
 * host does. A reached score ends the match only once nobody is dying, so
 * the last kill is seen to its end.
 */
#include "framesvc.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "lv_local.h"
#include "qvmain.h"

#define SFX_MP_COUNTDOWN 0xa3
#define LANG_MP_ONE_MINUTE_LEFT 0x5844
#define ACTION_DYING 4

extern "C" {
s32 g_NumReasonsToEndMpMatch;
}

namespace {

bool s_isDying(const player *p)
{
	return p->isdead && (!p->redbloodfinished || !p->deathanimfinished || p->colourfadetimemax60 >= 0.0f);
}

void s_tickTimeLimit(void)
{
	const s32 limit = (s32)g_MpTimeLimit60;
	const s32 elapsed = g_StageTimeElapsed60;
	const s32 next = elapsed + g_Vars.lvupdate60;

	if (elapsed < limit - 3600 && limit - 3600 <= next) {
		const s32 prev = g_Vars.currentplayernum;
		for (s32 i = 0; i < 8; i++) {
			if (g_Vars.players[i]) {
				setCurrentPlayerNum(i);
				hudmsgCreate(langGet(LANG_MP_ONE_MINUTE_LEFT), 0);
			}
		}
		setCurrentPlayerNum(prev);
	}

	if (elapsed < limit && limit <= next && g_NetMode != 2) {
		mainEndStage();
	}

	if (next >= limit - 600 && !g_MiscAudioHandle && !lvIsPaused() && next < limit) {
		snd00010718(&g_MiscAudioHandle, 0, 0x7fff, 64, SFX_MP_COUNTDOWN, 1.0f, 1, -1, 1);
	}
}

void s_tickScoreLimits(void)
{
	s32 dying = 0;

	for (s32 i = 0; i < 8; i++) {
		if (g_Vars.players[i] && s_isDying(g_Vars.players[i])) {
			dying++;
		}
	}
	for (s32 i = 0; i < g_MpNumChrs && i < MP_MAX_PARTICIPANTS; i++) {
		if (g_MpAllChrPtrs[i] && g_MpAllChrPtrs[i]->actiontype == ACTION_DYING) {
			dying++;
		}
	}

	ranking rankings[MP_MAX_PARTICIPANTS] = {};

	if (g_MpScoreLimit > 0) {
		const s32 n = mpGetPlayerRankings(rankings);
		for (s32 i = 0; i < n && i < MP_MAX_PARTICIPANTS; i++) {
			if (rankings[i].score >= (s32)g_MpScoreLimit) {
				g_NumReasonsToEndMpMatch++;
			}
		}
	}

	if (g_MpTeamScoreLimit > 0) {
		const s32 n = mpGetTeamRankings(rankings);
		for (s32 i = 0; i < n && i < MP_MAX_PARTICIPANTS; i++) {
			if (rankings[i].score >= (s32)g_MpTeamScoreLimit) {
				g_NumReasonsToEndMpMatch++;
			}
		}
	}

	if (g_NetMode == 2) {
		g_NumReasonsToEndMpMatch = 0;
	}

	if (g_NumReasonsToEndMpMatch > 0 && dying == 0) {
		mainEndStage();
	}
}

} // namespace

void lvTickMatchLimits(void)
{
	g_NumReasonsToEndMpMatch = 0;

	if (!g_Vars.normmplayerisrunning || (g_Vars.stagenum >= 0x5a && g_Vars.stagenum <= 0x5c)) {
		return;
	}

	if (g_MpTimeLimit60 > 0) {
		s_tickTimeLimit();
	}

	if (g_Vars.lvupdate240 != 0) {
		s_tickScoreLimits();
	}
}

void lvAdvanceStageClock(void)
{
	g_StageTimeElapsed60 += g_Vars.lvupdate60;
	g_StageTimeElapsed1f = g_StageTimeElapsed60 / 60.0f;
}
