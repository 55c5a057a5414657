/*
 * First-start export of a bank of 1,467 sounds (sixteen varied ADPCM and
 * raw waves, the rest one tiny raw wave) in both walks and of 48 songs,
 * on a boot pool of 16 workers, forced so every archive is written.
 *
 * Reference, in the same run: the single-pass limit of the same archives.
 * Every member of every archive the export wrote is deflated, hashed
 * (SHA-256) and written to a file once, on the same 16 workers. The goal is
 * a ratio of at most 3.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <openssl/sha.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "modarchive.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvaudio.h"
#include "romextract_qvsong.h"
#include "system.h"

using namespace qvtest;

namespace {

SoundBankDesc benchBank()
{
	SoundBankDesc s;
	for (int p = 0; p < 3; p++) {
		SbBook b;
		b.order = p == 1 ? 1 : 2;
		b.npredictors = p == 2 ? 8 : 2;
		for (int i = 0; i < b.order * b.npredictors * 8; i++) {
			b.entries.push_back((int16_t)((i * 1237 + p * 331) % 3000 - 1500));
		}
		s.books.push_back(b);
	}
	s.waves = { { 0x0000, 9 * 400, 0, 0, -1, 0 }, { 0x1000, 9 * 300, 0, 0, -1, 1 }, { 0x2000, 9 * 500, 0, 0, -1, 2 },
		{ 0x4000, 6000, 1, 0, -1, -1 }, { 0x6000, 2, 1, 0, -1, -1 } };
	SbInstrument inst;
	for (int i = 0; i < 16; i++) {
		SbSound snd;
		snd.wave = i % 4;
		s.sounds.push_back(snd);
		inst.sounds.push_back(i);
	}
	SbSound tiny;
	tiny.wave = 4;
	s.sounds.push_back(tiny);
	for (int i = 16; i < 1467; i++) {
		inst.sounds.push_back(16);
	}
	s.instruments = { inst };
	SbBank b;
	b.instruments = { 0 };
	s.banks = { b };
	return s;
}

Bytes benchSongs()
{
	Bytes seg = buildNoteSongTable(48, 400, 2);
	u32 outSize = 0;
	preprocessSequences(seg.data(), (u32)seg.size(), &outSize);
	return seg;
}

struct Setup {
	std::string base, sfx, voice, music;
	u8 *ctl = nullptr;
	u32 ctlSize = 0;
	Bytes tbl, songs;
	std::vector<audiohaldomapping> rows;
};

Setup &setup()
{
	static Setup s;
	if (s.ctl) {
		return s;
	}
	char cwd[4096];
	s.base = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/audioexport_bench";
	(void)!system(("rm -rf '" + s.base + "' && mkdir -p '" + s.base + "'").c_str());
	static std::vector<std::string> args = { "bench", "--basedir", s.base };
	static std::vector<char *> argv;
	for (std::string &a : args) {
		argv.push_back(a.data());
	}
	sysInitArgs((s32)args.size(), argv.data());
	fsInit();
	fsDataDirEnsure();
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	s.sfx = std::string(dataDir) + "/sfx";
	s.voice = std::string(dataDir) + "/voice";
	s.music = std::string(dataDir) + "/music";
	fsCreateDir(s.sfx.c_str());
	fsCreateDir(s.voice.c_str());
	fsCreateDir(s.music.c_str());
	Bytes console = buildSoundBank(benchBank());
	s.ctl = preprocessALBankFile(console.data(), (u32)console.size(), &s.ctlSize);
	s.tbl = noiseBytes(0x8000, 3);
	s.songs = benchSongs();
	for (int i = 0; i < 1467; i += 9) {
		s.rows.push_back({ (s16)i, 2 }); // a voice line every ninth sound
	}
	g_AudioHaldoMappings = s.rows.data();
	g_NumAudioHaldoMappings = (s32)s.rows.size();
	configSetFromString("Boot.WorkerThreads", "16");
	bootPoolInit();
	return s;
}

double exportOnce(Setup &s)
{
	const auto t0 = std::chrono::steady_clock::now();
	s32 w, k, f;
	romExtractQvaudioWalkSegments(s.ctl, s.ctlSize, s.tbl.data(), (u32)s.tbl.size(), QVAUDIO_MODE_SFX, s.sfx.c_str(), 1, &w, &k,
			&f);
	romExtractQvaudioWalkSegments(s.ctl, s.ctlSize, s.tbl.data(), (u32)s.tbl.size(), QVAUDIO_MODE_VOICE, s.voice.c_str(), 1,
			&w, &k, &f);
	romExtractQvsongWalkTable(s.songs.data(), (u32)s.songs.size(), s.music.c_str(), 1, &w, &k, &f);
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/* Every member of every archive in the output folders. */
std::vector<std::vector<u8>> members(const Setup &s)
{
	std::vector<std::vector<u8>> out;
	for (const std::string &rel : { s.sfx, s.voice, s.music }) {
		const std::string dir = s.base + "/" + rel;
		DIR *d = opendir(dir.c_str());
		for (dirent *e; d && (e = readdir(d));) {
			if (e->d_name[0] == '.') {
				continue;
			}
			mod_archive_t *a = modArchiveOpen((dir + "/" + e->d_name).c_str());
			for (s32 i = 0; a && i < modArchiveGetEntryCount(a); i++) {
				u32 size = 0;
				u8 *data = (u8 *)modArchiveExtractAlloc(a, i, &size);
				out.emplace_back(data, data + (data ? size : 0));
				free(data);
			}
			if (a) {
				modArchiveClose(a);
			}
		}
		if (d) {
			closedir(d);
		}
	}
	return out;
}

struct RefCtx {
	const std::vector<std::vector<u8>> *members;
	std::string dir;
};

void refItem(s32 i, void *arg)
{
	RefCtx *c = (RefCtx *)arg;
	const std::vector<u8> &m = (*c->members)[(size_t)i];
	uLongf len = compressBound(m.size());
	std::vector<u8> z(len);
	compress2(z.data(), &len, m.data(), m.size(), Z_DEFAULT_COMPRESSION);
	u8 digest[SHA256_DIGEST_LENGTH];
	SHA256(m.data(), m.size(), digest);
	const std::string path = c->dir + "/m" + std::to_string(i);
	FILE *f = fopen(path.c_str(), "wb");
	if (f) {
		fwrite(z.data(), 1, len, f);
		fwrite(digest, 1, sizeof(digest), f);
		fclose(f);
	}
}

double referenceOnce(const Setup &s, const std::vector<std::vector<u8>> &all)
{
	RefCtx c{ &all, s.base + "/reference" };
	(void)!system(("rm -rf '" + c.dir + "' && mkdir -p '" + c.dir + "'").c_str());
	const auto t0 = std::chrono::steady_clock::now();
	bootPoolForRangeBlocking(0, (s32)all.size(), refItem, &c);
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FirstStartAudioExport(benchmark::State &state)
{
	Setup &s = setup();
	exportOnce(s); // warm: folders and files exist as after a first start
	const std::vector<std::vector<u8>> all = members(s);
	double exportSum = 0, refSum = 0;
	int n = 0;
	for (auto _ : state) {
		const double e = exportOnce(s);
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
	printf("audio export %.4f s, single-pass reference %.4f s (%zu members), ratio %.2f (limit 3)\n", exportSum / n,
			refSum / n, all.size(), ratio);
}
BENCHMARK(BM_FirstStartAudioExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
