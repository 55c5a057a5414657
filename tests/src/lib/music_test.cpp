// Music: the event queue over the three sequence players (cancellation,
// retries and failure counts), volumes and loudness, the saved interval,
// the locked match track, death music and action music's cross-fade.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "alloc_count.h"
#include "bootsvc.h"
#include "gamesettings.h"
#include "log_fixture.h"
#include "seqtable_fixture.h"
#include "snd_services_fake.h"
#include "synth_harness.h"
#include "game/bg.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/music.h"
#include "lib/seqplayer.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/vars.h"

using namespace synthfix;
using namespace seqfix;

namespace {

// Three sequence players built as the start-up builds them over a table
// of long sequences (tracks 0..29: one note each, about thirty seconds).
struct Music {
	Synth s;
	SeqTable table;

	Music()
	{
		// The upper half of the harness's heap memory becomes g_SndHeap.
		alHeapInit(&g_SndHeap, (u8 *)s.heapMem.get() + SYNTHFIX_HEAP_SIZE / 2, SYNTHFIX_HEAP_SIZE / 2);
		var80095204 = s.bank;
		for (seqinstance &i : g_SeqInstances) {
			i = {};
			seqInit(&i);
		}
		std::vector<std::pair<std::vector<u8>, s32>> seqs;
		for (s32 t = 0; t < 30; t++) {
			seqs.push_back({romSequence(0, 60000), 0});
		}
		table.build(seqs);
		// The table globals point into this object's own bytes, so they are valid only while the
		// fixture lives.
		g_SeqTableBase = table.bytes.data();
		g_SeqTableCount = 30;
		g_SeqTableSize = (u32)table.bytes.size();
		reset();
	}
	~Music()
	{
		// The destructor body runs before the members are destroyed, so the globals let go of the
		// heap, bank and table while that memory still exists.
		for (seqinstance &i : g_SeqInstances) {
			i = {};
		}
		reset();
		g_SeqTableBase = nullptr;
		g_SeqTableCount = 0;
		g_SeqTableSize = 0;
		var80095204 = nullptr;
		sndfake::reset();
	}
	static void reset()
	{
		// Resets the queue, the track bindings and the timers but not the sequence players. A test
		// can call it between cases without building a new fixture, but a player already sounding
		// carries on.
		g_MusicEventQueueLength = 0;
		memset(g_SeqChannels, 0, sizeof(g_SeqChannels));
		g_MusicInterval240 = 15;
		g_MusicSavedInterval240 = -1;
		g_MusicSleepRemaining240 = 0;
		g_MusicVolume = MUSIC_MAX_VOLUME;
		g_MusicStageNum = 0;
		g_TemporaryPrimaryTrack = g_TemporaryAmbientTrack = g_MenuTrack = -1;
		g_MusicNrgIsActive = g_MusicMpDeathIsPlaying = g_MusicSoloDeathIsPlaying = 0;
		g_MusicDeathTimer240 = 0;
		g_MusicDisableMpDeath = 0;
		memset(g_AudioXReasonsActive, 0, sizeof(g_AudioXReasonsActive));
		memset(g_MusicXReasonMinDurations, 0, sizeof(g_MusicXReasonMinDurations));
		memset(g_MusicXReasonMaxDurations, 0, sizeof(g_MusicXReasonMaxDurations));
		g_Vars.normmplayerisrunning = 0;
		g_Vars.dontplaynrg = 0;
		g_Vars.diffframe240 = 4;
		g_Vars.lvupdate240 = 4;
	}
	// One queue round with the synthesizer frames of a game tick after it.
	void round()
	{
		// Events only post requests to the sequence players, and the rendered frames let the
		// players act on them. Tests that read a player's state need both steps.
		musicTickEvents();
		s.render(184 * 4);
	}
	s32 state(s32 i) const { return n_alCSPGetState(g_SeqInstances[i].seqp); }
	s32 boundTo(s32 type) const
	{
		// A channel and its sequence instance share an index, so the result also indexes
		// g_SeqInstances. It is -1 when no player has the type.
		for (s32 i = 0; i < 3; i++) {
			if (g_SeqChannels[i].tracktype == type) {
				return i;
			}
		}
		return -1;
	}
	std::vector<u16> queueTypes() const
	{
		std::vector<u16> out;
		for (s32 i = 0; i < g_MusicEventQueueLength; i++) {
			// Packs both numbers into one readable value: a fade (3) of the primary track (1)
			// becomes 31. This works because the track types are below 10.
			out.push_back((u16)(g_MusicEventQueue[i].eventtype * 10 + g_MusicEventQueue[i].tracktype));
		}
		return out;
	}
};

} // namespace

