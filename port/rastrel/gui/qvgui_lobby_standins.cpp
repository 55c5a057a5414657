/*
 * Weak least forms of what the lobby overlay calls of the network library:
 * the distribution status and the kill-feed ring, for test programs
 * without the network library.
 */
#include <stddef.h>

#include "netroom.h"
#include "qvgui_lobby.h"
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

} // extern "C"
