/*
 * First-start export of a full-size model set: every model number (0..440),
 * the cartridges, the menu model and every head, body and hand of the base
 * tables, each an extracted copy of an eight-node model of about a thousand
 * triangles, forced so every archive is written, on one thread as the
 * export runs.
 *
 * Reference, in the same run: the single-pass limit of the same archives.
 * Every member of every archive the export wrote is deflated, hashed
 * (SHA-256) and written to a file once, on one thread. The goal is a ratio
 * of at most 3.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <openssl/sha.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "archive_export_limit.h"
#include "assetcatalog_svc.h"
#include "console_model.h"
#include "fs.h"
#include "modarchive.h"
#include "romextract.h"
#include "romimport/romextract_qvmesh.h"
#include "system.h"

using namespace qvtest;

namespace {

/* Eight display-list nodes under a position root, each 32 vertices and 30 four-triangle commands. */
Bytes benchModel()
{
	consolemodel::Builder m;
	const uint32_t def = m.reserve(28, 16);
	const uint32_t root = m.node(2);
	const uint32_t rootData = m.reserve(24);
	m.u16(rootData + 16, 0xFFFF);
	m.u16(rootData + 18, 0xFFFF);
	std::vector<std::pair<uint32_t, uint32_t>> cmds = {{0xC0000000u, 17}, consolemodel::cmdVtx(15), {0x04000000u | 15u << 16 | 15 * 12, 0x04000000u + 15 * 12}};
	for (uint32_t i = 0; i < 30; i++) {
		cmds.push_back({0xB1000000u | ((i * 0x1357u) & 0xFFFF), (0x12345678u * (i + 1)) & 0xFFFFFFFF});
	}
	cmds.push_back({0xB8000000u, 0});
	const uint32_t gdl = m.append(buildConsoleGdl(cmds), 8);
	uint32_t prev = 0, first = 0;
	for (int k = 0; k < 8; k++) {
		const uint32_t n = m.node(24);
		const uint32_t d = m.reserve(24);
		const uint32_t v = m.reserve(32 * 12, 8);
		for (int i = 0; i < 32; i++) {
			m.vtx(v + 12 * (uint32_t)i, (int16_t)(i * 13 + k), (int16_t)(i * 7 - 100), (int16_t)(k * 9), 0, (int16_t)(i * 32),
					(int16_t)(k * 32));
		}
		const uint32_t col = m.reserve(8, 8);
		m.ptr(d, gdl);
		m.ptr(d + 8, col);
		m.ptr(d + 12, v);
		m.u16(d + 16, 32);
		m.u16(d + 18, 1);
		m.u16(d + 22, 2);
		m.link(n, d, root, 0, prev, 0);
		if (prev) {
			m.ptr(prev + 12, n);
		} else {
			first = n;
		}
		prev = n;
	}
	m.ptr(def, root);
	m.u16(def + 14, 1);
	m.f32(def + 16, 1.0f);
	m.link(root, rootData, 0, 0, 0, first);
	m.reserve(4096, 8);
	return m.b;
}

struct Setup {
	std::string base, meshes;
};

Setup &setup()
{
	static Setup s;
	if (!s.base.empty()) {
		return s;
	}
	s.base = archivelimit::startBase("qvmesh_bench");
	fsDataDirEnsure();
	for (s32 m = 0; m <= 440; m++) {
		g_ModelStates[m].fileid = (u16)(100 + m);
	}
	std::vector<qvmesh_work_t> jobs(QVMESH_MAX_JOBS);
	const s32 n = romExtractQvmeshBuildJobs(jobs.data(), QVMESH_MAX_JOBS);
	const Bytes model = benchModel();
	for (s32 i = 0; i < n; i++) {
		char rel[512], full[1024];
		romExtractRelPathForFilenum(jobs[(size_t)i].filenum, rel, sizeof(rel));
		fsFullPath(rel, full, sizeof(full));
		const std::string path = full;
		(void)!system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
		writeBytes(path, model);
	}
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	char full[1024];
	fsFullPath((std::string(dataDir) + "/meshes").c_str(), full, sizeof(full));
	s.meshes = full;
	return s;
}

double exportOnce()
{
	const auto t0 = std::chrono::steady_clock::now();
	romExtractAllQvmesh(1);
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double referenceOnce(const Setup &s, const std::vector<std::vector<u8>> &all)
{
	const std::string dir = s.base + "/reference";
	(void)!system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
	const auto t0 = std::chrono::steady_clock::now();
	for (size_t i = 0; i < all.size(); i++) {
		const std::vector<u8> &m = all[i];
		uLongf len = compressBound(m.size());
		std::vector<u8> z(len);
		compress2(z.data(), &len, m.data(), m.size(), Z_DEFAULT_COMPRESSION);
		u8 digest[SHA256_DIGEST_LENGTH];
		SHA256(m.data(), m.size(), digest);
		FILE *f = fopen((dir + "/m" + std::to_string(i)).c_str(), "wb");
		if (f) {
			fwrite(z.data(), 1, len, f);
			fwrite(digest, 1, sizeof(digest), f);
			fclose(f);
		}
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FirstStartMeshExport(benchmark::State &state)
{
	Setup &s = setup();
	exportOnce(); // warm: folders and files exist as after a first start
	const std::vector<std::vector<u8>> all = archivelimit::members({s.meshes});
	double exportSum = 0, refSum = 0;
	int n = 0;
	for (auto _ : state) {
		const double e = exportOnce();
		const double r = referenceOnce(s, all);
		state.SetIterationTime(e);
		exportSum += e;
		refSum += r;
		n++;
	}
	const double ratio = exportSum / refSum;
	state.counters["members"] = (double)all.size();
	state.counters["export_s"] = exportSum / n;
	state.counters["reference_s"] = refSum / n;
	state.counters["ratio"] = ratio;
	state.counters["limit"] = 3.0;
	benchrow::fromCounters(state, "mesh export, first start", "mesh export, first start", "export_s", "s", "single-pass write-and-hash limit", "reference_s", 3.0);
	printf("mesh export %.4f s, single-pass reference %.4f s (%zu members), ratio %.2f (limit 3)\n", exportSum / n,
			refSum / n, all.size(), ratio);
}
BENCHMARK(BM_FirstStartMeshExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
