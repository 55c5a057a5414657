/*
 * STANDIN: the services of later pieces that the social hub starts and
 * stops and that presence reports to (peer links, group sessions,
 * spectating and the replay theater). Each goes when its service is built.
 */
#include "presence.h"
#include "standin.h"

void p2pInit(void)
{
	STANDIN();
}

void p2pShutdown(void)
{
	STANDIN();
}

s32 p2pLanLookup(u32 handle, u32 *outIpv4)
{
	STANDIN();
	(void)handle;
	(void)outIpv4;
	return 0;
}

void groupSessionInit(void)
{
	STANDIN();
}

void groupSessionShutdown(void)
{
	STANDIN();
}

void groupSessionRecordSentInvite(u32 handle)
{
	STANDIN();
	(void)handle;
}

void groupSessionAcceptInvite(u32 fromHandle, u8 kind)
{
	STANDIN();
	(void)fromHandle;
	(void)kind;
}

void groupSessionOnInviteResponse(u32 fromHandle, s32 accepted)
{
	STANDIN();
	(void)fromHandle;
	(void)accepted;
}

void groupSessionDropPeer(u32 handle)
{
	STANDIN();
	(void)handle;
}

void spectatorInit(void)
{
	STANDIN();
}

void theaterInit(void)
{
	STANDIN();
}
