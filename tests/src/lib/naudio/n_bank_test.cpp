// Instrument bank images: making them ready, and refusing malformed ones.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <memory>
#include <vector>

#include "lib/naudio/n_libaudio.h"
#include "synthbank_fixture.h"

using namespace synthfix;

namespace {

// Builds small instrument banks in memory, runs the loader on them and checks both its result and
// the bytes it leaves behind. A Small writes a bank image through the builder and keeps the
// offsets of its records, so that a test can damage one field by offset. An Image copies those
// bytes into zeroed, 8-byte aligned memory and points a bank file at the copy. The builder's bytes
// stay as they were, which lets a test see whether a refused image was touched. The Image must
// outlive the pointers taken from it, since loading turns offsets into addresses inside its
// memory.
struct Image {
	std::unique_ptr<u64[]> mem;
	ALBankFile *file;
	u32 size;
	explicit Image(const std::vector<u8> &bytes)
	{
		// The exact byte count, without the spare word allocated below, so the loader's range
		// checks end where the image does.
		size = (u32)bytes.size();
		mem.reset(new u64[bytes.size() / 8 + 1]());
		memcpy(mem.get(), bytes.data(), bytes.size());
		file = (ALBankFile *)mem.get();
	}
	bool same(const std::vector<u8> &bytes) const { return memcmp(mem.get(), bytes.data(), bytes.size()) == 0; }
};

// A valid image with two bank slots, the second empty. Records are added bottom up, because each
// add call takes the offsets of the records it refers to.
struct Small {
	BankBuilder b{2};
	u32 env, keymap, book, loop, wave, sound, inst, bank;
	Small()
	{
		AdpcmBook bk = adpcmMakeBook({{0.0, 0.0}});
		s16 state[16] = {};
		b.samples.assign(900, 0);
		env = b.addEnvelope(1000, -1, 2000, 127, 100);
		keymap = b.addKeyMap(0, 127, 10, 90, 60, -5);
		book = b.addBook(bk);
		loop = b.addAdpcmLoop(16, 160, 3, state);
		wave = b.addWave(810, 90, book, loop); // the last 90 bytes: 160 samples
		sound = b.addSound(env, keymap, wave, 30, 100);
		// Two sounds sharing one wave table, envelope and key map.
		u32 sound2 = b.addSound(env, keymap, wave, 40, 110);
		inst = b.addInstrument(100, 64, 7, 200, {sound, sound2});
		// Instrument slot 0 stays empty, and the one instrument is also the percussion instrument,
		// so the loader meets it by two paths but may convert it only once.
		bank = b.addBank({0, inst}, inst);
		b.setBank(0, bank);
		b.setBank(1, 0);
	}
};

} // namespace

TEST(SynthBank, MakingReadyTurnsReferencesIntoAddressesOnce)
{
	Small sm;
	Image img(sm.b.image);
	u8 *base = (u8 *)img.mem.get();
	std::vector<u8> samples = sm.b.samples;
	ASSERT_EQ(alBnkfNew(img.file, img.size, samples.data(), (u32)samples.size()), 1);

	ALBank *bank = img.file->bankArray[0];
	EXPECT_EQ((u8 *)bank, base + sm.bank);
	EXPECT_EQ(img.file->bankArray[1], nullptr);
	EXPECT_EQ(bank->flags, 1);
	// A zero reference has to stay null; adding the image's base to it would give a pointer to the
	// file header.
	EXPECT_EQ(bank->instArray[0], nullptr);
	ALInstrument *inst = bank->instArray[1];
	EXPECT_EQ(bank->percussion, inst);
	EXPECT_EQ(inst->flags, 1);
	EXPECT_EQ(inst->priority, 7);
	ASSERT_EQ(inst->soundCount, 2);
	ALSound *s0 = inst->soundArray[0];
	ALSound *s1 = inst->soundArray[1];
	EXPECT_EQ(s0->envelope, s1->envelope);
	EXPECT_EQ(s0->envelope->decayTime, -1);
	EXPECT_EQ(s0->keyMap->detune, -5);
	EXPECT_EQ(s1->sampleVolume, 110);
	ALWaveTable *w = s0->wavetable;
	ASSERT_EQ(w, s1->wavetable);
	// The shared wave was moved into the sample data once.
	EXPECT_EQ(w->base, samples.data() + 810);
	EXPECT_EQ(w->waveInfo.adpcmWave.book->npredictors, 1);
	EXPECT_EQ(w->waveInfo.adpcmWave.loop->end, 160u);

	// Another revision is left as it is.
	Small other;
	other.b.put<s16>(0, 0x1234);
	Image img2(other.b.image);
	EXPECT_EQ(alBnkfNew(img2.file, img2.size, samples.data(), (u32)samples.size()), 0);
	EXPECT_TRUE(img2.same(other.b.image));
}

