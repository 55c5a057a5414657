/*
 * Cutscene state: every player carries a small record saying whether it is
 * in a cutscene, whether the animation still runs, whether a skip was asked
 * for and where the animation stands. A missing player slot (or a number
 * outside 0..7) reads and writes the one fallback record, so callers never
 * need a check. Whenever `active` or `in_progress` changes, every player's
 * body gets `cutscene_protect` from its player's `active`.
 *
 * The network half (the mask a server sends, a client's skip request) is in
 * player_cutscene_net.cpp with the network library; the weak forms here
 * serve executables without it: offline, the mask is the current player's
 * bit and nothing is sent.
 */
#include <string.h>

#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"

extern "C" {

playercutscenestate s_CutsceneFallbackState;

static playercutscenestate *s_state(s32 playernum)
{
	playercutscenestate *state = playerCutsceneStateForNum(playernum);
	return state ? state : &s_CutsceneFallbackState;
}

playercutscenestate *playerCutsceneStateForNum(s32 playernum)
{
	if (playernum < 0 || playernum >= MAX_PLAYERS || !g_Vars.players[playernum]) {
		return nullptr;
	}
	return &g_Vars.players[playernum]->cutscene;
}

playercutscenestate *playerCurrentCutsceneState(void)
{
	return g_Vars.currentplayer ? &g_Vars.currentplayer->cutscene : &s_CutsceneFallbackState;
}

void playerClearCutsceneState(playercutscenestate *state)
{
	if (state) {
		state->active = 0;
		state->in_progress = 0;
		state->skiprequested = 0;
		state->animnum = 0;
		state->curanimframe60 = 0;
		state->curtotalframe60f = 0;
	}
}

void playerRefreshCutsceneProtect(void)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		player *p = g_Vars.players[i];
		if (p && p->prop && p->prop->chr) {
			p->prop->chr->cutscene_protect = (u8)(p->cutscene.active != 0);
		}
	}
}

void playerResetCutsceneState(s32 playernum)
{
	playerClearCutsceneState(s_state(playernum));
	playerRefreshCutsceneProtect();
}

void playerResetAllCutsceneStates(void)
{
	playerClearCutsceneState(&s_CutsceneFallbackState);
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		playerClearCutsceneState(playerCutsceneStateForNum(i));
	}
	playerRefreshCutsceneProtect();
}

// [SECTION] active

s32 playerInCutscene(s32 playernum)
{
	return s_state(playernum)->active;
}

void playerSetCutsceneActive(s32 playernum, s32 active)
{
	playercutscenestate *state = s_state(playernum);
	state->active = active ? 1 : 0;
	if (!active) {
		state->in_progress = 0;
	}
	playerRefreshCutsceneProtect();
}

s32 playerCurrentInCutscene(void)
{
	return playerCurrentCutsceneState()->active;
}

/* Any player, else the fallback record, has the flag at that offset set. */
static s32 s_anyFlag(s32 playercutscenestate::*field)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		const playercutscenestate *state = playerCutsceneStateForNum(i);
		if (state && state->*field) {
			return 1;
		}
	}
	return s_CutsceneFallbackState.*field ? 1 : 0;
}

s32 playerAnyInCutscene(void)
{
	return s_anyFlag(&playercutscenestate::active);
}

u32 playerCutsceneActiveMask(void)
{
	u32 mask = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (playerInCutscene(i)) {
			mask |= 1u << i;
		}
	}
	return mask;
}

void playerSetCutsceneActiveMask(u32 mask, s32 active)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (mask & (1u << i)) {
			playerSetCutsceneActive(i, active);
		}
	}
}

// [SECTION] in progress

s32 playerCutsceneInProgress(s32 playernum)
{
	return s_state(playernum)->in_progress;
}

void playerSetCutsceneInProgress(s32 playernum, s32 value)
{
	playercutscenestate *state = s_state(playernum);
	state->in_progress = value ? 1 : 0;
	if (value) {
		state->active = 1;
	}
	playerRefreshCutsceneProtect();
}

s32 playerCurrentCutsceneInProgress(void)
{
	return playerCurrentCutsceneState()->in_progress;
}

s32 playerAnyCutsceneInProgress(void)
{
	return s_anyFlag(&playercutscenestate::in_progress);
}

// [SECTION] skip, animation and time

s32 playerCutsceneSkipRequested(s32 playernum)
{
	return s_state(playernum)->skiprequested;
}

void playerSetCutsceneSkipRequested(s32 playernum, s32 value)
{
	s_state(playernum)->skiprequested = value ? 1 : 0;
}

s32 playerCurrentCutsceneSkipRequested(void)
{
	return playerCurrentCutsceneState()->skiprequested;
}

s32 playerAnyCutsceneSkipRequested(void)
{
	return s_anyFlag(&playercutscenestate::skiprequested);
}

void playerSetCutsceneAnimNum(s32 playernum, s16 animnum)
{
	s_state(playernum)->animnum = animnum;
}

u16 playerCurrentCutsceneAnimNum(void)
{
	return (u16)playerCurrentCutsceneState()->animnum;
}

void playerSetCutsceneCurAnimFrame60(s32 playernum, s32 frame)
{
	s_state(playernum)->curanimframe60 = frame;
}

s32 playerCurrentCutsceneCurAnimFrame60(void)
{
	return playerCurrentCutsceneState()->curanimframe60;
}

void playerSetCutsceneCurTotalFrame60f(s32 playernum, f32 t)
{
	s_state(playernum)->curtotalframe60f = t;
}

// [SECTION] network, offline forms

__attribute__((weak)) u32 playerBuildCutsceneNetworkMask(void)
{
	const s32 num = g_Vars.currentplayernum;
	return num >= 0 && num < MAX_PLAYERS ? 1u << num : 0;
}

__attribute__((weak)) void playerSendCutsceneSkipRequest(s32 playernum)
{
	(void)playernum;
}

}
