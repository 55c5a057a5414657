/*
 * Music: the event queue over the three sequence players, the track types
 * bound to them, the stage and loudness tables, the music volume, action
 * music (the stage's X track, wanted while an X reason is active), the
 * ambient rooms, death music and the multiplayer track rotation.
 *
 * Requests become queue events (start, stop, fade, stop all, set
 * interval). Each processing round first lets finished fades stop their
 * players, then cancels events superseded by newer ones of the same track
 * type, then runs events from the head: an event that cannot run yet
 * stays at the head for a later round, and at most one start runs per
 * round. Rounds happen every `g_MusicInterval240` 240ths (every tick when
 * it is 0).
 *
 * Channel life: unassigned -> bound and in use (start) -> faded keeping
 * (in use or not per keep) -> released (fade without keep, until the fade
 * ends and the player stops) or cleared (stop, stop all).
 */
#include <string.h>

#include "bootsvc.h"
#include "gamesettings.h"
#include "system.h"
#include "game/bg.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/music.h"
#include "lib/seqplayer.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/vars.h"

// Turns requests from the game into work for three sequence players, where channel i records what
// sequence instance i is playing for. Most calls only append events; musicTick has to run every
// tick, since it counts the timers, decides on action and ambient music, and lastly lets
// musicTickEvents work through the queue. A track that must give way for a while is faded but
// kept, and a later start of the same type fades it back up. To replace a track, a stop of its
// type must be queued before the start.
#define SEQP_STOPPED 0
#define SEQP_PLAYING 1
#define STAGE_LOUDEST 0x5C
#define TICKMODE_CUTSCENE 6
#define DEATH_TRACK_SOLO 10
#define DEATH_TRACK_MP 25
#define ROOMFLAG_AMBIENTMUSIC 0x4000

// A weak symbol has a null address when nothing defines it, so the address must be tested before
// the value is read.
extern "C" s32 g_NetMode __attribute__((weak));

musicevent g_MusicEventQueue[MUSIC_QUEUE_SIZE];
s32 g_MusicEventQueueLength;
seqchannel g_SeqChannels[3];
u16 g_MusicVolume = MUSIC_MAX_VOLUME;
s32 g_MusicStageNum;
s32 g_MusicInterval240 = 15;
s32 g_MusicSavedInterval240 = -1;
s32 g_MusicSleepRemaining240;
static s16 s_NextEventId;
/* Whether the last ambient check found a player in an ambient room (its changes are logged). */
static s32 s_InAmbientRoom;
s32 g_TemporaryPrimaryTrack = -1;
s32 g_TemporaryAmbientTrack = -1;
s32 g_MenuTrack = -1;
s32 g_MusicDeathTimer240;
s32 g_MusicSoloDeathIsPlaying;
s32 g_MusicMpDeathIsPlaying;
s32 g_MusicNrgIsActive;
s32 g_MusicXReasonMaxDurations[4];
s32 g_MusicXReasonMinDurations[4];
s32 g_AudioXReasonsActive[4];
s32 g_MusicAge60;
s32 g_MusicLife60 = 120;
s32 g_MusicSilenceTimer60;
s32 g_MpEnableMusicSwitching;
// Starts below any frame step, so the first musicTick checks the ambient rooms at once.
s32 g_MusicNextAmbientTick240 = -1;

// [SECTION] tables

stagemusic g_StageTracks[] = {
	{0x26, 13, -1, 36},
	{0x30, 9, 8, 16},
	{0x33, 18, 5, 19},
	{0x22, 2, 8, 17},
	{0x2C, 12, 104, 39},
	{0x1D, 14, 106, 40},
	{0x1E, 15, 106, 41},
	{0x2F, 20, 109, 42},
	{0x35, 22, 115, 50},
	{0x19, 6, 116, 51},
	{0x27, 23, 105, 52},
	{0x31, 24, 111, 53},
	{0x1C, 29, 102, 30},
	{0x21, 28, 104, 54},
	{0x38, 7, 110, 55},
	{0x2D, 4, -1, 36},
	{0x34, 31, 112, 32},
	{0x2A, 33, 113, 56},
	{0x37, 58, 8, 58},
	{0x09, 63, 116, 63},
	{0x1B, 61, -1, 61},
	{0x16, 64, 113, 64},
	{0x4F, 88, -1, 88},
	{0x5C, 64, -1, 64},
	{0, 0, 0, 0},
};

/* Loudness of tracks 0..120 as a fraction of 32768; -1 means 0x5FFF. */
static const s16 s_TrackLoudness[121] = {
	26213, 22936, 24575, 19660, 24575, 11468, 22936, 26213, 19660, 22936, 22936, 22936, 24575, 26213, 26213, 24575,
	22936, 26213, 24575, 24575, 24575, 26213, 24575, 24575, 24575, 29490, 24575, 26213, 24575, 22936, 22936, 21298,
	21298, 24575, 13106, 19660, 24575, 19660, 16383, 24575, 24575, 24575, 24575, 19660, 19660, 19660, 19660, 19660,
	19660, 19660, 24575, 24575, 24575, 24575, 24575, 24575, 24575, 19660, 24575, 24575, 24575, 24575, 24575, 24575,
	24575, 19660, 19660, 19660, 19660, 19660, 19660, 29490, 29490, 29490, 19660, 15400, 19660, 19660, 19660, 19660,
	19660, 19660, 19660, 19660, 19660, 19660, 19660, 19660, 29490, 29490, 19660, 19660, 19660, 19660, 19660, 26213,
	19660, 19660, 19660, 19660, 27851, 24575, 22936, 31128, 22936, 22936, 26213, 24575, 24575, 29490, 29490, 29490,
	29490, 29490, 19660, 26213, 26213, 26213, 19660, 27851, -1,
};

