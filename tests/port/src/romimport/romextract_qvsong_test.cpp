// Compact-MIDI sequences into MIDI files and event lists: note durations
// becoming note-offs in order, track order on ties, running status, tempo,
// loops, back references, and the sequences refused. The MIDI files are
// read back with python's mido and the events JSON with json.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fs.h"
#include "log_fixture.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvsong.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

/* A sequence: the 68-byte header (big-endian), then each track's bytes; pad goes before the first track. */
Bytes sequence(const std::vector<Bytes> &tracks, uint32_t division = 96, const Bytes &pad = {},
		std::vector<int> trackSlots = {})
{
	// Sixteen track offsets of four bytes fill bytes 0 to 63, and the division follows at 64. A
	// slot left at 0 has no track.
	Bytes out(68, 0);
	out.insert(out.end(), pad.begin(), pad.end());
	for (size_t i = 0; i < tracks.size(); i++) {
		// The slot decides a track's number, while the data is laid out in list order. Slots { 5,
		// 2 } therefore put track 5's bytes before those of track 2.
		const int slot = trackSlots.empty() ? (int)i : trackSlots[i];
		// The offset is taken before the bytes are appended, so it points at the track's first
		// byte, after any padding.
		putBE32(out, 4 * (size_t)slot, (uint32_t)out.size());
		out.insert(out.end(), tracks[i].begin(), tracks[i].end());
	}
	putBE32(out, 64, division);
	return out;
}

// The other fields mean something only when rc is 0; otherwise they are empty or come from a
// refused sequence.
struct Export {
	s32 rc = -1;
	Bytes midi;
	std::string json;
	u32 division = 0, events = 0;
	s32 loops = 0;
};

Export exportOf(const Bytes &seq)
{
	Export e;
	u8 *midi = nullptr;
	char *json = nullptr;
	u32 ml = 0, jl = 0;
	e.rc = romExtractQvsongExportSequence(seq.data(), (u32)seq.size(), &midi, &ml, &json, &jl, &e.division, &e.events,
			&e.loops);
	// The buffers are read only after success. They belong to this caller and are freed on both
	// paths, which works because they start as null and free accepts null.
	if (e.rc == 0) {
		e.midi.assign(midi, midi + ml);
		e.json.assign(json, jl);
	}
	free(midi);
	free(json);
	return e;
}

/* The track chunk's bytes after the 22-byte head (MThd and the MTrk header). */
Bytes trackOf(const Export &e)
{
	return e.midi.size() > 22 ? Bytes(e.midi.begin() + 22, e.midi.end()) : Bytes();
}

// The compact form ends a track with two bytes and has no length byte, unlike the 0xFF 0x2F 0x00
// of a MIDI file. The delta before it has to be supplied by each track.
const Bytes k_End = { 0xFF, 0x2F };

Bytes cat(std::vector<Bytes> parts)
{
	Bytes out;
	for (const Bytes &p : parts) {
		out.insert(out.end(), p.begin(), p.end());
	}
	return out;
}