TEST(Music, NewerEventsCancelTheOlderOnesOfTheirTrackType)
{
	Music m;
	// Entries read eventtype * 10 + tracktype: 11 start primary, 21 stop
	// primary, 31 fade primary, 12 start action.
	struct Case {
		// A start removes older starts and fades of its own type but not older stops, and a stop
		// removes older starts. In {31, 12, 11, 32} only the first entry goes: the later 11
		// cancels 31, while 12 survives because 32 is only a fade.
		std::vector<u16> queued;
		std::vector<u16> left;
	} cases[] = {
		{{11, 31, 11}, {11}},
		{{11, 21}, {21}},
		{{31, 31, 11}, {11}},
		{{11, 12, 31}, {11, 12, 31}}, // a fade leaves starts alone
		{{31, 12, 11, 32}, {12, 11, 32}},
		{{21, 11}, {21, 11}}, // a start leaves older stops
	};
	for (const Case &c : cases) {
		Music::reset();
		for (u16 q : c.queued) {
			const s32 type = q % 10;
			switch (q / 10) {
			case 1: musicQueueStartEvent(type, 1, 1000); break;
			case 2: musicQueueStopEvent(type); break;
			case 3: musicQueueFadeEvent(type, 0); break;
			}
		}
		// A pending sleep holds back execution but not the cancelling pass, so what remains in the
		// queue can be compared.
		g_MusicSleepRemaining240 = 1000; // cancel without running
		musicTickEvents();
		EXPECT_EQ(m.queueTypes(), c.left);
	}
	// Clears the long sleep and the last case's leftovers, which would otherwise hold back the
	// events queued next.
	Music::reset();

	// Start, fade, start within one interval: only the last start runs.
	musicQueueStartEvent(TRACKTYPE_PRIMARY, 1, 1000);
	musicQueueFadeEvent(TRACKTYPE_PRIMARY, 0);
	musicQueueStartEvent(TRACKTYPE_PRIMARY, 2, 1000);
	m.round();
	EXPECT_EQ(g_MusicEventQueueLength, 0);
	ASSERT_EQ(m.boundTo(TRACKTYPE_PRIMARY), 0);
	EXPECT_EQ(g_SeqInstances[0].tracknum, 2);
	EXPECT_EQ(m.state(0), 1);
	// The cancelled first start must not have taken a second player.
	EXPECT_EQ(m.state(1), 0);
}