/* Fade targets by track type: ambient fades to 5, the others to silence. */
static const u8 s_FadeTargets[6] = {0, 0, 0, 0, 0, 5};

static const stagemusic *s_stage(s32 stagenum)
{
	// A stage number of 0 ends the table, so stage 0 itself cannot be looked up. Callers get null
	// for an unlisted stage.
	for (const stagemusic *s = g_StageTracks; s->stagenum != 0; s++) {
		if (s->stagenum == stagenum) {
			return s;
		}
	}
	return nullptr;
}

s32 stageGetPrimaryTrack(s32 stagenum)
{
	const stagemusic *s = s_stage(stagenum);
	// A normal multiplayer match bypasses the table. Elsewhere mpChooseTrack is the fallback for
	// stages that are unlisted or have -1 as primary track.
	if (!g_Vars.normmplayerisrunning && s && s->primarytrack != -1) {
		return s->primarytrack;
	}
	return mpChooseTrack();
}

s32 stageGetAmbientTrack(s32 stagenum)
{
	const stagemusic *s = s_stage(stagenum);
	return s ? s->ambienttrack : -1;
}

s32 stageGetNrgTrack(s32 stagenum)
{
	const stagemusic *s = s_stage(stagenum);
	return s ? s->xtrack : -1;
}

// [SECTION] volumes

u16 seqGetVolume(seqinstance *seq)
{
	return g_SndDisabled ? 0x7FFF : seq->volume;
}

// Scales the requested volume by the track's loudness: 16384 on track 0 gives 16384 * 26213 /
// 32768 = 13106. The unscaled volume is what is stored, even without a player. Track numbers
// outside 0..120 use the default loudness.
void seqSetVolume(seqinstance *seq, u16 volume)
{
	s32 base = 0x5FFF;
	if (seq->tracknum >= 0 && seq->tracknum <= 120 && s_TrackLoudness[seq->tracknum] != -1) {
		base = s_TrackLoudness[seq->tracknum];
	}
	s64 product = (s64)volume * base;
	seq->volume = volume;
	if (seq->seqp) {
		// From 2^30 on, the shifted product would be 32768 or more, too large for s16.
		n_alCSPSetVol(seq->seqp, product >= (1LL << 30) ? 0x7FFF : (s16)(product >> 15));
	}
}

u16 musicGetVolume(void)
{
	if (g_MusicStageNum == STAGE_LOUDEST) {
		return MUSIC_MAX_VOLUME;
	}
	return g_MusicVolume > MUSIC_MAX_VOLUME ? MUSIC_MAX_VOLUME : g_MusicVolume;
}

void musicSetVolume(u16 volume)
{
	if (volume > MUSIC_MAX_VOLUME) {
		volume = MUSIC_MAX_VOLUME;
	}
	// Ambient players keep the volume they started with.
	for (s32 i = 0; i < 3; i++) {
		s32 type = g_SeqChannels[i].tracktype;
		if (type != TRACKTYPE_NONE && type != TRACKTYPE_AMBIENT) {
			seqSetVolume(&g_SeqInstances[i], volume);
		}
	}
	g_MusicVolume = volume;
}

// The first channel bound to the type decides. A type bound to no channel matches no state, not
// even 0. After a kept fade states 1 and 2 both hold, whereas musicGetTrackState then reports 2;
// musicEndMenu relies on this.
s32 musicIsTrackState(s32 tracktype, s32 state)
{
	for (s32 i = 0; i < 3; i++) {
		const seqchannel &c = g_SeqChannels[i];
		if (c.tracktype == tracktype) {
			switch (state) {
			case 0: return !c.inuse;
			case 1: return c.inuse;
			case 2: return c.keepafterfade;
			default: return 0;
			}
		}
	}
	return 0;
}

// Returns 0 both for an unbound type and for one whose channel is being released. Being kept takes
// priority over being in use.
s32 musicGetTrackState(s32 tracktype)
{
	for (s32 i = 0; i < 3; i++) {
		const seqchannel &c = g_SeqChannels[i];
		if (c.tracktype == tracktype) {
			return c.keepafterfade ? 2 : c.inuse ? 1 : 0;
		}
	}
	return 0;
}

/* The effects volume capped as music volumes are. */
static u16 s_sfxVolume(void)
{
	return g_SfxVolume > MUSIC_MAX_VOLUME ? MUSIC_MAX_VOLUME : g_SfxVolume;
}

// [SECTION] queue

static musicevent *s_append(s32 tracktype, u16 eventtype)
{
	if (g_MusicEventQueueLength >= MUSIC_QUEUE_SIZE) {
		sysLogPrintf(LOG_WARNING, "MUSIC: event queue full (%d events); event %d of track type %d dropped",
			MUSIC_QUEUE_SIZE, eventtype, tracktype);
		return nullptr;
	}
	musicevent *e = &g_MusicEventQueue[g_MusicEventQueueLength++];
	// Zeroing starts failcount at 0 and gives callers defaults for fields they do not set. When
	// the queue is full the new event is lost, not an old one, and callers must expect null.
	memset(e, 0, sizeof(*e));
	e->tracktype = tracktype;
	e->eventtype = eventtype;
	e->id = s_NextEventId++;
	return e;
}

