#ifndef QV_GAME_PROPSND_H
#define QV_GAME_PROPSND_H
/*
 * Prop sounds: positional sounds on 40 channels (0 to 7 reserved, 8 to 39
 * a free pool) started with psCreate (declared in prop.h) and ticked once
 * a frame by the last player pass.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

struct sndstate;

#define PS_NUM_CHANNELS 40
#define PS_NUM_RESERVED 8
/* In the channel argument of psPlayFromProp, psMuteChannel and psIsChannelFree: the pool channels started
 * through this number, not channel 10 itself. */
#define PS_CHANNEL_GROUP10 10

#define PSFLAG_FREE 0x0001
#define PSFLAG_PERSISTENT 0x0002
#define PSFLAG_CHRSOUNDCOUNT 0x0008
#define PSFLAG_MP3 0x0010
#define PSFLAG_FIXEDPAN 0x0020
#define PSFLAG_CONFIGURED 0x0040
#define PSFLAG_CHANNEL10 0x0080
#define PSFLAG_SUBTITLED 0x0200
#define PSFLAG_POSITIONONCE 0x0400
#define PSFLAG_DISTANCESPREAD 0x0800
#define PSFLAG_STARTING 0x1000
#define PSFLAG_DORMANT 0x2000
#define PSFLAG_PANCHANGED 0x4000
#define PSFLAG_NOROOMS 0x8000

#define PSFLAG2_MP3RESPONSE 0x0001
#define PSFLAG2_MUTEONMPPAUSE 0x0002
#define PSFLAG2_NONPOSITIONAL 0x0010
#define PSFLAG2_FILTERED 0x0020
#define PSFLAG2_CONFIG40 0x0040
#define PSFLAG2_STOPPED 0x0080

#define PSTYPE_ANY 1
#define PSTYPE_RECORDED 11
#define PSTYPE_UNLIMITED 16
#define PSTYPE_ONESHOOT 17

/* The six spark sounds psGetRandomSparkSound picks from. */
#define SFX_80B0 0x80b0
#define SFX_80B5 0x80b5

/* One prop-sound channel (prop.h names the record's tag for psCreate). */
typedef struct audiochannel {
	struct sndstate *audiohandle; /* set by the sound player at the start, cleared by it at the end */
	s16 targetvol;                /* -1 none */
	s16 currentvol;               /* -1 before the first tick */
	s16 currentpan;
	s16 targetpan; /* 64 centre; bit 0x80 behind in surround */
	s16 targetfx;
	s16 currentfx;
	s16 vol10; /* full volume */
	s16 vol12; /* the start's volume argument */
	s16 degrees;
	s16 unk16;
	s16 volchangespeed; /* 0: the volume jumps */
	u8 fxbus;
	s32 volchangetimer60; /* -1: no timed fade */
	s32 pitchchangespeed; /* 240ths; -1: the pitch jumps */
	s16 padnum;
	s16 soundnum26; /* as played, after the mapping */
	s16 type;
	u16 unk2a;
	s16 soundnum2c; /* soundnum26 & 0x7ff */
	s16 channelnum;
	u16 flags;
	u16 flags2;
	f32 dist1;
	f32 dist2;
	f32 dist3;
	f32 unk40;
	f32 targetpitch; /* -1 none */
	f32 currentpitch;
	f32 distance; /* listener distance at the last volume computation */
	struct prop *prop;
	coord *posptr; /* &pos for a fixed position, else null */
	coord pos;
	RoomNum rooms[8];
	u32 uuid;
} pschannel;

/* Null until the first reset, and when the stage pool could not hold the channels. */
extern pschannel *g_PsChannels;
/* Serial number of the last channel filled; kept across stages, wraps. */
extern u32 g_AudioPrevUuid;

void psReset(void);
void psTick(void);
void psStop(void);
/* One of the six spark sounds, chosen by a random draw. */
s32 psGetRandomSparkSound(void);

s32 psCreateIfNotDupe(struct prop *prop, s16 soundnum, s32 type);
/* Reserved channel (0-7), the group-10 pool (10) or the pool (anything else); -1 when nothing started. */
s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, struct prop *prop, s16 type, u16 flags);
void psModify(s32 channelnum, s32 vol, s16 padnum, struct prop *prop, s32 fadetime60, s32 dist2, s32 dist3, u16 flags);
void psStopChannel(s32 channelnum);
void psStopSound(struct prop *prop, s32 type, u16 flags);
void psStopOneShootChannel(struct prop *prop);
void psMuteChannel(s32 channelnum);
s32 psIsChannelFree(s32 channelnum);
s32 psGetVolume(s32 channelnum);
s32 psPropHasSoundWithContext(struct prop *prop, s32 type);
void psSetPitch(struct prop *prop, f32 targetpitch, s32 time60);
void psSetVolume(struct prop *prop, s32 percentage);
void psGetTheoreticalVolPan(coord *pos, RoomNum *rooms, s16 soundnum, s32 *vol, s32 *pan);
void psApplyVolPan(struct sndstate **handle, coord *pos, f32 dist1, f32 dist2, f32 dist3, RoomNum *rooms, s16 soundnum,
	s32 fullvol, f32 *outdist);
/* 0..255; 255 for a channel never ticked. */
s32 psGetSubtitleOpacity(s32 channelnum);
s32 psGetDuration60(s32 channelnum);
s32 psMp3DurationGetSourceOrFallbackSize(s32 filenum);

/* The volume (0 .. 0x7fff) at distance dist with the fall-off distances and full volume fullvol. */
s32 psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol);
/* The pan (64 centre) of a source at pos heard at distance dist; spread narrows it near the source. */
s32 psCalculatePan(const coord *pos, f32 dist1, f32 dist2, f32 dist3, f32 dist, s32 spread);

// [SECTION] services of other subsystems (weak stand-ins until they land)

/* Releases one of the character's sounds in flight. */
void propDecrementSoundCount(struct prop *prop);
/* Hides the HUD messages tied to a prop-sound channel. */
void hudmsgsHideByChannel(s32 channelnum);

#ifdef __cplusplus
}
#endif

#endif
