// The program's sound and voice archives, as a player's first and later
// starts write them with "--extract-assets-only" on the fixture image whose
// effect bank has a sound at every leaf the built-in alias rows name: the
// archives on disk (typed archive checker, unzip -t, python's zipfile, json
// and wave, soxi), every WAV of the varied sounds against a python VADPCM
// and raw decoder written from the bank format alone, the walker
// registering them, the fast-cache skip of a later start and the rewrite of
// one deleted archive. And, on an image whose sounds are tones of distinct
// periods, the game's sound heard from its exported file and from the bank
// is the same record: the one the sound layer plays for that number.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "program_run.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

constexpr int k_Varied = 16;   // records 0..15 (sounds 1..16) use the varied waves; the rest one tiny raw wave
constexpr int k_Sounds = 1467; // records; sound 1466 (record 1465) is the highest a built-in alias row names
constexpr int32_t k_Rate = 16000;

SbBook book(int order, int npred, int seed)
{
	SbBook b;
	b.order = order;
	b.npredictors = npred;
	for (int i = 0; i < order * npred * 8; i++) {
		b.entries.push_back((int16_t)((i * 1237 + seed * 331) % 3000 - 1500));
	}
	return b;
}

SoundBankDesc programBank()
{
	SoundBankDesc s;
	s.books = { book(2, 1, 1), book(1, 4, 2), book(2, 8, 3) };
	SbAdpcmLoop loop;
	loop.start = 32;
	loop.end = 300;
	loop.count = 0xFFFFFFFF;
	s.adpcmLoops = { loop };
	s.rawLoops = { { 8, 90, 2 } };
	s.keymaps = { { { 1, 126, 12, 96, 60, (uint8_t)-3 } } };
	s.envelopes = { { 1000, 250000, 40000, 120, 90 } };
	s.waves = {
		{ 0x0000, 9 * 20, 0, 0, 0, 0 },      // ADPCM order 2, one predictor, looped
		{ 0x0100, 9 * 33 + 5, 0, 0, -1, 1 }, // ADPCM order 1, four predictors, trailing bytes
		{ 0x0300, 9 * 50, 0, 0, 0, 2 },      // ADPCM order 2, eight predictors, looped
		{ 0x0600, 200, 1, 0, 0, -1 },        // raw, looped
		{ 0x0700, 64, 1, 0, -1, -1 },        // raw
		{ 0x0800, 2, 1, 0, -1, -1 },         // tiny raw
	};
	SbInstrument inst;
	for (int i = 0; i < k_Varied; i++) {
		SbSound snd;
		snd.wave = i % 5;
		snd.keymap = i % 3 == 0 ? -1 : 0;
		snd.envelope = i % 4 == 0 ? -1 : 0;
		snd.pan = (uint8_t)(10 + i);
		snd.volume = (uint8_t)(100 + i);
		snd.flags = (uint8_t)(i & 1);
		s.sounds.push_back(snd);
		inst.sounds.push_back(i);
	}
	SbSound tiny;
	tiny.wave = 5;
	s.sounds.push_back(tiny);
	for (int i = k_Varied; i < k_Sounds; i++) {
		inst.sounds.push_back(k_Varied); // one record, every leaf
	}
	s.instruments = { inst };
	SbBank b;
	b.sampleRate = k_Rate;
	b.instruments = { 0 };
	s.banks = { b };
	return s;
}

/* What the python decoder needs of records 0..15, as JSON. */
std::string soundsJson(const SoundBankDesc &s)
{
	std::string j = "[";
	for (int i = 0; i < k_Varied; i++) {
		const SbWave &w = s.waves[(size_t)s.sounds[(size_t)i].wave];
		j += (i ? "," : "") + std::string("{\"index\":") + std::to_string(i) + ",\"base\":" + std::to_string(w.base) +
				",\"len\":" + std::to_string(w.len) + ",\"type\":" + std::to_string(w.type) + ",\"loop\":" +
				(w.loop >= 0 ? "true" : "false");
		if (w.book >= 0) {
			const SbBook &b = s.books[(size_t)w.book];
			j += ",\"order\":" + std::to_string(b.order) + ",\"npred\":" + std::to_string(b.npredictors) + ",\"book\":[";
			for (size_t k = 0; k < b.entries.size(); k++) {
				j += (k ? "," : "") + std::to_string(b.entries[k]);
			}
			j += "]";
		}
		j += "}";
	}
	return j + "]";
}

