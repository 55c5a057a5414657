/*
 * Breadcrumbs: short notes pushed from the frame loop, characters, bots,
 * match and server code, kept in a 256-slot ring and written out with a
 * crash report. Any thread may push: slot and sequence come from two
 * atomic counters and the sequence is written last, so a dump skips slots
 * that were overwritten or filled out of order.
 *
 * The fault handlers themselves are platform code (crash_posix.cpp).
 */
#include "crash.h"

#include <SDL2/SDL.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <atomic>

#include "system.h"

static CrashBc s_Ring[CRASH_BC_COUNT];
static std::atomic<u32> s_Head{0};
static std::atomic<u32> s_Seq{0};
static std::atomic<s32> s_Inited{0};

void crashBreadcrumbInit(void)
{
	// Every push asks: once done, a plain read answers without the locked exchange.
	if (s_Inited.load(std::memory_order_acquire)) {
		return;
	}
	s32 expected = 0;
	if (s_Inited.compare_exchange_strong(expected, 1)) {
		memset(s_Ring, 0, sizeof(s_Ring));
	}
}

void crashBreadcrumbClear(void)
{
	crashBreadcrumbInit();
	s_Head.store(0);
	s_Seq.store(0);
	// Every slot's sequence back to 0, so none of the old ones passes as a new one.
	memset(s_Ring, 0, sizeof(s_Ring));
}

void crashBreadcrumbPush(const char *fmt, ...)
{
	if (!fmt) {
		return;
	}
	crashBreadcrumbInit();
	CrashBc *slot = &s_Ring[s_Head.fetch_add(1) % CRASH_BC_COUNT];
	u32 n = s_Seq.fetch_add(1) + 1;
	slot->timestamp_us = sysGetMicroseconds();
	slot->valuefmt = nullptr;
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(slot->text, sizeof(slot->text), fmt, ap);
	va_end(ap);
	__atomic_store_n(&slot->sequence, n, __ATOMIC_RELEASE);
}

void crashBreadcrumbPushValues(const char *fmt, s64 a, s64 b, s64 c, s64 d, s64 e)
{
	if (!fmt) {
		return;
	}
	crashBreadcrumbInit();
	CrashBc *slot = &s_Ring[s_Head.fetch_add(1) % CRASH_BC_COUNT];
	u32 n = s_Seq.fetch_add(1) + 1;
	slot->timestamp_us = sysGetMicroseconds();
	slot->valuefmt = fmt;
	slot->values[0] = a;
	slot->values[1] = b;
	slot->values[2] = c;
	slot->values[3] = d;
	slot->values[4] = e;
	__atomic_store_n(&slot->sequence, n, __ATOMIC_RELEASE);
}

namespace {

/* Appends to a fixed buffer without stdio or allocation, so the signal-context writer may use it. */
struct BcText {
	char *out;
	size_t cap, len;

	void put(char ch)
	{
		if (len + 1 < cap) {
			out[len++] = ch;
		}
	}
	void digits(u64 v, u32 base)
	{
		char tmp[20];
		s32 k = 0;
		do {
			tmp[k++] = "0123456789abcdef"[v % base];
			v /= base;
		} while (v);
		while (k > 0) {
			put(tmp[--k]);
		}
	}
};

/* A value breadcrumb's text, formatted as printf would. */
void s_formatValues(const CrashBc *slot, char *out, size_t cap)
{
	BcText t{out, cap, 0};
	s32 next = 0;
	for (const char *f = slot->valuefmt; *f; f++) {
		if (f[0] != '%' || !f[1]) {
			t.put(f[0]);
			continue;
		}
		f++;
		if (*f == '%') {
			t.put('%');
			continue;
		}
		// An optional 0 flag and width, for %d and %x.
		const bool zero = *f == '0';
		u32 width = 0;
		while (*f >= '0' && *f <= '9') {
			width = width < 100 ? width * 10 + (u32)(*f - '0') : width;
			f++;
		}
		if (!*f) {
			break;
		}
		const s64 v = next < CRASH_BC_VALUES ? slot->values[next] : 0;
		next++;
		if (*f == 'd' || *f == 'x') {
			const bool neg = *f == 'd' && v < 0;
			const u64 mag = *f == 'x' ? (u64)(u32)v : neg ? (u64)0 - (u64)v : (u64)v;
			const u32 base = *f == 'x' ? 16 : 10;
			u32 len = 1;
			for (u64 rest = mag / base; rest; rest /= base) {
				len++;
			}
			len += neg ? 1 : 0;
			if (!zero) {
				for (u32 k = len; k < width; k++) {
					t.put(' ');
				}
			}
			if (neg) {
				t.put('-');
			}
			if (zero) {
				for (u32 k = len; k < width; k++) {
					t.put('0');
				}
			}
			t.digits(mag, base);
		} else if (*f == 'p') {
			if (v == 0) {
				for (const char *nil = "(nil)"; *nil; nil++) {
					t.put(*nil);
				}
			} else {
				t.put('0');
				t.put('x');
				t.digits((u64)v, 16);
			}
		} else {
			t.put('%');
			t.put(*f);
		}
	}
	out[t.len] = '\0';
}

/* The slot's text: its own, or its values formatted into buf. */
const char *s_slotText(const CrashBc *slot, char *buf, size_t cap)
{
	if (!slot->valuefmt) {
		return slot->text;
	}
	s_formatValues(slot, buf, cap);
	return buf;
}

} // namespace

