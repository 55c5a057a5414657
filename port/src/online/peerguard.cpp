/* The receive-path helpers the signed peer services share (peerguard.h). */
#include "peerguard.h"

#include "net_platform.h"
#include "platform.h"

extern "C" {
/* The session's "--bind" address; weak, since programs of the core alone
 * carry no network session. */
extern char g_NetBindAddr[] __attribute__((weak));
}

s32 peerguardAllow(peerguard_t *g, u32 addr, u32 nowMs, u32 windowMs, u32 maxFrames)
{
	if (!windowMs || !maxFrames) {
		return 0;
	}
	const u64 full = (u64)maxFrames * windowMs;
	peerguard_slot_t *slot = nullptr;
	peerguard_slot_t *oldest = nullptr;
	for (s32 i = 0; i < PEERGUARD_SLOTS; i++) {
		peerguard_slot_t *s = &g->slots[i];
		if (s->used && s->addr == addr) {
			slot = s;
			break;
		}
		if (!oldest || (oldest->used && (!s->used || nowMs - s->last_ms > nowMs - oldest->last_ms))) {
			oldest = s;
		}
	}
	if (!slot) {
		slot = oldest;
		slot->addr = addr;
		slot->used = 1;
		slot->credit = full;
	} else {
		// Credit comes back at maxFrames frames a window, up to the whole allowance.
		const u64 earned = (u64)(nowMs - slot->last_ms) * maxFrames;
		slot->credit = slot->credit + earned > full ? full : slot->credit + earned;
	}
	slot->last_ms = nowMs;
	if (slot->credit < windowMs) {
		return 0;
	}
	slot->credit -= windowMs;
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

void peerSockClose(peersock_t *sock)
{
	if (sock->fd >= 0) {
		platUdpClose(sock->fd);
	}
	sock->fd = -1;
	sock->ready = 0;
	sock->port = 0;
}

s32 peerReadFileCapped(const char *path, s64 maxBytes, std::string *out)
{
	out->clear();
	const s64 size = platFileSize(path);
	if (size < 1 || size > maxBytes || platIsDir(path)) {
		return 0;
	}
	const int fd = platOpenRead(path);
	if (fd < 0) {
		return 0;
	}
	out->resize((size_t)size);
	size_t got = 0;
	while (got < out->size()) {
		const s64 n = platRead(fd, &(*out)[got], out->size() - got);
		if (n <= 0) {
			break;
		}
		got += (size_t)n;
	}
	platClose(fd);
	out->resize(got);
	return 1;
}