TEST(Music, AFullQueueDropsTheNewEventWithALineAndKeepsTheOthers)
{
	Music m;
	// No tick runs in between, so nothing is cancelled and all the starts of one type pile up
	// until the queue is full.
	for (s32 i = 0; i < MUSIC_QUEUE_SIZE; i++) {
		musicQueueStartEvent(TRACKTYPE_PRIMARY, (u32)(i % 30), 1000); // the table holds tracks 0..29
	}
	ASSERT_EQ(g_MusicEventQueueLength, MUSIC_QUEUE_SIZE);
	// The id and the track number together show whether a refused event has overwritten the last
	// slot.
	const s16 lastId = g_MusicEventQueue[MUSIC_QUEUE_SIZE - 1].id;
	// Each kind of request meets the full queue the same way.
	LogMark mark;
	musicQueueStartEvent(TRACKTYPE_AMBIENT, 99, 1000);
	musicQueueFadeEvent(TRACKTYPE_PRIMARY, 1);
	musicQueueStopEvent(TRACKTYPE_NRG);
	EXPECT_EQ(g_MusicEventQueueLength, MUSIC_QUEUE_SIZE);
	EXPECT_EQ(mark.count("MUSIC: event queue full (40 events)"), 3u);
	EXPECT_EQ(g_MusicEventQueue[MUSIC_QUEUE_SIZE - 1].id, lastId);
	EXPECT_EQ(g_MusicEventQueue[MUSIC_QUEUE_SIZE - 1].tracknum, (MUSIC_QUEUE_SIZE - 1) % 30);
	// The queue still runs: the newest start wins and the rest are cancelled.
	m.round();
	// Entry 39 holds track 39 % 30 = 9. It cancels the 39 older starts, so one round empties the
	// queue.
	EXPECT_EQ(g_MusicEventQueueLength, 0);
	ASSERT_EQ(m.boundTo(TRACKTYPE_PRIMARY), 0);
	EXPECT_EQ(g_SeqInstances[0].tracknum, (MUSIC_QUEUE_SIZE - 1) % 30);
}

TEST(Music, StopAllClearsEveryEarlierEventAndThePendingInterval)
{
	Music m;
	// With no interval between events, each round can run the next one at once.
	g_MusicInterval240 = 0;
	musicQueueStartEvent(TRACKTYPE_PRIMARY, 1, 1000);
	m.round();
	ASSERT_EQ(m.state(0), 1);
	g_MusicInterval240 = 15;
	// Saving sets the interval to 0 and restoring queues an event that would set it back to 15.
	// The stop-all must discard that event too, so the interval is still 0 afterwards.
	musicSaveInterval();
	musicQueueStartEvent(TRACKTYPE_AMBIENT, 3, 1000);
	musicRestoreInterval();
	musicQueueStopAllEvent();
	EXPECT_EQ(g_MusicEventQueueLength, 0);
	EXPECT_EQ(g_MusicInterval240, 0) << "the set-interval event went with the rest";
	EXPECT_EQ(m.boundTo(TRACKTYPE_PRIMARY), -1);
	// The binding is dropped at once, but the player itself needs synthesizer frames to come to
	// rest.
	m.s.render(184 * 40);
	EXPECT_EQ(m.state(0), 0);
}

TEST(Music, AStartWithoutAPlayerStopsTheAmbientOneAfterThreeFailuresElseIsDroppedOnTheSixth)
{
	for (bool ambient : {true, false}) {
		Music m;
		g_MusicInterval240 = 0;
		// Fills all three players. Only the type on the third differs between the two passes, and
		// that decides whether the menu track can get a player.
		for (s32 type : {TRACKTYPE_PRIMARY, TRACKTYPE_NRG, ambient ? TRACKTYPE_AMBIENT : TRACKTYPE_DEATH}) {
			musicQueueStartEvent(type, (u32)type, 1000);
			m.round();
		}
		ASSERT_EQ(m.state(2), 1);
		musicQueueStartEvent(TRACKTYPE_MENU, 7, 1000);
		LogMark mark;
		for (s32 r = 1; r <= 3; r++) {
			m.round();
			EXPECT_EQ(g_MusicEventQueue[0].failcount, r);
		}
		if (ambient) {
			// The round that stops the ambient player doesn't count as a failure, so the count
			// stays at 3.
			m.round(); // stops the ambient player
			EXPECT_EQ(g_MusicEventQueue[0].failcount, 3);
			EXPECT_EQ(m.boundTo(TRACKTYPE_AMBIENT), -1);
			// The stopped player has to wind down before it can be taken. The loop is bounded so
			// that a start which never succeeds fails the test instead of hanging it.
			for (s32 r = 0; r < 40 && g_MusicEventQueueLength; r++) {
				m.round();
			}
			EXPECT_EQ(g_MusicEventQueueLength, 0);
			ASSERT_EQ(m.boundTo(TRACKTYPE_MENU), 2);
			EXPECT_EQ(g_SeqInstances[2].tracknum, 7);
		} else {
			m.round();
			m.round();
			// Three failures above and two here make five. The next round is the sixth, which
			// drops the event and logs it.
			EXPECT_EQ(g_MusicEventQueue[0].failcount, 5);
			m.round();
			EXPECT_EQ(g_MusicEventQueueLength, 0) << "dropped on the sixth failure";
			EXPECT_EQ(mark.count("MUSIC: no player for track 7 of type 3 after 6 tries; dropped"), 1u);
			EXPECT_EQ(m.boundTo(TRACKTYPE_MENU), -1);
		}
	}
}

