#ifndef QV_LIB_MUSIC_H
#define QV_LIB_MUSIC_H
/*
 * Music: which tracks play on the three sequence players. Game code asks
 * by track type; requests become events in a 40-entry queue that a
 * per-tick processor turns into starts, stops and fades. Each player is
 * bound to at most one track type at a time.
 */
#include "types.h"
#include "lib/snd_init.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	TRACKTYPE_NONE = 0,
	TRACKTYPE_PRIMARY = 1,
	TRACKTYPE_NRG = 2,
	TRACKTYPE_MENU = 3,
	TRACKTYPE_DEATH = 4,
	TRACKTYPE_AMBIENT = 5,
	TRACKTYPE_ALL = 6,
};

enum {
	MUSICEVENTTYPE_START = 1,
	MUSICEVENTTYPE_STOP = 2,
	MUSICEVENTTYPE_FADE = 3,
	MUSICEVENTTYPE_STOPALL = 4,
	MUSICEVENTTYPE_SETINTERVAL = 5,
};

#define MUSIC_QUEUE_SIZE 40
#define MUSIC_MAX_VOLUME 20480

typedef struct musicevent {
	s32 tracktype; /* 0: cancelled */
	s32 tracknum;  /* the new interval of a set-interval event */
	s32 keepafterfade;
	f32 unk0c;
	s16 volume;
	u16 eventtype;
	s16 id;
	u16 failcount;
	u16 numattempts;
} musicevent;

typedef struct seqchannel {
	s32 tracktype; /* 0: unassigned */
	s32 inuse;
	s32 keepafterfade;
	s32 unk0c; /* channel 0's fade level when the last fade began */
} seqchannel;

typedef struct stagemusic {
	s16 stagenum;
	s16 primarytrack;
	s16 ambienttrack;
	s16 xtrack;
} stagemusic;

extern musicevent g_MusicEventQueue[MUSIC_QUEUE_SIZE];
extern s32 g_MusicEventQueueLength;
extern seqchannel g_SeqChannels[3];
extern stagemusic g_StageTracks[];
extern u16 g_MusicVolume;
extern s32 g_MusicStageNum;
extern s32 g_MusicInterval240;
extern s32 g_MusicSavedInterval240;
extern s32 g_MusicSleepRemaining240;
extern s32 g_TemporaryPrimaryTrack;
extern s32 g_TemporaryAmbientTrack;
extern s32 g_MenuTrack;
extern s32 g_MusicDeathTimer240;
extern s32 g_MusicSoloDeathIsPlaying;
extern s32 g_MusicMpDeathIsPlaying;
extern s32 g_MusicNrgIsActive;
extern s32 g_MusicXReasonMaxDurations[4];
extern s32 g_MusicXReasonMinDurations[4];
extern s32 g_AudioXReasonsActive[4];
extern s32 g_MusicAge60;
extern s32 g_MusicLife60;
extern s32 g_MusicSilenceTimer60;
extern s32 g_MpEnableMusicSwitching;
extern s32 g_MusicNextAmbientTick240;

// [SECTION] queue

void musicQueueStartEvent(u32 tracktype, u32 tracknum, u16 volume);
void musicQueueStopEvent(s32 tracktype);
void musicQueueFadeEvent(s32 tracktype, s32 keepafterfade);
void musicQueueStopAllEvent(void);
void musicSaveInterval(void);
void musicRestoreInterval(void);
void musicTickEvents(void);
void musicTick(void);

// [SECTION] game control

void musicReset(void);
void musicStop(void);
void musicSetStage(s32 stagenum);
void musicSetStageAndStartMusic(s32 stagenum);
void musicStartPrimary(void);
void musicPlayDefaultTracks(void);
void musicStartTemporaryPrimary(s32 tracknum);
void musicStartAmbient(void);
void musicStartTemporaryAmbient(s32 tracknum);
void musicEndTemporaryAmbient(void);
void musicTickAmbient(void);
s32 musicIsAnyPlayerInAmbientRoom(void);
void musicStartNrg(void);
void musicActivateNrg(void);
void musicDeactivateNrg(void);
void musicSetXReason(s32 reason, u32 minsecs, u32 maxsecs);
void musicUnsetXReason(s32 reason);
void musicStartMenu(void);
void musicStartTrackAsMenu(s32 tracknum);
void musicEndMenu(void);
void musicStartSoloDeath(void);
void musicStartMpDeath(void);
void _musicStartMpDeath(void);
void musicEndDeath(void);
void musicStartCutscene(s32 tracknum);
void musicEndCutscene(void);
void musicPlayTrackIsolated(s32 tracknum);

// [SECTION] volumes and tracks

u16 musicGetVolume(void);
void musicSetVolume(u16 volume);
s32 musicIsTrackState(s32 tracktype, s32 state);
s32 musicGetTrackState(s32 tracktype);
s32 stageGetPrimaryTrack(s32 stagenum);
s32 stageGetAmbientTrack(s32 stagenum);
s32 stageGetNrgTrack(s32 stagenum);
u16 seqGetVolume(seqinstance *seq);
void seqSetVolume(seqinstance *seq, u16 volume);

/* Whether one of the first n players' props has a first room flagged
 * 0x4000 (ambient music) in the stage's room table. */
s32 musicPlayersInAmbientRoom(s32 numplayers);
/* Whether the solo player, the co-op partner or the counter-operative (0,
 * 1, 2) exists and is alive. */
s32 musicPlayerIsAlive(s32 which);

// [SECTION] services of other subsystems (weak stand-ins until they land)

/* The match's track choice; negative when it started mod music instead. */
s32 mpChooseTrack(void);
/* The menu engine's choice of menu track. */
s32 menuChooseMusic(void);
/* 1 when a mod audio file now plays in place of music track `tracknum`. */
s32 modSequencePlayAudioSource(u16 tracknum);

#ifdef __cplusplus
}
#endif

#endif
