// The compact-MIDI reader: event order, escapes and back-references, loops,
// track and sequence ends, and the checks made when a sequence is attached.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "lib/naudio/n_libaudio.h"
#include "synthbank_fixture.h"

using namespace synthfix;

namespace {

// Writes compact-MIDI tracks byte by byte, attaches the reader to them and compares the events it
// returns with a list. Seq copies the built bytes into aligned memory and keeps the result of
// attaching, so refused sequences can be examined too. Its read() asks for the next delta before
// each event, stops when there is none, and flattens the events into Ev values that compare field
// by field. Loop counters live in the sequence bytes themselves, so some tests look at or change
// those bytes around a read. The last test stands apart and checks the conversion of cents to a
// pitch ratio.
struct Ev {
	s16 type;
	s32 ticks;
	u8 status, b1, b2;
	u32 dur;
	bool operator==(const Ev &o) const
	{
		return type == o.type && ticks == o.ticks && status == o.status && b1 == o.b1 && b2 == o.b2 &&
			dur == o.dur;
	}
};

// Lets a failed comparison print the events as text; the casts keep the byte fields from being
// printed as characters.
std::ostream &operator<<(std::ostream &os, const Ev &e)
{
	return os << "{" << e.type << " @" << e.ticks << " " << (int)e.status << " " << (int)e.b1 << " "
			  << (int)e.b2 << " d" << e.dur << "}";
}

// A sequence in aligned memory the reader may write (loop counts).
struct Seq {
	std::unique_ptr<u32[]> mem;
	u8 *data;
	u32 size;
	ALCSeq seq;
	s32 attached;

	explicit Seq(const std::vector<u8> &bytes)
	{
		size = (u32)bytes.size();
		mem.reset(new u32[bytes.size() / 4 + 2]());
		data = (u8 *)mem.get();
		memcpy(data, bytes.data(), bytes.size());
		attached = n_alCSeqNew(&seq, data, size);
	}

	// Drains the reader into a list. The limit ends the read for sequences that loop for ever, so
	// a result of exactly max events means the end was not reached.
	std::vector<Ev> read(s32 loops, s32 max = 64)
	{
		std::vector<Ev> v;
		for (s32 i = 0; i < max; i++) {
			s32 next;
			if (!__alCSeqNextDelta(&seq, &next)) {
				break;
			}
			N_ALEvent e = {};
			n_alCSeqNextEvent(&seq, &e, loops);
			// The ticks are read through the midi member whatever the type, so the other messages
			// must keep theirs in the same place; the tempo test relies on it with its delta of 2.
			Ev ev = {e.type, e.msg.midi.ticks, 0, 0, 0, 0};
			if (e.type == AL_SEQ_MIDI_EVT) {
				ev.status = e.msg.midi.status;
				ev.b1 = e.msg.midi.byte1;
				ev.b2 = e.msg.midi.byte2;
				ev.dur = e.msg.midi.duration;
			} else if (e.type == AL_TEMPO_EVT) {
				ev.b1 = e.msg.tempo.byte1;
				ev.b2 = e.msg.tempo.byte2;
				ev.dur = e.msg.tempo.byte3;
			} else if (e.type == AL_CSP_LOOPSTART) {
				ev.dur = e.msg.loop.value;
			}
			v.push_back(ev);
		}
		return v;
	}
};

const s16 MIDI = AL_SEQ_MIDI_EVT;

} // namespace

TEST(SynthSequence, EventsComeInTimeOrderWithTheLowerTrackFirstOnATie)
{
	SeqWriter w(120);
	w.noteOn(2, 10, 60, 100, 5);
	w.end(2, 0);
	w.delta(0, 10);
	w.bytes(0, {0x95, 61, 90, 0}); // the channel nibble becomes the track's
	w.delta(0, 7);
	w.bytes(0, {0xC3, 4}); // program change: one data byte
	w.end(0, 0);
	Seq s(w.build());
	ASSERT_EQ(s.attached, 1);
	EXPECT_FLOAT_EQ(s.seq.qnpt, 1.0f / 120.0f);
	// Ticks count from the previous event of the merged stream, not of the same track. Both notes
	// fall on tick 10, so the second one carries 0. Track 2 ends while track 0 still runs and
	// gives a track end; the last track to finish gives the sequence end.
	std::vector<Ev> want = {
		{MIDI, 10, 0x90, 61, 90, 0},
		{MIDI, 0, 0x92, 60, 100, 5},
		{AL_TRACK_END, 0, 0, 0, 0, 0},
		{MIDI, 7, 0xC0, 4, 0, 0},
		{AL_SEQ_END_EVT, 0, 0, 0, 0, 0},
	};
	EXPECT_EQ(s.read(1), want);
	s32 next;
	EXPECT_EQ(__alCSeqNextDelta(&s.seq, &next), 0);
	// 10 ticks to the notes plus 7 to the program change.
	EXPECT_EQ(s.seq.lastTicks, 17u);
}