TEST(Music, VolumesAreCappedAndScaledByEachTracksLoudness)
{
	Music m;
	musicSetVolume(30000);
	EXPECT_EQ(g_MusicVolume, MUSIC_MAX_VOLUME);
	musicSetVolume(10000);
	EXPECT_EQ(musicGetVolume(), 10000);
	// Setting this stage lifts the volume from 10000 back to the maximum.
	musicSetStage(0x5C);
	EXPECT_EQ(musicGetVolume(), MUSIC_MAX_VOLUME);
	musicSetStage(0x30);

	struct Case {
		s32 track;
		u16 volume;
		s16 want;
	} cases[] = {
		{5, 20480, (s16)((20480 * 11468) >> 15)},
		{0, 32767, (s16)((32767 * 26213) >> 15)},
		{120, 20480, (s16)((20480 * 0x5FFF) >> 15)}, // -1 in the table
		{-1, 20480, (s16)((20480 * 0x5FFF) >> 15)},
		{500, 20480, (s16)((20480 * 0x5FFF) >> 15)},
		{103, 65535, 0x7FFF}, // the product reaches 2^30
	};
	seqinstance &inst = g_SeqInstances[0];
	for (const Case &c : cases) {
		inst.tracknum = c.track;
		seqSetVolume(&inst, c.volume);
		// seqp->vol changes only once the player has processed the request. seqGetVolume must
		// still return the volume as it was set, without the loudness.
		m.s.render(184 * 4);
		EXPECT_EQ(inst.seqp->vol, c.want) << c.track;
		EXPECT_EQ(seqGetVolume(&inst), c.volume);
	}

	// Ambient players keep the volume they started with.
	g_MusicInterval240 = 0;
	musicQueueStartEvent(TRACKTYPE_PRIMARY, 1, 1000);
	m.round();
	musicQueueStartEvent(TRACKTYPE_AMBIENT, 1, 1000);
	m.round();
	musicSetVolume(4000);
	EXPECT_EQ(g_SeqInstances[m.boundTo(TRACKTYPE_PRIMARY)].volume, 4000);
	EXPECT_EQ(g_SeqInstances[m.boundTo(TRACKTYPE_AMBIENT)].volume, 1000);
}

