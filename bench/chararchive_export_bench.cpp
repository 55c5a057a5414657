/*
 * The five character exporters on a full-size set, on a boot pool of 16
 * workers: heads, bodies and characters over the base tables (each head,
 * body and hand file with a mesh archive of about 40 KB on disk), the 110
 * weapon animation lists, and a segment of 1,207 character animations
 * (twenty parts of 16-bit translation and packed rotation, 20 to 59
 * frames, some with header tails).
 *
 * First start (forced, every archive written). Reference, in the same run:
 * the single-pass limit of the same archives, each member deflated, hashed
 * (SHA-256) and written once on the same 16 workers. Goal: ratio <= 3.
 *
 * Later start (nothing forced, nothing written: stamps and probes).
 * Reference, in the same run: opening each archive of the five folders once
 * and reading its central directory, on the same workers. Goal: ratio <= 2.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_row.h"
#include "anim_fixture.h"
#include "archive_export_limit.h"
#include "asset_archive_writer.h"
#include "assetcatalog_base.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "modarchive.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport/romextract_qvanimchr.h"
#include "romimport/romextract_qvmesh.h"
#include "system.h"

using namespace qvtest;

namespace {

struct Setup {
	std::string base;
	std::vector<std::string> dirs; // full paths of the five exporters' folders
	std::vector<u8> segment;
};

/* A mesh archive as the mesh exporter leaves it: descriptor, manifest and an OBJ text of about 40 KB. */
void putMesh(u16 filenum, const char *hint)
{
	if (filenum == 0) {
		return;
	}
	qvmesh_work_t job{};
	job.filenum = filenum;
	snprintf(job.hint, sizeof(job.hint), "%s", hint);
	char id[128], name[160], dataDir[FS_PATH_MAX], full[FS_PATH_MAX + 200];
	romExtractQvmeshJobId(&job, id, sizeof(id));
	fsIdToFileName(id, name, sizeof(name));
	fsDataDir(dataDir, sizeof(dataDir));
	fsFullPath((std::string(dataDir) + "/meshes/" + name + ".qvmesh").c_str(), full, sizeof(full));
	std::string obj;
	for (int i = 0; i < 700; i++) {
		char line[96];
		snprintf(line, sizeof(line), "v %d.%03d %d.%03d %d.%03d\nf %d %d %d\n", i % 97, (i * 37) % 1000, filenum % 50,
				(i * 11) % 1000, i % 13, (i * 7) % 1000, i + 1, i + 2, i + 3);
		obj += line;
	}
	mod_archive_writer_t *zip = modArchiveBegin(full);
	static thread_local asset_archive_writer w;
	assetArchiveWriterInit(&w, zip, "mesh", id);
	const std::string ini = std::string("[model]\ncatalog_id = ") + id + "\n";
	const std::string manifest =
			std::string("{\n  \"qv_kind\": \"mesh\",\n  \"qv_schema_version\": 1,\n  \"id\": \"") + id + "\"\n}\n";
	assetArchiveWriterAddDescriptor(&w, "mesh.ini", ini.data(), (u32)ini.size());
	assetArchiveWriterAddManifestJson(&w, manifest.data(), (u32)manifest.size());
	assetArchiveWriterAddPublicMem(&w, "model.obj", obj.data(), (u32)obj.size(), "geometry");
	assetArchiveWriterFinishMetadata(&w);
	modArchiveFinish(zip);
}

/* 1,207 animations laid out as the import leaves the segment: frame region, then the native table. */
std::vector<u8> fullSegment()
{
	AnimSegmentBuilder b;
	b.add(AnimDesc());
	for (int i = 1; i < QVANIM_CHR_MAX_ANIMS; i++) {
		AnimDesc d;
		d.framelen = i % 3 ? 16 : 12;
		d.parts.push_back(animPartTR(8, 10, 0x40, 0x100));
		for (int p = 1; p < 20; p++) {
			d.parts.push_back(animPartR(10, (uint16_t)(p * 0x321)));
		}
		const int frames = 20 + i % 40;
		d.frames.assign((size_t)frames, std::vector<AnimPartFrame>(d.parts.size()));
		for (int f = 0; f < frames; f++) {
			for (size_t p = 0; p < d.parts.size(); p++) {
				for (int a = 0; a < 3; a++) {
					d.frames[(size_t)f][p].rot[a] = (uint32_t)(f * 13 + (int)p * 7 + a * 100 + i) & 0x3FF;
					d.frames[(size_t)f][p].trans[a] = (uint32_t)(f + a) & 0xFF;
				}
			}
		}
		if (i % 10 == 0) {
			d.flags = 0x08;
			d.cutRanges = { { 2, 4 } };
			d.skippedFrames = { 1 };
			d.numframes = (uint16_t)frames;
		}
		b.add(d);
	}
	const AnimSegment s = b.build();
	std::vector<u8> seg(s.bytes.begin(), s.bytes.begin() + (long)s.tableOffset);
	const size_t table = seg.size();
	seg.resize(table + QVANIM_CHR_TABLE_LEN, 0);
	const u32 count = (u32)s.rows.size();
	memcpy(&seg[table], &count, 4);
	for (size_t i = 0; i < s.rows.size(); i++) {
		const AnimRow &r = s.rows[i];
		const animtableentry e = { r.numframes, r.bytesperframe, r.data, r.headerlen, r.framelen, r.flags };
		memcpy(&seg[table + 4 + i * 12], &e, 12);
	}
	return seg;
}