void musicQueueStartEvent(u32 tracktype, u32 tracknum, u16 volume)
{
	if (g_SndDisabled) {
		return;
	}
	musicevent *e = s_append((s32)tracktype, MUSICEVENTTYPE_START);
	if (e) {
		e->tracknum = (s32)tracknum;
		e->volume = (s16)volume;
	}
}

void musicQueueStopEvent(s32 tracktype)
{
	if (!g_SndDisabled) {
		s_append(tracktype, MUSICEVENTTYPE_STOP);
	}
}

void musicQueueFadeEvent(s32 tracktype, s32 keepafterfade)
{
	if (g_SndDisabled) {
		return;
	}
	musicevent *e = s_append(tracktype, MUSICEVENTTYPE_FADE);
	if (e) {
		e->keepafterfade = keepafterfade;
	}
}

static void s_runQueue(void);

void musicQueueStopAllEvent(void)
{
	// Emptying the queue first makes the stop-all the head, so it runs within this call rather
	// than in a later musicTick. Anything that should happen afterwards must be queued after this
	// call.
	g_MusicEventQueueLength = 0;
	s_append(TRACKTYPE_ALL, MUSICEVENTTYPE_STOPALL);
	s_runQueue();
}

void musicSaveInterval(void)
{
	g_MusicSavedInterval240 = g_MusicInterval240;
	// With interval 0 a round runs in every tick, so the requests queued next do not wait out the
	// normal pause.
	g_MusicInterval240 = 0;
}

void musicRestoreInterval(void)
{
	// Queued instead of set directly, so the interval changes only after the events ahead of it
	// have run. The value travels in tracknum.
	musicevent *e = s_append(TRACKTYPE_ALL, MUSICEVENTTYPE_SETINTERVAL);
	if (e) {
		e->tracknum = g_MusicSavedInterval240;
	}
}

// [SECTION] event handlers

static bool s_stopped(s32 i)
{
	// A missing player counts as stopped, so code that wants to start one must also test seqp.
	return !g_SeqInstances[i].seqp || n_alCSPGetState(g_SeqInstances[i].seqp) == SEQP_STOPPED;
}

static void s_stopPlayer(s32 i)
{
	// The stop is only requested here and the channel is cleared at once. The player may take
	// longer to report itself stopped, which is why s_start waits for a later round.
	if (g_SeqInstances[i].seqp && n_alCSPGetState(g_SeqInstances[i].seqp) == SEQP_PLAYING) {
		n_alSeqpStop(g_SeqInstances[i].seqp);
	}
	memset(&g_SeqChannels[i], 0, sizeof(g_SeqChannels[i]));
}

static void s_fadeChannels(s32 i, u8 target, u8 speed)
{
	// All 16 channels of the sequence get the same target and speed. seqp must not be null; both
	// callers make sure of that.
	for (u8 c = 0; c < 16; c++) {
		func00039e5c(g_SeqInstances[i].seqp, c, target, speed);
	}
}

static s32 s_fadeLevel(s32 i)
{
	N_ALCSPlayer *p = g_SeqInstances[i].seqp;
	// Channel 0 speaks for all 16, since s_fadeChannels treats them alike.
	return p && p->chanState ? p->chanState[0].unk0d : 0;
}

// Tries in order: fade up a player already playing this type, take a stopped player, free one and
// wait, and finally give up. Returns 2 when the event is finished with and 0 when it must stay at
// the head.
static s32 s_start(musicevent *e)
{
	const s32 type = e->tracktype;
	for (s32 i = 0; i < 3; i++) {
		seqchannel &c = g_SeqChannels[i];
		// The event's track number and volume are not used here: a start for a type that is still
		// playing resumes what is there. This is how kept tracks come back.
		if (c.tracktype == type && !s_stopped(i) && n_alCSPGetState(g_SeqInstances[i].seqp) == SEQP_PLAYING) {
			s_fadeChannels(i, 255, type == TRACKTYPE_AMBIENT ? 24 : 32);
			sysLogPrintf(LOG_NOTE, "MUSIC: track %d of type %d fades back up on player %d", g_SeqInstances[i].tracknum,
				type, i);
			c.inuse = 1;
			c.keepafterfade = 0;
			c.unk0c = 0;
			return 2;
		}
	}
	for (s32 i = 0; i < 3; i++) {
		// Any stopped player will do, even if its channel still names a type whose sequence has
		// ended; the new binding replaces the old one.
		if (g_SeqInstances[i].seqp && s_stopped(i)) {
			if (seqPlay(&g_SeqInstances[i], e->tracknum)) {
				seqSetVolume(&g_SeqInstances[i], (u16)e->volume);
				g_SeqChannels[i] = {type, 1, 0, 0};
				sysLogPrintf(LOG_NOTE, "MUSIC: track %d of type %d starts on player %d", e->tracknum, type, i);
				return 2;
			}
			break;
		}
	}
	for (s32 i = 0; i < 3; i++) {
		const seqchannel &c = g_SeqChannels[i];
		// A player that is bound to nothing, or is winding down for this same type, is cleared and
		// the start is tried again next round. This does not count as a failure.
		if (!s_stopped(i) && (c.tracktype == TRACKTYPE_NONE || c.tracktype == type)) {
			s_stopPlayer(i);
			return 0;
		}
	}
	// Reached when every player serves another type, for example when primary, action and ambient
	// tracks are all kept under a new menu track. The first three tries just wait; from the fourth
	// on, the ambient player is given up.
	if (e->failcount > 2) {
		for (s32 i = 0; i < 3; i++) {
			if (!s_stopped(i) && g_SeqChannels[i].tracktype == TRACKTYPE_AMBIENT) {
				s_stopPlayer(i);
				return 0;
			}
		}
	}
	e->failcount++;
	// failcount lives in the queued event and so lasts from round to round. The sixth failed try
	// raises it to 6 and drops the event, so it cannot block the queue for good.
	if (e->failcount > 5) {
		sysLogPrintf(LOG_WARNING, "MUSIC: no player for track %d of type %d after %d tries; dropped", e->tracknum,
			type, e->failcount);
		return 2;
	}
	return 0;
}

