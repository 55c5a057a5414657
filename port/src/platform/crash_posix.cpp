/*
 * Fault handlers, POSIX form. A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE)
 * runs on an alternate stack, so a stack overflow can still be reported;
 * every thread the program starts gets its own (crashThreadInit), since an
 * alternate stack belongs to one thread only.
 * The handler writes with async-signal-safe calls only (backtrace() is
 * loaded before any fault, and modules are looked up in a table made
 * outside the handler): a first-chance line
 * with the faulting address, the crash text with a backtrace of at most 32
 * frames and the latest breadcrumbs go to the open log file (or, when no log
 * exists yet, to "logs/game client/qv.crash.log") and to standard error,
 * then the process ends with _exit(1): no exit handler runs, so no setting
 * is saved from a broken state and no message box waits for a click.
 * The log lines still waiting in standard output's buffer are written out
 * first.
 * SIGABRT (a failed stack-protector check, most often) ends with status 3.
 */
#include "crash.h"

#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/ucontext.h>
#include <unistd.h>
#include <atomic>
#include <mutex>

#include "platform.h"
#include "system.h"

extern "C" u32 crashBreadcrumbSnapshot(u32 wanted, void (*emit)(u32 seq, u64 us, const char *text, void *ctx), void *ctx);

s32 g_CrashEnabled = 0;
/* Written by the character tick; read here to say where a crash happened. */
s32 g_ChrLastTickedIndex = -1;
u32 g_ChrTickMaxStackUsed = 0;
uintptr_t g_ChrTickStackBase = 0;

static const int s_FaultSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE };
static struct sigaction s_PrevActions[ARRAYCOUNT(s_FaultSignals)];
static std::atomic<s32> s_FaultFired{0};
static std::atomic<s32> s_AbrtFired{0};
static void *s_MainModuleBase;

/* The handler's own frames (three 8 KiB texts, the backtrace) need room of
 * their own, on every thread. */
#define CRASH_ALTSTACK_SIZE (256 * 1024)

// [SECTION] signal-safe text

struct SafeText {
	char buf[8192];
	size_t len = 0;

	void str(const char *s)
	{
		while (s && *s && len < sizeof(buf) - 1) {
			buf[len++] = *s++;
		}
		buf[len] = '\0';
	}
	void hex(u64 v, s32 minDigits)
	{
		char tmp[17];
		s32 n = 0;
		do {
			tmp[n++] = "0123456789abcdef"[v & 15];
			v >>= 4;
		} while (v && n < 16);
		while (n < minDigits && n < 16) {
			tmp[n++] = '0';
		}
		char out[18];
		for (s32 i = 0; i < n; i++) {
			out[i] = tmp[n - 1 - i];
		}
		out[n] = '\0';
		str(out);
	}
	void ptr(const void *p)
	{
		str("0x");
		hex((u64)(uintptr_t)p, 16);
	}
	void dec(s64 v, s32 minDigits = 0)
	{
		char tmp[24];
		s32 n = 0;
		bool neg = v < 0;
		u64 u = neg ? (u64)(-(v + 1)) + 1 : (u64)v;
		do {
			tmp[n++] = (char)('0' + u % 10);
			u /= 10;
		} while (u);
		while (n < minDigits) {
			tmp[n++] = '0';
		}
		if (neg) {
			tmp[n++] = '-';
		}
		char out[25];
		for (s32 i = 0; i < n; i++) {
			out[i] = tmp[n - 1 - i];
		}
		out[n] = '\0';
		str(out);
	}
	void writeTo(int fd) const
	{
		if (fd >= 0) {
			platWriteAll(fd, buf, len);
		}
	}
};

/* One breadcrumb per write, so a long ring is never cut at a buffer's end:
 * the newest breadcrumbs come last and must reach the file. */
static void s_emitBreadcrumb(u32 seq, u64 us, const char *text, void *ctx)
{
	SafeText t;
	t.str("  #");
	t.dec(seq);
	t.str(" [");
	t.dec((s64)(us / 1000000));
	t.str(".");
	t.dec((s64)(us % 1000000), 6);
	t.str("s] ");
	t.str(text);
	t.str("\n");
	t.writeTo(*(const int *)ctx);
}

