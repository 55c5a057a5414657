// Effect banks from outside: whatever a bank's key maps say (chains, also
// circular ones, repeats, sweeps, groups past the table, holding
// envelopes, long times), the sound player starts, ticks and stops its
// sounds within its fixed pools.
//
// Input: a bank image (native layout) whose first bank's first instrument
// holds the effect sounds. Run without a corpus, the target seeds itself
// with a bank of effect key maps built here.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "fuzz_seeds.h"
#include "lib/audiodma.h"
#include "lib/audiomgr.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/speaker.h"
#include "synthbank_fixture.h"

namespace {

ALHeap s_heap;

void initSound()
{
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	u8 *mem = (u8 *)calloc(1, 762880);
	alHeapInit(&s_heap, mem, 762880);
	ALSynConfig c = {};
	c.maxVVoices = 96;
	c.maxPVoices = 64;
	c.maxUpdates = 64;
	c.maxFXbusses = 2;
	c.heap = &s_heap;
	c.fxTypes[0] = c.fxTypes[1] = 6;
	amgrCreate(&c);
	speakersSetMode(SPEAKERMODE_STEREO);
	ALSndpConfig sc = {64, 64, 48, &s_heap, 9};
	n_alSndpNew(&sc);
	// The bank cache counts what the player holds, as at start-up.
	sndpSetAddRefCallback(sndAddRef);
	sndpSetRemoveRefCallback(sndRemoveRef);
}

void render(s32 blocks)
{
	static s16 out[184 * 2];
	s32 len;
	while (blocks-- > 0) {
		n_alAudioFrame(g_AudioManager.ACMDList[0], &len, out, 184);
	}
}

std::vector<u8> s_samples;

} // namespace

static void s_seeds(void)
{
	using namespace synthfix;
	BankBuilder b(1);
	u32 plain = b.addEnvelope(0, 200000, 20000, 127, 100);
	u32 hold = b.addEnvelope(1000, -1, 0, 127, 127);
	AdpcmBook book = adpcmMakeBook({{0.9, 0.0}});
	u32 bookAt = b.addBook(book);
	AdpcmEncoding enc = adpcmEncode(noise(320, 8000, 5), book);
	u32 wave = b.addWave(b.addSampleData(enc.bytes), (s32)enc.bytes.size(), bookAt, 0);
	std::vector<u32> sounds = {
		b.addSound(plain, b.addKeyMap(2, 3, 1, 0x10, 60, 0), wave, 64, 127), // chain to 2, repeating
		b.addSound(plain, b.addKeyMap(1, 1, 20, 0x20, 60, -10), wave, 64, 127), // back to 1, sweeping
		b.addSound(hold, b.addKeyMap(0, 0, 8, 0x0F, 72, 5), wave, 64, 127),
	};
	b.setBank(0, b.addBank({b.addInstrument(127, 64, 5, 200, sounds)}));
	std::vector<u8> img = b.image;
	fuzzseeds::writeSeed("effect_bank", img);

	// The input that once held one run for minutes: a repeating sound (key map flag 0x10) with no follower and no
	// delay restarted every microsecond, and with an envelope short enough to free its states as fast, the player's
	// handler ran thousands of times a frame without end. It now waits one delay unit; kept so the runs start from
	// it. Beside it a circular chain of two sounds without delays, whose first repeats.
	BankBuilder z(1);
	u32 decay = z.addEnvelope(0, 40, 0, 127, 100);
	u32 zwave = z.addWave(z.addSampleData(enc.bytes), (s32)enc.bytes.size(), z.addBook(book), 0);
	std::vector<u32> zsounds = {
		z.addSound(decay, z.addKeyMap(0, 0, 0, 0x10, 60, 0), zwave, 64, 127), // no follower, no delay, repeating
		z.addSound(decay, z.addKeyMap(3, 0, 0, 0x10, 60, 0), zwave, 64, 127), // to 3 at once, repeating
		z.addSound(decay, z.addKeyMap(2, 0, 0, 0x00, 60, 0), zwave, 64, 127), // back to 2 at once
	};
	z.setBank(0, z.addBank({z.addInstrument(127, 64, 5, 200, zsounds)}));
	fuzzseeds::writeSeed("zero_delay_repeat", z.image);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "sndplayer", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	initSound();
	if (s_samples.empty()) {
		s_samples.resize(4096);
		for (size_t i = 0; i < s_samples.size(); i++) {
			s_samples[i] = (u8)(i * 37 + 11);
		}
		admaAddSource(s_samples.data(), (u32)s_samples.size());
	}
	std::unique_ptr<u64[]> img(new u64[size / 8 + 1]());
	memcpy(img.get(), data, size);
	ALBankFile *file = (ALBankFile *)img.get();
	if (!alBnkfNew(file, (u32)size, s_samples.data(), (u32)s_samples.size()) || file->bankCount < 1 ||
			!file->bankArray[0] || file->bankArray[0]->instCount < 1 || !file->bankArray[0]->instArray[0]) {
		return 0;
	}
	ALInstrument *inst = file->bankArray[0]->instArray[0];
	sndSetEffectSounds(inst->soundArray, inst->soundCount);
	sndstate *handles[8] = {};
	for (s32 i = 0; i < 8; i++) {
		func00033820(-1, (s16)(1 + i % (inst->soundCount > 0 ? inst->soundCount : 1)), 0x7FFF, 64, 1.0f, 0, 0,
			&handles[i]);
		render(4);
	}
	func00033f44(1, 0);
	render(20);
	for (sndstate *&h : handles) {
		audioStop(h);
	}
	render(20);
	// Leave nothing of this bank behind for the next input: every state,
	// chain followers too, is freed before the image goes.
	// A full event queue drops posts, so this takes rounds; the player's
	// next call is at most one 16 ms tick away.
	for (s32 round = 0; sndpGetHeadState(); round++) {
		if (round == 64) {
			abort();
		}
		for (sndstate *st = sndpGetHeadState(); st; st = (sndstate *)st->node.next) {
			audioPostEvent(st, AL_SNDP_FREE_EVT, 0);
		}
		render(4);
	}
	for (u8 g = 0; g < SNDP_NUM_GROUPS; g++) {
		func00033f44(g, 0x7FFF);
	}
	sndSetEffectSounds(nullptr, 0);
	return 0;
}
