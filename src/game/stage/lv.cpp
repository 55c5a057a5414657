/*
 * Stage loop state.
 *
 * The stage loop owns the life of one stage; this file holds what stays
 * between its frames and what other subsystems read of it: the difficulty
 * (0..3, anything else is stored as 0 so tables indexed by it stay in
 * range), the three match limits, the stage clock and the screen fade.
 *
 * The fade blends from the previous target colour to a new one over a
 * number of frames, after a delay of two frames so the first frame of a
 * new scene is never half-faded; a fade of 0 frames shows its colour at
 * once, and the target colour stays as an overlay while its alpha is
 * nonzero.
 *
 * Index:
 *   [SECTION] start-up
 *   [SECTION] fade
 *   [SECTION] difficulty, limits, clock
 */
#include "game/lv.h"

#include "framesvc.h"
#include "lib/vars.h"

extern "C" {

s32 g_Difficulty;
s32 g_StageTimeElapsed60;
f32 g_StageTimeElapsed1f;
u32 g_MpTimeLimit60;
u32 g_MpScoreLimit;
u32 g_MpTeamScoreLimit;
struct sndstate *g_MiscAudioHandle;

u32 g_FadePrevColour;
u32 g_FadeColour;
s32 g_FadeNumFrames;
s32 g_FadeDelay;
f32 g_FadeFrac = -1.0f;

// [SECTION] start-up

void lvInit(void)
{
	g_Vars.lockscreen = 0;
	// No stage runs yet: the controller start-up countdown is off.
	g_Vars.joydisableframestogo = -1;
}

// [SECTION] fade

void lvFadeReset(void)
{
	g_FadePrevColour = 0;
	g_FadeColour = 0;
	g_FadeNumFrames = 0;
	g_FadeDelay = 0;
	g_FadeFrac = -1.0f;
}

void lvConfigureFade(u32 colour, s32 num_frames)
{
	g_FadePrevColour = g_FadeColour;
	g_FadeNumFrames = num_frames;

	if ((num_frames & 0xffff) != 0) {
		g_FadeFrac = 0.0f;
		g_FadeDelay = 2;
	} else {
		g_FadeFrac = -1.0f;
	}

	g_FadeColour = colour;
}

s32 lvIsFadeActive(void)
{
	return g_FadeFrac >= 0.0f;
}

// [SECTION] difficulty, limits, clock

s32 lvGetDifficulty(void)
{
	return g_Difficulty;
}

void lvSetDifficulty(s32 difficulty)
{
	if (difficulty < 0 || difficulty > 3) {
		difficulty = 0;
	}

	g_Difficulty = difficulty;
}

void lvSetMpTimeLimit60(u32 limit)
{
	g_MpTimeLimit60 = limit;
}

void lvSetMpScoreLimit(u32 limit)
{
	g_MpScoreLimit = limit;
}

void lvSetMpTeamScoreLimit(u32 limit)
{
	g_MpTeamScoreLimit = limit;
}

void mpSetStageLimits(s32 time60, s32 score, s32 teamscore)
{
	lvSetMpTimeLimit60(time60 > 0 ? (u32)time60 : 0);
	lvSetMpScoreLimit(score > 0 ? (u32)score : 0);
	lvSetMpTeamScoreLimit(teamscore > 0 ? (u32)teamscore : 0);
}

s32 lvGetStageTime60(void)
{
	return g_StageTimeElapsed60;
}

f32 lvGetStageTimeInSeconds(void)
{
	return g_StageTimeElapsed1f;
}

}