/* The log's standard-output copy is buffered by stdio, and _exit drops the
 * buffer: its pending bytes are written out with write(). fflush could
 * block for good on the stream's lock if the fault came while a thread held
 * it; reading the buffer's bounds never blocks (a line being appended at
 * that moment may come out cut, the log file has it whole). */
static void s_writePendingStdout(void)
{
#ifdef __GLIBC__
	const char *base = stdout->_IO_write_base;
	const char *ptr = stdout->_IO_write_ptr;
	if (base && ptr > base && ptr - base <= 1024 * 1024) {
		platWriteAll(1, base, (size_t)(ptr - base));
	}
#endif
}

static void s_writeBreadcrumbs(int fd, u32 wanted)
{
	static const char head[] = "CRASH.DIAG: breadcrumb ring dump follows:\n";
	static const char empty[] = "[breadcrumb ring is empty]\n";
	if (fd < 0) {
		return;
	}
	platWriteAll(fd, head, sizeof(head) - 1);
	if (crashBreadcrumbSnapshot(wanted, s_emitBreadcrumb, &fd) == 0) {
		platWriteAll(fd, empty, sizeof(empty) - 1);
	}
}

// [SECTION] module table

/*
 * The loaded modules' address ranges, read outside any handler (at start-up
 * and whenever a thread starts, after the libraries a window loads), so a
 * handler finds an address's module without the dynamic loader and its
 * lock. Two buffers: a refresh fills the one not published, then publishes
 * it. Frames are written as module base and offset, for offline
 * symbolisation (addr2line), since no symbol lookup is safe in a handler.
 */
struct ModuleRange {
	uintptr_t start, end, base;
};

#define CRASH_MAX_MODULE_RANGES 1024
static ModuleRange s_Modules[2][CRASH_MAX_MODULE_RANGES];
static std::atomic<s32> s_ModuleCount[2];
static std::atomic<s32> s_ModuleCurrent{0};
static std::mutex s_ModuleMutex;

struct ModuleFill {
	ModuleRange *out;
	s32 count;
};

static int s_addModule(struct dl_phdr_info *info, size_t size, void *data)
{
	(void)size;
	ModuleFill *fill = (ModuleFill *)data;
	for (s32 i = 0; i < info->dlpi_phnum && fill->count < CRASH_MAX_MODULE_RANGES; i++) {
		const ElfW(Phdr) *ph = &info->dlpi_phdr[i];
		if (ph->p_type == PT_LOAD) {
			const uintptr_t start = (uintptr_t)info->dlpi_addr + ph->p_vaddr;
			fill->out[fill->count++] = { start, start + ph->p_memsz, (uintptr_t)info->dlpi_addr };
		}
	}
	return 0;
}

static void s_refreshModules(void)
{
	std::lock_guard<std::mutex> lock(s_ModuleMutex);
	const s32 next = 1 - s_ModuleCurrent.load();
	ModuleFill fill = { s_Modules[next], 0 };
	dl_iterate_phdr(s_addModule, &fill);
	s_ModuleCount[next].store(fill.count);
	s_ModuleCurrent.store(next, std::memory_order_release);
}

/* Base of the module holding addr, from the table; null when none holds it. */
static void *s_moduleBase(const void *addr)
{
	const s32 cur = s_ModuleCurrent.load(std::memory_order_acquire);
	const s32 n = s_ModuleCount[cur].load(std::memory_order_acquire);
	for (s32 i = 0; i < n; i++) {
		const ModuleRange &m = s_Modules[cur][i];
		if ((uintptr_t)addr >= m.start && (uintptr_t)addr < m.end) {
			return (void *)m.base;
		}
	}
	return NULL;
}

// [SECTION] the crash text

