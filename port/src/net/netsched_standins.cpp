/*
 * Least form of the spectator state frame the send schedule calls: the
 * spectating piece is built later. It sends nothing.
 */
#include "net_internal.h"
#include "netsched.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

WEAK void netSendSpectateStateFrame(void)
{
	STANDIN();
}

} // extern "C"
