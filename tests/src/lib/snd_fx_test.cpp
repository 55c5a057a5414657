// The sound-effect layer's plain start and effects volume over the sound
// player, the rule that nothing allocates while sounds and music play, and
// the start-up's audio heap that must be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "asset_source_debug.h"
#include "audio.h"
#include "bootsvc.h"
#include "alloc_count.h"
#include "log_fixture.h"
#include "rom_fixture.h"
#include "seqtable_fixture.h"
#include "snd_services_fake.h"
#include "game/chr.h"
#include "game/prop.h"
#include "lib/memp.h"
#include "lib/mp3.h"
#include "lib/osc.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "lib/seqplayer.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "synth_harness.h"

using namespace synthfix;
using namespace seqfix;

namespace {

// Sixty plain effect sounds over the looping test wave, with the sound
// player and one sequence player built as the start-up builds them.
struct Layer {
	Synth s;
	// No attack, a decay of 200 ms and a release of 20 ms, in microseconds, so a sound ends by
	// itself.
	ALEnvelope env = {0, 200000, 20000, 127, 100};
	ALKeyMap km = {0, 0, 0, 0, 60, 0};
	std::vector<ALSound> sounds;
	std::vector<ALSound *> table;
	N_ALCSPlayer seqp;

	Layer()
	{
		sounds.assign(60, ALSound{&env, &km, s.wave(INST_SUSTAIN), 64, 127, 0});
		// The table points into the sounds vector, which must not grow afterwards or these
		// pointers would dangle.
		for (ALSound &x : sounds) {
			table.push_back(&x);
		}
		sndSetEffectSounds(table.data(), (s32)table.size());
		// Sound numbers start at 1 and number n uses table entry n - 1, so the count is one above
		// the table size and 61 is the first number refused.
		g_NumSounds = (s32)table.size() + 1;
		sndfake::startSoundPlayer(&s.heap);
		// The sequence player draws on the same heap as the sound player.
		ALSeqpConfig sc = {};
		sc.maxVoices = 44;
		sc.maxEvents = 64;
		sc.maxChannels = 16;
		sc.heap = &s.heap;
		func00030c98(&sc);
		n_alCSPNew(&seqp, &sc);
		n_alCSPSetBank(&seqp, s.bank);
	}
	~Layer()
	{
		// Runs before the members are destroyed, so the sound layer is not left with a pointer to
		// a freed table.
		sndSetEffectSounds(nullptr, 0);
		g_NumSounds = 0;
	}
};

} // namespace

TEST(SndLayer, PlainStartsRefuseSounds9And55MissingRowsAndNumbersPastTheBank)
{
	Layer l;
	struct Case {
		s16 ref;
		bool starts;
	} cases[] = {
		{1, true},
		{9, false},
		{55, false},
		{(s16)(0x1800 | 3), false}, // an MP3 line has its own stream
		{61, false}, // past the bank
		{(s16)(0x8000 | 445), false}, // past the 445 rows of the installed table
	};
	for (const Case &c : cases) {
		LogMark mark;
		sndstate *h = (sndstate *)&l; // anything not null
		// The -1 values for volume and pan ask for the defaults, which the checks below read back
		// as 32766 and 64.
		sndstate *st = sndStart(-1, c.ref, &h, -1, -1, -1.0f, -1, -1);
		EXPECT_EQ(st != nullptr, c.starts) << std::hex << c.ref;
		if (c.starts) {
			EXPECT_EQ(h, st);
			EXPECT_EQ(st->vol, 0x7FFE) << "default volume 32767 scaled by the state's full volume";
			EXPECT_EQ(st->pan, 64);
		}
		if ((c.ref & 0x8000) != 0) {
			EXPECT_EQ(1u, mark.matching("names mapping row 445 of 445").size());
		}
	}

	// Row 0 maps reference 0x8000 to sound 2, row 1 holds sound 0 and is a placeholder, and 0x8002
	// is the first reference past the two rows.
	audiohaldomapping rows[2] = {{(s16)(0x8000 | 2), 4}, {0, 4}};
	audiohaldomapping *saved = g_AudioHaldoMappings;
	s32 savedCount = g_NumAudioHaldoMappings;
	g_AudioHaldoMappings = rows;
	g_NumAudioHaldoMappings = 2;
	sndstate *mapped = sndStart(-1, (s16)0x8000, nullptr, -1, -1, -1.0f, -1, -1);
	ASSERT_NE(mapped, nullptr);
	EXPECT_EQ(mapped->soundnum, 2);
	EXPECT_EQ(sndStart(-1, (s16)0x8001, nullptr, -1, -1, -1.0f, -1, -1), nullptr) << "a placeholder row starts nothing";
	EXPECT_EQ(sndStart(-1, (s16)0x8002, nullptr, -1, -1, -1.0f, -1, -1), nullptr);
	// The rows live on this test's stack, so the installed table has to be back before they go out
	// of scope.
	g_AudioHaldoMappings = saved;
	g_NumAudioHaldoMappings = savedCount;
}

