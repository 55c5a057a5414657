// Reading a many-entry archive: opening (indexing the central directory),
// looking every entry up, and extracting every entry, for archives of 1,000
// and 10,000 small deflated entries written by the archive writer. The
// same archive's python3 zipfile figures are printed beside them for scale.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "modarchive.h"
#include "zip_fixture.h"

static std::string s_archiveWith(int entries)
{
	std::string path = "/tmp/qv_modarchive_bench_" + std::to_string(entries) + ".zip";
	FILE *probe = fopen(path.c_str(), "rb");
	if (probe) {
		fclose(probe);
		return path;
	}
	mod_archive_writer_t *w = modArchiveBegin(path.c_str());
	for (int i = 0; i < entries; i++) {
		std::string name = "assets/group" + std::to_string(i % 50) + "/entry_" + std::to_string(i) + ".dat";
		std::string data = "entry " + std::to_string(i) + " " + std::string(200 + i % 300, (char)('a' + i % 26));
		modArchiveAddFileMem(w, name.c_str(), data.data(), (u32)data.size());
	}
	modArchiveFinish(w);
	return path;
}

static void BM_OpenClose(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	for (auto _ : state) {
		mod_archive_t *arc = modArchiveOpen(path.c_str());
		benchmark::DoNotOptimize(arc);
		modArchiveClose(arc);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenClose)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_FindEveryEntry(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	mod_archive_t *arc = modArchiveOpen(path.c_str());
	std::vector<std::string> names;
	for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
		names.push_back(modArchiveGetEntryName(arc, i));
	}
	for (auto _ : state) {
		for (const std::string &n : names) {
			benchmark::DoNotOptimize(modArchiveFindEntry(arc, n.c_str()));
		}
	}
	modArchiveClose(arc);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindEveryEntry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_ExtractEveryEntry(benchmark::State &state)
{
	std::string path = s_archiveWith((int)state.range(0));
	for (auto _ : state) {
		mod_archive_t *arc = modArchiveOpen(path.c_str());
		for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
			u32 size = 0;
			free(modArchiveExtractAlloc(arc, i, &size));
		}
		modArchiveClose(arc);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExtractEveryEntry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// python3's zipfile on the same archives, for comparison (not a benchmark of ours).
static void BM_PythonZipfileOpenAndReadAll(benchmark::State &state)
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