// Result 0 leaves the event at the head, 1 removes it and lets the round go on, and 2 removes it
// and ends the round. Starts give 0 or 2, the other events 1.
static s32 s_dispatch(musicevent *e)
{
	switch (e->eventtype) {
	case MUSICEVENTTYPE_START:
		return s_start(e);
	case MUSICEVENTTYPE_STOP:
		for (s32 i = 0; i < 3; i++) {
			if (g_SeqChannels[i].tracktype == e->tracktype) {
				s_stopPlayer(i);
				break;
			}
		}
		return 1;
	case MUSICEVENTTYPE_FADE:
		for (s32 i = 0; i < 3; i++) {
			seqchannel &c = g_SeqChannels[i];
			if (c.tracktype == e->tracktype && c.inuse && g_SeqInstances[i].seqp) {
				s_fadeChannels(i, s_FadeTargets[e->tracktype < 6 ? e->tracktype : 0], 32);
				// A kept fade leaves the channel in use, so it plays on at its fade target and can
				// be raised again. Without keep, inuse drops to 0 and musicTickEvents stops the
				// player when the fade is over.
				c.inuse = e->keepafterfade;
				c.keepafterfade = e->keepafterfade;
				// Remembers the level at which the fade began, for the check in musicTickEvents.
				c.unk0c = s_fadeLevel(i);
				sysLogPrintf(LOG_NOTE, "MUSIC: track %d of type %d fades out on player %d%s",
					g_SeqInstances[i].tracknum, e->tracktype, i, e->keepafterfade ? " (kept)" : "");
			}
		}
		return 1;
	case MUSICEVENTTYPE_STOPALL:
		for (s32 i = 0; i < 3; i++) {
			s_stopPlayer(i);
		}
		return 1;
	case MUSICEVENTTYPE_SETINTERVAL:
		// For this event tracknum holds the interval in 240ths, not a track.
		g_MusicInterval240 = e->tracknum;
		return 1;
	default:
		return 1;
	}
}

static void s_removeHead(void)
{
	// Shortened first so that the length is the number of events left to move; for the last one
	// that is zero bytes. Pointers to the old head then refer to a different event.
	g_MusicEventQueueLength--;
	memmove(&g_MusicEventQueue[0], &g_MusicEventQueue[1], sizeof(musicevent) * g_MusicEventQueueLength);
}

/* Runs events from the head until one must wait or a start has run. */
static void s_runQueue(void)
{
	while (g_MusicEventQueueLength > 0) {
		musicevent *e = &g_MusicEventQueue[0];
		e->numattempts++;
		s32 result = s_dispatch(e);
		if (result == 0) {
			break;
		}
		s_removeHead();
		if (result == 2) {
			break;
		}
	}
}

/* Drops events that newer ones of the same track type make pointless. */
static void s_cancelSuperseded(void)
{
	// Goes from newest to oldest, and an event already cancelled cancels nothing itself. With
	// stop, start, stop queued for one type, the last stop removes both others.
	for (s32 n = g_MusicEventQueueLength - 1; n >= 0; n--) {
		const musicevent &e = g_MusicEventQueue[n];
		if (e.tracktype == TRACKTYPE_NONE || e.eventtype == MUSICEVENTTYPE_SETINTERVAL) {
			continue;
		}
		for (s32 o = n - 1; o >= 0; o--) {
			musicevent &old = g_MusicEventQueue[o];
			if (old.tracktype == TRACKTYPE_NONE) {
				continue;
			}
			if (e.eventtype == MUSICEVENTTYPE_STOPALL) {
				old.tracktype = TRACKTYPE_NONE;
				continue;
			}
			if (old.eventtype == MUSICEVENTTYPE_SETINTERVAL || old.tracktype != e.tracktype) {
				continue;
			}
			// A start leaves an older stop standing, because stop followed by start is how a track
			// is replaced. A fade cancels older fades but not a start or stop, which still has to
			// happen first.
			if (e.eventtype == MUSICEVENTTYPE_STOP ||
				(e.eventtype == MUSICEVENTTYPE_FADE && old.eventtype == MUSICEVENTTYPE_FADE) ||
				(e.eventtype == MUSICEVENTTYPE_START &&
					(old.eventtype == MUSICEVENTTYPE_START || old.eventtype == MUSICEVENTTYPE_FADE))) {
				old.tracktype = TRACKTYPE_NONE;
			}
		}
	}
	// Closes the gaps in place and keeps the order; kept never passes n, so no unread event is
	// overwritten.
	s32 kept = 0;
	for (s32 n = 0; n < g_MusicEventQueueLength; n++) {
		if (g_MusicEventQueue[n].tracktype != TRACKTYPE_NONE) {
			g_MusicEventQueue[kept++] = g_MusicEventQueue[n];
		}
	}
	g_MusicEventQueueLength = kept;
}