TEST(Music, SavedIntervalsDeathMusicAndTheLockedMatchTrack)
{
	Music m;
	// A saved interval leaves 0 in force. The restore is itself a queued event that carries the
	// old value in its tracknum field, so 15 returns only when the event runs.
	musicSaveInterval();
	EXPECT_EQ(g_MusicInterval240, 0);
	musicRestoreInterval();
	ASSERT_EQ(g_MusicEventQueueLength, 1);
	EXPECT_EQ(g_MusicEventQueue[0].tracknum, 15);
	m.round();
	EXPECT_EQ(g_MusicInterval240, 15);

	// Death music saves twice, so both restores carry 0.
	musicStartMpDeath();
	std::vector<s32> intervals;
	for (s32 i = 0; i < g_MusicEventQueueLength; i++) {
		if (g_MusicEventQueue[i].eventtype == MUSICEVENTTYPE_SETINTERVAL) {
			intervals.push_back(g_MusicEventQueue[i].tracknum);
		}
	}
	EXPECT_EQ(intervals, (std::vector<s32>{0, 0}));
	EXPECT_EQ(g_MusicDeathTimer240, 1200);
	EXPECT_EQ(g_MusicMpDeathIsPlaying, 1);
	Music::reset();
	g_MusicDisableMpDeath = 1;
	musicStartMpDeath();
	EXPECT_EQ(g_MusicEventQueueLength, 0) << "the option turns death music off";
	EXPECT_EQ(g_MusicMpDeathIsPlaying, 0);
	g_MusicDisableMpDeath = 0;

	// A match locks its first track for the stage; a reset forgets it.
	g_Vars.normmplayerisrunning = 1;
	sndfake::g.matchTrack = 3;
	musicSetStage(0x30);
	{
		LogMark mark;
		musicStartPrimary();
		EXPECT_EQ(mark.count("MUSIC: match track locked = 3 (cleared on stage change)"), 1u);
	}
	// The offered track changes, but the start queued next must still carry 3, the one locked
	// first.
	sndfake::g.matchTrack = 4;
	musicStartPrimary();
	EXPECT_EQ(g_MusicEventQueue[g_MusicEventQueueLength - 1].tracknum, 3);
	musicReset();
	EXPECT_EQ(g_TemporaryPrimaryTrack, -1);
	g_Vars.normmplayerisrunning = 0;
}

TEST(Music, ActionMusicCrossFadesAudiblyAndEndsWithItsReason)
{
	Music m;
	musicSetStage(0x30); // primary 9, X track 16
	musicStartPrimary();
	// Starting the primary track may take several rounds, so the loop waits for a binding, but for
	// no more than 30 rounds.
	for (s32 r = 0; r < 30 && m.boundTo(TRACKTYPE_PRIMARY) < 0; r++) {
		m.round();
	}
	ASSERT_EQ(m.boundTo(TRACKTYPE_PRIMARY), 0);
	m.s.render(184 * 30);

	auto rms = [&](size_t from) {
		// Measures everything rendered since the given sample index. At least one sample must
		// follow it, or the division is by zero.
		double sum = 0;
		for (size_t i = from; i < m.s.out.size(); i++) {
			sum += (double)m.s.out[i] * m.s.out[i];
		}
		return std::sqrt(sum / (double)(m.s.out.size() - from));
	};
	size_t mark = m.s.out.size();
	m.s.render(184 * 20);
	const double primaryAlone = rms(mark);
	EXPECT_GT(primaryAlone, 100.0);

	musicSetXReason(0, 1, 30);
	// Each tick now covers six times the fixture's 4 units, so 60 ticks make 1440 units, enough
	// for the fades to finish.
	g_Vars.lvupdate240 = 24;
	g_Vars.diffframe240 = 24;
	for (s32 r = 0; r < 60; r++) {
		musicTick();
		m.s.render(184 * 2);
	}
	EXPECT_EQ(g_MusicNrgIsActive, 1);
	const s32 nrg = m.boundTo(TRACKTYPE_NRG);
	ASSERT_GE(nrg, 0);
	EXPECT_EQ(g_SeqInstances[nrg].tracknum, 16);
	// This per-channel value is the fade level: 0 is silent and 255 full. The player's state stays
	// 1 throughout, since a faded track goes on playing unheard.
	EXPECT_EQ(g_SeqInstances[0].seqp->chanState[0].unk0d, 0) << "the primary faded out";
	EXPECT_EQ(m.state(0), 1) << "and keeps playing, kept for the way back";
	// Track state 2 means faded out but kept, and 1 means playing normally.
	EXPECT_EQ(musicGetTrackState(TRACKTYPE_PRIMARY), 2);
	mark = m.s.out.size();
	m.s.render(184 * 20);
	EXPECT_GT(rms(mark), 100.0) << "the action track sounds";

	// The reason ends: the action track fades away and the primary comes back.
	musicUnsetXReason(0);
	// A reason holds for its minimum duration even after it is unset. Clearing that lets the
	// action track end within the ticks below.
	g_MusicXReasonMinDurations[0] = 0;
	for (s32 r = 0; r < 60; r++) {
		musicTick();
		m.s.render(184 * 2);
	}
	EXPECT_EQ(g_MusicNrgIsActive, 0);
	EXPECT_EQ(m.boundTo(TRACKTYPE_NRG), -1);
	// The same player returns to full level, so the primary track resumes where it had got to and
	// isn't started afresh.
	EXPECT_EQ(g_SeqInstances[0].seqp->chanState[0].unk0d, 255);
	EXPECT_EQ(musicGetTrackState(TRACKTYPE_PRIMARY), 1);
}

