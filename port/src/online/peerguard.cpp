/* The receive-path helpers the signed peer services share (peerguard.h). */
#include "peerguard.h"

#include "net_platform.h"

extern "C" {
/* The session's "--bind" address; weak, since programs of the core alone
 * carry no network session. */
extern char g_NetBindAddr[] __attribute__((weak));
}

s32 peerguardAllow(peerguard_t *g, u32 addr, u32 nowMs, u32 windowMs, u32 maxFrames)
{
	peerguard_slot_t *slot = nullptr;
	peerguard_slot_t *oldest = nullptr;
	for (s32 i = 0; i < PEERGUARD_SLOTS; i++) {
		peerguard_slot_t *s = &g->slots[i];
		if (s->count && s->addr == addr) {
			slot = s;
			break;
		}
		if (!s->count) {
			if (!oldest || oldest->count) {
				oldest = s;
			}
		} else if (!oldest || (oldest->count && nowMs - s->window_ms > nowMs - oldest->window_ms)) {
			oldest = s;
		}
	}
	if (!slot) {
		slot = oldest;
		slot->addr = addr;
		slot->window_ms = nowMs;
		slot->count = 1;
		return 1;
	}
	if (nowMs - slot->window_ms >= windowMs) {
		slot->window_ms = nowMs;
		slot->count = 1;
		return 1;
	}
	if (slot->count >= maxFrames) {
		return 0;
	}
	slot->count++;
	return 1;
}

u32 peerBindAddress(void)
{
	// The compiler takes an array's address for non-null even when the
	// symbol is weak; the empty asm makes it test the address for real.
	const char *text = g_NetBindAddr;
	__asm__ volatile("" : "+r"(text));
	u32 addr = 0;
	if (text && text[0] && !platParseIPv4(text, &addr)) {
		addr = 0; /* the session logs an unusable bind address */
	}
	return addr;
}