void musicTickEvents(void)
{
	if (g_SndDisabled) {
		return;
	}
	// Finished fades stop their players.
	for (s32 i = 0; i < 3; i++) {
		seqchannel &c = g_SeqChannels[i];
		if (!c.inuse && g_SeqInstances[i].seqp && n_alCSPGetState(g_SeqInstances[i].seqp) == SEQP_PLAYING) {
			s32 level = s_fadeLevel(i);
			// A level still equal to the one recorded at the start of the fade also ends it, so a
			// player whose fade makes no headway does not stay occupied.
			if (level <= s_FadeTargets[c.tracktype >= 0 && c.tracktype < 6 ? c.tracktype : 0] || level == c.unk0c) {
				s_stopPlayer(i);
			}
		}
	}
	s_cancelSuperseded();
	// Fade checks and cancelling happen every tick; only running events is paced. With interval 15
	// and 4 units per tick the rest goes 15, 11, 7, 3, and as 3 is less than 4 the fourth tick
	// runs a round.
	if (g_MusicInterval240 == 0 || g_MusicSleepRemaining240 < g_Vars.diffframe240) {
		g_MusicSleepRemaining240 = g_MusicInterval240;
		s_runQueue();
	} else {
		g_MusicSleepRemaining240 -= g_Vars.diffframe240;
	}
}

// [SECTION] game control

void musicReset(void)
{
	if (g_SndDisabled) {
		return;
	}
	for (s32 i = 0; i < 4; i++) {
		g_AudioXReasonsActive[i] = 0;
		g_MusicXReasonMinDurations[i] = 0;
		g_MusicXReasonMaxDurations[i] = 0;
	}
	// The order matters: the stop-all empties the queue, so the event that restores the interval
	// has to be queued after it.
	musicSaveInterval();
	musicQueueStopAllEvent();
	musicRestoreInterval();
	g_MusicSoloDeathIsPlaying = 0;
	g_MusicDeathTimer240 = 0;
	s_InAmbientRoom = 0;
	g_TemporaryAmbientTrack = -1;
	// Also releases the track that musicStartPrimary locked for a multiplayer match.
	g_TemporaryPrimaryTrack = -1;
	g_MenuTrack = -1;
	g_MusicNrgIsActive = 0;
}

void musicStop(void)
{
	musicSaveInterval();
	musicQueueStopAllEvent();
	musicRestoreInterval();
}

void musicSetStage(s32 stagenum)
{
	g_MusicStageNum = stagenum;
}

void musicSetStageAndStartMusic(s32 stagenum)
{
	sysLogPrintf(LOG_NOTE, "MUSIC: musicSetStageAndStartMusic stagenum=0x%02x", stagenum);
	// Must come first, as the track lookups below read g_MusicStageNum.
	musicSetStage(stagenum);
	sysLogPrintf(LOG_NOTE, "MUSIC: calling musicStartPrimary");
	musicStartPrimary();
	sysLogPrintf(LOG_NOTE, "MUSIC: checking ambient track");
	if (stageGetAmbientTrack(g_MusicStageNum) >= 0) {
		sysLogPrintf(LOG_NOTE, "MUSIC: calling musicStartAmbient");
		musicStartAmbient();
	}
	sysLogPrintf(LOG_NOTE, "MUSIC: musicSetStageAndStartMusic done");
}

void musicStartPrimary(void)
{
	s32 track = g_TemporaryPrimaryTrack >= 0 ? g_TemporaryPrimaryTrack : stageGetPrimaryTrack(g_MusicStageNum);
	sysLogPrintf(LOG_NOTE, "MUSIC: musicStartPrimary track=%d qlen=%d", track, g_MusicEventQueueLength);
	if (track < 0) {
		return;
	}
	musicQueueStartEvent(TRACKTYPE_PRIMARY, (u32)track, musicGetVolume());
	// Locks the first choice of a match, so later calls reuse it instead of asking mpChooseTrack
	// again. s_rotatePrimary asks for a track directly and passes the lock by.
	if (g_Vars.normmplayerisrunning && g_TemporaryPrimaryTrack < 0) {
		g_TemporaryPrimaryTrack = track;
		sysLogPrintf(LOG_NOTE, "MUSIC: match track locked = %d (cleared on stage change)", track);
	}
}

void musicPlayDefaultTracks(void)
{
	musicQueueStopEvent(TRACKTYPE_PRIMARY);
	// No ambient start is queued here; musicTickAmbient brings the track back if a player is in an
	// ambient room.
	musicQueueStopEvent(TRACKTYPE_AMBIENT);
	musicStartPrimary();
}

void musicStartTemporaryPrimary(s32 tracknum)
{
	// Without this stop, s_start would fade the old primary track back up and ignore the new
	// number.
	musicQueueStopEvent(TRACKTYPE_PRIMARY);
	g_TemporaryPrimaryTrack = tracknum;
	musicStartPrimary();
}

// The stage must have an action track, as -1 would be queued unchecked; musicActivateNrg tests for
// it beforehand.
void musicStartNrg(void)
{
	musicQueueStartEvent(TRACKTYPE_NRG, (u32)stageGetNrgTrack(g_MusicStageNum), musicGetVolume());
}