TEST(SndLayer, EffectsVolumeIsCappedAndSetsEveryGroup)
{
	Layer l;
	// Above the cap: 30000 is stored as 20480 in each group, while 1000 further down passes
	// unchanged.
	sndSetSfxVolume(30000);
	for (u8 g = 0; g < SNDP_NUM_GROUPS; g++) {
		EXPECT_EQ(func00033ec4(g), 20480);
	}
	EXPECT_EQ(snd0000e9dc(), 20480);
	sndSetSfxVolume(1000);
	EXPECT_EQ(func00033ec4(8), 1000);
	EXPECT_EQ(snd0000e9dc(), 1000);
	// Goes through the same cap, which leaves the full 20480 for the tests that follow.
	sndSetSfxVolume(0x7FFF);
}

TEST(SndLayer, NothingAllocatesWhileSoundsAndMusicPlay)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "allocation hooks need the sanitizer build";
	}
	Layer l;
	SeqWriter w;
	for (s32 i = 0; i < 40; i++) {
		w.noteOn(0, 20, (u8)(50 + i % 12), 100, 30);
	}
	w.end(0, 100);
	std::vector<u8> bytes = w.build();
	// Copying into 32-bit words gives the sequence data word alignment. The extra word holds a
	// remainder: 10 bytes need 3 words, not 2.
	std::vector<u32> data(bytes.size() / 4 + 1);
	memcpy(data.data(), bytes.data(), bytes.size());
	ALCSeq seq;
	ASSERT_EQ(n_alCSeqNew(&seq, (u8 *)data.data(), (u32)bytes.size()), 1);
	// Reserved before counting starts, so that growth of the rendered output is not counted as an
	// allocation by the players.
	l.s.out.reserve(22020 * 2 * 4);
	alloccount::start();
	n_alCSPSetSeq(&l.seqp, &seq);
	n_alCSPPlay(&l.seqp);
	sndstate *handles[60] = {};
	for (s32 frame = 0; frame < 120; frame++) {
		// 120 frames go twice through the 60 sounds. In the second round a handle that is still
		// set is stopped before its sound starts again, so stops and restarts are covered too.
		// Numbers 9 and 55 are refused and take the failing path.
		s32 n = frame % 60;
		if (handles[n]) {
			audioStop(handles[n]);
		}
		sndStart(-1, (s16)(n + 1), &handles[n], -1, -1, -1.0f, -1, -1);
		l.s.render(184);
	}
	n_alSeqpStop(&l.seqp);
	// Keeps rendering after the stop, so the winding down of the voices also falls inside the
	// counted stretch.
	l.s.render(184 * 20);
	EXPECT_EQ(alloccount::stop(), 0);
	EXPECT_GT(var8005f130, 0);
}

TEST(SndInit, AnAudioHeapThePoolCannotGiveIsFatalAndNamed)
{
	// The statement runs in a child process, so the disabled pool and the exit do not touch the
	// other tests.
	EXPECT_EXIT(
		{
			g_SndDisabled = 0;
			mempDisablePool(MEMPOOL_PERMANENT);
			sndInit();
		},
		::testing::ExitedWithCode(1), "SND: cannot allocate the audio heap \\(762880 bytes from the permanent pool\\)");
}