Setup &setup()
{
	static Setup s;
	if (!s.base.empty()) {
		return s;
	}
	s.base = archivelimit::startBase("chararchive_export_bench");
	fsDataDirEnsure();
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	for (const char *folder : { "meshes", "heads", "bodies", "characters", "animations" }) {
		char full[FS_PATH_MAX + 32];
		const std::string rel = std::string(dataDir) + "/" + folder;
		fsCreateDir(rel.c_str());
		fsFullPath(rel.c_str(), full, sizeof(full));
		if (strcmp(folder, "meshes") != 0) {
			s.dirs.push_back(full);
		}
	}
	for (s32 i = 0; i < g_HeadDataCount; i++) {
		putMesh(g_HeadData[i].filenum, "");
	}
	for (s32 i = 0; i < g_BodyDataCount; i++) {
		putMesh(g_BodyData[i].filenum, "");
		putMesh(g_BodyData[i].handfilenum, "hand");
	}
	s.segment = fullSegment();
	romfile *seg = romdataGetSeg("animations");
	seg->data = s.segment.data();
	seg->size = (u32)s.segment.size();
	configSetFromString("Boot.WorkerThreads", "16");
	bootPoolInit();
	return s;
}

void exportAll(s32 force)
{
	romExtractAllQvhead(force);
	romExtractAllQvbody(force);
	romExtractAllQvcharacter(force);
	romExtractAllQvanim(force);
	romExtractAllQvanimChr(force);
}

struct OpenPass {
	std::vector<std::string> paths;
};

void openItem(s32 i, void *arg)
{
	const OpenPass *p = (const OpenPass *)arg;
	mod_archive_t *a = modArchiveOpen(p->paths[(size_t)i].c_str());
	if (a) {
		benchmark::DoNotOptimize(modArchiveGetEntryCount(a));
		modArchiveClose(a);
	}
}

void BM_FirstStartCharacterExports(benchmark::State &state)
{
	Setup &s = setup();
	archivelimit::run(state, "character exporters", [] { exportAll(1); }, s.dirs, s.base + "/reference", true);
}
BENCHMARK(BM_FirstStartCharacterExports)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LaterStartCharacterProbes(benchmark::State &state)
{
	Setup &s = setup();
	exportAll(0); // everything current, as after a first start
	OpenPass pass;
	for (const std::string &dir : s.dirs) {
		DIR *d = opendir(dir.c_str());
		for (dirent *e; d && (e = readdir(d));) {
			if (e->d_name[0] != '.') {
				pass.paths.push_back(dir + "/" + e->d_name);
			}
		}
		if (d) {
			closedir(d);
		}
	}
	double probeSum = 0, refSum = 0;
	int n = 0;
	for (auto _ : state) {
		const double e = archivelimit::timed([] { exportAll(0); });
		const double r = archivelimit::timed(
				[&pass] { bootPoolForRangeBlocking(0, (s32)pass.paths.size(), openItem, &pass); });
		state.SetIterationTime(e);
		probeSum += e;
		refSum += r;
		n++;
	}
	const double ratio = probeSum / refSum;
	state.counters["archives"] = (double)pass.paths.size();
	state.counters["probe_s"] = probeSum / n;
	state.counters["reference_s"] = refSum / n;
	state.counters["ratio"] = ratio;
	state.counters["limit"] = 2.0;
	benchrow::fromCounters(state, "character probes, later start", "character archive probes, later start", "probe_s", "s", "opening the same archives", "reference_s", 2.0);
	printf("character exporters later start %.4f s, open-and-read-directory reference %.4f s (%zu archives), ratio %.2f "
		   "(limit 2)\n",
			probeSum / n, refSum / n, pass.paths.size(), ratio);
}
BENCHMARK(BM_LaterStartCharacterProbes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