// A stage's room table and up to four players standing in rooms of it.
struct Rooms {
	std::vector<room> rooms;
	player players[4] = {};
	prop props[4] = {};
	// The old values are captured when the object is built, so the destructor can put them back
	// for the tests that follow.
	const s32 oldcount = g_Vars.roomcount, oldanti = g_Vars.antiplayernum, oldcoop = g_Vars.coopplayernum;

	explicit Rooms(s32 count) : rooms((size_t)count)
	{
		g_Rooms = rooms.data();
		g_Vars.roomcount = count;
		for (s32 i = 0; i < 4; i++) {
			players[i].prop = &props[i];
			props[i].type = PROPTYPE_PLAYER;
			// -1 marks an unused entry, so each player begins in no room.
			for (RoomNum &r : props[i].rooms) {
				r = -1;
			}
		}
	}
	~Rooms()
	{
		g_Rooms = nullptr;
		g_Vars.roomcount = oldcount;
		// The player pointers refer to members of this object and must be cleared before it goes.
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.varek = g_Vars.coop = g_Vars.anti = nullptr;
		g_Vars.antiplayernum = oldanti;
		g_Vars.coopplayernum = oldcoop;
	}
	void place(s32 numplayers)
	{
		// Clears all the slots first, so players from an earlier, larger placement don't stay
		// registered.
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		for (s32 i = 0; i < numplayers; i++) {
			g_Vars.players[i] = &players[i];
		}
	}
};

TEST(Music, APlayerIsInAnAmbientRoomWhenItsFirstRoomIsFlagged)
{
	// Valid rooms are 0 to 5, so room 7 in the cases below lies past the table and must not be
	// read.
	Rooms w(6);
	w.rooms[3].flags = 0x4000;
	w.rooms[4].flags = 0x8000 | ROOMFLAG_ONSCREEN;
	struct Case {
		const char *what;
		s32 numplayers;
		RoomNum first[2], second[2];
		s32 want;
	} cases[] = {
		{"in the flagged room", 1, {3, -1}, {-1, -1}, 1},
		{"in a room with other flags", 1, {4, -1}, {-1, -1}, 0},
		{"in no room", 1, {-1, -1}, {-1, -1}, 0},
		{"only its second room is flagged", 1, {2, -1}, {3, -1}, 0},
		{"a room beyond the table", 1, {7, -1}, {-1, -1}, 0},
		{"the second player is in it", 2, {2, 3}, {-1, -1}, 1},
		{"the second player is not counted", 1, {2, 3}, {-1, -1}, 0},
	};
	for (const Case &c : cases) {
		for (s32 i = 0; i < 2; i++) {
			w.props[i].rooms[0] = c.first[i];
			w.props[i].rooms[1] = c.second[i];
		}
		// Both players are registered here and the argument alone limits how many are examined.
		// The second function takes no count, so the players are placed again in the number the
		// case asks for.
		w.place(2);
		EXPECT_EQ(musicPlayersInAmbientRoom(c.numplayers), c.want) << c.what;
		w.place(c.numplayers);
		EXPECT_EQ(musicIsAnyPlayerInAmbientRoom(), c.want) << c.what;
	}
	w.props[0].rooms[0] = 3;
	w.place(1);
	w.players[0].prop = nullptr;
	EXPECT_EQ(musicPlayersInAmbientRoom(1), 0) << "a player without a prop";
	// The prop goes back first, so that the next 0 can only come from the missing room table.
	w.players[0].prop = &w.props[0];
	g_Rooms = nullptr;
	EXPECT_EQ(musicPlayersInAmbientRoom(1), 0) << "no stage rooms";
}