TEST(SeqPlay, LoadsCompressedSequencesAndRefusesOversizedAndOutsideEntries)
{
	Synth s;
	// The sound heap gets the second half of the fixture's memory. Heap and bank are both in place
	// before seqInit uses the instance.
	alHeapInit(&g_SndHeap, (u8 *)s.heapMem.get() + SYNTHFIX_HEAP_SIZE / 2, SYNTHFIX_HEAP_SIZE / 2);
	var80095204 = s.bank;
	seqinstance inst = {};
	seqInit(&inst);
	SeqTable t;
	// Track 0 is the good one, track 1 is too large for the buffer, and track 2 is placed outside
	// the segment by its second value.
	t.build({{romSequence(0), 0}, {romSequence(0x4800 - 64), 0}, {romSequence(0), 1}});
	g_SeqTableBase = t.bytes.data();
	g_SeqTableCount = 3;
	g_SeqTableSize = (u32)t.bytes.size();

	struct Case {
		s32 track;
		s32 result;
		const char *log;
	} cases[] = {
		{1, 0, "does not fit the 0x4800-byte buffer"},
		{2, 0, "lies outside its segment"},
		{3, 0, "is not in the table of 3"},
		{-1, 0, "is not in the table of 3"},
		{0, 1, nullptr},
	};
	// The good track comes last because a playing player refuses any further sequence, which would
	// hide the reasons expected for the bad ones.
	for (const Case &c : cases) {
		LogMark mark;
		EXPECT_EQ(seqPlay(&inst, c.track), c.result) << c.track;
		if (c.log) {
			EXPECT_EQ(mark.matching(c.log).size(), 1u) << c.track;
		}
	}
	s.render(184 * 10);
	EXPECT_EQ(n_alCSPGetState(inst.seqp), 1);
	EXPECT_EQ(inst.seqp->unk89, 1) << "the sequence's note plays";
	EXPECT_EQ(seqPlay(&inst, 0), 0) << "a playing player takes no other sequence";
	// The table and the bank belong to locals of this test, so the globals must let go of them
	// here.
	g_SeqTableBase = nullptr;
	g_SeqTableCount = 0;
	g_SeqTableSize = 0;
	var80095204 = nullptr;
}

namespace {

// Installs mapping rows for one test and puts the real table back after.
struct Rows {
	// Members are initialised in order of declaration before the constructor body runs, so both
	// saved values are read before the globals are replaced.
	audiohaldomapping *saved = g_AudioHaldoMappings;
	s32 savedCount = g_NumAudioHaldoMappings;
	std::vector<audiohaldomapping> rows;
	explicit Rows(std::vector<audiohaldomapping> r) : rows(std::move(r))
	{
		// The global points into this object's own vector, so a Rows object must live as long as
		// any sound reference is looked up through it.
		g_AudioHaldoMappings = rows.data();
		g_NumAudioHaldoMappings = (s32)rows.size();
	}
	~Rows()
	{
		g_AudioHaldoMappings = saved;
		g_NumAudioHaldoMappings = savedCount;
		// Cleared here as well, so a test that leaves early on a failed assertion does not pass
		// the filter on to the next one.
		g_Vars.langfilteron = 0;
	}
};

} // namespace