TEST(QvsongExport, EventsBecomeATimeOrderedFormatZeroTrack)
{
	// The event count covers what was read from the sequence, not the messages written: two notes
	// and an end are 3 events, though the MIDI track then holds two note-ons, two note-offs and
	// the end.
	struct Case {
		const char *what;
		Bytes seq;
		Bytes track; // expected MTrk body
		u32 events;
	};
	// In the first case the note starts at tick 0 and lasts 0x60 ticks, and the next one starts at
	// tick 0x60 too. The off has to come first, or it would silence the new note of the same
	// pitch. The input status 0x93 becomes 0x90, because the channel is the track number.
	const Case cases[] = {
		{ "a note-off at a tick goes before the next note-on there; running status",
			sequence({ cat({ { 0x00, 0x93, 60, 100, 0x60 }, { 0x60, 60, 90, 10 }, { 0x00 }, k_End }) }),
			{ 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0x90, 60, 90, 0x0A, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00 }, 3 },
		{ "tempo, program change and pitch bend; channel is the track",
			sequence({ cat({ { 0x00, 0xFF, 0x51, 0x07, 0xA1, 0x20 }, { 0x10, 0xC7, 5 }, { 0x81, 0x00, 0xE2, 0x00, 0x40 },
						   { 0x00 }, k_End }) },
					480),
			{ 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x10, 0xC0, 5, 0x81, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00 },
			4 },
		{ "two tracks at one tick: the lower track first (its data lies later)",
			sequence({ cat({ { 0x00, 0xB0, 7, 1, 0x00 }, k_End }), cat({ { 0x00, 0xB0, 7, 2, 0x00 }, k_End }) }, 96, {},
					{ 5, 2 }),
			{ 0x00, 0xB2, 7, 2, 0x00, 0xB5, 7, 1, 0x00, 0xFF, 0x2F, 0x00 }, 4 },
		{ "0xFE 0xFE is one 0xFE (a delta of 0x7E << 7)",
			sequence({ cat({ { 0xFE, 0xFE, 0x00, 0xB0, 7, 3, 0x00 }, k_End }) }),
			{ 0xFE, 0x00, 0xB0, 7, 3, 0x00, 0xFF, 0x2F, 0x00 }, 2 },
		{ "0xFE 0x00 0x10 0x03 repeats the three bytes 16 before it",
			sequence({ cat({ { 0x00, 0xFE, 0x00, 0x10, 0x03, 0x00 }, k_End }) }, 96,
					{ 0x55, 0xB0, 0x0A, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
			{ 0x00, 0xB0, 0x0A, 0x22, 0x00, 0xFF, 0x2F, 0x00 }, 2 },
		{ "loop events only: one end-of-track",
			sequence({ cat({ { 0x00, 0xFF, 0x2E, 0x00, 0x01, 0x00, 0xFF, 0x2D, 0x02, 1, 2, 3, 4, 5, 0x00 }, k_End }) }),
			{ 0x00, 0xFF, 0x2F, 0x00 }, 3 },
		{ "no track at all", sequence({}), { 0x00, 0xFF, 0x2F, 0x00 }, 0 },
	};
	for (const Case &c : cases) {
		const Export e = exportOf(c.seq);
		ASSERT_EQ(0, e.rc) << c.what;
		EXPECT_EQ(c.track, trackOf(e)) << c.what;
		EXPECT_EQ(c.events, e.events) << c.what;
		// The division bytes come from the returned value, so the file and the result must agree;
		// 480 is stored as 0x01 0xE0. One byte is enough for the track length, as every expected
		// body is shorter than 256 bytes.
		const Bytes head = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, (uint8_t)(e.division >> 8), (uint8_t)e.division,
			'M', 'T', 'r', 'k', 0, 0, 0, (uint8_t)c.track.size() };
		EXPECT_EQ(head, Bytes(e.midi.begin(), e.midi.begin() + 22)) << c.what;
	}
	// Cases are picked by position here and below, so entries inserted into the table shift these
	// indices.
	const Export loops = exportOf(cases[5].seq);
	EXPECT_EQ(1, loops.loops);
	EXPECT_EQ(0, exportOf(cases[0].seq).loops);
	// Every event is listed, ends too; the first line has no leading comma.
	EXPECT_NE(std::string::npos,
			loops.json.find("  \"events\": [\n    { \"tick\": 0, \"track\": 0, \"type\": \"loop_start\", \"status\": 0, "
							"\"status_name\": \"none\", \"channel\": 0, \"byte1\": 0, \"byte2\": 1, \"duration\": 0, "
							"\"tempo_us\": 0, \"loop_count\": 1 },\n"))
			<< loops.json;
	EXPECT_NE(std::string::npos, loops.json.find("\"type\": \"loop_end\", \"status\": 0, \"status_name\": \"none\", "
												 "\"channel\": 0, \"byte1\": 0, \"byte2\": 0, \"duration\": 0, "
												 "\"tempo_us\": 0, \"loop_count\": 2 },\n"))
			<< loops.json;
	EXPECT_NE(std::string::npos, loops.json.find("\"type\": \"sequence_end\"")) << loops.json;
	const Export tempo = exportOf(cases[1].seq);
	// The three tempo bytes 0x07A120 make 500000 microseconds. The channel of 15 is simply the low
	// half of the status 0xFF.
	EXPECT_NE(std::string::npos, tempo.json.find("\"type\": \"tempo\", \"status\": 255, \"status_name\": \"meta\", "
												 "\"channel\": 15, \"byte1\": 0, \"byte2\": 0, \"duration\": 0, "
												 "\"tempo_us\": 500000"))
			<< tempo.json;
	EXPECT_NE(std::string::npos, exportOf(cases[0].seq).json.find("\"tick\": 96, \"track\": 0, \"type\": \"midi\", "
																  "\"status\": 144, \"status_name\": \"note_on\", "
																  "\"channel\": 0, \"byte1\": 60, \"byte2\": 90, "
																  "\"duration\": 10"));
}

TEST(QvsongExport, SequencesRefused)
{
	// This track is valid, as the last check of the test confirms, so the cases built on it are
	// refused for their one change alone.
	const Bytes note = cat({ { 0x00, 0x90, 60, 100, 0x10, 0x00 }, k_End });
	Bytes short67 = sequence({});
	short67.pop_back();
	Bytes offsetPast = sequence({ note });
	// Byte 8 is the offset of track 2. It is set to the size of the sequence, the first position
	// outside it.
	putBE32(offsetPast, 8, (uint32_t)offsetPast.size());
	Bytes longBytes; // 17 deltas of 2^28 - 1 ticks
	// Sixteen such deltas add up to 4294967280, which still fits in 32 bits. The seventeenth
	// passes the limit.
	for (int i = 0; i < 17; i++) {
		longBytes.insert(longBytes.end(), { 0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 1, 1 });
	}
	longBytes.push_back(0x00);
	const Bytes longTrack = sequence({ cat({ longBytes, k_End }) });
	// The reference marker is at byte 69 in these sequences, after the header and a zero delta.
	// Going back 256 bytes leaves the sequence. Going back 2 reaches byte 67, and nine bytes from
	// there pass the end at 73. The divisions 0 and 32768 lie just outside the accepted range, as
	// a MIDI header keeps the top bit for another time format.
	const struct {
		const char *what;
		Bytes seq;
	} cases[] = {
		{ "67 bytes", short67 },
		{ "division 0", sequence({ note }, 0) },
		{ "division 32768", sequence({ note }, 32768) },
		{ "a track offset past the end", offsetPast },
		{ "a back reference before the sequence start", sequence({ cat({ { 0x00, 0xFE, 0x01, 0x00, 0x03 }, k_End }) }) },
		{ "a back reference past the end", sequence({ cat({ { 0x00, 0xFE, 0x00, 0x02, 0x09 } }) }) },
		{ "a back reference of length 0", sequence({ cat({ { 0x00, 0xFE, 0x00, 0x02, 0x00 }, k_End }) }) },
		{ "a variable-length number of 5 bytes", sequence({ cat({ { 0x81, 0x81, 0x81, 0x81, 0x01, 0xB0, 1, 1, 0 }, k_End }) }) },
		{ "a tick past 32 bits", longTrack },
		{ "an unknown meta event", sequence({ cat({ { 0x00, 0xFF, 0x01, 0x00 }, k_End }) }) },
		{ "a data byte without running status", sequence({ cat({ { 0x00, 0x3C, 0x40, 0x00 }, k_End }) }) },
		{ "meta clears running status", sequence({ cat({ { 0x00, 0xB0, 1, 1, 0x00, 0xFF, 0x2E, 0, 0, 0x00, 1, 1, 0x00 }, k_End }) }) },
		{ "a track that runs off the end", sequence({ { 0x00, 0xB0, 1, 1, 0x00 } }) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(-1, exportOf(c.seq).rc) << c.what;
	}
	EXPECT_EQ(0, exportOf(sequence({ note })).rc);
}

TEST(QvsongExport, MidoReadsTheNotesTicksAndTempos)
{
	// Two tracks with running status, a tempo change and overlapping notes; mido must read back the same messages.
	const Bytes seq = sequence({ cat({ { 0x00, 0xFF, 0x51, 0x0F, 0x42, 0x40 }, { 0x00, 0x91, 64, 80, 0x30 }, { 0x18, 67, 70, 0x81, 0x00 },
									 { 0x20, 0xFF, 0x51, 0x07, 0xA1, 0x20 }, { 0x40 }, k_End }),
		cat({ { 0x0C, 0xC0, 9 }, { 0x00, 0x90, 36, 127, 0x0C }, { 0x0C, 38, 100, 0x0C }, { 0x00 }, k_End }) });
	const Export e = exportOf(seq);
	ASSERT_EQ(0, e.rc);
	const std::string path = romtest::cwd() + "/qvsong_mido.mid";
	writeBytes(path, e.midi);
	std::string out;
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " -c \"import mido,sys\nm=mido.MidiFile(sys.argv[1])\n"
												  "print(m.type, m.ticks_per_beat, len(m.tracks))\nt=0\n"
												  "for x in m.tracks[0]:\n    t+=x.time\n    print(t, x)\" '" + path + "'",
						&out))
			<< out;
	// At tick 24 the note-off comes first, then the note-ons in track order. Note 67 lasts 0x81
	// 0x00, which is 128 ticks, so it ends at 152. That is after its track's end event at tick
	// 120, so the end-of-track message has to wait for the last note-off.
	EXPECT_EQ("0 96 1\n"
			  "0 MetaMessage('set_tempo', tempo=1000000, time=0)\n"
			  "0 note_on channel=0 note=64 velocity=80 time=0\n"
			  "12 program_change channel=1 program=9 time=12\n"
			  "12 note_on channel=1 note=36 velocity=127 time=0\n"
			  "24 note_off channel=1 note=36 velocity=0 time=12\n"
			  "24 note_on channel=0 note=67 velocity=70 time=0\n"
			  "24 note_on channel=1 note=38 velocity=100 time=0\n"
			  "36 note_off channel=1 note=38 velocity=0 time=12\n"
			  "48 note_off channel=0 note=64 velocity=0 time=12\n"
			  "56 MetaMessage('set_tempo', tempo=500000, time=8)\n"
			  "152 note_off channel=0 note=67 velocity=0 time=96\n"
			  "152 MetaMessage('end_of_track', time=0)\n",
			out);
	std::string js;
	const std::string jpath = romtest::cwd() + "/qvsong_events.json";
	writeBytes(jpath, Bytes(e.json.begin(), e.json.end()));
	romtest::sh(romtest::python3() + " -c \"import json,sys\nd=json.load(open(sys.argv[1]))\n"
									 "print(d['division'], len(d['events']), [x['type'] for x in d['events']][-1])\" '" +
					jpath + "'",
			&js);
	// Five events of the first track and four of the second make 9; note-offs are not events of
	// their own. The last one is the first track's end, at tick 120.
	EXPECT_EQ("96 9 sequence_end\n", js);
	EXPECT_EQ(9u, e.events);
}

} // namespace

