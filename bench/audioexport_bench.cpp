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

#include <stdlib.h>

#include <string>
#include <vector>

#include "archive_export_limit.h"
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
	s.base = archivelimit::startBase("audioexport_bench");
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

void exportOnce(Setup &s)
{
	s32 w, k, f;
	romExtractQvaudioWalkSegments(s.ctl, s.ctlSize, s.tbl.data(), (u32)s.tbl.size(), QVAUDIO_MODE_SFX, s.sfx.c_str(), 1, &w, &k,
			&f);
	romExtractQvaudioWalkSegments(s.ctl, s.ctlSize, s.tbl.data(), (u32)s.tbl.size(), QVAUDIO_MODE_VOICE, s.voice.c_str(), 1,
			&w, &k, &f);
	romExtractQvsongWalkTable(s.songs.data(), (u32)s.songs.size(), s.music.c_str(), 1, &w, &k, &f);
}

void BM_FirstStartAudioExport(benchmark::State &state)
{
	Setup &s = setup();
	archivelimit::run(state, "audio", [&s] { exportOnce(s); },
			{ s.base + "/" + s.sfx, s.base + "/" + s.voice, s.base + "/" + s.music }, s.base + "/reference", true);
}
BENCHMARK(BM_FirstStartAudioExport)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
