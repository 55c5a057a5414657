// Sound archive pieces: the VADPCM frame decoder, the WAV built from a wave
// table of a fixture bank after the ROM import's bank conversion, and the
// bank walk over such a bank (counting of the two walks, the rate default,
// rewriting of older archives and forced rewrites).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "fs.h"
#include "log_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvaudio.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

/* The bank as the ROM import hands it over. */
Bytes nativeBank(const SoundBankDesc &desc)
{
	Bytes console = buildSoundBank(desc);
	u32 size = 0;
	u8 *native = preprocessALBankFile(console.data(), (u32)console.size(), &size);
	EXPECT_NE(nullptr, native);
	Bytes out(native, native + (native ? size : 0));
	free(native);
	return out;
}

SbBook book(int order, int npred, int seed)
{
	SbBook b;
	b.order = order;
	b.npredictors = npred;
	for (int i = 0; i < order * npred * 8; i++) {
		b.entries.push_back((int16_t)((i * 977 + seed * 131) % 4096 - 2048));
	}
	return b;
}

/* One instrument, one wave per sound (sound i uses wave i), sample rate rate. */
SoundBankDesc bankOf(std::vector<SbWave> waves, int32_t rate = 22050)
{
	SoundBankDesc s;
	s.books = { book(2, 1, 1), book(1, 4, 2), book(2, 8, 3) };
	s.adpcmLoops.push_back({ 16, 80, 3, {} });
	s.rawLoops.push_back({ 1, 2, 0xFFFFFFFF });
	s.keymaps.push_back({ { 5, 120, 10, 100, 48, (uint8_t)-7 } });
	s.envelopes.push_back({ 100, 200, 300, 90, 80 });
	s.waves = std::move(waves);
	SbInstrument inst;
	for (size_t i = 0; i < s.waves.size(); i++) {
		SbSound snd;
		snd.wave = (int)i;
		if (i % 2 == 0) {
			snd.keymap = 0;
			snd.envelope = 0;
		}
		s.sounds.push_back(snd);
		inst.sounds.push_back((int)i);
	}
	s.instruments = { inst };
	SbBank b;
	b.sampleRate = rate;
	b.instruments = { 0 };
	s.banks = { b };
	return s;
}

struct Wav {
	std::string bytes;
	u32 samples = 0;
	bool ok = false;
};

/* The WAV of sound i's wave table. */
Wav wavOf(const Bytes &ctl, const Bytes &tbl, int sound, s32 rate = 22050)
{
	// Bank file -> bank -> instrument -> sound -> wave table.
	auto le64 = [&](uint64_t at) {
		uint64_t v = 0;
		for (int i = 7; i >= 0; i--) {
			v = v << 8 | ctl[at + (uint64_t)i];
		}
		return v;
	};
	const uint64_t bank = le64(8), inst = le64(bank + 16), snd = le64(inst + 16 + 8ull * (uint64_t)sound);
	Wav w;
	u32 len = 0;
	u8 *data = romExtractQvaudioBuildWav(ctl.data(), (u32)ctl.size(), tbl.data(), (u32)tbl.size(), le64(snd + 16), rate, &len,
			&w.samples);
	if (data) {
		w.bytes.assign((const char *)data, len);
		w.ok = true;
	}
	free(data);
	return w;
}

int16_t sampleAt(const Wav &w, u32 i)
{
	return (int16_t)((u8)w.bytes[44 + 2 * i] | (u8)w.bytes[45 + 2 * i] << 8);
}

