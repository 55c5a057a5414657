/*
 * Weak least forms of what the lobby and spectator overlays call of pieces
 * not built yet: the spectator service (inactive); it goes when its owner
 * brings the real one. Also the distribution status and the kill-feed ring
 * for test programs without the network library.
 */
#include <stddef.h>

#include "netroom.h"
#include "qvgui_lobby.h"
#include "qvgui_spectator.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

// [SECTION] distribution service (the network library's; GUI-only test programs see it idle)

WEAK void netDistribClientGetStatus(distrib_client_status_t *out)
{
	LINK_FALLBACK();
	if (out) {
		*out = {};
	}
}

WEAK void netDistribClientSetTemporary(s32 temporary)
{
	LINK_FALLBACK();
	(void)temporary;
}

WEAK void netDistribServerGetClientStatus(s32 clientIndex, distrib_server_client_status_t *out)
{
	LINK_FALLBACK();
	(void)clientIndex;
	if (out) {
		*out = {};
	}
}

/* The network library's ring; GUI-only test programs get an empty feed. */
WEAK s32 netDistribClientGetKillFeed(killfeed_entry *out, s32 maxout)
{
	LINK_FALLBACK();
	(void)out;
	(void)maxout;
	return 0;
}

// [SECTION] spectator service (never active)

WEAK const spectator_state_s *spectatorGet(void)
{
	STANDIN();
	static const spectator_state_s s_Idle = {};
	return &s_Idle;
}

WEAK s32 spectatorIsActive(void)
{
	STANDIN();
	return 0;
}

WEAK const spectator_participant_s *spectatorFocused(void)
{
	STANDIN();
	return NULL;
}

WEAK const char *spectatorSubsetName(s32 subset)
{
	STANDIN();
	static const char *const names[] = { "Players", "All Participants", "Red Team", "Green Team", "Blue Team",
		"Gold Team" };
	return subset >= 0 && subset < 6 ? names[subset] : "";
}

WEAK void spectatorCycleSubset(s32 dir)
{
	STANDIN();
	(void)dir;
}

WEAK void spectatorCycleMember(s32 dir)
{
	STANDIN();
	(void)dir;
}

WEAK void spectatorToggleFirstPerson(void)
{
	STANDIN();
}

WEAK void spectatorBeginFreeFly(void)
{
	STANDIN();
}

WEAK void spectatorEndFreeFly(void)
{
	STANDIN();
}

WEAK void spectatorStop(void)
{
	STANDIN();
}

WEAK void spectatorFreeFlyInput(f32 moveX, f32 moveUp, f32 moveForward, f32 yawDelta, f32 pitchDelta, f32 dt)
{
	STANDIN();
	(void)moveX;
	(void)moveUp;
	(void)moveForward;
	(void)yawDelta;
	(void)pitchDelta;
	(void)dt;
}

} // extern "C"