static void s_crashStackTrace(SafeText &t, u32 code, void *pc)
{
	t.str("EXCEPTION: 0x");
	t.hex(code, 8);
	t.str("\nPC: ");
	t.ptr(pc);
	t.str("\n\nMODULE: [");
	t.ptr(s_moduleBase(pc));
	t.str("]\nMAIN MODULE: [");
	t.ptr(s_MainModuleBase);
	t.str("]\n\nBACKTRACE:\n");

	void *frames[32];
	int n = backtrace(frames, 32);
	for (int i = 0; i < n; i++) {
		t.str("#");
		t.dec(i, 2);
		t.str(": ");
		t.ptr(frames[i]);
		if (void *base = s_moduleBase(frames[i])) {
			t.str(": [");
			t.ptr(base);
			t.str("]+0x");
			t.hex((u64)((uintptr_t)frames[i] - (uintptr_t)base), 1);
		}
		t.str("\n");
	}
	if (n < 2) {
		t.str("no information\n");
	} else if (n == 32) {
		t.str("...\n");
	}
}

static void *s_faultPc(void *uctx)
{
#if defined(__x86_64__)
	return (void *)((ucontext_t *)uctx)->uc_mcontext.gregs[REG_RIP];
#elif defined(__aarch64__)
	return (void *)((ucontext_t *)uctx)->uc_mcontext.pc;
#else
	(void)uctx;
	return NULL;
#endif
}

static void *s_faultSp(void *uctx)
{
#if defined(__x86_64__)
	return (void *)((ucontext_t *)uctx)->uc_mcontext.gregs[REG_RSP];
#elif defined(__aarch64__)
	return (void *)((ucontext_t *)uctx)->uc_mcontext.sp;
#else
	(void)uctx;
	return NULL;
#endif
}

// [SECTION] handlers

static void s_faultHandler(int sig, siginfo_t *info, void *uctx)
{
	s32 expected = 0;
	if (!s_FaultFired.compare_exchange_strong(expected, 1)) {
		_exit(1); // a second fault while the first is reported
	}
	void *pc = s_faultPc(uctx);
	void *sp = s_faultSp(uctx);
	void *base = s_moduleBase(pc);
	u32 code;
	const char *name;
	switch (sig) {
	case SIGILL: code = 0xC000001D; name = "EXCEPTION"; break;
	case SIGFPE: code = 0xC0000094; name = "EXCEPTION"; break;
	default: code = 0xC0000005; name = "ACCESS_VIOLATION"; break;
	}
	(void)info;
	s_writePendingStdout(); // before the report, which stderr may share a terminal with

	int logfd = sysLogGetFd();

	// First-chance text.
	SafeText first;
	first.str("FATAL: ");
	first.str(name);
	first.str(" PC=");
	first.ptr(pc);
	first.str(" (+0x");
	first.hex((u64)((uintptr_t)pc - (uintptr_t)base), 1);
	first.str(") CODE=0x");
	first.hex(code, 8);
	first.str(" MODULE=");
	first.ptr(base);
	first.str(" RSP=");
	first.ptr(sp);
	first.str("\n  chr_slot=");
	first.dec(g_ChrLastTickedIndex);
	first.str(" stack_watermark=");
	first.dec(g_ChrTickMaxStackUsed);
	first.str("\n");
	first.writeTo(logfd);
	first.writeTo(2);

	SafeText head;
	head.str("ERROR: FATAL: Crashed: PC=");
	head.ptr(pc);
	head.str(" CODE=0x");
	head.hex(code, 8);
	head.str("\n");
	head.writeTo(logfd);
	head.writeTo(2);

	SafeText text;
	s_crashStackTrace(text, code, pc);

	int fd = logfd;
	bool ownFd = false;
	if (fd < 0) {
		platMkdir("logs");
		platMkdir("logs/game client");
		fd = platOpenTruncate("logs/game client/qv.crash.log");
		ownFd = fd >= 0;
		if (ownFd) {
			platWriteAll(fd, "Crash!\n\n", 8);
		}
	}
	text.writeTo(fd);
	text.writeTo(2);
	if (fd >= 0) {
		platWriteAll(fd, "\n", 1);
		s_writeBreadcrumbs(fd, 128);
	}
	s_writeBreadcrumbs(2, 128);
	if (ownFd) {
		platClose(fd);
	}
	_exit(1);
}