TEST(SndLayer, ConfigAwareStartsApplyTheRowsConfigWhilePlainStartsOnlyMapTheSound)
{
	Layer l;
	// Row configs: 50 plays at half volume, 1 at pan 48, 2 is muted by the
	// language filter, 4 changes nothing.
	Rows rows({{(s16)(0x8000 | 2), 50}, {(s16)(0x8000 | 3), 1}, {(s16)(0x8000 | 4), 2}, {(s16)(0x8000 | 5), 4}});
	struct Case {
		u16 ref;
		s32 vol, pan;
		u8 langfilter;
		s16 plainVol, configVol;
		u8 plainPan, configPan;
	} cases[] = {
		{0x8000, 32767, 64, 0, 0x7FFE, 16382, 64, 64},
		{0x8000, -1, 64, 0, 0x7FFE, 16382, 64, 64}, // a default volume is halved, not silenced
		{0x8001, 32767, 100, 0, 0x7FFE, 0x7FFE, 100, 48},
		{0x8002, 32767, 64, 1, 0x7FFE, 0, 64, 64},
		{0x8002, 32767, 64, 0, 0x7FFE, 0x7FFE, 64, 64},
		{0x8003, 20000, 30, 1, 19999, 19999, 30, 30},
	};
	for (const Case &c : cases) {
		g_Vars.langfilteron = c.langfilter;
		sndstate *plain = sndStart(-1, (s16)c.ref, nullptr, c.vol, c.pan, -1.0f, -1, -1);
		sndstate *config = snd00010718(nullptr, 0, c.vol, c.pan, (s16)c.ref, -1.0f, -1, -1, 0);
		// A filtered sound must still start: with the filter on, row 2 gives a live state at
		// volume 0 rather than null.
		ASSERT_TRUE(plain && config) << std::hex << c.ref;
		EXPECT_EQ(plain->soundnum, config->soundnum);
		// Row 0 maps to sound 2 and row 3 to sound 5, hence the offset of 2.
		EXPECT_EQ(plain->soundnum, (c.ref & 0x7FFF) + 2);
		// The start scales by slightly less than one and truncates: 20000 reads back as 19999, and
		// half of 32767 as 16382.
		EXPECT_EQ(plain->vol, c.plainVol) << std::hex << c.ref;
		EXPECT_EQ(config->vol, c.configVol) << std::hex << c.ref;
		EXPECT_EQ(plain->pan, c.plainPan) << std::hex << c.ref;
		EXPECT_EQ(config->pan, c.configPan) << std::hex << c.ref;
		audioStop(plain);
		audioStop(config);
		// Lets both stops take effect before the next case starts its pair.
		l.s.render(184 * 4);
	}
}

TEST(SndLayer, ReferencesPastTheMappingTableStartAndAdjustNothingOnEveryPath)
{
	Layer l;
	ASSERT_EQ(g_NumAudioHaldoMappings, 445) << "the installed table";
	sndstate *h = sndStart(-1, 1, nullptr, -1, -1, -1.0f, -1, -1);
	ASSERT_NE(h, nullptr);
	l.s.render(184);
	for (u16 ref : {(u16)(0x8000 | 445), (u16)0xFFFF}) {
		LogMark mark;
		// Set to a live sound first, so the null read below shows that a refused start clears the
		// handle.
		sndstate *out = h;
		EXPECT_EQ(sndStart(-1, (s16)ref, &out, -1, -1, -1.0f, -1, -1), nullptr);
		EXPECT_EQ(snd00010718(&out, 0, -1, -1, (s16)ref, -1.0f, -1, -1, 0), nullptr);
		EXPECT_EQ(out, nullptr) << "the handle reads null";
		// Volume 100 and pan 10 would show on the playing sound if the bad reference were let
		// through. It keeps 0x7FFE and 64.
		sndAdjust(&h, 0, 100, 10, ref, 2.0f, -1, -1, 0);
		sndStartMp3((s16)ref, -1, -1, 0);
		l.s.render(184);
		EXPECT_EQ(h->vol, 0x7FFE);
		EXPECT_EQ(h->pan, 64);
		EXPECT_EQ(g_SndCurMp3.playing, 0u);
		// One message from each of the four calls above. Reference 0xFFFF asks for row 32767, the
		// largest that fits.
		EXPECT_EQ(mark.count("names mapping row"), 4u) << std::hex << ref;
	}
	audioStop(h);
}

