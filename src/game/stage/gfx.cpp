/*
 * Display-list memory.
 *
 * Each stage allocates one stage-pool block per area, split into two
 * buffers. The frame being built uses the active buffer of each area; a
 * swap makes the other pair active, so what a frame reserved is recycled as
 * a whole two swaps later, when its buffer becomes active again. Per-frame
 * reservations are a bump allocator over the active vertex area, 16-byte
 * aligned, checked against the area's end (null when exhausted; producers
 * check, and the sizes are chosen so an ordinary frame fits).
 *
 * Sizes come from a table by player count; the "-mgfx", "-mgfxtra" and
 * "-mvtx" options (values in KiB) rewrite it for the rest of the process.
 * Values parse as 32-bit numbers in any C literal base; sizes are computed
 * in 64 bits and capped at 64 MiB per buffer.
 *
 * Before the first stage exists, reservations come from a small static ring
 * so the video layer's set-up can run.
 */
#include "game/gfx.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "lib/args.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"

u32 g_GfxSizesByPlayerCount[GFX_MAX_PLAYERS] = { 131072, 196608, 262144, 327680, 393216, 458752, 524288, 589824 };
u32 g_VtxSizesByPlayerCount[GFX_MAX_PLAYERS] = { 65536, 98304, 131072, 163840, 196608, 229376, 262144, 294912 };
u8 *g_GfxBuffers[3];
u8 *g_VtxBuffers[3];
u32 g_GfxActiveBufferIndex;
u8 *g_GfxMemPos;
u8 g_GfxRequestedDisplayList;
u32 g_GfxNumSwaps = 2;
u32 g_GfxNumSwapsPerBuffer[2] = { 0, 1 };

namespace {

constexpr u64 GFX_BUFFER_CAP = 64ull * 1024 * 1024;
constexpr u32 GFX_SPARE_BYTES = 16384;

alignas(16) u8 s_Spare[GFX_SPARE_BYTES];
u32 s_SpareNext;

s32 s_numPlayers(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n;
}

/* The first "-<name>" argument followed by a number (so "-mgfx" skips "-mgfxtra..."). */
bool s_option(const char *prefix, s64 *out)
{
	for (s32 occurrence = 1;; occurrence++) {
		const char *text = argFindByPrefix(occurrence, prefix);
		if (!text) {
			return false;
		}
		if (*text < '0' || *text > '9') {
			continue;
		}
		errno = 0;
		long v = strtol(text, nullptr, 0);
		// The platform's long is 32 bits: the value clamps there.
		if (v > 0x7fffffffL) {
			v = 0x7fffffffL;
		}
		*out = (s64)v;
		return true;
	}
}

u32 s_capped(const char *what, u64 size)
{
	if (size > GFX_BUFFER_CAP) {
		sysLogPrintf(LOG_WARNING, "GFX: %s buffer of %llu bytes capped at %llu", what, (unsigned long long)size,
				(unsigned long long)GFX_BUFFER_CAP);
		return (u32)GFX_BUFFER_CAP;
	}
	return (u32)size;
}

void s_applyOptions(s32 n)
{
	s64 v;
	if (s_option("-mgfx", &v)) {
		s64 extra = 0;
		s64 tra;
		if (n == 2 && (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && s_option("-mgfxtra", &tra)) {
			extra = tra * 1024;
		}
		u64 size = 2 * (u64)(v * 1024 + extra);
		if (n > 4) {
			size *= 2;
		}
		g_GfxSizesByPlayerCount[n - 1] = s_capped("command", size);
	}
	if (s_option("-mvtx", &v)) {
		u64 size = (u64)v * 1024;
		if (n > 4) {
			size *= 2;
		}
		g_VtxSizesByPlayerCount[n - 1] = s_capped("vertex", size);
	}
}

/* Two buffers of size bytes from the stage pool; the three addresses, or nulls. */
void s_allocate(u8 *bounds[3], u32 size, const char *what)
{
	size = (size + 15) & ~15u;
	u8 *block = size ? (u8 *)mempAlloc(size * 2, MEMPOOL_STAGE) : nullptr;
	if (!block) {
		sysLogPrintf(LOG_ERROR, "GFX: no stage memory for two %s buffers of %u bytes", what, size);
		bounds[0] = bounds[1] = bounds[2] = nullptr;
		return;
	}
	bounds[0] = block;
	bounds[1] = block + size;
	bounds[2] = block + 2 * (u64)size;
}

void *s_reserve(u64 bytes)
{
	bytes = (bytes + 15) & ~15ull;
	if (!g_GfxMemPos) {
		if (bytes > GFX_SPARE_BYTES) {
			return nullptr;
		}
		if (s_SpareNext + bytes > GFX_SPARE_BYTES) {
			s_SpareNext = 0;
		}
		void *p = s_Spare + s_SpareNext;
		s_SpareNext += (u32)bytes;
		return p;
	}
	u8 *end = g_VtxBuffers[g_GfxActiveBufferIndex + 1];
	if (bytes > (u64)(end - g_GfxMemPos)) {
		return nullptr;
	}
	void *p = g_GfxMemPos;
	g_GfxMemPos += bytes;
	return p;
}

} // namespace

extern "C" {

void gfxReset(void)
{
	s32 n = s_numPlayers();
	if (n < 1) {
		n = 1; // the title stages run without players
	}
	s_applyOptions(n);
	s_allocate(g_GfxBuffers, g_GfxSizesByPlayerCount[n - 1], "command");
	s_allocate(g_VtxBuffers, g_VtxSizesByPlayerCount[n - 1], "vertex");
	g_GfxActiveBufferIndex = 0;
	g_GfxRequestedDisplayList = 0;
	g_GfxMemPos = g_VtxBuffers[0];
}

Gfx *gfxGetMasterDisplayList(void)
{
	g_GfxRequestedDisplayList = 1;
	return (Gfx *)g_GfxBuffers[g_GfxActiveBufferIndex];
}

Vtx *gfxAllocateVertices(u32 count)
{
	return (Vtx *)s_reserve((u64)count * sizeof(Vtx));
}

Mtx *gfxAllocateMatrix(void)
{
	return (Mtx *)s_reserve(64);
}

LookAt *gfxAllocateLookAt(s32 count)
{
	return count < 0 ? nullptr : (LookAt *)s_reserve((u64)count * 64);
}

u32 *gfxAllocateColours(s32 count)
{
	return count < 0 ? nullptr : (u32 *)s_reserve((u64)count * 4);
}

void *gfxAllocate(u32 size)
{
	return s_reserve(size);
}

void gfxSwapBuffers(void)
{
	g_GfxActiveBufferIndex ^= 1;
	g_GfxRequestedDisplayList = 0;
	g_GfxMemPos = g_VtxBuffers[g_GfxActiveBufferIndex];
	g_GfxNumSwapsPerBuffer[g_GfxActiveBufferIndex] = g_GfxNumSwaps;
	g_GfxNumSwaps++;
	if (g_GfxNumSwaps == 0xFFFFFFFFu) {
		g_GfxNumSwaps = 2;
	}
}

s32 gfxGetFreeGfx(Gfx *gdl)
{
	const u8 *end = g_GfxBuffers[g_GfxActiveBufferIndex + 1];
	if (!end || (const u8 *)gdl > end) {
		return 0;
	}
	return (s32)((end - (const u8 *)gdl) / (s64)sizeof(Gfx));
}

u32 gfxGetFreeVtx(void)
{
	if (!g_GfxMemPos) {
		return 0;
	}
	return (u32)(g_VtxBuffers[g_GfxActiveBufferIndex + 1] - g_GfxMemPos);
}

} // extern "C"