void musicActivateNrg(void)
{
	if (g_MusicNrgIsActive || stageGetNrgTrack(g_MusicStageNum) < 0) {
		return;
	}
	// An earlier action track may still be fading out. Stopping it makes the new one begin from
	// the start instead of being faded up.
	musicQueueStopEvent(TRACKTYPE_NRG);
	musicQueueStopEvent(TRACKTYPE_MENU);
	musicQueueStopEvent(TRACKTYPE_DEATH);
	// Kept, so that musicDeactivateNrg can bring the primary track back where it is.
	musicQueueFadeEvent(TRACKTYPE_PRIMARY, 1);
	musicStartNrg();
	g_MusicNrgIsActive = 1;
}

void musicDeactivateNrg(void)
{
	if (!g_MusicNrgIsActive) {
		return;
	}
	musicQueueStopEvent(TRACKTYPE_MENU);
	musicQueueStopEvent(TRACKTYPE_DEATH);
	musicQueueFadeEvent(TRACKTYPE_NRG, 0);
	// While a cutscene's track has dontplaynrg set, the primary track is not requested here.
	if (!g_Vars.dontplaynrg) {
		musicStartPrimary();
	}
	g_MusicNrgIsActive = 0;
}

void musicSetXReason(s32 reason, u32 minsecs, u32 maxsecs)
{
	// A reason that is already active is left alone, so repeated calls do not extend its
	// durations.
	if (reason < 0 || reason >= 4 || g_AudioXReasonsActive[reason]) {
		return;
	}
	g_AudioXReasonsActive[reason] = 1;
	// Seconds become 240ths: a minimum of 10 is stored as 2400.
	g_MusicXReasonMinDurations[reason] = (s32)(minsecs * 240);
	g_MusicXReasonMaxDurations[reason] = (s32)(maxsecs * 240);
}

void musicUnsetXReason(s32 reason)
{
	// A negative reason clears all four with their durations and ends action music now. A single
	// reason loses just its flag, so a minimum duration still running is honoured by musicTick.
	if (reason < 0) {
		for (s32 i = 0; i < 4; i++) {
			g_AudioXReasonsActive[i] = 0;
			g_MusicXReasonMinDurations[i] = 0;
			g_MusicXReasonMaxDurations[i] = 0;
		}
		if (g_MusicNrgIsActive) {
			musicDeactivateNrg();
		}
	} else if (reason < 4) {
		g_AudioXReasonsActive[reason] = 0;
	}
}

void musicStartTrackAsMenu(s32 tracknum)
{
	// Asking for the menu track already set queues nothing, so it does not restart. The other
	// types are faded but kept, ready for the menu's end.
	if (tracknum != g_MenuTrack) {
		musicQueueStopEvent(TRACKTYPE_MENU);
		musicQueueStopEvent(TRACKTYPE_DEATH);
		musicQueueFadeEvent(TRACKTYPE_PRIMARY, 1);
		musicQueueFadeEvent(TRACKTYPE_NRG, 1);
		musicQueueFadeEvent(TRACKTYPE_AMBIENT, 1);
		musicQueueStartEvent(TRACKTYPE_MENU, (u32)tracknum, musicGetVolume());
	}
	g_MenuTrack = tracknum;
}

void musicStartMenu(void)
{
	// As for the primary track, a menu without a track plays nothing.
	s32 track = menuChooseMusic();
	if (track >= 0) {
		musicStartTrackAsMenu(track);
	}
}

void musicEndMenu(void)
{
	musicQueueFadeEvent(TRACKTYPE_MENU, 0);
	// Action music kept under the menu still counts as in use, so it is resumed in preference to
	// the primary track.
	if (musicIsTrackState(TRACKTYPE_NRG, 1)) {
		musicStartNrg();
	} else {
		musicStartPrimary();
	}
	g_MenuTrack = -1;
}

static u16 s_louder(u16 a, u16 b)
{
	return a > b ? a : b;
}

/* Silences every other kind of music before a track of its own: menu and
 * death stop, action music loses its reasons, then action, primary and
 * (when asked) ambient stop. */
static void s_stopForOwnTrack(bool ambientToo)
{
	musicQueueStopEvent(TRACKTYPE_MENU);
	musicQueueStopEvent(TRACKTYPE_DEATH);
	// This can queue a primary start through musicDeactivateNrg. The stops below must follow it,
	// because they cancel that start as superseded.
	musicUnsetXReason(-1);
	musicQueueStopEvent(TRACKTYPE_NRG);
	musicQueueStopEvent(TRACKTYPE_PRIMARY);
	if (ambientToo) {
		musicQueueStopEvent(TRACKTYPE_AMBIENT);
	}
}

void musicStartSoloDeath(void)
{
	g_MusicSoloDeathIsPlaying = 1;
	musicSaveInterval();
	s_stopForOwnTrack(true);
	// Taking the louder of the two volumes keeps the death track audible when music is turned down
	// but effects are not.
	musicQueueStartEvent(TRACKTYPE_PRIMARY, DEATH_TRACK_SOLO, s_louder(musicGetVolume(), s_sfxVolume()));
	musicRestoreInterval();
}

