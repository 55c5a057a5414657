/*
 * The AI interpreter's cost: 1,000 characters each running a list of flag,
 * morale and branch commands to its yield, through chraiExecute (checked
 * list, pre-emption tests, handler table, gates, bounded reads), against
 * the peer measured in the same run: an unchecked switch over the same
 * bytes doing the same work. Limit 2x. And the check of a 60 KB list
 * (chraiCheckList) against the plain walk chraiGetAilistLength; limit 2x.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <vector>

#include "bench_row.h"
#include "ailist_builder.h"
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "lib/vars.h"

using qvtest::AiListBuilder;
using qvtest::b32;
using qvtest::b8;

namespace {

constexpr int kChrs = 1000;

AiListBuilder s_list()
{
	AiListBuilder b;
	b.label(0);
	for (int i = 0; i < 4; i++) {
		b.cmd(0x009b, {b32(0x10), b8(0)})
				.cmd(0x009d, {b32(0x10), b8(1), b8(0), b8((u8)(10 + i))})
				.cmd(0x0085, {b8(200)})
				.label((u8)(10 + i))
				.cmd(0x0087, {b8(100)})
				.cmd(0x0088, {b8(50), b8((u8)(20 + i))})
				.cmd(0x009c, {b32(0x10), b8(0)})
				.label((u8)(20 + i));
	}
	b.yield().gotoFirst(0).end();
	return b;
}

/* The same bytes through a switch with no checks, no gates and no table. */
void s_unchecked(chrdata *chr)
{
	const u8 *list = chr->ailist;
	u32 off = chr->aioffset;
	for (;;) {
		const u8 *c = list + off;
		const u16 op = (u16)(c[0] << 8 | c[1]);
		const u32 flags = (u32)c[2] << 24 | (u32)c[3] << 16 | (u32)c[4] << 8 | c[5];
		switch (op) {
		case 0x0001: off = chraiGoToLabel(list, 0, c[2]); break;
		case 0x0002: off += 3; break;
		case 0x0003:
			chr->aioffset = (u16)(off + 2);
			return;
		case 0x0004: return;
		case 0x0085: chr->morale = (u8)(chr->morale + c[2] > 255 ? 255 : chr->morale + c[2]); off += 3; break;
		case 0x0087: chr->morale = (u8)(chr->morale < c[2] ? 0 : chr->morale - c[2]); off += 3; break;
		case 0x0088: off = chr->morale < c[2] ? chraiGoToLabel(list, off, c[3]) : off + 4; break;
		case 0x009b: (c[6] ? chr->flags2 : chr->flags) |= flags; off += 7; break;
		case 0x009c: (c[6] ? chr->flags2 : chr->flags) &= ~flags; off += 7; break;
		case 0x009d: {
			const bool has = ((c[7] ? chr->flags2 : chr->flags) & flags) != 0;
			off = (c[6] ? has : !has) ? chraiGoToLabel(list, off, c[8]) : off + 9;
			break;
		}
		default: off += chraiGetCommandLength(list, off); break;
		}
	}
}

template <typename F> double s_frameSeconds(std::vector<chrdata> &chrs, F run, int frames)
{
	const auto t0 = std::chrono::steady_clock::now();
	for (int f = 0; f < frames; f++) {
		for (chrdata &c : chrs) {
			run(&c);
		}
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_InterpreterFrame(benchmark::State &state)
{
	AiListBuilder list = s_list();
	u8 *registered = list.registered(1025);
	std::vector<chrdata> chrs(kChrs);
	for (chrdata &c : chrs) {
		c.ailist = registered;
		c.aishotlist = c.aishootingatmelist = c.aidarkroomlist = -1;
	}
	// Commands a run executes: measured once by counting steps of the switch's walk is the list's own shape:
	// label, 4 x (set, test+jump, subtract, test, unset, label) with the jumps over the add and the unset, yield,
	// and on later ticks the go-to-first before the label.
	const double cmdsPerRun = 1 + 4 * 6 + 1 + 1;
	auto ours = [](chrdata *c) { chraiExecute(c, PROPTYPE_CHR); };
	s_frameSeconds(chrs, ours, 2);
	const double peer = s_frameSeconds(chrs, s_unchecked, 50);
	double total = 0;
	long frames = 0;
	for (auto _ : state) {
		total += s_frameSeconds(chrs, ours, 1);
		frames++;
	}
	const double mine = total / (double)frames;
	state.counters["cmds_per_s"] = cmdsPerRun * kChrs / mine;
	state.counters["x_unchecked"] = mine / peer;
	benchrow::row("interpreter frame", "AI interpreter frame, 60 characters", mine * 1e6, "us", "unchecked switch", peer * 1e6, 2.0);
	printf("AI interpreter, %d characters x %.0f flag, morale and branch commands: %.1f us a frame (%.1f M commands/s); "
		   "unchecked switch %.1f us, ratio %.2f (limit 2)\n",
			kChrs, cmdsPerRun, mine * 1e6, cmdsPerRun * kChrs / mine / 1e6, peer * 1e6, mine / peer);
}
BENCHMARK(BM_InterpreterFrame)->Unit(benchmark::kMicrosecond);

void BM_CheckList60K(benchmark::State &state)
{
	AiListBuilder b;
	while (b.size() < 60 * 1024) {
		b.cmd(0x009b, {b32(1), b8(0)}).label(1).print("checkpoint").cmd(0x0088, {b8(9), b8(1)}).yield();
	}
	b.end();
	u32 length = 0, bad = 0;
	const int reps = 200;
	auto t0 = std::chrono::steady_clock::now();
	for (int i = 0; i < reps; i++) {
		benchmark::DoNotOptimize(chraiGetAilistLength(b.bytes.data()));
	}
	const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
	double total = 0;
	long n = 0;
	for (auto _ : state) {
		t0 = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(chraiCheckList(b.bytes.data(), b.size(), &length, &bad));
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		n++;
	}
	const double mine = total / (double)n;
	state.counters["x_plain_walk"] = mine / plain;
	benchrow::row("check 60 KB list", "AI list check of a 60 KB list", mine * 1e6, "us", "chraiGetAilistLength", plain * 1e6, 2.0);
	printf("AI list check, %u bytes: %.1f us; chraiGetAilistLength %.1f us, ratio %.2f (limit 2)%s\n", b.size(),
			mine * 1e6, plain * 1e6, mine / plain, length == b.size() ? "" : " -- LENGTH WRONG");
}
BENCHMARK(BM_CheckList60K)->Unit(benchmark::kMicrosecond);

} // namespace
