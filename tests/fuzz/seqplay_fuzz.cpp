// Sequence tables from outside: `seqPlay` checks every entry against the
// segment and the 0x4800-byte buffer, inflates what fits and hands it to
// the sequence reader; the player then runs a few frames over it.
//
// Input: a whole sequence segment (count, pad, 8-byte entries, data). Run
// without a corpus, the target seeds itself with a valid table holding a
// compressed sequence, so it reaches the inflater and the player, and with
// a sequence whose last delta overflowed the player's time once.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "lib/audiomgr.h"
#include "lib/snd_init.h"
#include "lib/speaker.h"
#include "fuzz_seeds.h"
#include "rom_fixture.h"
#include "seqtable_fixture.h"
#include "synthbank_fixture.h"

namespace {

seqinstance s_seq;

void initSound()
{
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	u8 *mem = (u8 *)calloc(1, 762880);
	alHeapInit(&g_SndHeap, mem, 762880);
	ALSynConfig c = {};
	c.maxVVoices = 96;
	c.maxPVoices = 64;
	c.maxUpdates = 64;
	c.maxFXbusses = 2;
	c.heap = &g_SndHeap;
	c.fxTypes[0] = c.fxTypes[1] = 6;
	amgrCreate(&c);
	speakersSetMode(SPEAKERMODE_STEREO);
	seqInit(&s_seq);
}

void render(s32 blocks)
{
	static s16 out[184 * 2 * 4];
	s32 len;
	while (blocks-- > 0) {
		n_alAudioFrame(g_AudioManager.ACMDList[0], &len, out, 184);
	}
}

} // namespace

static void s_seeds(void)
{
	synthfix::SeqWriter w;
	w.noteOn(0, 0, 60, 100, 40);
	w.bytes(0, {0x00, 0xB0, 255, 0});
	w.end(0, 100);
	std::vector<u8> seq = w.build();
	seqfix::toRomHeader(seq);
	seqfix::SeqTable t;
	t.build({{seq, 0}});
	const std::vector<u8> &seg = t.bytes;
	fuzzseeds::writeSeed("one_sequence", seg);

	// A found input: a note, then an end 2^28 - 1 ticks later, whose time in
	// microseconds does not fit 32 bits.
	synthfix::SeqWriter far;
	far.noteOn(0, 0, 60, 100, 10);
	far.end(0, 0x0FFFFFFF);
	std::vector<u8> farSeq = far.build();
	seqfix::toRomHeader(farSeq);
	seqfix::SeqTable farTable;
	farTable.build({{farSeq, 0}});
	fuzzseeds::writeSeed("end_past_32_bits_of_time", farTable.bytes);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "seqplay", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	initSound();
	std::vector<u8> seg(data, data + size);
	if (seg.size() < 4) {
		return 0;
	}
	u16 count;
	memcpy(&count, seg.data(), 2);
	g_SeqTableBase = seg.data();
	g_SeqTableSize = (u32)seg.size();
	g_SeqTableCount = (u64)4 + (u64)count * 8 <= seg.size() ? count : 0;
	for (s32 t = 0; t < g_SeqTableCount && t < 4; t++) {
		if (seqPlay(&s_seq, t)) {
			render(8);
			n_alSeqpStop(s_seq.seqp);
			render(16);
		}
	}
	// Leave the player stopped for the next input.
	n_alSeqpStop(s_seq.seqp);
	render(16);
	g_SeqTableBase = nullptr;
	g_SeqTableCount = 0;
	g_SeqTableSize = 0;
	return 0;
}