TEST(SynthSequence, EscapesAndBackReferencesFeedTheStream)
{
	SeqWriter w;
	w.bytes(0, {0x00, 0x90, 0x3C, 0x40, 0x05}); // note-on 60, duration 5
	w.bytes(0, {0x10}); // delta 16
	// Running status: the data bytes and duration come from a copy of the
	// three bytes 2..4 of the track (the copy starts 4 bytes before 0xFE).
	w.bytes(0, {0xFE, 0x00, 0x04, 0x03});
	w.bytes(0, {0x00, 0xB0, 0x07, 0xFE, 0xFE}); // 0xFE 0xFE is one 0xFE
	w.end(0, 3);
	Seq s(w.build());
	ASSERT_EQ(s.attached, 1);
	// Had the reader taken just one byte of the 0xFE pair, the other would stand before the end
	// event and spoil its delta of 3.
	std::vector<Ev> want = {
		{MIDI, 0, 0x90, 0x3C, 0x40, 5},
		{MIDI, 16, 0x90, 0x3C, 0x40, 5},
		{MIDI, 0, 0xB0, 0x07, 0xFE, 0},
		{AL_SEQ_END_EVT, 3, 0, 0, 0, 0},
	};
	EXPECT_EQ(s.read(1), want);
}

TEST(SynthSequence, TempoAndLoopStartCarryTheirValuesAndClearRunningStatus)
{
	SeqWriter w;
	w.bytes(0, {0x00, 0x90, 60, 1, 0});
	w.tempo(0, 2, 500000);
	w.loopStart(0, 0, 0x1234);
	w.bytes(0, {0x00, 61, 2}); // running status is 0 now: status 0, two data bytes
	w.end(0, 0);
	Seq s(w.build());
	ASSERT_EQ(s.attached, 1);
	std::vector<Ev> got = s.read(1);
	ASSERT_EQ(got.size(), 5u);
	EXPECT_EQ(got[1], (Ev{AL_TEMPO_EVT, 2, 0, 0x07, 0xA1, 0x20}));
	EXPECT_EQ(got[2], (Ev{AL_CSP_LOOPSTART, 0, 0, 0, 0, 0x1234}));
	// A note-on status kept from before the tempo event would also take a duration and eat into
	// the end event that follows.
	EXPECT_EQ(got[3], (Ev{MIDI, 0, 0x00, 61, 2, 0}));
}

TEST(SynthSequence, LoopEndsJumpBackByTheirCount)
{
	auto build = [](u8 count) {
		SeqWriter w;
		w.bytes(0, {0x00, 0xC0, 1});
		u32 target = (u32)w.pos(0);
		// The delta of 4 makes every pass take time; a loop without any would be cut short, as the
		// next test shows.
		w.bytes(0, {0x04, 0x90, 60, 100, 0});
		w.loopEnd(0, 0, count, target);
		w.end(0, 0);
		return w.build();
	};
	auto notes = [](const std::vector<Ev> &v) {
		s32 n = 0;
		for (const Ev &e : v) {
			n += e.type == MIDI && (e.status & 0xF0) == 0x90;
		}
		return n;
	};

	// Count 2: jumps twice, then falls through with its count back at 2.
	Seq two(build(2));
	std::vector<Ev> v = two.read(1);
	EXPECT_EQ(notes(v), 3);
	EXPECT_EQ(v.back().type, AL_SEQ_END_EVT);
	// Skips the program change (3 bytes), the note (5) and the delta, 0xFF and 0x2D of the loop
	// end. There lie the loop's count and, after it, the count still to go, which the reader
	// writes as it jumps.
	u8 *counts = two.data + two.seq.base->trackOffset[0] + 3 + 5 + 3;
	EXPECT_EQ(counts[0], 2);
	EXPECT_EQ(counts[1], 2);

	// 255 loops for ever.
	Seq forever(build(255));
	v = forever.read(1, 300);
	EXPECT_EQ(v.size(), 300u);
	// The program change comes first, then each pass gives two events, the note and the loop end.
	// The notes take the odd places 1 to 299, which makes 150.
	EXPECT_EQ(notes(v), 150);

	// Loops not taken: one pass; a consumed count is reset.
	Seq off(build(2));
	// Pretends an earlier play stopped with one jump left.
	off.data[off.seq.base->trackOffset[0] + 3 + 5 + 3 + 1] = 1;
	v = off.read(0);
	EXPECT_EQ(notes(v), 1);
	EXPECT_EQ(off.data[off.seq.base->trackOffset[0] + 3 + 5 + 3 + 1], 2);
}

TEST(SynthSequence, ALoopThatTakesNoTimeStopsLooping)
{
	SeqWriter w;
	w.bytes(0, {0x00, 0xC0, 1});
	u32 target = (u32)w.pos(0);
	w.bytes(0, {0x00, 0xB0, 7, 100});
	w.loopEnd(0, 0, 255, target);
	w.end(0, 5);
	Seq s(w.build());
	ASSERT_EQ(s.attached, 1);
	std::vector<Ev> v = s.read(1, 1000);
	// A loop that was honoured would fill all 1000 places, so a shorter list proves that the
	// reader got past it.
	ASSERT_LT(v.size(), 1000u);
	EXPECT_EQ(v.back().type, AL_SEQ_END_EVT);
	EXPECT_EQ(v.back().ticks, 5);
}

