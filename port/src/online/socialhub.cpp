/*
 * The social hub: the one switch that brings every per-friend service
 * online once an agent is loaded (after the social store has re-bound the
 * handle to that agent, before presence hears that the agent is loaded),
 * in a fixed order: peer links, presence, group sessions, chat, file
 * transfer, toasts, spectating, the replay theater, the listening room,
 * sharing and voice. Going offline stops them in the reverse order of
 * their dependencies; nothing in the program calls it, so the services
 * live until the process ends.
 */
#include "presence.h"

#include "chat.h"
#include "system.h"

extern "C" {
/* The GUI's toast queue; weak, since not every program carries the GUI. */
void qvguiToastInit(void) __attribute__((weak));
}

static s32 s_Online;

void socialHubBringOnline(void)
{
	if (s_Online) {
		return;
	}
	if (sysArgCheck("--no-net")) {
		sysLogPrintf(LOG_NOTE, "SOCIAL.HUB: --no-net set; socialHubBringOnline() skipped");
		return;
	}
	sysLogPrintf(LOG_NOTE, "SOCIAL.HUB: bring online -- agent loaded, opening sockets");
	p2pInit();
	presenceInit();
	groupSessionInit();
	chatInit();
	fileTransferInit();
	if (qvguiToastInit) {
		qvguiToastInit();
	}
	spectatorInit();
	theaterInit();
	listeningRoomInit();
	shareInit();
	voiceInit();
	s_Online = 1;
	sysLogPrintf(LOG_NOTE, "SOCIAL.HUB: online -- presence/voice/p2p/groupSession/chat live");
}

void socialHubGoOffline(void)
{
	sysLogPrintf(LOG_NOTE, "SOCIAL.HUB: go offline -- closing sockets");
	voiceShutdown();
	chatShutdown();
	groupSessionShutdown();
	presenceShutdown();
	p2pShutdown();
	s_Online = 0;
}

s32 socialHubIsOnline(void)
{
	return s_Online;
}

void socialHubResetForTest(void)
{
	s_Online = 0;
}
