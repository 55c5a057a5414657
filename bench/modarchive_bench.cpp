// Reading a many-entry archive: opening (indexing the central directory),
// looking every entry up, and extracting every entry, for archives of 1,000
// and 10,000 small deflated entries written by the archive writer; and how
// fast an archive whose records share one stream is refused. Each row
// prints its reference beside it and the ratio (ours / reference):
//
//   BM_OpenClose        modArchiveOpen and modArchiveClose (reading and
//                       checking the central directory, building the name
//                       index) against reading the same central directory
//                       from the file and putting every name into a
//                       std::unordered_map<std::string, int>, timed in the
//                       same iterations (a peer, not a goal).
//   BM_FindEveryEntry   modArchiveFindEntry of every name against a
//                       std::unordered_map<std::string, int> of the same
//                       names looked up in the same iterations. Goal: ratio
//                       <= 3 at 1 k and 10 k entries.
//   BM_ExtractEveryEntry  opening the archive and extracting every entry
//                       against the zlib limit: the same entries inflated
//                       and CRC-checked from the archive bytes in memory
//                       (a limit, not a goal).
//   BM_RefuseSharedStream  opening a 115 KB archive whose 80 records read one
//                       stream that inflates to 100 MiB each, and walking it
//                       in memory, against the 10 ms limit. Goal: ratio <= 1.
//   BM_PythonZipfileOpenAndReadAll  python3's zipfile on the same archives,
//                       for scale (a peer, not a goal).
//
// The archives are written below a fresh temporary folder each run (a
// stale file from an older writer would hide its changes), removed at exit.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zlib.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "modarchive.h"
#include "zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string &s_tempDir()
{
	return benchtemp::dir("modarchive_bench");
}

std::string s_archiveWith(int entries)
{
	static std::unordered_map<int, std::string> s_Written;
	auto it = s_Written.find(entries);
	if (it != s_Written.end()) {
		return it->second;
	}
	std::string path = s_tempDir() + "/entries_" + std::to_string(entries) + ".zip";
	mod_archive_writer_t *w = modArchiveBegin(path.c_str());
	for (int i = 0; i < entries; i++) {
		std::string name = "assets/group" + std::to_string(i % 50) + "/entry_" + std::to_string(i) + ".dat";
		std::string data = "entry " + std::to_string(i) + " " + std::string(200 + i % 300, (char)('a' + i % 26));
		modArchiveAddFileMem(w, name.c_str(), data.data(), (u32)data.size());
	}
	if (modArchiveFinish(w) != 0) {
		abort();
	}
	s_Written[entries] = path;
	return path;
}

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

u32 s_le32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

u16 s_le16(const u8 *p)
{
	return (u16)(p[0] | p[1] << 8);
}

// A central directory as the writer leaves it (no comment): its bytes and entry count.
struct CentralDir {
	std::vector<u8> bytes;
	u32 count = 0;
};

bool s_readCentralDir(const std::string &path, CentralDir *out)
{
	FILE *f = fopen(path.c_str(), "rb");
	u8 eocd[22];
	bool ok = f && fseek(f, -22, SEEK_END) == 0 && fread(eocd, 1, 22, f) == 22 && s_le32(eocd) == 0x06054b50u;
	if (ok) {
		out->count = s_le16(eocd + 10);
		out->bytes.resize(s_le32(eocd + 12));
		ok = fseek(f, (long)s_le32(eocd + 16), SEEK_SET) == 0
			&& fread(out->bytes.data(), 1, out->bytes.size(), f) == out->bytes.size();
	}
	if (f) {
		fclose(f);
	}
	return ok;
}

/* Calls fn(name, nameLen, record) for each central record. */
template <class Fn>
void s_forEachRecord(const CentralDir &cd, Fn fn)
{
	const u8 *p = cd.bytes.data();
	for (u32 i = 0; i < cd.count; i++) {
		u16 nlen = s_le16(p + 28);
		fn((const char *)p + 46, nlen, p);
		p += 46 + nlen + s_le16(p + 30) + s_le16(p + 32);
	}
}

