// The sound and song walks on a boot pool of 16 workers (also built with
// ThreadSanitizer, label tsan): every item writes its own archive and the
// shared counters add up; the archives equal those of a one-worker run.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvaudio.h"
#include "romextract_qvsong.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

SoundBankDesc threadBank()
{
	SoundBankDesc s;
	SbBook book;
	book.order = 2;
	book.npredictors = 4;
	for (int i = 0; i < 64; i++) {
		book.entries.push_back((int16_t)(i * 97 % 2000 - 1000));
	}
	s.books = { book };
	s.waves = { { 0x000, 9 * 40, 0, 0, -1, 0 }, { 0x400, 300, 1, 0, -1, -1 } };
	SbInstrument inst;
	for (int i = 0; i < 96; i++) {
		SbSound snd;
		snd.wave = i % 2;
		snd.pan = (uint8_t)i;
		s.sounds.push_back(snd);
		inst.sounds.push_back(i);
	}
	s.instruments = { inst };
	SbBank b;
	b.instruments = { 0 };
	s.banks = { b };
	return s;
}

/* The sequence table as the ROM import hands it over: 48 songs, every third compressed. */
Bytes threadSongs()
{
	Bytes seg = buildNoteSongTable(48, 20, 3);
	u32 outSize = 0;
	EXPECT_EQ(nullptr, preprocessSequences(seg.data(), (u32)seg.size(), &outSize)); // converted in place
	return seg;
}

struct WalkResult {
	s32 sfx[3] = {}, voice[3] = {}, songs[3] = {};
	std::string listing;
};

WalkResult walk(s32 workers, const std::string &tag)
{
	const std::string base = romtest::startBase(tag);
	EXPECT_TRUE(fsDataDirEnsure());
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string sfx = std::string(dataDir) + "/sfx", voice = std::string(dataDir) + "/voice",
					  music = std::string(dataDir) + "/music";
	EXPECT_TRUE(fsCreateDir(sfx.c_str()) && fsCreateDir(voice.c_str()) && fsCreateDir(music.c_str()));

	Bytes console = buildSoundBank(threadBank());
	u32 ctlSize = 0;
	u8 *ctl = preprocessALBankFile(console.data(), (u32)console.size(), &ctlSize);
	const Bytes tbl = noiseBytes(0x800, 4);
	const Bytes songs = threadSongs();

	configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
	bootPoolInit();
	WalkResult r;
	romExtractQvaudioWalkSegments(ctl, ctlSize, tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_SFX, sfx.c_str(), 0, &r.sfx[0],
			&r.sfx[1], &r.sfx[2]);
	romExtractQvaudioWalkSegments(ctl, ctlSize, tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_VOICE, voice.c_str(), 0, &r.voice[0],
			&r.voice[1], &r.voice[2]);
	romExtractQvsongWalkTable(songs.data(), (u32)songs.size(), music.c_str(), 0, &r.songs[0], &r.songs[1], &r.songs[2]);
	bootPoolShutdown();
	configSetFromString("Boot.WorkerThreads", "0");
	free(ctl);
	// Names and sizes.
	romtest::sh("cd '" + base + "/" + dataDir + "' && find . -type f -printf '%p %s\\n' | sort", &r.listing);
	return r;
}

TEST(AudioExportThreads, SixteenWorkersWriteWhatOneWorkerWrites)
{
	// Every fifth sound is a voice line (sound numbers 1..96 are the records 0..95).
	std::vector<audiohaldomapping> rows;
	for (int i = 1; i <= 96; i += 5) {
		rows.push_back({ (s16)i, 2 });
	}
	audiohaldomapping *const savedRows = g_AudioHaldoMappings;
	const s32 savedCount = g_NumAudioHaldoMappings;
	g_AudioHaldoMappings = rows.data();
	g_NumAudioHaldoMappings = (s32)rows.size();

	const WalkResult many = walk(16, "audio_threads_16");
	const WalkResult one = walk(1, "audio_threads_1");
	g_AudioHaldoMappings = savedRows;
	g_NumAudioHaldoMappings = savedCount;

	EXPECT_EQ(76, many.sfx[0]);
	EXPECT_EQ(20, many.sfx[1]);
	EXPECT_EQ(0, many.sfx[2]);
	EXPECT_EQ(20, many.voice[0]);
	EXPECT_EQ(76, many.voice[1]);
	EXPECT_EQ(48, many.songs[0]);
	EXPECT_EQ(0, many.songs[2]);
	EXPECT_EQ(one.listing, many.listing);
	EXPECT_NE(std::string::npos, many.listing.find(".qvsong "));
}

} // namespace