TEST(SndLayer, AdjustPostsVolumePanPitchAndFxMixLeavingMinusOnes)
{
	Layer l;
	sndstate *h = nullptr;
	ASSERT_NE(sndStart(-1, 1, &h, -1, -1, -1.0f, -1, -1), nullptr);
	l.s.render(184 * 4);
	sndAdjust(&h, 0, 1000, 20, 1, 2.0f, -1, 10, 0);
	// Adjustments are posted as events, so the state shows the new values only after the
	// synthesizer has run.
	l.s.render(184 * 4);
	EXPECT_EQ(h->vol, 1000);
	EXPECT_EQ(h->pan, 20);
	EXPECT_FLOAT_EQ(h->pitch, 2.0f);
	EXPECT_EQ(h->fxmix, 10);

	sndAdjust(&h, 0, -1, -1, 1, -1.0f, -1, -1, 0);
	l.s.render(184 * 4);
	EXPECT_EQ(h->vol, 1000);
	EXPECT_EQ(h->pan, 20);
	EXPECT_FLOAT_EQ(h->pitch, 2.0f);
	EXPECT_EQ(h->fxmix, 10);

	// Surround: a pan with bit 7 puts the sound behind through its fx mix;
	// a forced fx mix of -1 counts as 0.
	g_SoundMode = 3;
	sndAdjust(&h, 0, -1, 0x80 | 30, 1, -1.0f, -1, 5, 0);
	l.s.render(184 * 4);
	// The pan argument 0x80 | 30 is split: 30 stays as the pan, and bit 7 moves into the fx mix,
	// where 5 becomes 0x85.
	EXPECT_EQ(h->fxmix, 0x85);
	EXPECT_EQ(h->pan, 30);
	sndAdjust(&h, 0, -1, 0x80 | 30, 1, -1.0f, -1, -1, 1);
	l.s.render(184 * 4);
	EXPECT_EQ(h->fxmix, 0x80);
	g_SoundMode = 1;

	// The voice-line stream takes volume (scaled by the effects volume) and pan.
	sndSetSfxVolume(10240);
	// With no handle and a second argument of 1 the call goes to the stream. Volume 16384 at
	// effects volume 10240 gives 5120 after integer division.
	sndAdjust(nullptr, 1, 16384, 40, 0, -1.0f, -1, -1, 0);
	EXPECT_EQ(g_Mp3Vars.targetVolume, 16384 * 10240 / 32767);
	EXPECT_EQ(g_Mp3Vars.currentPan, 40);
	sndSetSfxVolume(0x7FFF);
	audioStop(h);
}

TEST(SndLayer, TinyVoicesAndTheLanguageFilter)
{
	Layer l;
	Rows rows({{(s16)(0x8000 | 2), 60}, {(s16)(0x8000 | 3), 4}, {(s16)(0x8000 | 4), 2}});
	chrdata chr = {};
	prop chrprop = {};
	chrprop.chr = &chr;
	struct Case {
		u32 cheats;
		u8 proptype;
		u32 chrflags;
		s16 sound;
		s32 channeltype;
		f32 pitch;
		f32 want, wantProp;
	} cases[] = {
		{1u << 10, PROPTYPE_CHR, 0, 7, 9, 1.0f, 1.35f, 1.0f},              // channel type 9 is a voice
		{1u << 10, PROPTYPE_CHR, 0, (s16)0x8000, 0, -1.0f, 1.35f, -1.0f}, // a voice config; no pitch counts as 1
		{1u << 10, PROPTYPE_CHR, 0, (s16)0x8001, 0, 1.0f, 1.0f, 1.0f},    // an effect config
		{0, PROPTYPE_CHR, 0, 7, 9, 1.0f, 1.0f, 1.0f},                      // cheat off
		{0, PROPTYPE_CHR, CHRC_TINY, 7, 9, 2.0f, 2.0f, 3.2f},              // a tiny character
		{0, PROPTYPE_PLAYER, CHRC_TINY, 7, 9, 2.0f, 2.0f, 3.2f},           // a tiny player's body
		{0, PROPTYPE_CHR, CHRC_TINY, (s16)0x8000, 0, 1.0f, 1.0f, 1.6f},    // a voice config of a tiny character
		{0, PROPTYPE_CHR, CHRC_TINY, 7, 0, 2.0f, 2.0f, 2.0f},              // not a voice
		{0, PROPTYPE_CHR, CHRC_TINY >> 1, 7, 9, 2.0f, 2.0f, 2.0f},         // another character flag
		{0, PROPTYPE_OBJ, CHRC_TINY, 7, 9, 2.0f, 2.0f, 2.0f},              // not a character
	};
	for (const Case &c : cases) {
		sndfake::g.cheats = c.cheats;
		chrprop.type = c.proptype;
		chr.chrflags = c.chrflags;
		// The two functions use separate causes. This one answers only to the cheat and multiplies
		// by 1.35. The prop version answers only to the character's tiny flag and multiplies by
		// 1.6, so 2.0 becomes 3.2.
		EXPECT_FLOAT_EQ(sndApplyTinyVoicePitch(c.sound, c.channeltype, c.pitch), c.want) << c.sound;
		EXPECT_FLOAT_EQ(sndApplyTinyVoicePitchForProp(&chrprop, c.sound, c.channeltype, c.pitch), c.wantProp)
			<< c.sound << " type " << (int)c.proptype << " flags " << c.chrflags;
	}
	EXPECT_FLOAT_EQ(sndApplyTinyVoicePitchForProp(nullptr, 7, 9, 2.0f), 2.0f);
	chrprop.type = PROPTYPE_CHR;
	chr.chrflags = CHRC_TINY;
	// A tiny character's voice gains 15 percent: 1000 becomes 1150, and 30000 would be 34500 and
	// is held at 32767.
	EXPECT_EQ(sndApplyTinyVoiceVolumeForProp(&chrprop, 7, 9, 1000), 1150);
	EXPECT_EQ(sndApplyTinyVoiceVolumeForProp(&chrprop, 7, 9, 30000), 32767);
	EXPECT_EQ(sndApplyTinyVoiceVolumeForProp(&chrprop, 7, 9, 0), 0);
	EXPECT_EQ(sndApplyTinyVoiceVolumeForProp(&chrprop, 7, 0, 1000), 1000);
	chr.chrflags = 0;
	EXPECT_EQ(sndApplyTinyVoiceVolumeForProp(&chrprop, 7, 9, 1000), 1000);
	sndfake::reset();

	// The cheat reaches the start and the adjustment of a voice.
	sndfake::g.cheats = 1u << 10;
	sndstate *h = nullptr;
	ASSERT_NE(sndStart(-1, (s16)0x8000, &h, -1, -1, -1.0f, -1, -1), nullptr);
	EXPECT_FLOAT_EQ(h->pitch, 1.35f);
	// The factor applies to the requested pitch, not to the one already playing: 2.0 gives 2.7,
	// with no second 1.35 on top.
	sndAdjust(&h, 0, -1, -1, 0x8000, 2.0f, -1, -1, 0);
	l.s.render(184 * 4);
	EXPECT_FLOAT_EQ(h->pitch, 2.7f);
	audioStop(h);
	sndfake::reset();

	struct Filter {
		u8 on;
		s32 id;
		s32 filtered;
	} filters[] = {
		{0, 1309, 0}, {1, 1309, 1}, {1, 1310, 1}, {1, 1308, 0}, {1, 0x0800 | 1309, 1},
		{1, 0x8002, 1}, {1, 0x8001, 0}, {0, 0x8002, 0},
	};
	// Files 1309 and 1310 are filtered but 1308 is not, and bits above the file number do not
	// matter. A mapped reference goes by its row: row 2 has the filtered config, row 1 does not.
	for (const Filter &f : filters) {
		g_Vars.langfilteron = f.on;
		EXPECT_EQ(sndIsFiltered(f.id), f.filtered) << std::hex << f.id << " filter " << (int)f.on;
	}
	g_Vars.langfilteron = 0;
}