/* The sequence table: slot 0 plain (two tracks, tempo, running status), slot 1 compressed (a back reference and a loop), slot 2 empty. */
Bytes sequencesSegment()
{
	const Bytes a = buildCompactSequence({ { 0x00, 0xFF, 0x51, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x60, 0x3E, 0x50, 0x30,
											  0x00, 0xFF, 0x2F },
		{ 0x30, 0xC1, 0x10, 0x00, 0x91, 0x24, 0x7F, 0x18, 0x00, 0xFF, 0x2F } });
	const Bytes b = buildCompactSequence({ { 0x00, 0xB0, 0x07, 0x64, 0x00, 0xFE, 0x00, 0x04, 0x03, 0x10, 0xFF, 0x2E, 0x00, 0x00, 0x20,
		0x90, 0x40, 0x40, 0x10, 0x00, 0xFF, 0x2D, 0x01, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x2F } });
	const Bytes bz = compress1173(b);
	Bytes seg = buildSequenceTable({ { 0x40, (uint16_t)a.size(), 0 }, { 0x200, (uint16_t)b.size(), (uint16_t)bz.size() },
		{ 0x300, 0, 0 } });
	seg.resize(0x300, 0);
	std::copy(a.begin(), a.end(), seg.begin() + 0x40);
	std::copy(bz.begin(), bz.end(), seg.begin() + 0x200);
	return seg;
}

/* Each song archive: the checker, the manifest's loop flag and mido's reading of its MIDI file (cumulative ticks). */
const char *const k_SongPy = R"PY(
import json, os, subprocess, sys, zipfile, mido, io
d, checker = sys.argv[1], sys.argv[2]
for f in sorted(os.listdir(d)):
    if not f.endswith('.qvsong'):
        continue
    p = os.path.join(d, f)
    chk = subprocess.run([sys.executable, checker, p], capture_output=True).returncode
    unz = subprocess.run(['unzip', '-tq', p], capture_output=True).returncode
    with zipfile.ZipFile(p) as z:
        m = json.loads(z.read('_meta/manifest.json'))
        ev = json.loads(z.read('sequence.json'))
        mid = mido.MidiFile(file=io.BytesIO(z.read('sequence.mid')))
    print(f, chk, unz, m['source_format'], m['loops'], m['event_count'], len(ev['events']), mid.type, mid.ticks_per_beat)
    t = 0
    for x in mid.tracks[0]:
        t += x.time
        print(' ', t, x)
)PY";

int run(const std::string &base, std::string *log)
{
	return romtest::runExtractOnly(base, log, 500);
}

bool has(const std::string &log, const std::string &text)
{
	return log.find(text) != std::string::npos;
}

/* Checks every archive of both folders; prints one line per problem and a closing count line. */
const char *const k_CheckPy = R"PY(
import json, os, runpy, struct, subprocess, sys, types, wave, zipfile
base = sys.argv[1]
checker = types.SimpleNamespace(**runpy.run_path(sys.argv[2]))
sounds = json.load(open(os.path.join(base, 'sounds.json')))
tbl = open(os.path.join(base, 'sfxtbl.bin'), 'rb').read()

def s16(v):
    return ((v + 32768) & 0xFFFF) - 32768