static void s_sigabrtHandler(int sig)
{
	(void)sig;
	s32 expected = 0;
	if (!s_AbrtFired.compare_exchange_strong(expected, 1)) {
		_exit(3);
	}
	s_writePendingStdout();
	SafeText t;
	t.str("FATAL: SIGABRT caught \xe2\x80\x94 likely __stack_chk_fail (stack canary smashed)\n");
	t.str("  chr_slot_index=");
	t.dec(g_ChrLastTickedIndex);
	t.str(" (-1=not in chraTick)\n");
	if (g_ChrTickStackBase) {
		volatile char here = 0;
		uintptr_t pos = (uintptr_t)&here;
		t.str("  stack_depth_at_crash=");
		t.dec((s64)(g_ChrTickStackBase > pos ? g_ChrTickStackBase - pos : pos - g_ChrTickStackBase));
		t.str(" max_watermark=");
		t.dec(g_ChrTickMaxStackUsed);
		t.str(" base=");
		t.ptr((void *)g_ChrTickStackBase);
		t.str("\n");
	}
	int logfd = sysLogGetFd();
	if (logfd >= 0) {
		t.writeTo(logfd);
		s_writeBreadcrumbs(logfd, 64);
	}
	t.writeTo(2);
	_exit(3);
}

// [SECTION] per-thread alternate stacks

namespace {

/* A thread's alternate signal stack, switched off and unmapped when the thread ends. */
struct ThreadAltStack {
	void *mem = nullptr;
	~ThreadAltStack()
	{
		if (!mem) {
			return;
		}
		stack_t ss;
		memset(&ss, 0, sizeof(ss));
		ss.ss_flags = SS_DISABLE;
		sigaltstack(&ss, NULL);
		munmap(mem, CRASH_ALTSTACK_SIZE);
	}
};

thread_local ThreadAltStack t_AltStack;

} // namespace

s32 crashThreadInit(void)
{
	if (t_AltStack.mem) {
		return 1;
	}
	s_refreshModules(); // libraries loaded since the last thread started
	stack_t cur;
	if (sigaltstack(NULL, &cur) == 0 && (cur.ss_flags & SS_ONSTACK)) {
		return 0; // never swap the stack a handler runs on
	}
	void *mem = mmap(NULL, CRASH_ALTSTACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (mem == MAP_FAILED) {
		return 0;
	}
	stack_t ss;
	memset(&ss, 0, sizeof(ss));
	ss.ss_sp = mem;
	ss.ss_size = CRASH_ALTSTACK_SIZE;
	if (sigaltstack(&ss, NULL) != 0) {
		munmap(mem, CRASH_ALTSTACK_SIZE);
		return 0;
	}
	t_AltStack.mem = mem;
	return 1;
}

s32 crashThreadHasAltStack(void)
{
	stack_t cur;
	return sigaltstack(NULL, &cur) == 0 && !(cur.ss_flags & SS_DISABLE) && cur.ss_size >= CRASH_ALTSTACK_SIZE;
}

// [SECTION] install

void crashInit(void)
{
	crashBreadcrumbInit();
	s_refreshModules();
	s_MainModuleBase = s_moduleBase((void *)&crashInit);

	// backtrace() loads its unwinder on first use; do that now, not in the handler.
	void *warm[2];
	backtrace(warm, 2);

	crashThreadInit();

	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_sigaction = s_faultHandler;
	sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
	sigemptyset(&sa.sa_mask);
	for (size_t i = 0; i < ARRAYCOUNT(s_FaultSignals); i++) {
		sigaction(s_FaultSignals[i], &sa, &s_PrevActions[i]);
	}

	struct sigaction ab;
	memset(&ab, 0, sizeof(ab));
	ab.sa_handler = s_sigabrtHandler;
	ab.sa_flags = SA_ONSTACK;
	sigemptyset(&ab.sa_mask);
	sigaction(SIGABRT, &ab, NULL);

	g_CrashEnabled = 1;
}

void crashShutdown(void)
{
	if (!g_CrashEnabled) {
		return;
	}
	for (size_t i = 0; i < ARRAYCOUNT(s_FaultSignals); i++) {
		sigaction(s_FaultSignals[i], &s_PrevActions[i], NULL);
	}
	g_CrashEnabled = 0;
}
