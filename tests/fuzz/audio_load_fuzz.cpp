// Bank images and compact-MIDI sequences from outside: loading never reads
// out of bounds, and whatever loads can be read (sequences, loops taken) or
// played (bank sounds through the synthesizer) safely.
//
// Input: the first byte's low two bits choose: 0 a bank image (the rest),
// 1 a sequence (the rest), 2 and 3 a small valid bank or sequence built
// here, patched by the rest as (offset high, offset low, value) triples, so
// a run without a corpus still reaches deep into both formats.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "lib/audiodma.h"
#include "lib/audiomgr.h"
#include "lib/naudio/n_libaudio.h"
#include "lib/speaker.h"
#include "synthbank_fixture.h"

namespace {

// Turns one input into either a bank image or a compact-MIDI sequence and drives the loader for
// that format. A bank that loads has its sounds walked, and up to four of them are handed through
// s_pending to a player callback that starts them while audio frames are rendered. A sequence that
// loads is stepped event by event. The synthesizer, its heap and the two built seeds live for the
// whole process, while images, samples and sound lists belong to one input, so pointers to them
// must be dropped before it ends.
ALHeap s_heap;
N_ALVoice s_voices[4];
s32 s_samplesLeft = 0;
std::vector<ALSound *> *s_pending;

// Called by the synthesizer during render(). It starts the pending sounds once, clears the list so
// later calls add nothing, and asks to be called again in 16000 microseconds. Voices alternate
// between the two effect buses.
ALMicroTime playerHandler(void *)
{
	if (s_pending) {
		for (size_t i = 0; i < s_pending->size() && i < 4; i++) {
			ALSound *snd = (*s_pending)[i];
			ALVoiceConfig vc = {5, (s16)(i & 1), (u8)(i == 3)};
			if (n_alSynAllocVoice(&s_voices[i], &vc)) {
				// The mask keeps the attack time within 16 bits: 100000 becomes 34464.
				n_alSynStartVoiceParams(&s_voices[i], snd->wavetable, 0.5f + 0.5f * (f32)i, 20000,
					snd->samplePan, snd->keyMap->keyBase, 0, 0.0f, 0, snd->envelope->attackTime & 0xFFFF);
			}
		}
		s_pending = nullptr;
	}
	return 16000;
}

ALPlayer s_player = {nullptr, nullptr, playerHandler, 0, 0};

void initSynth()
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
	n_alSynAddSndPlayer(&s_player);
}

// Renders in chunks of at most four blocks, the size of the output buffer, so 12 blocks take three
// calls.
void render(s32 blocks)
{
	static s16 out[184 * 2 * 4];
	s32 len;
	while (blocks > 0) {
		s32 n = blocks > 4 ? 4 : blocks;
		n_alAudioFrame(g_AudioManager.ACMDList[0], &len, out, n * 184);
		blocks -= n;
	}
}

void playBank(const u8 *data, size_t size)
{
	// The u64 array aligns the image for its structures, and the extra zeroed word keeps the
	// allocation non-empty even for size 0.
	std::unique_ptr<u64[]> img(new u64[size / 8 + 1]());
	memcpy(img.get(), data, size);
	std::vector<u8> samples(2048);
	for (size_t i = 0; i < samples.size(); i++) {
		samples[i] = (u8)(i * 37 + 11);
	}
	ALBankFile *file = (ALBankFile *)img.get();
	if (!alBnkfNew(file, (u32)size, samples.data(), (u32)samples.size())) {
		return;
	}

	std::vector<ALSound *> sounds;
	for (s32 b = 0; b < file->bankCount; b++) {
		ALBank *bank = file->bankArray[b];
		if (!bank) {
			continue;
		}
		// Index -1 stands for the percussion instrument, which may be null, as may an array slot.
		for (s32 i = -1; i < bank->instCount; i++) {
			ALInstrument *inst = i < 0 ? bank->percussion : bank->instArray[i];
			for (s32 k = 0; inst && k < inst->soundCount; k++) {
				ALSound *s = inst->soundArray[k];
				// The volatile sum forces a real read through each sound's envelope, key map and
				// wavetable.
				volatile s32 touch = s->envelope->decayTime + s->keyMap->keyMax + s->wavetable->len;
				(void)touch;
				if (sounds.size() < 4) {
					sounds.push_back(s);
				}
			}
		}
	}
	if (sounds.empty()) {
		return;
	}

	initSynth();
	// Sources from an earlier input point into a vector already freed, so they go before this one
	// is added.
	admaClearSources();
	admaAddSource(samples.data(), (u32)samples.size());
	s_pending = &sounds;
	render(12);
	for (N_ALVoice &v : s_voices) {
		n_alSynStopVoice(&v);
		n_alSynFreeVoice(&v);
	}
	// Renders past the stop and free calls while the image and samples still exist.
	render(4);
	// Covers the case where the callback never ran: the list is local and must not stay reachable.
	s_pending = nullptr;
}