def adpcm(data, order, npred, book):
    state = [0] * 16
    out = []
    for f in range(len(data) // 9):
        fr = data[9 * f:9 * f + 9]
        scale, p = fr[0] >> 4, fr[0] & 15
        if p >= npred:
            p = 0
        rows = book[p * order * 8:(p + 1) * order * 8]
        r0 = rows[0:8]
        r1 = rows[8:16] if order >= 2 else [0] * 8
        vals = []
        for x in fr[1:]:
            for n in (x >> 4, x & 15):
                vals.append(s16((n - 16 if n >= 8 else n) << scale))
        o = []
        p2, p1 = state[14], state[15]
        for g in (0, 1):
            v = vals[8 * g:8 * g + 8]
            for j in range(8):
                acc = r0[j] * p2 + r1[j] * p1 + 2048 * v[j] + sum(r1[j - k - 1] * v[k] for k in range(j))
                o.append(max(-32768, min(32767, acc >> 11)))
            p2, p1 = o[8 * g + 6], o[8 * g + 7]
        state = o
        out += o
    return out

def expected(s):
    d = tbl[s['base']:s['base'] + s['len']]
    if s['type'] == 1:
        return [struct.unpack('>h', d[2 * i:2 * i + 2])[0] for i in range(len(d) // 2)]
    return adpcm(d, s['order'], s['npred'], s['book'])

problems = 0
counts = {}
soxi_left = 40
tiny = {'base': 0x800, 'len': 2, 'type': 1, 'loop': False}
work = os.path.join(base, 'wav_check')
os.makedirs(work, exist_ok=True)
for folder, ext in (('audio/sfx', '.qvsfx'), ('audio/voice', '.qvvoice')):
    d = os.path.join(base, 'data/ntsc-final', folder)
    for f in sorted(os.listdir(d)):
        if not f.endswith(ext):
            continue
        counts[ext] = counts.get(ext, 0) + 1
        p = os.path.join(d, f)
        with zipfile.ZipFile(p) as z:
            if z.testzip() is not None:
                print('BADZIP', f); problems += 1
            m = json.loads(z.read('_meta/manifest.json'))
            ini = z.read('voice.ini' if ext == '.qvvoice' else 'sound.ini').decode()
            wav = z.read('sample.wav')
        if m['data_size'] != len(wav) or 'decoded_sample_count = %d\n' % m['decoded_sample_count'] not in ini:
            print('SIZES', f); problems += 1
        wp = os.path.join(work, 'w.wav')
        open(wp, 'wb').write(wav)
        with wave.open(wp) as w:
            frames = w.readframes(w.getnframes())
            if (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()) != (1, 2, m['sample_rate_hz'], m['decoded_sample_count']):
                print('WAVE', f, w.getparams()); problems += 1
        idx = m['source_index'] - 1  # sound n is record n - 1
        s = sounds[idx] if idx < len(sounds) else tiny
        got = list(struct.unpack('<%dh' % (len(frames) // 2), frames))
        if got != expected(s):
            print('SAMPLES', f); problems += 1
        if m['has_loop'] != s['loop']:
            print('LOOP', f); problems += 1
        if idx < len(sounds) and soxi_left > 0:
            soxi_left -= 1
            soxi = subprocess.run(['soxi', wp], capture_output=True, text=True).stdout
            want = ['Channels       : 1', 'Sample Rate    : %d' % m['sample_rate_hz'], 'Precision      : 16-bit',
                    '= %d samples' % m['decoded_sample_count']]
            if not all(x in soxi for x in want):
                print('SOXI', f, soxi); problems += 1
        found = []
        checker.check(f, p, found)
        if found:
            print('CHECKER', f, found); problems += 1
        if subprocess.run(['unzip', '-tq', p], capture_output=True).returncode != 0:
            print('UNZIP', f); problems += 1
print('checked', counts.get('.qvsfx', 0), counts.get('.qvvoice', 0), 'problems', problems)
)PY";

std::string check(const std::string &base)
{
	return romtest::runPythonScript(base + "/check_audio.py", k_CheckPy,
			{ base, romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py" });
}

std::string songs(const std::string &dir)
{
	return romtest::runPythonScript(dir + "/../check_songs.py", k_SongPy,
			{ dir, romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py" });
}

TEST(AudioExportProgram, FirstStartWritesEverySoundAndVoiceArchiveALaterStartSkipsAndADeletedOneIsRewritten)
{
	const std::string base = romtest::cwd() + "/audio_export_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	const SoundBankDesc bank = programBank();
	const Bytes tbl = noiseBytes(0x1000, 31);
	RomImageBuilder b = romStandardImage();
	b.setSegment("sfxctl", buildSoundBank(bank));
	b.setSegment("sfxtbl", tbl);
	b.setSegment("sequences", sequencesSegment());
	writeBytes(base + "/qv.ntsc-final.z64", b.build());
	writeBytes(base + "/sfxtbl.bin", tbl);
	const std::string json = soundsJson(bank);
	writeBytes(base + "/sounds.json", Bytes(json.begin(), json.end()));
	const std::string sfxDir = base + "/data/ntsc-final/audio/sfx", voiceDir = base + "/data/ntsc-final/audio/voice";

	std::string log;
	ASSERT_EQ(0, run(base, &log)) << log;
	// Sounds count from 1, and the built-in table's voice rows are placeholders naming sound 0 (no
	// sound): every record is a sound effect. Alias row 0 adds sound 1466 under its own id; the 443
	// other named rows are placeholders that name no sound and have nothing to write.
	EXPECT_TRUE(has(log, "romextract qvsfx: written=1468 skipped=443 failed=0 sound_count=1467 sample_rate=16000 "
						 "(out=data/ntsc-final/audio/sfx)"))
			<< log;
	EXPECT_TRUE(has(log, "romextract qvvoice: written=0 skipped=1467 failed=0 sound_count=1467 sample_rate=16000 "
						 "(out=data/ntsc-final/audio/voice)"))
			<< log;
	EXPECT_FALSE(has(log, "LOUDFAIL.EXTRACT.QVSFX")) << log;
	EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=sfx scanned=1468 registered=1468")) << log;
	EXPECT_EQ("checked 1468 0 problems 0\n", check(base));
	EXPECT_TRUE(has(log, "romextract qvsong: written=2 skipped=1 failed=0 total=3 (out=data/ntsc-final/audio/music)")) << log;
	EXPECT_EQ("base_song_sequence_a.qvsong 0 0 TOVAN_CMIDI False 7 7 0 96\n"
			  "  0 MetaMessage('set_tempo', tempo=500000, time=0)\n"
			  "  0 note_on channel=0 note=60 velocity=100 time=0\n"
			  "  48 program_change channel=1 program=16 time=48\n"
			  "  48 note_on channel=1 note=36 velocity=127 time=0\n"
			  "  72 note_off channel=1 note=36 velocity=0 time=24\n"
			  "  96 note_off channel=0 note=60 velocity=0 time=24\n"
			  "  96 note_on channel=0 note=62 velocity=80 time=0\n"
			  "  144 note_off channel=0 note=62 velocity=0 time=48\n"
			  "  144 MetaMessage('end_of_track', time=0)\n"
			  "base_song_sequence_b.qvsong 0 0 TOVAN_CMIDI_VZIP True 6 6 0 96\n"
			  "  0 control_change channel=0 control=7 value=100 time=0\n"
			  "  0 control_change channel=0 control=7 value=100 time=0\n"
			  "  48 note_on channel=0 note=64 velocity=64 time=48\n"
			  "  64 note_off channel=0 note=64 velocity=0 time=16\n"
			  "  64 MetaMessage('end_of_track', time=0)\n",
			songs(base + "/data/ntsc-final/audio/music"));

	// One manifest to the byte: sound 14, record 13 (raw, looped, key map, envelope).
	std::string manifest, voices;
	romtest::sh("cd '" + sfxDir + "' && unzip -p base_sfx_argh_female_000e.qvsfx _meta/manifest.json", &manifest);
	EXPECT_EQ("{\n  \"qv_kind\": \"sfx\",\n  \"qv_schema_version\": 1,\n  \"id\": \"base:sfx_argh_female_000e\",\n"
			  "  \"format\": \"WAV_PCM16\",\n  \"source_format\": \"PCM16\",\n  \"sample_rate_hz\": 16000,\n"
			  "  \"data\": \"sample.wav\",\n  \"data_size\": 244,\n  \"source_data_size\": 200,\n"
			  "  \"decoded_sample_count\": 100,\n  \"loop_start_samples\": 8,\n  \"loop_end_samples\": 90,\n"
			  "  \"loop_count\": 2,\n  \"has_loop\": true,\n  \"sample_pan\": 23,\n  \"sample_volume\": 113,\n"
			  "  \"sound_flags\": 1,\n  \"source_index\": 14,\n  \"source_offset\": 1536,\n  \"key_min\": 12,\n"
			  "  \"key_max\": 96,\n  \"key_base\": 60,\n  \"key_detune\": -3,\n  \"velocity_min\": 1,\n"
			  "  \"velocity_max\": 126,\n  \"has_envelope\": true,\n  \"attack_time_us\": 1000,\n"
			  "  \"decay_time_us\": 250000,\n  \"release_time_us\": 40000,\n  \"attack_volume\": 120,\n"
			  "  \"decay_volume\": 90,\n  \"source_symbol\": \"SFX_ARGH_FEMALE_000E\"\n}\n",
			manifest);
	// No voice row names a bank sound, so no record became a voice line.
	romtest::sh("ls '" + voiceDir + "' | grep -c qvvoice", &voices);
	EXPECT_EQ("0\n", voices);

	// A later start: the effect walk skips through the fast cache (the empty voice folder has no
	// stamp: its walk runs again and finds nothing to write) and no file changes.
	const std::string sfxBefore = romtest::folderListing(sfxDir), voiceBefore = romtest::folderListing(voiceDir);
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvsfx: fast-cache valid count=1468")) << log;
	EXPECT_TRUE(has(log, "romextract qvsfx: written=0 skipped=1467 failed=0 sound_count=1467 sample_rate=16000 "
						 "(out=data/ntsc-final/audio/sfx, fast-cache)"))
			<< log;
	EXPECT_TRUE(has(log, "romextract qvvoice: written=0 skipped=1467 failed=0 sound_count=1467 sample_rate=16000 "
						 "(out=data/ntsc-final/audio/voice)"))
			<< log;
	EXPECT_TRUE(has(log, "romextract qvsong_sequence_json_v1: fast-cache valid count=2")) << log;
	EXPECT_TRUE(has(log, "romextract qvsong: written=0 skipped=3 failed=0 total=3 (out=data/ntsc-final/audio/music, "
						 "fast-cache)"))
			<< log;
	EXPECT_EQ(sfxBefore, romtest::folderListing(sfxDir));
	EXPECT_EQ(voiceBefore, romtest::folderListing(voiceDir));

	// One deleted sound archive: the next start writes it alone.
	ASSERT_EQ(0, remove((sfxDir + "/base_sfx_argh_female_000e.qvsfx").c_str()));
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvsfx: written=1 skipped=1910 failed=0 sound_count=1467")) << log;
	EXPECT_TRUE(romtest::exists(sfxDir + "/base_sfx_argh_female_000e.qvsfx"));
}

// The tone image: record k of the effect bank is a square wave of period k_TonePeriods[k] samples, at
// the device's rate, so the period heard names the record that played. The waves are VADPCM (the
// synthesizer plays no other kind) with a book of zeros, so each sample is its 4-bit value scaled.
constexpr int k_TonePeriods[] = { 20, 32, 52, 86 };
constexpr int k_ToneFrames = 690; // 11,040 samples, half a second
constexpr uint32_t k_ToneStride = 0x2000;

SoundBankDesc toneBank()
{
	SoundBankDesc s;
	SbBook zeros;
	zeros.order = 2;
	zeros.npredictors = 1;
	zeros.entries.assign(16, 0);
	s.books = { zeros };
	s.envelopes = { { 0, 2000000, 20000, 127, 127 } };
	s.keymaps = { { { 0, 0, 0, 0, 60, 0 } } }; // no chain, group 0, ratio 1.0
	SbInstrument inst;
	inst.settings[0] = 127;
	inst.settings[1] = 64;
	for (int k = 0; k < 4; k++) {
		s.waves.push_back({ (uint32_t)k * k_ToneStride, 9 * k_ToneFrames, 0, 0, -1, 0 });
		s.sounds.push_back({ 0, 0, k, 64, 127, 0 });
		inst.sounds.push_back(k);
	}
	s.instruments = { inst };
	SbBank b;
	b.sampleRate = 22050;
	b.instruments = { 0 };
	s.banks = { b };
	return s;
}

Bytes toneSamples()
{
	Bytes tbl(4 * k_ToneStride, 0);
	for (int k = 0; k < 4; k++) {
		for (int f = 0; f < k_ToneFrames; f++) {
			uint8_t *frame = &tbl[(size_t)k * k_ToneStride + 9u * (size_t)f];
			frame[0] = 0xB0; // scale 11, predictor 0: 6 << 11 = 12288
			for (int j = 0; j < 16; j++) {
				const int i = 16 * f + j;
				const uint8_t nibble = i % k_TonePeriods[k] < k_TonePeriods[k] / 2 ? 0x6 : 0xA; // +6 or -6
				frame[1 + j / 2] |= (uint8_t)(j % 2 ? nibble : nibble << 4);
			}
		}
	}
	return tbl;
}

/* The median distance in frames between rising zero crossings of the left channel of the device's
 * stream (22050 Hz, S16LSB, stereo, as SDL's disk driver writes it); 0 when it is silent. */
int heardPeriod(const std::string &path)
{
	const std::vector<int16_t> s = audiofix::readCapture(path);
	std::vector<int> gaps;
	long last = -1;
	for (size_t f = 1; 2 * f < s.size(); f++) {
		if (s[2 * (f - 1)] < 0 && s[2 * f] >= 0) {
			if (last >= 0) {
				gaps.push_back((int)((long)f - last));
			}
			last = (long)f;
		}
	}
	if (gaps.size() < 20) {
		return 0;
	}
	std::nth_element(gaps.begin(), gaps.begin() + (long)gaps.size() / 2, gaps.end());
	return gaps[gaps.size() / 2];
}

/* The program in base (its ROM there), with SDL's disk audio driver, until a while after its tick loop starts. */
std::string playRun(const std::string &base, const std::string &args)
{
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	programrun::run(base, "--basedir '" + base + "' --savedir ./save --verbose --no-net " + args, "entering tick loop",
			"sleep 2");
	unsetenv("SDL_DISKAUDIOFILE");
	unsetenv("SDL_AUDIODRIVER");
	return programrun::readFile(base + "/out.txt");
}

TEST(AudioExportProgram, TheSoundTheGameAsksForIsTheRecordExportedForItFromFileAndFromBank)
{
	const std::string base = romtest::cwd() + "/audio_export_tones";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
	// The program's default image (with the text banks a stage loads) but for the effect bank.
	RomImageBuilder b = romStandardImage();
	romAddStageTextBanks(b);
	b.setSegment("sfxctl", buildSoundBank(toneBank()));
	b.setSegment("sfxtbl", toneSamples());
	writeBytes(base + "/qv.ntsc-final.z64", b.build());

	// The game asks for sound 3 by its catalog id: the first start exports the bank and plays the
	// sound from its archive. Sound 3 is record 2, as the sound layer plays it from the bank.
	const std::string id = "base:sfx_unlabeled_d";
	std::string out = playRun(base, "--debug-play-catalog-audio sfx=" + id);
	ASSERT_TRUE(has(out, "--debug-play-catalog-audio result kind=sfx id='" + id + "' result=OK sound=3")) << out;
	EXPECT_TRUE(has(out, "CATALOG: sound 3 \xe2\x86\x92 mod override \"data/ntsc-final/audio/sfx/base_sfx_unlabeled_d.qvsfx"))
			<< out;
	std::string ini;
	romtest::sh("unzip -p '" + base + "/data/ntsc-final/audio/sfx/base_sfx_unlabeled_d.qvsfx' sound.ini", &ini);
	EXPECT_TRUE(has(ini, "source_index = 3\nsource_offset = " + std::to_string(2 * k_ToneStride) + "\n")) << ini;
	EXPECT_NEAR(k_TonePeriods[2], heardPeriod(base + "/audio.raw"), 1);

	// The same request with the archive's sample spoilt falls back to the bank: the same record.
	const std::string spoil = "import sys, zipfile\n"
			"p = sys.argv[1]\n"
			"with zipfile.ZipFile(p) as z:\n"
			"    items = [(i, z.read(i.filename)) for i in z.infolist()]\n"
			"with zipfile.ZipFile(p, 'w') as z:\n"
			"    for i, d in items:\n"
			"        z.writestr(i, b'not a wave' if i.filename == 'sample.wav' else d)\n";
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " -c \"$(cat <<'EOF'\n" + spoil + "EOF\n)\" '" + base +
			"/data/ntsc-final/audio/sfx/base_sfx_unlabeled_d.qvsfx'"));
	romtest::sh("rm -f '" + base + "/audio.raw'");
	out = playRun(base, "--debug-play-catalog-audio sfx=" + id);
	ASSERT_TRUE(has(out, "MOD: sound 3 catalog override failed")) << out;
	ASSERT_TRUE(has(out, "--debug-play-catalog-audio result kind=sfx id='" + id + "' result=OK sound=3")) << out;
	EXPECT_NEAR(k_TonePeriods[2], heardPeriod(base + "/audio.raw"), 1);
}

} // namespace