TEST(Music, TheAmbientTrackStartsInAFlaggedRoomFadesOnLeavingAndComesBack)
{
	Music m;
	Rooms w(4);
	w.rooms[2].flags = 0x4000;
	w.props[0].rooms[0] = 1;
	w.place(1);
	// The fixture's reset doesn't touch this timer, so the test sets its starting value itself.
	g_MusicNextAmbientTick240 = -1;
	musicSetStage(0x30); // ambient track 8
	auto ticks = [&](s32 n) {
		for (s32 r = 0; r < n; r++) {
			musicTick();
			m.s.render(184 * 2);
		}
	};
	LogMark mark;
	ticks(40);
	EXPECT_EQ(m.boundTo(TRACKTYPE_AMBIENT), -1) << "outside the flagged room";

	w.props[0].rooms[0] = 2;
	ticks(40);
	const s32 amb = m.boundTo(TRACKTYPE_AMBIENT);
	ASSERT_GE(amb, 0) << "entering it starts the ambient track";
	EXPECT_EQ(g_SeqInstances[amb].tracknum, 8);
	EXPECT_EQ(musicGetTrackState(TRACKTYPE_AMBIENT), 1);
	EXPECT_EQ(mark.count(("MUSIC: track 8 of type 5 starts on player " + std::to_string(amb)).c_str()), 1u);
	EXPECT_EQ(mark.count("MUSIC: a player entered an ambient room: ambient track 8 starts"), 1u);

	w.props[0].rooms[0] = 3;
	ticks(40);
	EXPECT_EQ(musicGetTrackState(TRACKTYPE_AMBIENT), 2) << "leaving fades it out, kept";
	// Unlike the primary track, which fades to 0 under action music, the ambient track stops at 5.
	EXPECT_EQ(g_SeqInstances[amb].seqp->chanState[0].unk0d, 5) << "ambient fades to 5";
	EXPECT_EQ(mark.count(("MUSIC: track 8 of type 5 fades out on player " + std::to_string(amb) + " (kept)").c_str()), 1u);
	EXPECT_EQ(mark.count("MUSIC: no player is in an ambient room: ambient track 8 fades out"), 1u);

	w.props[0].rooms[0] = 2;
	ticks(40);
	// Coming back raises the kept track on the player it already had. A new start would log a
	// second "starts" line, which the last check rules out.
	EXPECT_EQ(m.boundTo(TRACKTYPE_AMBIENT), amb);
	EXPECT_EQ(musicGetTrackState(TRACKTYPE_AMBIENT), 1);
	EXPECT_EQ(mark.count(("MUSIC: track 8 of type 5 fades back up on player " + std::to_string(amb)).c_str()), 1u);
	EXPECT_EQ(mark.count("MUSIC: track 8 of type 5 starts"), 1u) << "one start in all";
}

