// The match manifest at its limit: building, serialising, deserialising and
// diffing two 4,096-entry manifests, and the session catalog's wire id of
// the last of 4,096 entries. Each is measured beside a plain version of the
// same work over a hash set (entries in a vector, ids in an
// std::unordered_set, the diff over sets of hashes) in the same run, and
// the ratio printed; the goal is a ratio of at most 2.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"
#include "manifest.h"
#include "net_internal.h"
#include "system.h"

namespace {

// Each benchmark follows one path: Setup readies the global state, ids makes the names, build
// turns them into a manifest, and timeNs times the manifest code and its reference one after the
// other inside the same iteration. The timings are assigned rather than summed, so report gets the
// means of the last iteration only. In the wire benchmark the steps depend on each other, since
// the bytes the serialiser leaves in the buffer are the input of both deserialisers.
constexpr s32 kN = 4096;

std::vector<std::string> ids(const char *prefix)
{
	std::vector<std::string> v;
	for (s32 i = 0; i < kN; i++) {
		// The names are distinct and in index order, "bench:a_0" to "bench:a_4095", so back() is
		// the entry added last.
		v.push_back(std::string(prefix) + std::to_string(i));
	}
	return v;
}

struct Ref {
	std::vector<match_manifest_entry_t> entries;
	std::unordered_set<std::string> seen;
	void add(const std::string &id)
	{
		// A repeated id leaves the first entry in place and adds nothing.
		if (!seen.insert(id).second) {
			return;
		}
		match_manifest_entry_t e{};
		snprintf(e.id, sizeof(e.id), "%s", id.c_str());
		// Hashes the id as stored, after snprintf has cut it to the field's size, while the set
		// above compares the full string.
		e.net_hash = manifestFnv1a(e.id);
		e.type = MANIFEST_TYPE_MODEL;
		e.slot_index = MANIFEST_SLOT_MATCH;
		entries.push_back(e);
	}
};

// Returns the mean nanoseconds per call; the cost of calling through std::function falls on both
// sides alike. reps must not be zero.
double timeNs(const std::function<void()> &fn, s32 reps)
{
	const auto t0 = std::chrono::steady_clock::now();
	for (s32 i = 0; i < reps; i++) {
		fn();
	}
	return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count()
		/ reps;
}

// Takes both times in nanoseconds and shows microseconds. A second call on the same state
// overwrites the counters and label, but still adds its own row and printed line.
void report(benchmark::State &state, const char *what, double ours, double ref)
{
	state.counters["us"] = ours / 1e3;
	state.counters["ref_us"] = ref / 1e3;
	state.counters["ratio"] = ours / ref;
	benchrow::row(what, std::string("match manifest: ") + what, ours / 1e3, "us", "hash-set version", ref / 1e3, 2.0);
	state.SetLabel("reference: the same work over a hash set; goal ratio <= 2");
	printf("%s: %.1f us, hash-set version %.1f us, ratio %.2f\n", what, ours / 1e3, ref / 1e3, ours / ref);
}

void build(match_manifest_t *m, const std::vector<std::string> &v)
{
	// Clearing first lets the timed repetitions reuse one manifest without piling up entries.
	manifestClear(m);
	for (const std::string &id : v) {
		manifestAddEntry(m, id.c_str(), MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	}
	manifestComputeHash(m);
}

struct Setup {
	Setup()
	{
		sysLogSetVerbose(0);
		assetCatalogInit();
		manifestSetMaxEntries(MANIFEST_MAX_ENTRIES);
	}
};

void BM_ManifestBuild(benchmark::State &state)
{
	Setup s;
	const std::vector<std::string> a = ids("bench:a_");
	match_manifest_t m{};
	double ours = 0, ref = 0;
	for (auto _ : state) {
		ours = timeNs([&] { build(&m, a); }, 5);
		ref = timeNs(
			[&] {
				Ref r;
				for (const std::string &id : a) {
					r.add(id);
				}
				benchmark::DoNotOptimize(r.entries.data());
			},
			5);
	}
	report(state, "build 4,096 entries", ours, ref);
	manifestFree(&m);
}

void BM_ManifestWire(benchmark::State &state)
{
	Setup s;
	const std::vector<std::string> a = ids("bench:a_");
	match_manifest_t m{};
	build(&m, a);
	// The longest id here has 12 characters, so a record takes at most 4 + 13 = 17 bytes and 4,096
	// of them stay below 70 KB.
	std::vector<u8> data(1 << 20);
	double ser = 0, serRef = 0, des = 0, desRef = 0;
	for (auto _ : state) {
		netbuf b{};
		ser = timeNs(
			[&] {
				// Starts each repetition with a fresh write position; b lives outside the lambda
				// so that the final length can be read from it.
				b = netbuf{data.data(), (u32)data.size(), 0, 0, 0};
				manifestSerialize(&b, &m);
			},
			5);
		const u32 len = b.wp;
		std::vector<u8> out(len);
		serRef = timeNs(
			[&] {
				// Skips a two-byte header. "bench:a_0" gives n = 10 with its terminator, so its
				// record fills bytes 2 to 15 and the next starts at 16.
				size_t p = 2;
				for (s32 i = 0; i < m.num_entries; i++) {
					const match_manifest_entry_t &e = m.entries[i];
					const size_t n = strlen(e.id) + 1;
					out[p] = e.type;
					out[p + 1] = e.slot_index;
					out[p + 2] = (u8)n;
					out[p + 3] = (u8)(n >> 8);
					memcpy(&out[p + 4], e.id, n);
					p += 4 + n;
				}
				benchmark::DoNotOptimize(out.data());
			},
			5);
		match_manifest_t back{};
		des = timeNs(
			[&] {
				manifestClear(&back);
				netbuf r;
				netbufStartReadData(&r, data.data(), len);
				manifestDeserialize(&r, &back);
			},
			5);
		manifestFree(&back);
		desRef = timeNs(
			[&] {
				Ref r;
				size_t p = 2;
				while (p + 4 <= len) {
					const size_t n = data[p + 2] | data[p + 3] << 8;
					// The stored length counts the terminator, hence n - 1.
					r.add(std::string((const char *)&data[p + 4], n - 1));
					p += 4 + n;
				}
				benchmark::DoNotOptimize(r.entries.data());
			},
			5);
	}
	report(state, "serialise 4,096 entries", ser, serRef);
	report(state, "deserialise 4,096 entries", des, desRef);
	manifestFree(&m);
}

void BM_ManifestDiff(benchmark::State &state)
{
	Setup s;
	match_manifest_t a{}, b{};
	build(&a, ids("bench:a_"));
	std::vector<std::string> half = ids("bench:a_");
	for (s32 i = 0; i < kN / 2; i++) {
		// Replacing the first half leaves 2,048 ids shared, 2,048 only in b and 2,048 only in a,
		// so keep, load and unload all get work.
		half[i] = "bench:b_" + std::to_string(i);
	}
	build(&b, half);
	manifest_diff_t d{};
	double ours = 0, ref = 0;
	for (auto _ : state) {
		ours = timeNs([&] { manifestDiff(&a, &b, &d); }, 5);
		ref = timeNs(
			[&] {
				std::unordered_set<u32> ha, hb;
				for (s32 i = 0; i < a.num_entries; i++) {
					ha.insert(a.entries[i].net_hash);
				}
				for (s32 i = 0; i < b.num_entries; i++) {
					hb.insert(b.entries[i].net_hash);
				}
				std::vector<const match_manifest_entry_t *> load, keep, unload;
				for (s32 i = 0; i < b.num_entries; i++) {
					(ha.count(b.entries[i].net_hash) ? keep : load).push_back(&b.entries[i]);
				}
				for (s32 i = 0; i < a.num_entries; i++) {
					if (!hb.count(a.entries[i].net_hash)) {
						unload.push_back(&a.entries[i]);
					}
				}
				benchmark::DoNotOptimize(load.data());
			},
			5);
	}
	report(state, "diff two 4,096-entry manifests", ours, ref);
	manifestDiffFree(&d);
	manifestFree(&a);
	manifestFree(&b);
}

void BM_SessionCatalogLastId(benchmark::State &state)
{
	Setup s;
	const std::vector<std::string> a = ids("bench:a_");
	match_manifest_t m{};
	build(&m, a);
	sessionCatalogBuild(&m);
	std::unordered_map<std::string, u16> ref;
	for (s32 i = 0; i < kN; i++) {
		ref.emplace(a[i], (u16)(i + 1));
	}
	// Points into a, which must stay unchanged while the lookups run.
	const char *last = a.back().c_str();
	double ours = 0, refNs = 0;
	for (auto _ : state) {
		// One lookup is too short for the clock, so 10,000 are averaged.
		ours = timeNs([&] { benchmark::DoNotOptimize(sessionCatalogGetId(last)); }, 10000);
		// The key string is built inside the timed part because both sides start from a C string.
		// The id is known to be in the map, so find needs no end check.
		refNs = timeNs([&] { benchmark::DoNotOptimize(ref.find(std::string(last))->second); }, 10000);
	}
	report(state, "session catalog id of the last of 4,096", ours, refNs);
	// The catalog was built from m, so it is reset before m is freed.
	sessionCatalogReset();
	manifestFree(&m);
}

// Three iterations of five repetitions run the timed work 15 times.
BENCHMARK(BM_ManifestBuild)->Iterations(3);
BENCHMARK(BM_ManifestWire)->Iterations(3);
BENCHMARK(BM_ManifestDiff)->Iterations(3);
BENCHMARK(BM_SessionCatalogLastId)->Iterations(3);

} // namespace