TEST(QvaudioAdpcm, FramesFollowThePredictorRuleAndClip)
{
	// Predictor rows: entry k of a four-predictor, order-1 book; row1 absent.
	std::vector<s16> bk(4 * 8);
	for (int p = 0; p < 4; p++) {
		for (int j = 0; j < 8; j++) {
			bk[(size_t)(p * 8 + j)] = (s16)(p == 0 ? 0 : 2048);
		}
	}
	struct Case {
		const char *what;
		u8 frame[9];
		s16 prev;   // the last sample of the previous frame (state[15] and state[14])
		s16 first;  // expected sample 0
		s16 second; // expected sample 1
		s16 last;   // expected sample 15
	};
	const Case cases[] = {
		{ "predictor 0 (zeros): the nibbles themselves", { 0x00, 0x12, 0, 0, 0, 0, 0, 0, 0x7F }, 100, 1, 2, -1 },
		{ "predictor 9 of 4 counts as 0", { 0x09, 0x12, 0, 0, 0, 0, 0, 0, 0x7F }, 100, 1, 2, -1 },
		{ "scale 3 multiplies by 8", { 0x30, 0x8F, 0, 0, 0, 0, 0, 0, 0 }, 0, -64, -8, 0 },
		{ "predictor 1 adds the sample before last (row0 x p2)", { 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0 }, 100, 100, 100, 100 },
		{ "scale 15: 7 << 15 kept to 16 bits", { 0xF0, 0x70, 0, 0, 0, 0, 0, 0, 0 }, 0, -32768, 0, 0 },
	};
	for (const Case &c : cases) {
		s16 state[16] = {}, out[16];
		state[14] = state[15] = c.prev;
		romExtractQvaudioDecodeAdpcmFrame(c.frame, bk.data(), 1, 4, state, out);
		EXPECT_EQ(c.first, out[0]) << c.what;
		EXPECT_EQ(c.second, out[1]) << c.what;
		EXPECT_EQ(c.last, out[15]) << c.what;
		EXPECT_EQ(0, memcmp(state, out, sizeof(out))) << c.what;
	}
	// Order 2: the in-group sum over earlier values, and clipping at +32767.
	std::vector<s16> o2(16, 0);
	o2[8] = 2048; // row1[0]: each value adds the one before it
	const u8 up[9] = { 0xC0, 0x77, 0x77, 0x77, 0x77, 0, 0, 0, 0 };
	s16 state[16] = {}, out[16];
	romExtractQvaudioDecodeAdpcmFrame(up, o2.data(), 2, 1, state, out);
	EXPECT_EQ(28672, out[0]);
	EXPECT_EQ(32767, out[1]); // 28672 + 28672 clipped
	EXPECT_EQ(32767, out[7]);
	EXPECT_EQ(32767, out[8]); // the second group starts from the first's outputs: row1[0] x out[7], its values 0
}

TEST(QvaudioWav, WaveTablesToWavFiles)
{
	Bytes tbl = noiseBytes(0x400, 9);
	tbl[0x200] = 0x12;
	tbl[0x201] = 0x34;
	const std::vector<SbWave> waves = {
		{ 0x000, 90, 0, 0, 0, 0 },     // 0: ADPCM, 10 frames, looped
		{ 0x200, 2, 1, 0, 0, -1 },     // 1: raw 0x12 0x34, looped
		{ 0x000, 98, 0, 0, -1, 1 },    // 2: ADPCM, order 1 of 4, 8 trailing bytes ignored
		{ 0x000, 8, 0, 0, -1, 0 },     // 3: ADPCM below one frame
		{ 0x200, 1, 1, 0, -1, -1 },    // 4: raw below one sample
		{ 0x000, 90, 2, 0, -1, -1 },   // 5: unknown type
		{ 0x000, 90, 0, 0, -1, -1 },   // 6: ADPCM without a book
		{ 0x3F0, 32, 1, 0, -1, -1 },   // 7: past the sample table
		{ 0x000, 9 * 4, 0, 0, -1, 2 }, // 8: order 2, eight predictors
	};
	const Bytes ctl = nativeBank(bankOf(waves));
	struct Case {
		int sound;
		bool ok;
		u32 samples;
		size_t size;
	};
	const Case cases[] = {
		{ 0, true, 160, 364 }, { 1, true, 1, 46 }, { 2, true, 160, 364 }, { 3, false, 0, 0 }, { 4, false, 0, 0 },
		{ 5, false, 0, 0 }, { 6, false, 0, 0 }, { 7, false, 0, 0 }, { 8, true, 64, 172 },
	};
	for (const Case &c : cases) {
		const Wav w = wavOf(ctl, tbl, c.sound);
		EXPECT_EQ(c.ok, w.ok) << "sound " << c.sound;
		EXPECT_EQ(c.samples, w.samples) << "sound " << c.sound;
		EXPECT_EQ(c.size, w.bytes.size()) << "sound " << c.sound;
	}
	const Wav raw = wavOf(ctl, tbl, 1, 8000);
	ASSERT_TRUE(raw.ok);
	EXPECT_EQ(0, memcmp(raw.bytes.data(), "RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x02\0\0\0", 44));
	EXPECT_EQ(0x34, (u8)raw.bytes[44]);
	EXPECT_EQ(0x12, (u8)raw.bytes[45]);
	// Frames chain their state: decoding frame by frame by hand gives the same samples.
	const Wav adpcm = wavOf(ctl, tbl, 0);
	ASSERT_TRUE(adpcm.ok);
	const SbBook b = book(2, 1, 1);
	s16 state[16] = {}, out[16];
	for (u32 f = 0; f < 10; f++) {
		romExtractQvaudioDecodeAdpcmFrame(tbl.data() + 9 * f, b.entries.data(), 2, 1, state, out);
		for (u32 i = 0; i < 16; i++) {
			ASSERT_EQ(out[i], sampleAt(adpcm, 16 * f + i)) << "frame " << f;
		}
	}
}