void BM_OpenClose(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	double ours = 0, ref = 0;
	for (auto _ : state) {
		Clock::time_point t0 = Clock::now();
		mod_archive_t *arc = modArchiveOpen(path.c_str());
		benchmark::DoNotOptimize(arc);
		modArchiveClose(arc);
		ours += s_since(t0);
		t0 = Clock::now();
		CentralDir cd;
		if (!s_readCentralDir(path, &cd)) {
			state.SkipWithError("the reference could not read the central directory");
			return;
		}
		std::unordered_map<std::string, int> map;
		map.reserve(cd.count);
		int i = 0;
		s_forEachRecord(cd, [&](const char *name, u16 len, const u8 *) { map.emplace(std::string(name, len), i++); });
		benchmark::DoNotOptimize(map.size());
		ref += s_since(t0);
	}
	state.counters["ours_us"] = ours * 1e6 / (double)state.iterations();
	state.counters["ref_us"] = ref * 1e6 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	state.SetItemsProcessed(state.iterations() * state.range(0));
	benchrow::fromCounters(state, __func__, "mod archive open and close", "ours_us", "us", "reading the central directory into a hash map", "ref_us", 2.0);
}
BENCHMARK(BM_OpenClose)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindEveryEntry(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	mod_archive_t *arc = modArchiveOpen(path.c_str());
	std::vector<std::string> names;
	std::unordered_map<std::string, int> map;
	for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
		names.push_back(modArchiveGetEntryName(arc, i));
		map.emplace(names.back(), i);
	}
	double ours = 0, ref = 0;
	for (auto _ : state) {
		Clock::time_point t0 = Clock::now();
		for (const std::string &n : names) {
			benchmark::DoNotOptimize(modArchiveFindEntry(arc, n.c_str()));
		}
		ours += s_since(t0);
		t0 = Clock::now();
		for (const std::string &n : names) {
			benchmark::DoNotOptimize(map.find(n)->second);
		}
		ref += s_since(t0);
	}
	modArchiveClose(arc);
	state.counters["ours_us"] = ours * 1e6 / (double)state.iterations();
	state.counters["ref_us"] = ref * 1e6 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	state.SetItemsProcessed(state.iterations() * state.range(0));
	benchrow::fromCounters(state, __func__, "find every entry of a mod archive", "ours_us", "us", "hash map lookups", "ref_us", 2.0);
}
BENCHMARK(BM_FindEveryEntry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The zlib limit: every entry inflated (raw deflate) and CRC-checked from the bytes in memory.
bool s_zlibExtractAll(const std::string &zip, const CentralDir &cd)
{
	const u8 *z = (const u8 *)zip.data();
	std::vector<u8> out;
	bool ok = true;
	s_forEachRecord(cd, [&](const char *, u16, const u8 *r) {
		u32 usize = s_le32(r + 24);
		const u8 *lfh = z + s_le32(r + 42);
		const u8 *data = lfh + 30 + s_le16(lfh + 26) + s_le16(lfh + 28);
		out.resize(usize ? usize : 1);
		if (s_le16(r + 10) == 0) {
			memcpy(out.data(), data, usize);
		} else {
			z_stream zs{};
			inflateInit2(&zs, -MAX_WBITS);
			zs.next_in = (Bytef *)data;
			zs.avail_in = s_le32(r + 20);
			zs.next_out = out.data();
			zs.avail_out = usize;
			ok = ok && inflate(&zs, Z_FINISH) == Z_STREAM_END;
			inflateEnd(&zs);
		}
		ok = ok && crc32(0, out.data(), usize) == s_le32(r + 16);
	});
	return ok;
}

void BM_ExtractEveryEntry(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	std::string bytes = zipfix::readFile(path);
	CentralDir cd;
	if (!s_readCentralDir(path, &cd)) {
		state.SkipWithError("the reference could not read the central directory");
		return;
	}
	double ours = 0, ref = 0;
	for (auto _ : state) {
		Clock::time_point t0 = Clock::now();
		mod_archive_t *arc = modArchiveOpen(path.c_str());
		for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
			u32 size = 0;
			free(modArchiveExtractAlloc(arc, i, &size));
		}
		modArchiveClose(arc);
		ours += s_since(t0);
		t0 = Clock::now();
		if (!s_zlibExtractAll(bytes, cd)) {
			state.SkipWithError("the zlib reference could not extract the archive");
			return;
		}
		ref += s_since(t0);
	}
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	state.SetItemsProcessed(state.iterations() * state.range(0));
	benchrow::fromCounters(state, __func__, "extract every entry of a mod archive", "ours_ms", "ms", "zlib extraction limit", "ref_ms", 1.5);
}
BENCHMARK(BM_ExtractEveryEntry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RefuseSharedStream(benchmark::State &state)
{
	std::vector<std::string> twins;
	for (int i = 1; i < 80; i++) {
		twins.push_back("payload" + std::to_string(i) + ".dat");
	}
	std::string bytes = zipfix::sharedStream("payload0.dat", std::string(100u << 20, '\0'), twins);
	std::string path = s_tempDir() + "/shared.zip";
	zipfix::writeFile(path, bytes);
	double worst = 0;
	for (auto _ : state) {
		Clock::time_point t0 = Clock::now();
		mod_archive_t *arc = modArchiveOpen(path.c_str());
		s32 walk = modArchiveMemForEachEntry(bytes.data(), (u32)bytes.size(),
			[](const char *, u32, void *) -> s32 { return 0; }, nullptr);
		double t = s_since(t0);
		worst = t > worst ? t : worst;
		if (arc || walk != MODARCHIVE_ERR_FORMAT) {
			state.SkipWithError("the archive was not refused");
			modArchiveClose(arc);
			return;
		}
	}
	state.counters["archive_kb"] = (double)bytes.size() / 1000.0;
	state.counters["inflates_gib"] = 80.0 * 100.0 / 1024.0;
	state.counters["worst_ms"] = worst * 1e3;
	state.counters["ref_ms"] = 10.0;
	state.counters["ratio"] = worst * 1e3 / 10.0;
	benchrow::fromCounters(state, __func__, "worst refusal of an archive sharing one stream", "worst_ms", "ms", "limit 10 ms", "ref_ms", 1.0);
}
BENCHMARK(BM_RefuseSharedStream)->Iterations(20)->Unit(benchmark::kMillisecond);

// python3's zipfile on the same archives, for comparison (not a benchmark of ours).
void BM_PythonZipfileOpenAndReadAll(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	std::string out;
	for (auto _ : state) {
		zipfix::shell("python3 -c \"import zipfile,time,sys\n"
		              "t=time.perf_counter()\nz=zipfile.ZipFile('" + path + "')\nt1=time.perf_counter()\n"
		              "[z.read(i) for i in z.infolist()]\nt2=time.perf_counter()\n"
		              "print('%d %d' % ((t1-t)*1e6, (t2-t1)*1e6))\"", &out);
	}
	long openUs = 0;
	long readUs = 0;
	sscanf(out.c_str(), "%ld %ld", &openUs, &readUs);
	state.counters["py_open_us"] = (double)openUs;
	state.counters["py_read_all_us"] = (double)readUs;
}
BENCHMARK(BM_PythonZipfileOpenAndReadAll)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