TEST(SynthBank, MalformedImagesAreRefusedUntouched)
{
	struct Case {
		const char *name;
		std::function<void(Small &)> damage;
		// Exactly what the wave needs: base 810 plus 90 bytes. The case with 899 leaves the image
		// intact and makes the samples one byte short instead.
		u32 sampleSize = 900;
	};
	// Each case starts from a fresh valid image and spoils one thing, so a refusal can be traced
	// to it. The loop cases work against start 16, end 160 and a wave of 160 samples: start 200
	// lies behind the end, end 16 equals the start, and end 161 is one sample too many.
	std::vector<Case> cases = {
		{"bank count past the image", [](Small &s) { s.b.put<s16>(2, 5000); }},
		{"negative bank count", [](Small &s) { s.b.put<s16>(2, -1); }},
		{"bank outside the image", [](Small &s) { s.b.setBank(1, 1u << 20); }},
		{"misaligned bank", [](Small &s) { s.b.setBank(1, s.bank + 4); }},
		{"instrument count past the image", [](Small &s) { s.b.put<s16>(s.bank, 3000); }},
		{"sound count negative", [](Small &s) { s.b.put<s16>(s.inst + 14, -2); }},
		{"missing envelope", [](Small &s) { s.b.put<u64>(s.sound, 0); }},
		{"key map outside the image", [](Small &s) { s.b.put<u64>(s.sound + 8, 0xFFFFFFFFull); }},
		{"wave overlapping the sound", [](Small &s) { s.b.put<u64>(s.sound + 16, s.sound + 8); }},
		{"instrument overlapping the bank", [](Small &s) { s.b.put<u64>(s.bank + 8, s.bank + 8); }},
		{"wave past the sample data", [](Small &s) {}, 899},
		{"negative wave length", [](Small &s) { s.b.put<s32>(s.wave + 8, -9); }},
		{"unknown wave type", [](Small &s) { s.b.put<u8>(s.wave + 12, 7); }},
		{"codebook too large", [](Small &s) { s.b.put<s32>(s.book + 4, 9); }},
		{"negative codebook order", [](Small &s) { s.b.put<s32>(s.book, -2); }},
		{"codebook sizes whose product overflows", [](Small &s) {
			// Multiplied in 32 bits, these two wrap round to 1, which would pass a limit on the
			// product alone; the factors have to be checked first or multiplied in a wider type.
			s.b.put<s32>(s.book, 0x7FFFFFFF);
			s.b.put<s32>(s.book + 4, 0x7FFFFFFF);
		}},
		{"inverted loop", [](Small &s) { s.b.put<u32>(s.loop, 200); }},
		{"empty loop", [](Small &s) { s.b.put<u32>(s.loop + 4, 16); }},
		{"loop past the wave", [](Small &s) { s.b.put<u32>(s.loop + 4, 161); }},
		{"record already marked ready", [](Small &s) { s.b.put<u8>(s.sound + 26, 1); }},
		{"bank already marked ready", [](Small &s) { s.b.put<u8>(s.bank + 2, 1); }},
	};
	for (const Case &c : cases) {
		Small sm;
		c.damage(sm);
		Image img(sm.b.image);
		std::vector<u8> samples(c.sampleSize, 0);
		EXPECT_EQ(alBnkfNew(img.file, img.size, samples.data(), (u32)samples.size()), 0) << c.name;
		// The comparison is with the damaged bytes. A loader that converted references while still
		// checking would fail here whenever the bad field comes after good ones.
		EXPECT_TRUE(img.same(sm.b.image)) << c.name;
	}

	// An inactive loop (count 0) may say anything.
	Small sm;
	// Start 500 lies behind end 160 and past the wave, and would be refused if the count below
	// were still 3.
	sm.b.put<u32>(sm.loop, 500);
	sm.b.put<u32>(sm.loop + 8, 0);
	Image img(sm.b.image);
	std::vector<u8> samples(900, 0);
	EXPECT_EQ(alBnkfNew(img.file, img.size, samples.data(), (u32)samples.size()), 1);

	// A truncated image.
	Small cut;
	// The size passed on shrinks with the bytes, so whatever reaches into the last 8 no longer
	// fits.
	Image part(std::vector<u8>(cut.b.image.begin(), cut.b.image.begin() + cut.b.image.size() - 8));
	EXPECT_EQ(alBnkfNew(part.file, part.size, samples.data(), (u32)samples.size()), 0);
}

TEST(SynthBank, TheStandardTestBankLoads)
{
	StandardBank sb;
	buildStandardBank(sb);
	Image img(sb.builder.image);
	std::vector<u8> samples = sb.builder.samples;
	ASSERT_EQ(alBnkfNew(img.file, img.size, samples.data(), (u32)samples.size()), 1);
	ALBank *bank = img.file->bankArray[0];
	ASSERT_EQ(bank->instCount, INST_COUNT);
	EXPECT_EQ(bank->instArray[INST_LOOP3]->soundArray[0]->wavetable->waveInfo.adpcmWave.loop->count, 3u);
	// A wave without a loop holds a zero reference, which must come out as null and not as an
	// address.
	EXPECT_EQ(bank->instArray[INST_TONE]->soundArray[0]->wavetable->waveInfo.adpcmWave.loop, nullptr);
}