/*
 * One line per archive of a folder (dot files aside), from python's zipfile
 * and json: the script's "line" expression over f (file name), m (manifest)
 * and data (the sample member).
 */
std::string perArchive(const std::string &dir, const std::string &line)
{
	std::string out;
	const std::string py = "import json, os, sys, zipfile\n"
			"d = sys.argv[1]\n"
			"for f in sorted(os.listdir(d)):\n"
			"    if f.startswith('.'): continue\n"
			"    with zipfile.ZipFile(os.path.join(d, f)) as z:\n"
			"        m = json.loads(z.read('_meta/manifest.json'))\n"
			"        data = z.read('sample.mp3' if m['format'] == 'MP3' else 'sample.wav')\n"
			"    print(" + line + ")\n";
	romtest::sh(romtest::python3() + " -c \"$(cat <<'EOF'\n" + py + "EOF\n)\" '" + dir + "'", &out);
	return out;
}

/* The facts of each sound archive. */
std::string describe(const std::string &dir)
{
	return perArchive(dir, "f, m['qv_kind'], m['source_index'], m['sample_rate_hz'], m['decoded_sample_count'], m['has_loop'], "
						   "m['key_base'], m['velocity_max'], m['has_envelope'], m['decay_volume'], len(data), 'actor' in m");
}