void musicStartMpDeath(void)
{
	if (g_MusicDisableMpDeath) {
		return;
	}
	// With g_NetMode non-zero, only a death of player 0 gets past this point.
	if (&g_NetMode && g_NetMode != 0 && g_Vars.currentplayernum != 0) {
		return;
	}
	musicSaveInterval();
	musicQueueStopEvent(TRACKTYPE_MENU);
	musicQueueStopEvent(TRACKTYPE_DEATH);
	musicQueueStopEvent(TRACKTYPE_AMBIENT);
	// Whichever of the two is current is kept, and musicEndDeath later fades it back up.
	musicQueueFadeEvent(g_MusicNrgIsActive ? TRACKTYPE_NRG : TRACKTYPE_PRIMARY, 1);
	_musicStartMpDeath();
	// 1200 units are 5 seconds; musicTick counts them down and calls musicEndDeath.
	g_MusicDeathTimer240 = 1200;
	g_MusicMpDeathIsPlaying = 1;
	musicRestoreInterval();
}

void _musicStartMpDeath(void)
{
	musicSaveInterval();
	musicQueueStartEvent(TRACKTYPE_DEATH, DEATH_TRACK_MP, s_louder(musicGetVolume(), s_sfxVolume()));
	musicRestoreInterval();
}

void musicEndDeath(void)
{
	musicQueueFadeEvent(TRACKTYPE_DEATH, 0);
	if (g_MusicNrgIsActive) {
		musicStartNrg();
	} else {
		musicStartPrimary();
	}
	g_MusicMpDeathIsPlaying = 0;
}

void musicStartCutscene(s32 tracknum)
{
	s_stopForOwnTrack(false);
	musicQueueStartEvent(TRACKTYPE_PRIMARY, (u32)tracknum, s_louder(musicGetVolume(), g_SfxVolume));
	// Keeps musicTick from activating action music until musicEndCutscene clears it.
	g_Vars.dontplaynrg = 1;
}

void musicEndCutscene(void)
{
	g_Vars.dontplaynrg = 0;
	// Stopped so that the start below plays the stage's track instead of fading the cutscene's
	// back up.
	musicQueueStopEvent(TRACKTYPE_PRIMARY);
	musicQueueStopEvent(TRACKTYPE_AMBIENT);
	musicStartPrimary();
}

void musicPlayTrackIsolated(s32 tracknum)
{
	musicSaveInterval();
	s_stopForOwnTrack(true);
	musicQueueStartEvent(TRACKTYPE_PRIMARY, (u32)tracknum, musicGetVolume());
	musicRestoreInterval();
}

void musicStartTemporaryAmbient(s32 tracknum)
{
	// While this is set, musicStartAmbient skips the test for ambient rooms.
	g_TemporaryAmbientTrack = tracknum;
	musicQueueStopEvent(TRACKTYPE_AMBIENT);
	musicQueueStartEvent(TRACKTYPE_AMBIENT, (u32)tracknum, s_sfxVolume());
}

void musicEndTemporaryAmbient(void)
{
	g_TemporaryAmbientTrack = -1;
	musicQueueStopEvent(TRACKTYPE_AMBIENT);
}

// [SECTION] ambient

s32 musicPlayersInAmbientRoom(s32 numplayers)
{
	if (!g_Rooms) {
		return 0;
	}
	// At most 8 slots are read whatever count is passed, and players without a prop are skipped.
	for (s32 i = 0; i < numplayers && i < 8; i++) {
		const player *p = g_Vars.players[i];
		if (!p || !p->prop) {
			continue;
		}
		// Only the first room counts; a prop outside the room table is in none.
		const RoomNum room = p->prop->rooms[0];
		if (room >= 0 && room < g_Vars.roomcount && (g_Rooms[room].flags & ROOMFLAG_AMBIENTMUSIC)) {
			return 1;
		}
	}
	return 0;
}

s32 musicPlayerIsAlive(s32 which)
{
	// 0, 1 and 2 select varek, coop and anti. An absent player or another number counts as not
	// alive.
	const player *p = which == 0 ? g_Vars.varek : which == 1 ? g_Vars.coop : which == 2 ? g_Vars.anti : nullptr;
	return p && !p->isdead;
}

s32 musicIsAnyPlayerInAmbientRoom(void)
{
	// Cutscenes, pauses, solo death and death music over action music all count as being in no
	// ambient room, which makes musicTickAmbient fade the ambient track.
	if (g_Vars.tickmode == TICKMODE_CUTSCENE || lvIsPaused() || g_MusicSoloDeathIsPlaying ||
		(g_MusicNrgIsActive && g_MusicMpDeathIsPlaying)) {
		return 0;
	}
	s32 n = 0;
	// Counts up to the first empty slot, so players after a gap are not considered.
	while (n < 8 && g_Vars.players[n]) {
		n++;
	}
	return musicPlayersInAmbientRoom(n);
}

void musicStartAmbient(void)
{
	s32 track = g_TemporaryAmbientTrack >= 0 ? g_TemporaryAmbientTrack : stageGetAmbientTrack(g_MusicStageNum);
	if (track < 0) {
		return;
	}
	if (g_TemporaryAmbientTrack < 0 && !musicIsAnyPlayerInAmbientRoom()) {
		return;
	}
	// State 2 passes as well, so an ambient track that was faded but kept is raised again. State 1
	// means it is already up.
	if (musicGetTrackState(TRACKTYPE_AMBIENT) != 1) {
		musicQueueStartEvent(TRACKTYPE_AMBIENT, (u32)track, s_sfxVolume());
	}
}

/* Logs a player's entering or leaving the stage's ambient rooms, once per change. */
static void s_noteAmbientRoom(s32 inroom)
{
	const s32 track = stageGetAmbientTrack(g_MusicStageNum);
	if (inroom != s_InAmbientRoom && track >= 0) {
		sysLogPrintf(LOG_NOTE, inroom ? "MUSIC: a player entered an ambient room: ambient track %d starts"
									  : "MUSIC: no player is in an ambient room: ambient track %d fades out",
			track);
	}
	s_InAmbientRoom = inroom;
}

