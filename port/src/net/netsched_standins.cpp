/*
 * Least forms of the world-state writers the send schedule calls: the
 * movement and state sync, the spectator frame and the prop snapshots are
 * built later. Each writes nothing (so no client reads a message it cannot
 * parse) and reports a clean buffer; the dirty check finds nothing.
 */
#include "net_internal.h"
#include "netsched.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

WEAK u32 netmsgClcMoveWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcPlayerMoveWrite(netbuf *dst, netclient *cl)
{
	STANDIN();
	(void)cl;
	return dst->error;
}

WEAK u32 netmsgClcResyncReqWrite(netbuf *dst, u8 flags)
{
	STANDIN();
	(void)flags;
	return dst->error;
}

WEAK u32 netmsgSvcChrMoveWrite(netbuf *dst, struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return dst->error;
}

WEAK u32 netmsgSvcChrStateWrite(netbuf *dst, struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return dst->error;
}

WEAK u32 netmsgSvcChrSyncWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcChrResyncWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcNpcMoveWrite(netbuf *dst, struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return dst->error;
}

WEAK u32 netmsgSvcNpcStateWrite(netbuf *dst, struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return dst->error;
}

WEAK u32 netmsgSvcNpcSyncWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcNpcResyncWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcPropResyncWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcPlayerScoresWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK u32 netmsgSvcObjStatusWrite(netbuf *dst, s32 index)
{
	STANDIN();
	(void)index;
	return dst->error;
}

WEAK u32 netmsgClcBotMoveWrite(netbuf *dst)
{
	STANDIN();
	return dst->error;
}

WEAK void netSendSpectateStateFrame(void)
{
	STANDIN();
}

WEAK s32 netPropDirtyCheck(void)
{
	STANDIN();
	return 0;
}

WEAK void netPropSnapReset(void)
{
	STANDIN();
}

} // extern "C"