TEST(SndLayer, TheCacheReplacesTheOldestUnheldEntryAndRefusesWhenAllAreHeld)
{
	Layer l;
	for (s32 t = 0; t < 100; t++) {
		sndCacheAge(); // the empty entries are the oldest
	}
	ALSound *held = nullptr;
	// Ageing after each load leaves sound 1 the oldest and the last one the youngest, which fixes
	// the order of replacement tested below.
	for (s16 n = 1; n <= SNDCACHE_SIZE; n++) {
		ALSound *s = sndLoadSound(n);
		ASSERT_NE(s, nullptr);
		EXPECT_NE(s, l.table[n - 1]) << "a copy in the cache";
		EXPECT_EQ(s->keyMap->keyBase, l.km.keyBase);
		EXPECT_EQ(s->wavetable->base, l.table[n - 1]->wavetable->base);
		if (n == 1) {
			held = s;
		}
		sndCacheAge();
	}
	sndAddRef(held); // sound 1 is the oldest but held
	// Read before the load, because a replaced sound's index becomes 0xFFFF and its old entry can
	// no longer be found.
	const u16 entryOf2 = g_SndCache.indexes[2];
	ALSound *s46 = sndLoadSound(46);
	EXPECT_EQ(g_SndCache.indexes[46], entryOf2) << "sound 2 was the oldest unheld";
	EXPECT_EQ(g_SndCache.indexes[2], 0xFFFF);
	EXPECT_EQ(g_SndCache.indexes[1], held - g_SndCache.sounds);
	EXPECT_EQ(s46, &g_SndCache.sounds[entryOf2]);

	// Using a cached sound makes it young again: sound 3 stays, 4 goes.
	const u16 entryOf4 = g_SndCache.indexes[4];
	EXPECT_EQ(sndLoadSound(3), &g_SndCache.sounds[g_SndCache.indexes[3]]);
	sndLoadSound(47);
	EXPECT_EQ(g_SndCache.indexes[47], entryOf4);
	EXPECT_NE(g_SndCache.indexes[3], 0xFFFF);

	// Starting a sound holds its entry until the sound is freed.
	sndRemoveRef(held);
	sndstate *h = nullptr;
	ASSERT_NE(sndStart(-1, 5, &h, -1, -1, -1.0f, -1, -1), nullptr);
	EXPECT_EQ(g_SndCache.refcounts[g_SndCache.indexes[5]], 1);
	audioStop(h);
	// Long enough for the release to finish. Freeing the sound is what clears the handle and drops
	// the reference, not the stop call itself.
	l.s.render(184 * 40);
	EXPECT_EQ(h, nullptr);
	EXPECT_EQ(g_SndCache.refcounts[g_SndCache.indexes[5]], 0);

	for (s32 i = 0; i < SNDCACHE_SIZE; i++) {
		sndAddRef(&g_SndCache.sounds[i]);
	}
	// Not part of the cache array, so there is no reference count that belongs to it.
	ALSound outside = {};
	sndAddRef(&outside); // ignored
	{
		LogMark mark;
		EXPECT_EQ(sndLoadSound(48), nullptr);
		EXPECT_EQ(sndStart(-1, 48, nullptr, -1, -1, -1.0f, -1, -1), nullptr);
		// Counted twice because the direct load and the start each run into the full cache.
		EXPECT_EQ(mark.count("all 45 cached sounds are in use; sound 48 not started"), 2u);
	}
	// A hit needs no entry to be replaced, so it works even while all of them are held.
	EXPECT_NE(sndLoadSound(3), nullptr) << "a cached sound still loads";
	EXPECT_EQ(sndLoadSound((s16)(0x0800 | 3)), nullptr) << "voice lines are not bank sounds";
	// Gives back the references taken above. The cache is global, and entries left held would
	// block loads in later tests.
	for (s32 i = 0; i < SNDCACHE_SIZE; i++) {
		sndRemoveRef(&g_SndCache.sounds[i]);
	}
}