TEST(Music, DeathMusicRunsWhileSomeoneWhoCanPlayOnIsAlive)
{
	Rooms w(1);
	struct Case {
		const char *what;
		bool coop, anti;
		s32 varekdead, coopdead;
		bool runs;
	} cases[] = {
		{"co-op, both alive", true, false, 0, 0, true},
		{"co-op, the partner alive", true, false, 1, 0, true},
		{"co-op, the solo player alive", true, false, 0, 1, true},
		{"co-op, both dead", true, false, 1, 1, false},
		{"counter-operative, solo player alive", false, true, 0, 0, true},
		{"counter-operative, solo player dead", false, true, 1, 0, false},
		{"solo", false, false, 0, 0, false},
	};
	for (const Case &c : cases) {
		Music m;
		w.place(2);
		// The second player serves as either the partner or the opponent, so coopdead is the state
		// of whichever one the case has.
		g_Vars.varek = &w.players[0];
		g_Vars.coop = c.coop ? &w.players[1] : nullptr;
		g_Vars.anti = c.anti ? &w.players[1] : nullptr;
		g_Vars.coopplayernum = c.coop ? 1 : -1;
		g_Vars.antiplayernum = c.anti ? 1 : -1;
		w.players[0].isdead = c.varekdead;
		w.players[1].isdead = c.coopdead;
		EXPECT_EQ(musicPlayerIsAlive(0), !c.varekdead) << c.what;
		EXPECT_EQ(musicPlayerIsAlive(1), c.coop && !c.coopdead) << c.what;
		// Index 0 is the solo player, 1 the partner and 2 the opponent. An absent role counts as
		// not alive.
		EXPECT_EQ(musicPlayerIsAlive(2), c.anti && !c.coopdead) << c.what;
		g_MusicDeathTimer240 = 100;
		musicTick();
		// One tick takes lvupdate240 = 4 from the timer, giving 96, or leaves it at 100. A living
		// opponent doesn't keep it running once the solo player is dead, and in plain solo play it
		// doesn't run at all.
		EXPECT_EQ(g_MusicDeathTimer240, c.runs ? 96 : 100) << c.what;
	}
	g_Vars.varek = nullptr;
	EXPECT_EQ(musicPlayerIsAlive(0), 0) << "no solo player";
	EXPECT_EQ(musicPlayerIsAlive(3), 0);
}

TEST(Music, NothingAllocatesWhileTracksStartCrossFadeAndStop)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "allocation hooks need the sanitizer build";
	}
	Music m;
	sndfake::startSoundPlayer(&g_SndHeap);
	// Room for the output of all 160 ticks below, so that the growth of the test's own buffer
	// isn't counted.
	m.s.out.reserve(184 * 2 * 2000);
	musicSetStage(0x30);
	g_Vars.lvupdate240 = 24;
	g_Vars.diffframe240 = 24;
	auto tick = [&](s32 n) {
		for (s32 i = 0; i < n; i++) {
			musicTick();
			sndTick();
			m.s.render(184 * 2);
		}
	};
	// The log layer learns a tag the first time it sees one.
	sysLogPrintf(LOG_NOTE, "MUSIC: counting allocations");
	sysLogPrintf(LOG_WARNING, "MUSIC: counting allocations");
	// The mods layer looks for its "sequences/" folder once per process (a directory listing); that first look is
	// not the music's.
	u32 probed = 0;
	sysMemFree(modSequenceLoad(9, &probed));
	// Counting begins only after the one-time work above, so whatever it finds belongs to the
	// music and sound ticks.
	alloccount::start();
	musicStartPrimary(); // loads and inflates the sequence
	tick(20);
	musicSetXReason(0, 1, 30);
	tick(60);
	musicUnsetXReason(-1);
	musicStartMpDeath();
	tick(40);
	musicStop();
	tick(40);
	EXPECT_EQ(alloccount::stop(), 0);
	// A count of zero would mean nothing if no music had played. Each instance keeps its track
	// number after the stop, which shows that all three tracks ran, each on its own player.
	EXPECT_EQ(g_SeqInstances[0].tracknum, 9) << "the primary track played";
	EXPECT_EQ(g_SeqInstances[1].tracknum, 16) << "then the action track";
	EXPECT_EQ(g_SeqInstances[2].tracknum, 25) << "then the death music";
}