TEST(QvaudioWalk, TwoWalksSplitVoicesFromEffectsAndRewriteOlderArchives)
{
	const std::string base = romtest::startBase("qvaudio_walk");
	ASSERT_TRUE(fsDataDirEnsure());
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string sfxRel = std::string(dataDir) + "/sfx", voiceRel = std::string(dataDir) + "/voice";
	ASSERT_TRUE(fsCreateDir(sfxRel.c_str()) && fsCreateDir(voiceRel.c_str()));

	// Sound 1 (record 0) is a voice line (config 47); sound 2 (record 1) only through a non-voice row.
	audiohaldomapping rows[] = { { 1, 47 }, { 2, 5 } };
	audiohaldomapping *const savedRows = g_AudioHaldoMappings;
	const s32 savedCount = g_NumAudioHaldoMappings;
	g_AudioHaldoMappings = rows;
	g_NumAudioHaldoMappings = 2;

	const std::vector<SbWave> waves = { { 0, 90, 0, 0, 0, 0 }, { 0x200, 2, 1, 0, 0, -1 }, { 0, 18, 0, 0, -1, 1 },
		{ 0, 0, 1, 0, -1, -1 } /* nothing to write */, { 0x3F0, 32, 1, 0, -1, -1 } /* fails */ };
	const Bytes ctl = nativeBank(bankOf(waves, 0));
	const Bytes tbl = noiseBytes(0x400, 3);
	s32 w = 0, s = 0, f = 0;
	EXPECT_EQ(2, romExtractQvaudioWalkSegments(ctl.data(), (u32)ctl.size(), tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_SFX,
						 sfxRel.c_str(), 0, &w, &s, &f));
	EXPECT_EQ(2, s); // the voice line and the empty wave
	EXPECT_EQ(1, f);
	EXPECT_EQ(1, romExtractQvaudioWalkSegments(ctl.data(), (u32)ctl.size(), tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_VOICE,
						 voiceRel.c_str(), 0, &w, &s, &f));
	EXPECT_EQ(4, s);
	EXPECT_EQ(0, f);

	const std::string sfxDir = base + "/" + sfxRel, voiceDir = base + "/" + voiceRel;
	// Sound n is record n - 1 and every name and number says n: record 1 (raw, 1 sample) is sound 2,
	// record 2 (ADPCM, 32 samples) sound 3, record 0 (ADPCM, 160 samples) the voice line sound 1.
	EXPECT_EQ("base_sfx_equip_horizonscanner.qvsfx sfx 2 22050 1 True 60 0 False 127 46 False\n"
			  "base_sfx_unlabeled_d.qvsfx sfx 3 22050 32 False 48 120 True 80 108 False\n",
			describe(sfxDir));
	EXPECT_EQ("base_voice_launch_rocket.qvvoice voice 1 22050 160 True 48 120 True 80 364 True\n", describe(voiceDir));

	// A later run skips current archives; one without "velocity_max" is rewritten; force rewrites all.
	EXPECT_EQ(0, romExtractQvaudioWalkSegments(ctl.data(), (u32)ctl.size(), tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_SFX,
						 sfxRel.c_str(), 0, &w, &s, &f));
	const std::string strip = "import sys, zipfile\n"
			"p = sys.argv[1]\n"
			"z = zipfile.ZipFile(p); items = [(i, z.read(i)) for i in z.infolist()]; z.close()\n"
			"with zipfile.ZipFile(p, 'w') as o:\n"
			"    for i, d in items:\n"
			"        o.writestr(i, d.replace(b'velocity_max', b'velocity_top') if i.filename == '_meta/manifest.json' else d)\n";
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " -c \"$(cat <<'EOF'\n" + strip + "EOF\n)\" '" + sfxDir +
			"/base_sfx_unlabeled_d.qvsfx'"));
	EXPECT_EQ(1, romExtractQvaudioWalkSegments(ctl.data(), (u32)ctl.size(), tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_SFX,
						 sfxRel.c_str(), 0, &w, &s, &f));
	EXPECT_EQ(2, romExtractQvaudioWalkSegments(ctl.data(), (u32)ctl.size(), tbl.data(), (u32)tbl.size(), QVAUDIO_MODE_SFX,
						 sfxRel.c_str(), 1, &w, &s, &f));

	g_AudioHaldoMappings = savedRows;
	g_NumAudioHaldoMappings = savedCount;
}

/* id, source index and symbol of each archive (and the MP3 fields of voice aliases). */
std::string manifests(const std::string &dir)
{
	return perArchive(dir, "m['id'], m['source_index'], m['source_symbol'], m.get('source_filenum'), m.get('mapped_soundnum'), "
						   "m.get('mp3_priority'), len(data)");
}

size_t lineCount(const std::string &text)
{
	size_t n = 0;
	for (char c : text) {
		n += c == '\n';
	}
	return n;
}