TEST(SndLayer, AFailedCatalogOverrideFallsBackToTheBankWithAWarning)
{
	Layer l;
	assetCatalogInit();
	// The counter keeps running across tests, so only the difference from this value is checked.
	const s32 fallbacks = assetFallbackCountFor(ASSET_SFX);
	asset_entry *e = assetCatalogRegisterAudio("mod:sfx3", 3, "s", 0, 0, "mods/missing_sfx3.wav");
	ASSERT_NE(e, nullptr);
	// Ties the entry to sound 3. It has to be set before catalogLoadInit, which makes the
	// registered override known to the sound layer.
	e->source_soundnum = 3;
	catalogLoadInit();
	{
		LogMark mark;
		sndstate *h = sndStart(-1, 3, nullptr, -1, -1, -1.0f, -1, -1);
		ASSERT_NE(h, nullptr);
		EXPECT_EQ(h->soundnum, 3) << "the bank sound plays";
		EXPECT_FALSE(audioFileSoundOwnsHandle(h));
		EXPECT_EQ(mark.count("CATALOG: sound 3 \xe2\x86\x92 mod override \"mods/missing_sfx3.wav\""), 1u);
		EXPECT_EQ(mark.count("MOD: sound 3 catalog override failed (mods/missing_sfx3.wav), falling back to ROM"), 1u);
		audioStop(h);
	}
	EXPECT_EQ(assetFallbackCountFor(ASSET_SFX), fallbacks + 1);
	{
		LogMark mark;
		EXPECT_EQ(sndStart(-1, 9, nullptr, -1, -1, -1.0f, -1, -1), nullptr) << "9 never plays from the bank";
		// Sound 9 has no override, so its refusal must not be logged as a failed one.
		EXPECT_EQ(mark.count("MOD:"), 0u);
	}
	// Empties the catalog and loads it again, so that the override of sound 3 does not reach later
	// tests.
	assetCatalogInit();
	catalogLoadInit();
}
