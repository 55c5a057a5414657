/*
 * STANDIN: what the social shell calls of the peer links, group sessions,
 * spectating and replays, not built yet: live spectating (refused), the
 * replay theater (no recorder, an empty list), the peer-pair count (none),
 * the group session's member slots (all free) and the NAT diagnostics
 * window (never opens). All weak, so the real definitions replace them
 * wherever they are linked; the group slot and replay entry views go once
 * the group session and the theater publish their records.
 */
#include "qvgui_friends_internal.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

// [SECTION] spectating and replays

WEAK s32 spectatorBeginLive(u32 hostHandle)
{
	STANDIN();
	(void)hostHandle;
	return -1;
}

WEAK s32 theaterStartRecording(const char *name)
{
	STANDIN();
	(void)name;
	return -1;
}

WEAK void theaterStopRecording(void)
{
	STANDIN();
}

WEAK s32 theaterIsRecording(void)
{
	STANDIN();
	return 0;
}

WEAK s32 theaterIsReplaying(void)
{
	STANDIN();
	return 0;
}

WEAK s32 theaterStartReplay(const char *name)
{
	STANDIN();
	(void)name;
	return -1;
}

WEAK void theaterStopReplay(void)
{
	STANDIN();
}

WEAK s32 theaterRefreshList(void)
{
	STANDIN();
	return 0;
}

WEAK s32 qvguiFriendsReplayEntry(s32 idx, char *name, s32 nameSize, u32 *frames, u32 *bytes)
{
	STANDIN();
	(void)idx;
	(void)name;
	(void)nameSize;
	(void)frames;
	(void)bytes;
	return 0;
}

// [SECTION] peer links, group session and NAT diagnostics

WEAK s32 p2pPairCount(void)
{
	STANDIN();
	return 0;
}

WEAK s32 qvguiFriendsGroupSlot(s32 idx, FriendsGroupSlot *out)
{
	STANDIN();
	(void)idx;
	(void)out;
	return 0;
}

WEAK void qvguiNatDiagnosticsOpen(void)
{
	STANDIN();
}

WEAK void qvguiNatDiagnosticsClose(void)
{
	STANDIN();
}

WEAK s32 qvguiNatDiagnosticsIsOpen(void)
{
	STANDIN();
	return 0;
}

WEAK void qvguiNatDiagnosticsRender(s32 winW, s32 winH)
{
	STANDIN();
	(void)winW;
	(void)winH;
}

} // extern "C"