void musicTickAmbient(void)
{
	if (g_TemporaryAmbientTrack < 0) {
		const s32 inroom = musicIsAnyPlayerInAmbientRoom();
		s_noteAmbientRoom(inroom);
		if (!inroom) {
			// After the kept fade has run the state is 2, so the fade is not queued again at each
			// check.
			if (musicGetTrackState(TRACKTYPE_AMBIENT) == 1) {
				musicQueueFadeEvent(TRACKTYPE_AMBIENT, 1);
			}
			return;
		}
	} else if (stageGetAmbientTrack(g_MusicStageNum) < 0) {
		return;
	}
	musicStartAmbient();
}

// [SECTION] tick

/* Starts a new primary track for the match's rotation. */
static void s_rotatePrimary(void)
{
	musicQueueStopEvent(TRACKTYPE_MENU);
	musicQueueStopEvent(TRACKTYPE_DEATH);
	// The stop makes the start load the new track and also cancels a primary start that
	// musicEndDeath has just queued.
	musicQueueStopEvent(TRACKTYPE_PRIMARY);
	musicQueueStartEvent(TRACKTYPE_PRIMARY, (u32)stageGetPrimaryTrack(g_MusicStageNum), musicGetVolume());
}

/* Whether the death music keeps running: someone who can still play is
 * alive. */
static bool s_deathMusicRuns(void)
{
	if (g_Vars.normmplayerisrunning) {
		return true;
	}
	// Against an anti player only player 0 has to be alive; in co-op either partner will do. When
	// this is false musicTick leaves the death timer where it is.
	if (g_Vars.antiplayernum >= 0 && musicPlayerIsAlive(0)) {
		return true;
	}
	return g_Vars.coopplayernum >= 0 && (musicPlayerIsAlive(0) || musicPlayerIsAlive(1));
}

void musicTick(void)
{
	if (g_SndDisabled) {
		return;
	}
	const bool rotating = g_Vars.normmplayerisrunning && g_MpEnableMusicSwitching;
	if (g_MusicDeathTimer240 > 0 && s_deathMusicRuns()) {
		// Cancels a pending gap between tracks; a rotation that is due is carried out when the
		// death music ends.
		g_MusicSilenceTimer60 = 0;
		g_MusicDeathTimer240 -= g_Vars.lvupdate240;
		if (g_MusicDeathTimer240 <= 0) {
			musicEndDeath();
			if (rotating && g_MusicAge60 > g_MusicLife60) {
				g_MusicAge60 = 0;
				s_rotatePrimary();
			}
		}
	} else if (rotating && g_MusicAge60 > g_MusicLife60) {
		g_MusicAge60 = 0;
		// A rotation outside death music first fades the track, then leaves 120 60ths, 2 seconds,
		// before s_rotatePrimary starts the next one.
		musicQueueFadeEvent(TRACKTYPE_PRIMARY, 1);
		g_MusicSilenceTimer60 = 120;
	}
	if (rotating) {
		g_MusicAge60 += g_Vars.diffframe60;
		if (g_MusicSilenceTimer60 > 0) {
			g_MusicSilenceTimer60 -= g_Vars.diffframe60;
			if (g_MusicSilenceTimer60 <= 0) {
				s_rotatePrimary();
			}
		}
	}

	bool wanted = false;
	for (s32 i = 0; i < 4; i++) {
		// A reason whose flag is cleared still counts until its minimum runs out. With a minimum
		// of 2400 and the flag cleared after 720, 1680 units remain, a further 7 seconds, unless
		// the maximum ends sooner.
		if (!g_AudioXReasonsActive[i] && g_MusicXReasonMinDurations[i] <= 0) {
			continue;
		}
		g_MusicXReasonMinDurations[i] -= g_Vars.lvupdate240;
		if (g_MusicXReasonMinDurations[i] < 0) {
			g_MusicXReasonMinDurations[i] = 0;
		}
		if (g_MusicXReasonMaxDurations[i] != 0) {
			g_MusicXReasonMaxDurations[i] -= g_Vars.lvupdate240;
			if (g_MusicXReasonMaxDurations[i] <= 0) {
				g_MusicXReasonMaxDurations[i] = 0;
				// Reaching the maximum switches the reason off by itself, without a call to
				// musicUnsetXReason.
				g_AudioXReasonsActive[i] = 0;
			} else if (g_AudioXReasonsActive[i] || g_MusicXReasonMinDurations[i] > 0) {
				wanted = true;
			}
		}
	}
	// When no level time passes, action music is neither started nor ended.
	if (g_Vars.lvupdate240 > 0) {
		if (g_MusicNrgIsActive && !wanted) {
			musicDeactivateNrg();
		} else if (!g_MusicNrgIsActive && wanted && !g_Vars.dontplaynrg) {
			musicActivateNrg();
		}
	}

	if (g_MusicNextAmbientTick240 < g_Vars.lvupdate240) {
		musicTickAmbient();
		// 60 units make the next room check due after about a quarter second of level time.
		g_MusicNextAmbientTick240 = 60;
	} else {
		g_MusicNextAmbientTick240 -= g_Vars.lvupdate240;
	}

	// Runs last so that events queued earlier in this tick can be handled in the same tick.
	musicTickEvents();
}
