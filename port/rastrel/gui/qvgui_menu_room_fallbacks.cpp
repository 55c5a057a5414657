/*
 * What the room and social lobby screens use of the network library, for
 * GUI programs linked without it (the real ones: port/src/net): no session,
 * so the room cache is empty, nobody leads, and nothing is ever sent.
 */
#include "launchsvc.h"
#include "net.h"
#include "netbuf.h"
#include "netroom.h"
#include "standin.h"

#define WEAK extern "C" __attribute__((weak))

// Nothing is written without the library: a token buffer.
static u8 s_NoNetMsgRelData[16];

extern "C" {
__attribute__((weak)) room_cache_entry_t g_RoomCache[ROOM_MAX];
__attribute__((weak)) s32 g_RoomCacheCount;
__attribute__((weak)) u8 g_NetCoopFriendlyFire;
/* The front end's; GUI programs without it have no main menu to reopen. */
__attribute__((weak)) s32 g_PostExitMainMenuView = -1;
__attribute__((weak)) netbuf g_NetMsgRel = {s_NoNetMsgRelData, sizeof(s_NoNetMsgRelData), 0, 0, 0};
}

WEAK void netbufStartWrite(netbuf *buf)
{
	LINK_FALLBACK();
	if (buf) {
		buf->wp = 0;
		buf->error = 0;
	}
}

WEAK u32 netSend(netclient *dstcl, netbuf *buf, s32 reliable, s32 chan)
{
	LINK_FALLBACK();
	(void)dstcl;
	(void)reliable;
	(void)chan;
	if (buf) {
		buf->wp = 0;
	}
	return 0;
}

WEAK void lobbyUpdate(void) { LINK_FALLBACK(); }
WEAK s32 lobbyIsLocalLeader(void) { LINK_FALLBACK(); return 0; }
WEAK const char *roomStateName(s32 state) { LINK_FALLBACK(); (void)state; return "?"; }
WEAK u32 netmsgClcRoomLeaveWrite(netbuf *dst) { LINK_FALLBACK(); (void)dst; return 0; }
WEAK u32 netmsgClcRoomJoinWrite(netbuf *dst, u8 room_id, const char *password)
{
	LINK_FALLBACK();
	(void)dst;
	(void)room_id;
	(void)password;
	return 0;
}
WEAK u32 netmsgClcRoomCreateWrite(netbuf *dst, const char *name, u8 access, const char *password, u8 maxPlayers)
{
	LINK_FALLBACK();
	(void)dst;
	(void)name;
	(void)access;
	(void)password;
	(void)maxPlayers;
	return 0;
}
WEAK void netbufStartReadData(netbuf *buf, u8 *data, u32 size)
{
	LINK_FALLBACK();
	(void)buf;
	(void)data;
	(void)size;
}
WEAK u32 netmsgClcRoomCreateRead(netbuf *src, netclient *srccl)
{
	LINK_FALLBACK();
	(void)src;
	(void)srccl;
	return 1;
}
WEAK u32 netmsgClcRoomJoinRead(netbuf *src, netclient *srccl)
{
	LINK_FALLBACK();
	(void)src;
	(void)srccl;
	return 1;
}
WEAK void netSendRoomSettingsUpdate(void) { LINK_FALLBACK(); }
WEAK void netSendRoomPlaylistUpdate(void) { LINK_FALLBACK(); }
WEAK void netListenHostRoomLeave(void) { LINK_FALLBACK(); }