TEST(QvaudioAliases, BankAliasesInTheEffectWalkMp3AliasesInTheVoiceWalkAndTheCacheWaitsForThem)
{
	const std::vector<SbWave> waves = { { 0, 90, 0, 0, 0, 0 }, { 0x200, 4, 1, 0, 0, -1 }, { 0, 18, 0, 0, -1, 1 },
		{ 0x100, 8, 1, 0, -1, -1 } };
	RomImageBuilder b = romStandardImage();
	b.setSegment("sfxctl", buildSoundBank(bankOf(waves)));
	b.setSegment("sfxtbl", noiseBytes(0x400, 8));
	const std::string base = romtest::startWithRom("qvaudio_aliases", b.build());
	romdataInit();
	ASSERT_GT(romExtractAllFiles(), 0);

	// 0: MP3 file 1 (priority 1); 1: bank leaf 2; 2: leaf 1 as a voice line; 3: leaf 9 (outside);
	// 4: MP3 file 8 (no data, priority 2).
	audiohaldomapping rows[] = { { (s16)(0x0800 | 1), 4 }, { 2, 4 }, { 1, 47 }, { 9, 4 }, { (s16)(0x1000 | 8), 4 } };
	audiohaldomapping *const savedRows = g_AudioHaldoMappings;
	const s32 savedCount = g_NumAudioHaldoMappings;
	g_AudioHaldoMappings = rows;
	g_NumAudioHaldoMappings = 5;

	LogMark mark;
	EXPECT_EQ(5, romExtractAllQvsfx(0));
	EXPECT_EQ(1u, mark.count("romextract qvsfx: written=5 skipped=3 failed=1 sound_count=4 sample_rate=22050 "
							 "(out=data/ntsc-final/audio/sfx)"));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.EXTRACT.QVSFX: configured alias SFX_"));
	EXPECT_EQ(1u, mark.count("maps outside sound bank (leaf=9)"));
	EXPECT_EQ(2, romExtractAllQvvoice(0));
	EXPECT_EQ(1u, mark.count("romextract qvvoice: written=2 skipped=3 failed=1 sound_count=4"));
	EXPECT_EQ(1u, mark.count("romextract qvvoice: 2 configured MP3 alias archive(s) checked"));
	EXPECT_EQ(1u, mark.count("maps to MP3 file 8 but "));

	const std::string sfxDir = base + "/data/ntsc-final/audio/sfx", voiceDir = base + "/data/ntsc-final/audio/voice";
	const std::string sfx = manifests(sfxDir), voice = manifests(voiceDir);
	EXPECT_EQ(5u, lineCount(sfx)) << sfx;
	// The aliases carry their own ids and symbols over the leaf's sound: leaf 2 is record 1 (raw,
	// a 48-byte WAV), leaf 1 record 0 (ADPCM, 364 bytes).
	EXPECT_NE(std::string::npos, sfx.find("base:sfx_door_8001 2 SFX_DOOR_8001 None None None 48\n")) << sfx;
	EXPECT_NE(std::string::npos, sfx.find("base:sfx_door_8002 1 SFX_DOOR_8002 None None None 364\n")) << sfx;
	EXPECT_EQ(2u, lineCount(voice)) << voice;
	EXPECT_NE(std::string::npos, voice.find("base:voice_launch_rocket 1 SFX_")) << voice;
	EXPECT_NE(std::string::npos, voice.find(" 32768 SFX_")) << voice;
	EXPECT_NE(std::string::npos, voice.find(" 1 2049 1 1000\n")) << voice; // file 1's 1,000 bytes, copied

	// Without the failing rows a run stamps its folder; a later run skips until an alias archive is missing.
	g_NumAudioHaldoMappings = 3;
	EXPECT_EQ(0, romExtractAllQvsfx(0));
	EXPECT_EQ(0, romExtractAllQvvoice(0));
	LogMark again;
	EXPECT_EQ(0, romExtractAllQvsfx(0));
	EXPECT_EQ(0, romExtractAllQvvoice(0));
	EXPECT_EQ(1u, again.count("romextract qvsfx: written=0 skipped=4 failed=0 sound_count=4 sample_rate=22050 "
							  "(out=data/ntsc-final/audio/sfx, fast-cache)"));
	EXPECT_EQ(1u, again.count("romextract qvvoice: written=0 skipped=4 failed=0 sound_count=4 sample_rate=22050 "
							  "(out=data/ntsc-final/audio/voice, fast-cache)"));
	std::string mp3Archive;
	romtest::sh("cd '" + voiceDir + "' && grep -l sample.mp3 *.qvvoice", &mp3Archive);
	ASSERT_FALSE(mp3Archive.empty());
	ASSERT_EQ(0, romtest::sh("cd '" + voiceDir + "' && zip -q -d " + mp3Archive.substr(0, mp3Archive.find('\n')) + " sample.mp3"));
	LogMark rewrite;
	EXPECT_EQ(1, romExtractAllQvvoice(0));
	EXPECT_EQ(1u, rewrite.count("romextract qvvoice: written=1 skipped=4 failed=0"));
	// Forced: every archive again, the cache not consulted.
	EXPECT_EQ(5, romExtractAllQvsfx(1));

	g_AudioHaldoMappings = savedRows;
	g_NumAudioHaldoMappings = savedCount;
}

} // namespace