u32 crashBreadcrumbCount(void)
{
	return s_Seq.load();
}

/* Calls emit(s, slot) for each of the newest `wanted` breadcrumbs still intact. */
template <typename F>
static void s_forRecent(u32 total, u32 wanted, F emit)
{
	for (u32 s = total - wanted + 1; s <= total; s++) {
		const CrashBc *slot = &s_Ring[(s - 1) % CRASH_BC_COUNT];
		if (__atomic_load_n(&slot->sequence, __ATOMIC_ACQUIRE) == s) {
			emit(s, slot);
		}
	}
}

static u32 s_clampWanted(u32 wanted, u32 total)
{
	if (wanted == 0 || wanted > CRASH_BC_COUNT) {
		wanted = CRASH_BC_COUNT;
	}
	return wanted > total ? total : wanted;
}

void crashBreadcrumbDump(FILE *f, u32 entriesWanted)
{
	if (!f || !s_Inited.load()) {
		return;
	}
	u32 total = s_Seq.load();
	if (total == 0) {
		fputs("[breadcrumb ring is empty]\n", f);
		return;
	}
	u32 wanted = s_clampWanted(entriesWanted, total);
	fprintf(f, "[breadcrumb ring: total=%u dumping=%u]\n", total, wanted);
	s_forRecent(total, wanted, [f](u32 s, const CrashBc *slot) {
		char buf[CRASH_BC_TEXT];
		fprintf(f, "  #%u [%u.%06us] %s\n", s, (u32)(slot->timestamp_us / 1000000),
				(u32)(slot->timestamp_us % 1000000), s_slotText(slot, buf, sizeof(buf)));
	});
}

void crashBreadcrumbLogRecent(u32 count)
{
	u32 total = s_Seq.load();
	if (total == 0 || !s_Inited.load()) {
		sysLogPrintf(LOG_NOTE, "CRASH.DIAG: breadcrumb ring empty");
		return;
	}
	u32 wanted = s_clampWanted(count == 0 ? 32 : count, total);
	sysLogPrintf(LOG_NOTE, "CRASH.DIAG: dumping %u of %u breadcrumbs", wanted, total);
	s_forRecent(total, wanted, [](u32 s, const CrashBc *slot) {
		char buf[CRASH_BC_TEXT];
		sysLogPrintf(LOG_NOTE, "CRASH.DIAG: #%u %s", s, s_slotText(slot, buf, sizeof(buf)));
	});
}

/* Walks the ring for the signal-context writer, which may not use stdio. */
extern "C" u32 crashBreadcrumbSnapshot(u32 wanted, void (*emit)(u32 seq, u64 us, const char *text, void *ctx), void *ctx)
{
	if (!s_Inited.load()) {
		return 0;
	}
	u32 total = s_Seq.load();
	if (total == 0) {
		return 0;
	}
	wanted = s_clampWanted(wanted, total);
	s_forRecent(total, wanted, [&](u32 s, const CrashBc *slot) {
		char buf[CRASH_BC_TEXT];
		emit(s, slot->timestamp_us, s_slotText(slot, buf, sizeof(buf)), ctx);
	});
	return total;
}

namespace {

struct CrashThreadStart {
	crash_thread_fn fn;
	void *data;
};

int SDLCALL s_threadEntry(void *arg)
{
	CrashThreadStart start = *(CrashThreadStart *)arg;
	free(arg);
	crashThreadInit();
	return start.fn(start.data);
}

} // namespace

struct SDL_Thread *crashCreateSdlThread(crash_thread_fn fn, const char *name, void *data)
{
	CrashThreadStart *start = (CrashThreadStart *)malloc(sizeof(CrashThreadStart));
	if (!start) {
		return NULL;
	}
	start->fn = fn;
	start->data = data;
	SDL_Thread *t = SDL_CreateThread(s_threadEntry, name, start);
	if (!t) {
		free(start);
	}
	return t;
}

void crashCreateThread(void) {}
void crashSetMessage(const char *string) { (void)string; }
void crashReset(void) {}
void crashAppendChar(char c) { (void)c; }
