// One frame's messages through the message buffer and the dispatcher,
// against an unchecked reader and writer of the same fields in the same
// run: 256 move-shaped messages written and read back (u8 id, two u32, ten
// f32, a coordinate, an s8, a 12-character string), and 256 messages
// through the client dispatcher. Prints both times, the ratio (the goal is
// at most 3) and the allocations made per message (the goal is none).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "bench_row.h"
#include "net.h"
#include "netmsg.h"

// glibc's own allocator, reached by its internal name so that the malloc defined below can forward
// to it without calling itself.
extern "C" void *__libc_malloc(size_t);
static std::atomic<u64> s_Mallocs{0};
// Replaces malloc for the whole program, so calls from libraries and other threads count too. The
// total is never reset; the benchmarks subtract a reading taken before the measured part from one
// taken after it.
extern "C" void *malloc(size_t n)
{
	s_Mallocs.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(n);
}

namespace {

constexpr int kMsgs = 256;
constexpr u8 kId = 32;
const char kWeapon[] = "base:falcon2";

struct Move {
	u32 tick, ucmd;
	f32 f[10];
	coord pos;
	s8 weaponnum;
	char weapon[64];
};

void fill(Move *m, int i)
{
	m->tick = (u32)i * 7;
	m->ucmd = 0x18F;
	for (int k = 0; k < 10; k++) {
		m->f[k] = (f32)(i + k) * 0.5f;
	}
	m->pos.x = 1.0f;
	m->pos.y = 2.0f;
	m->pos.z = (f32)i;
	m->weaponnum = (s8)(i & 7);
	// sizeof counts the terminating NUL, so 13 bytes are copied and strlen in writeRaw finds its
	// end.
	memcpy(m->weapon, kWeapon, sizeof(kWeapon));
}

// Field order and widths must match readChecked, writeRaw and readRaw, because the benchmark
// compares the two encodings byte for byte. One message takes 1 + 4 + 4 + 40 + 12 + 1 + 2 + 13 =
// 77 bytes, so a frame of 256 takes 19,712, which has to fit in NET_MSG_SIZE.
void writeChecked(netbuf *b, const Move *m)
{
	netbufWriteU8(b, kId);
	netbufWriteU32(b, m->tick);
	netbufWriteU32(b, m->ucmd);
	for (f32 v : m->f) {
		netbufWriteF32(b, v);
	}
	netbufWriteCoord(b, &m->pos);
	netbufWriteS8(b, m->weaponnum);
	netbufWriteStr(b, m->weapon);
}

u32 readChecked(netbuf *b, Move *m)
{
	netbufReadU8(b);
	m->tick = netbufReadU32(b);
	m->ucmd = netbufReadU32(b);
	for (f32 &v : m->f) {
		v = netbufReadF32(b);
	}
	netbufReadCoord(b, &m->pos);
	m->weaponnum = netbufReadS8(b);
	const char *s = netbufReadStr(b);
	// On a null string the weapon keeps its earlier content; the buffer's error flag is what the
	// caller looks at.
	if (s) {
		snprintf(m->weapon, sizeof(m->weapon), "%s", s);
	}
	return b->error;
}

/* The reference: the same bytes with no bounds, no flag, no NUL check. */
u8 *writeRaw(u8 *p, const Move *m)
{
	*p++ = kId;
	memcpy(p, &m->tick, 4), p += 4;
	memcpy(p, &m->ucmd, 4), p += 4;
	memcpy(p, m->f, 40), p += 40;
	memcpy(p, &m->pos, 12), p += 12;
	*p++ = (u8)m->weaponnum;
	// The length on the wire includes the NUL: 13 for the 12-character name. readRaw needs both,
	// the NUL to end its %s and the length to step to the next message.
	const u16 len = (u16)(strlen(m->weapon) + 1);
	memcpy(p, &len, 2), p += 2;
	memcpy(p, m->weapon, len), p += len;
	return p;
}

const u8 *readRaw(const u8 *p, Move *m)
{
	p++;
	memcpy(&m->tick, p, 4), p += 4;
	memcpy(&m->ucmd, p, 4), p += 4;
	memcpy(m->f, p, 40), p += 40;
	memcpy(&m->pos, p, 12), p += 12;
	m->weaponnum = (s8)*p++;
	u16 len;
	memcpy(&len, p, 2), p += 2;
	snprintf(m->weapon, sizeof(m->weapon), "%s", (const char *)p);
	return p + len;
}

using Clock = std::chrono::steady_clock;

// Both times and the allocation count are sums over all iterations, so each is divided by
// iterations times 256 to give a figure per message.
void report(benchmark::State &state, double checkedNs, double rawNs, u64 mallocs)
{
	const double n = (double)state.iterations() * kMsgs;
	state.counters["ns_per_msg"] = checkedNs / n;
	state.counters["ref_ns_per_msg"] = rawNs / n;
	state.counters["ratio"] = rawNs > 0 ? checkedNs / rawNs : 0;
	state.counters["allocs_per_msg"] = (double)mallocs / n;
	state.SetLabel("reference: unchecked reader/writer of the same fields; goal ratio <= 3, 0 allocations");
}

void BM_EncodeDecodeFrame(benchmark::State &state)
{
	std::vector<Move> in(kMsgs), out(kMsgs);
	for (int i = 0; i < kMsgs; i++) {
		fill(&in[i], i);
	}
	static u8 mem[NET_MSG_SIZE];
	static u8 raw[NET_MSG_SIZE];
	double checkedNs = 0, rawNs = 0;
	u64 mallocs = 0;
	for (auto _ : state) {
		const u64 m0 = s_Mallocs.load();
		const auto t0 = Clock::now();
		// Built anew each iteration, so writing starts at the front of mem with the position and
		// error fields at zero.
		netbuf b = {mem, sizeof(mem), 0, 0, 0};
		for (int i = 0; i < kMsgs; i++) {
			writeChecked(&b, &in[i]);
		}
		// Reading is limited to the b.wp bytes just written, not the whole of mem.
		netbufStartReadData(&b, mem, b.wp);
		for (int i = 0; i < kMsgs; i++) {
			readChecked(&b, &out[i]);
		}
		benchmark::DoNotOptimize(out.data());
		const auto t1 = Clock::now();
		mallocs += s_Mallocs.load() - m0;
		u8 *p = raw;
		for (int i = 0; i < kMsgs; i++) {
			p = writeRaw(p, &in[i]);
		}
		benchmark::DoNotOptimize(raw);
		const u8 *q = raw;
		for (int i = 0; i < kMsgs; i++) {
			q = readRaw(q, &out[i]);
		}
		benchmark::DoNotOptimize(out.data());
		const auto t2 = Clock::now();
		checkedNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
		rawNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count();
		// p still points past the last raw message, so only the bytes written this iteration are
		// compared. Without this check the ratio could set two different encodings against each
		// other.
		if (b.error || memcmp(mem, raw, (size_t)(p - raw)) != 0) {
			state.SkipWithError("checked and unchecked bytes differ");
			break;
		}
	}
	report(state, checkedNs, rawNs, mallocs);
	benchrow::fromCounters(state, __func__, "encode and decode a frame of moves", "ns_per_msg", "ns", "unchecked reader/writer", "ref_ns_per_msg", 3.0);
}
BENCHMARK(BM_EncodeDecodeFrame);

/* The client dispatcher over a packet of SVC_ADMIN messages with empty
 * text (read in place, nothing logged), against a loop that reads the same
 * id, byte and string with no checks. */
void BM_DispatchFrame(benchmark::State &state)
{
	std::vector<u8> packet;
	for (int i = 0; i < kMsgs; i++) {
		// Five bytes a message: the id, one byte, the length 1 as a little-endian u16, and the
		// lone NUL of an empty string. The packet is 1,280 bytes.
		packet.insert(packet.end(), {SVC_ADMIN, (u8)i, 1, 0, 0});
	}
	g_NetMode = NETMODE_CLIENT;
	netclient *cl = &g_NetClients[NET_LOCAL_RECORD];
	g_NetLocalClient = cl;
	cl->state = CLSTATE_LOBBY;
	double checkedNs = 0, rawNs = 0;
	u64 mallocs = 0;
	u32 sink = 0;
	for (auto _ : state) {
		const u64 m0 = s_Mallocs.load();
		const auto t0 = Clock::now();
		// Rewinds the client's input to the start of the same packet, since the previous iteration
		// read it to the end.
		netbufStartReadData(&cl->in, packet.data(), (u32)packet.size());
		netClientEvReceive(cl);
		benchmark::DoNotOptimize(cl->in.rp);
		const auto t1 = Clock::now();
		mallocs += s_Mallocs.load() - m0;
		const u8 *p = packet.data();
		const u8 *end = p + packet.size();
		// Each pass advances 1 + 1 + 2 + 1 = 5 bytes, so p lands exactly on end after 256
		// messages.
		while (p < end) {
			switch (*p++) {
			case SVC_ADMIN: {
				sink += *p++;
				u16 len;
				memcpy(&len, p, 2);
				p += 2;
				benchmark::DoNotOptimize((const char *)p);
				p += len;
				break;
			}
			default:
				p = end;
			}
		}
		benchmark::DoNotOptimize(sink);
		const auto t2 = Clock::now();
		checkedNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
		rawNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count();
		// A dispatcher that gave up partway would look fast, so the read position must have
		// reached the packet's full size.
		if (cl->in.error || cl->in.rp != packet.size()) {
			state.SkipWithError("the dispatcher stopped early");
			break;
		}
	}
	report(state, checkedNs, rawNs, mallocs);
	// Mode and local client are globals, put back so that code run later in this process does not
	// find itself in client mode.
	g_NetMode = NETMODE_NONE;
	g_NetLocalClient = nullptr;
	benchrow::fromCounters(state, __func__, "client dispatch of admin messages", "ns_per_msg", "ns", "unchecked reads", "ref_ns_per_msg", 3.0);
}
BENCHMARK(BM_DispatchFrame);

} // namespace