namespace {

/* A native sequence table (as the ROM import hands it over) with the given stored bodies at their offsets. */
Bytes nativeTable(const std::vector<SeqEntry> &entries, const std::vector<std::pair<uint32_t, Bytes>> &bodies, size_t size)
{
	// The table is built big-endian, grown to the segment size and filled with the bodies. Each
	// body must fit inside that size, since the copy does not enlarge the buffer.
	Bytes seg = buildSequenceTable(entries);
	seg.resize(size, 0);
	for (const auto &b : bodies) {
		std::copy(b.second.begin(), b.second.end(), seg.begin() + b.first);
	}
	u32 outSize = 0;
	// A null result means there is no replacement buffer: the conversion was done inside seg,
	// which is then returned.
	EXPECT_EQ(nullptr, preprocessSequences(seg.data(), (u32)seg.size(), &outSize));
	return seg;
}

TEST(QvsongWalk, EntriesThatCannotBeReadFailAloneAndATableLargerThanItsSegmentIsRefused)
{
	const std::string base = romtest::startBase("qvsong_walk");
	ASSERT_TRUE(fsDataDirEnsure());
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string rel = std::string(dataDir) + "/music";
	ASSERT_TRUE(fsCreateDir(rel.c_str()));

	const Bytes good = sequence({ cat({ { 0x00, 0x90, 60, 100, 0x10, 0x00 }, k_End }) });
	const Bytes zipped = compress1173(good);
	// After the two marker bytes, 0x000050 announces 80 inflated bytes. The 0xFF bytes that follow
	// are no valid deflate stream.
	const Bytes damaged = { 0x11, 0x73, 0x00, 0x00, 0x50, 0xFF, 0xFF, 0xFF, 0xFF };
	// Each entry gives the offset, the inflated size and the stored size, where a stored size of 0
	// means plain data. A good sequence is 68 + 8 = 76 bytes, so entry 3 would end at 0x3F0 + 76 =
	// 1084, past the segment's 1024.
	const Bytes table = nativeTable({ { 0x100, (uint16_t)good.size(), 0 },        // 0 plain
										{ 0x200, (uint16_t)good.size(), (uint16_t)zipped.size() }, // 1 compressed
										{ 0x300, 0, 0 },                          // 2 empty: skipped
										{ 0x3F0, (uint16_t)good.size(), 0 },      // 3 past the segment
										{ 0x300, 0x50, (uint16_t)damaged.size() }, // 4 does not inflate
										{ 0x100, 67, 0 } },                       // 5 too short to be a sequence
			{ { 0x100, good }, { 0x200, zipped }, { 0x300, damaged } }, 0x400);
	LogMark mark;
	s32 w = 0, s = 0, f = 0;
	// The return value is the number of archives written. Failing entries do not stop the walk:
	// slot 1 is still written, and slots 4 and 5 are still tried after slot 3 fails.
	EXPECT_EQ(2, romExtractQvsongWalkTable(table.data(), (u32)table.size(), rel.c_str(), 0, &w, &s, &f));
	EXPECT_EQ(1, s);
	EXPECT_EQ(3, f);
	EXPECT_EQ(1u, mark.count("LOUDFAIL.EXTRACT.QVSONG: slot=3 slice len=76 past segment (romaddr=0x3f0 size=0x400)"));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.EXTRACT.QVSONG: vzip inflate failed for slot=4 ziplen=9 binlen=80"));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.EXTRACT.QVSONG: sequence export failed for slot=5 seq_len=67"));
	std::string ls;
	romtest::sh("ls '" + base + "/" + rel + "'", &ls);
	EXPECT_EQ("base_song_sequence_a.qvsong\nbase_song_sequence_b.qvsong\n", ls);
	// Current archives are skipped; a table whose count passes (size - 4) / 8 is refused whole.
	EXPECT_EQ(0, romExtractQvsongWalkTable(table.data(), (u32)table.size(), rel.c_str(), 0, &w, &s, &f));
	// The empty entry and the two archives already there make 3. The counters start afresh on each
	// call; added to the earlier 1 they would give 4.
	EXPECT_EQ(3, s);
	// This size has room for the count and five entries, but the table announces six.
	EXPECT_EQ(-1, romExtractQvsongWalkTable(table.data(), 4 + 8 * 5, rel.c_str(), 0, &w, &s, &f));
}

} // namespace
