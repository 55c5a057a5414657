/*
 * Captured heads. The capture machinery has no entry point in this system:
 * what remains is the module's state (a capture-request flag per controller
 * and the head library's counters) and the answers its callers need. The
 * head store is never filled, so every index asked about is one no head
 * has: it answers base head 0 and a zero guid.
 */
#include "game/camdraw.h"

#include <string.h>

#include "game/pak.h"
#include "lib/rng.h"

namespace {

#define VHEAD_CAPTURE_REQUESTED 0x08

struct capturestate {
	u8 flags;
};

struct headlibrary {
	s32 controller;
	s32 selectedhead;
	s32 mode;
	s32 slots[4];
	s32 specialslots[4];
	s32 numheads;
	void *thumbnails[4];
};

capturestate s_Capture[4];
headlibrary s_Library;

} // namespace

extern "C" void vheadInit(void)
{
	memset(&s_Library, 0, sizeof(s_Library));
	s_Library.controller = 0;
	s_Library.selectedhead = -1;
	s_Library.mode = 1;
	memset(s_Capture, 0, sizeof(s_Capture));
}

extern "C" void vheadInit2(void)
{
}

extern "C" void vheadReset(void)
{
	s_Library.numheads = 0;
	for (capturestate &c : s_Capture) {
		c.flags &= (u8)~VHEAD_CAPTURE_REQUESTED;
	}
}

extern "C" void func0f14a52c(void)
{
	for (capturestate &c : s_Capture) {
		c.flags |= VHEAD_CAPTURE_REQUESTED;
	}
}

extern "C" void func0f14a560(void)
{
	for (capturestate &c : s_Capture) {
		c.flags &= (u8)~VHEAD_CAPTURE_REQUESTED;
	}
}

extern "C" s32 func0f14aea0(s8 device)
{
	if (device < 0 || device >= 4) {
		return 0;
	}
	return (s_Capture[device].flags & VHEAD_CAPTURE_REQUESTED) != 0;
}

extern "C" void func0f14aed0(s8 device)
{
}

extern "C" s32 vheadGetCount(void)
{
	return s_Library.numheads;
}

extern "C" s32 func0f14a9f8(s32 index)
{
	return 0;
}

extern "C" void vhGetGuid(s32 index, fileguid *guid)
{
	guid->fileid = 0;
	guid->deviceserial = 0;
}

extern "C" s32 func0f15015c(s8 device, s32 fileid, u8 *dst)
{
	const s32 r = pakReadBodyAtGuid(device, fileid, dst, 128, 128);
	if (r == PAKERR_NODATA) {
		for (s32 i = 0; i < 128; i++) {
			dst[i] = (u8)rngRandom();
		}
		return 1;
	}
	return r == PAKERR_OK;
}