void readSequence(const u8 *data, size_t size)
{
	std::unique_ptr<u32[]> mem(new u32[size / 4 + 1]());
	memcpy(mem.get(), data, size);
	for (s32 loops = 1; loops >= 0; loops--) {
		ALCSeq seq;
		if (!n_alCSeqNew(&seq, (u8 *)mem.get(), (u32)size)) {
			return;
		}
		// The cap ends a sequence whose loops would keep it running.
		for (s32 i = 0; i < 4000; i++) {
			s32 ticks;
			if (!__alCSeqNextDelta(&seq, &ticks)) {
				break;
			}
			N_ALEvent e;
			n_alCSeqNextEvent(&seq, &e, loops);
		}
	}
}

const std::vector<u8> &validBank()
{
	static std::vector<u8> img;
	if (img.empty()) {
		using namespace synthfix;
		BankBuilder b(2);
		AdpcmBook book = adpcmMakeBook({{0.0, 0.0}, {1.8, -0.9}});
		AdpcmEncoding enc = adpcmEncode(sine(400, 30.0, 12000), book);
		s16 state[16];
		adpcmLoopState(enc, 120, state);
		u64 at = b.addSampleData(enc.bytes);
		u32 env = b.addEnvelope(0, 100000, 50000, 127, 90);
		u32 km = b.addKeyMap(0, 127, 0, 127, 60, 3);
		u32 bk = b.addBook(book);
		u32 loop = b.addAdpcmLoop(120, 360, 2, state);
		u32 wave = b.addWave(at, (s32)enc.bytes.size(), bk, loop);
		u32 wave2 = b.addWave(at, 90, bk, 0);
		u32 s1 = b.addSound(env, km, wave, 10, 120);
		u32 s2 = b.addSound(env, km, wave2, 100, 80);
		u32 inst = b.addInstrument(100, 64, 5, 200, {s1, s2});
		u32 inst2 = b.addInstrument(90, 30, 6, 100, {s2});
		// The empty middle slot and the percussion entry give the bank walk both special cases.
		b.setBank(0, b.addBank({inst, 0, inst2}, inst2));
		b.setBank(1, b.addBank({inst2}));
		img = b.image;
	}
	return img;
}

const std::vector<u8> &validSequence()
{
	static std::vector<u8> seq;
	if (seq.empty()) {
		synthfix::SeqWriter w(96);
		w.tempo(0, 0, 400000);
		w.bytes(0, {0x00, 0xC0, 1});
		w.loopStart(0, 0, 3);
		u32 target = (u32)w.pos(0);
		w.noteOn(0, 10, 60, 100, 20);
		w.bytes(0, {0x05, 0xE0, 0x00, 0x50, 0x03, 61, 0x40, 0x07});
		// 0xFE opens a back reference: four bytes are read again from six bytes before it. The
		// doubled 0xFE on track 3 is a literal 0xFE.
		w.bytes(0, {0x00, 0xFE, 0x00, 0x06, 0x04});
		w.loopEnd(0, 4, 3, target);
		w.end(0, 2);
		w.noteOn(3, 7, 64, 80, 0);
		w.bytes(3, {0x01, 0xB3, 0x07, 0xFE, 0xFE});
		w.end(3, 1);
		seq = w.build();
	}
	return seq;
}

// Patches a copy, leaving the shared seed intact. Offsets wrap, so with 500 bytes offset 504
// changes byte 4; an incomplete last triple is ignored.
std::vector<u8> patched(const std::vector<u8> &base, const u8 *p, size_t n)
{
	std::vector<u8> out = base;
	for (size_t i = 0; i + 2 < n; i += 3) {
		size_t at = ((size_t)p[i] << 8 | p[i + 1]) % out.size();
		out[at] = p[i + 2];
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1 || size > 65536) {
		return 0;
	}
	switch (data[0] & 3) {
	case 0:
		playBank(data + 1, size - 1);
		break;
	case 1:
		readSequence(data + 1, size - 1);
		break;
	case 2: {
		std::vector<u8> img = patched(validBank(), data + 1, size - 1);
		playBank(img.data(), img.size());
		break;
	}
	default: {
		std::vector<u8> seq = patched(validSequence(), data + 1, size - 1);
		readSequence(seq.data(), seq.size());
		break;
	}
	}
	return 0;
}