TEST(SynthSequence, MalformedSequencesAreRefused)
{
	auto good = []() {
		SeqWriter w;
		w.noteOn(0, 0, 60, 100, 10);
		w.end(0, 0);
		return w.build();
	};
	struct Case {
		const char *name;
		std::vector<u8> bytes;
	};
	// The header is 68 bytes: sixteen 4-byte track offsets, then the division at byte 64. The
	// first cases damage it directly, the later ones put bad bytes into track 0.
	std::vector<Case> cases;
	{
		std::vector<u8> b = good();
		b.resize(60);
		cases.push_back({"short header", b});
	}
	{
		std::vector<u8> b = good();
		memset(&b[64], 0, 4);
		cases.push_back({"zero division", b});
	}
	{
		std::vector<u8> b = good();
		// Bytes 4 and 8 are the offsets of tracks 1 and 2, which the good sequence leaves unused,
		// so these two cases add a track that starts in a bad place.
		u32 off = 5000;
		memcpy(&b[4], &off, 4);
		cases.push_back({"track offset past the end", b});
	}
	{
		std::vector<u8> b = good();
		u32 off = 10;
		memcpy(&b[8], &off, 4);
		cases.push_back({"track offset inside the header", b});
	}
	{
		std::vector<u8> b = good();
		b.resize(b.size() - 1);
		cases.push_back({"no end of track", b});
	}
	{
		SeqWriter w;
		// The two bytes after 0xFE are the distance, high byte first, and the third is the length.
		// 256 bytes back from here is before the first byte of the sequence.
		w.bytes(0, {0x00, 0xFE, 0x01, 0x00, 0x02});
		w.end(0, 0);
		cases.push_back({"back-reference before the data", w.build()});
	}
	{
		SeqWriter w;
		w.bytes(0, {0x00, 0x90, 60, 1, 0, 0x00, 0xFE, 0x00, 0x03, 0x00});
		w.end(0, 0);
		cases.push_back({"back-reference of length 0", w.build()});
	}
	{
		SeqWriter w;
		// The source 4 bytes back is valid, but 240 bytes from there run beyond the whole
		// sequence.
		w.bytes(0, {0x00, 0x90, 60, 1, 0x00, 0xFE, 0x00, 0x04, 0xF0});
		w.end(0, 0);
		cases.push_back({"back-reference past the end", w.build()});
	}
	{
		SeqWriter w;
		w.bytes(0, {0x00, 0xFF, 0x2D, 1, 1, 0x00, 0x01, 0x00, 0x00});
		w.end(0, 0);
		cases.push_back({"loop jump before the data", w.build()});
	}
	{
		SeqWriter w;
		w.bytes(0, {0x00, 0xFF, 0x2D, 1, 1, 0x00, 0x00, 0x00, 0x00});
		w.end(0, 0);
		cases.push_back({"loop jump of no distance", w.build()});
	}
	{
		SeqWriter w;
		// The value is only 1, as each 0x80 adds seven zero bits; it is the length that is
		// refused, one byte over the four a delta may have.
		w.bytes(0, {0x80, 0x80, 0x80, 0x80, 0x01, 0x90, 60, 1, 0});
		w.end(0, 0);
		cases.push_back({"delta of five bytes", w.build()});
	}
	for (const Case &c : cases) {
		Seq s(c.bytes);
		EXPECT_EQ(s.attached, 0) << c.name;
		EXPECT_EQ(s.seq.validTracks, 0u) << c.name;
		// With no valid tracks there is no next delta, so a caller that ignores the refusal still
		// reads nothing.
		EXPECT_TRUE(s.read(1).empty()) << c.name;
	}
	// The undamaged bytes attach, so the refusals above come from the damage alone.
	EXPECT_EQ(Seq(good()).attached, 1);

	// Misaligned in memory.
	std::vector<u8> b = good();
	// The extra words leave room for the copy to start one byte late.
	std::unique_ptr<u32[]> mem(new u32[b.size() / 4 + 2]());
	u8 *odd = (u8 *)mem.get() + 1;
	memcpy(odd, b.data(), b.size());
	ALCSeq seq;
	EXPECT_EQ(n_alCSeqNew(&seq, odd, (u32)b.size()), 0);
}

TEST(SynthCents, RatioByRepeatedSquaring)
{
	EXPECT_EQ(alCents2Ratio(0), 1.0f);
	EXPECT_NEAR(alCents2Ratio(1200), 2.0f, 2e-4);
	EXPECT_NEAR(alCents2Ratio(-1200), 0.5f, 1e-4);
	EXPECT_NEAR(alCents2Ratio(100), 1.0594631f, 1e-5);
	EXPECT_NEAR(alCents2Ratio(-2400), 0.25f, 1e-4);
	// Written as a subtraction because 2147483648 does not fit an int. Negating this value would
	// overflow. The bound just below zero accepts a ratio that has shrunk to 0, while a NaN fails
	// the comparison.
	EXPECT_GT(alCents2Ratio(-2147483647 - 1), 0.0f - 1e-30f); // no overflow on the most negative
}
