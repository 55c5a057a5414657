/*
 * The AI commands on sounds and music: sounds on the eight script channels
 * or any free one, a channel's sound tied to an object, a character or a
 * pad, volumes set at once or gliding, channel tests, and the music layers
 * (the interrupting music by reasons, isolated, cutscene, temporary ambient
 * and primary tracks) with the test of the music event queue.
 *
 * The prop-sound layer and the music layer do the work; these commands
 * decode operands and choose the call. Channel operands are signed bytes:
 * 0-7 are the fixed channels, 10 the group started through number 10, any
 * other number is ignored by the volume commands and reads as volume 0.
 * Times are in 60ths: above 5 a volume glides, 5 or less it changes at once.
 *
 * Index:
 *   [SECTION] channels tied to props and pads
 *   [SECTION] volumes and channel tests
 *   [SECTION] music
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

/* The prop sounds, the music and the options live in libraries above the characters'; a program without them plays
 * nothing, finds every channel free and every volume 0. */
extern "C" {
struct audiochannel;
void psModify(s32 channelnum, s32 vol, s16 padnum, struct prop *prop, s32 fadetime60, s32 dist2, s32 dist3, u16 flags)
	__attribute__((weak));
s32 psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
	s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3) __attribute__((weak));
s32 psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol) __attribute__((weak));
s32 psGetVolume(s32 channelnum) __attribute__((weak));
s32 psIsChannelFree(s32 channelnum) __attribute__((weak));
s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, struct prop *prop, s16 type, u16 flags)
	__attribute__((weak));
void musicSetXReason(s32 reason, u32 minsecs, u32 maxsecs) __attribute__((weak));
void musicUnsetXReason(s32 reason) __attribute__((weak));
void musicPlayTrackIsolated(s32 tracknum) __attribute__((weak));
void musicPlayDefaultTracks(void) __attribute__((weak));
void musicStartCutscene(s32 tracknum) __attribute__((weak));
void musicEndCutscene(void) __attribute__((weak));
void musicStartTemporaryAmbient(s32 tracknum) __attribute__((weak));
void musicEndTemporaryAmbient(void) __attribute__((weak));
void musicStartTemporaryPrimary(s32 tracknum) __attribute__((weak));
u16 optionsGetMusicVolume(void) __attribute__((weak));
void optionsSetMusicVolume(u16 volume) __attribute__((weak));
extern s32 g_MusicEventQueueLength __attribute__((weak));
}

namespace {

/* A tag past the stage's tag table is a fault of the list, not an object that is gone: refused with a warning. */
bool s_tagOutsideStage(s32 tag)
{
	return tag < 0 || tag >= g_NumTags;
}

constexpr s32 PSFLAG_PERSISTENT = 2;
constexpr s32 MUSIC_CI_TRAINING = 101;
constexpr s32 NUM_XREASONS = 4;

/* Shared by every list for the whole run: a waiting list falls through at most once while the queue is busy. */
s32 s_Waited = 0;

prop *s_objectProp(u8 tag)
{
	defaultobj *obj = objFindByTagId(tag);
	return obj ? obj->prop : nullptr;
}

void s_modify(s32 channel, s32 vol, prop *prop, s32 time, s32 dist2, s32 dist3, u16 flags)
{
	if (psModify) {
		psModify(channel, vol, -1, prop, time, dist2, dist3, flags);
	}
}

} // namespace

extern "C" {

// [SECTION] channels tied to props and pads

s32 aiSetObjectSoundPlaying(void)
{
	const s8 channel = (s8)chraiByte(2);
	const u8 tag = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	const u16 time = chraiWord(4);
	if (scenarioSourceAiGraphExecuteSetObjectSoundPlaying(channel, tag, time)) {
		return 0;
	}
	if (prop *p = s_objectProp(tag)) {
		s_modify(channel, -1, p, time, 2500, 3000, 0);
	}
	chraiNext(6);
	return 0;
}

s32 aiPlayRepeatingSoundFromPad(void)
{
	const s16 padnum = (s16)chraiWord(3);
	const s16 sound = (s16)chraiWord(5);
	if (scenarioSourceAiGraphExecutePlayRepeatingSoundFromPad(padnum, sound)) {
		return 0;
	}
	if (psCreate) {
		psCreate(nullptr, nullptr, sound, padnum, -1, PSFLAG_PERSISTENT, 0, 0, nullptr, -1.0f, nullptr, -1, -1, -1, -1);
	}
	chraiNext(7);
	return 0;
}

s32 aiPlayRepeatingSoundFromObject(void)
{
	const s8 channel = (s8)chraiByte(2);
	const u8 tag = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	const u16 time = chraiWord(4), dist2 = chraiWord(6), dist3 = chraiWord(8);
	if (scenarioSourceAiGraphExecutePlayRepeatingSoundFromObject(channel, tag, time, dist2, dist3)) {
		return 0;
	}
	if (prop *p = s_objectProp(tag)) {
		s_modify(channel, -1, p, time ? (s32)time : -1, dist2, dist3, PSFLAG_PERSISTENT);
	}
	chraiNext(10);
	return 0;
}

s32 aiPlaySoundFromEntity(void)
{
	const s8 channel = (s8)chraiByte(2);
	const u8 entity = chraiByte(3);
	const u16 time = chraiWord(4), dist2 = chraiWord(6), dist3 = chraiWord(8);
	const u8 ischr = chraiByte(10);
	if (!ischr && s_tagOutsideStage(entity)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecutePlaySoundFromEntity(channel, entity, time, dist2, dist3, ischr)) {
		return 0;
	}
	prop *p = nullptr;
	if (ischr) {
		chrdata *chr = chrFindById(g_Vars.chrdata, entity);
		p = chr ? chr->prop : nullptr;
	} else {
		p = s_objectProp(entity);
	}
	if (p) {
		s_modify(channel, -1, p, time, dist2, dist3, 0);
	}
	chraiNext(11);
	return 0;
}

s32 aiPlaySoundFromProp(void)
{
	const s8 channel = (s8)chraiByte(2);
	const u8 tag = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	const s16 sound = (s16)chraiWord(4);
	const u16 quiet = chraiWord(6);
	const u8 type = chraiByte(8);
	const u16 flags = (u16)(chraiByte(10) * 257);
	if (!scenarioSourceAiGraphExecutePlaySoundFromProp(channel, sound, quiet, tag, type, flags)) {
		defaultobj *obj = objFindByTagId(tag);
		if (obj && psPlayFromProp) {
			psPlayFromProp(channel, sound, quiet, obj->prop, type, flags);
		}
	}
	chraiNext(11);
	return 0;
}

// [SECTION] volumes and channel tests

s32 aiSetObjectSoundVolume(void)
{
	const s8 channel = (s8)chraiByte(2);
	const s16 volume = (s16)chraiWord(3);
	const u16 time = chraiWord(5);
	if (scenarioSourceAiGraphExecuteSetObjectSoundVolume(channel, volume, time)) {
		return 0;
	}
	s_modify(channel, volume, nullptr, time, 2500, 3000, 0);
	chraiNext(7);
	return 0;
}

s32 aiSetObjectSoundVolumeByDistance(void)
{
	const s8 channel = (s8)chraiByte(2);
	const f32 distance = (f32)chraiWord(3);
	const u16 time = chraiWord(5);
	if (scenarioSourceAiGraphExecuteSetObjectSoundVolumeByDistance(channel, distance, time)) {
		return 0;
	}
	if (psCalculateVolumeFromDistance) {
		const s32 volume = psCalculateVolumeFromDistance(distance, 400, 2500, 3000, 0x7fff);
		s_modify(channel, volume, nullptr, time, 2500, 3000, 0);
	}
	chraiNext(7);
	return 0;
}

s32 aiIfObjectSoundVolumeLessThan(void)
{
	const s8 channel = (s8)chraiByte(2);
	const s16 value = (s16)chraiWord(3);
	const u8 label = chraiByte(5);
	if (scenarioSourceAiGraphExecuteIfObjectSoundVolumeLessThan(channel, value, label)) {
		return 0;
	}
	const s32 volume = psGetVolume ? psGetVolume(channel) : 0;
	chraiBranch(volume < value, label, 6);
	return 0;
}

s32 aiIfChannelFree(void)
{
	const s8 channel = (s8)chraiByte(2);
	const u8 label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfChannelFree(channel, label)) {
		return 0;
	}
	chraiBranch(!psIsChannelFree || psIsChannelFree(channel), label, 4);
	return 0;
}

// [SECTION] music

s32 aiPlayXTrack(void)
{
	const s8 reason = (s8)chraiByte(2);
	const u8 minsecs = chraiByte(3), maxsecs = chraiByte(4);
	if (reason < 0 || reason >= NUM_XREASONS) {
		return chraiRefuseCommand("music reason outside 0-3");
	}
	if (scenarioSourceAiGraphExecutePlayXTrack(reason, minsecs, maxsecs)) {
		return 0;
	}
	if (musicSetXReason) {
		musicSetXReason(reason, minsecs, maxsecs);
	}
	chraiNext(5);
	return 0;
}

/* A negative reason stops all four. */
s32 aiStopXTrack(void)
{
	const s8 reason = (s8)chraiByte(2);
	if (reason >= NUM_XREASONS) {
		return chraiRefuseCommand("music reason above 3");
	}
	if (scenarioSourceAiGraphExecuteStopXTrack(reason)) {
		return 0;
	}
	if (musicUnsetXReason) {
		musicUnsetXReason(reason);
	}
	chraiNext(3);
	return 0;
}

s32 aiPlayTrackIsolated(void)
{
	const u8 track = chraiByte(2);
	if (scenarioSourceAiGraphExecutePlayTrackIsolated(track)) {
		return 0;
	}
	if (musicPlayTrackIsolated) {
		// The training music must not leave the player's music volume changed behind it.
		const bool keep = track == MUSIC_CI_TRAINING && optionsGetMusicVolume && optionsSetMusicVolume;
		const u16 volume = keep ? optionsGetMusicVolume() : 0;
		musicPlayTrackIsolated(track);
		if (keep) {
			optionsSetMusicVolume(volume);
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiPlayDefaultTracks(void)
{
	if (scenarioSourceAiGraphExecutePlayDefaultTracks()) {
		return 0;
	}
	if (musicPlayDefaultTracks) {
		musicPlayDefaultTracks();
	}
	chraiNext(2);
	return 0;
}

static s32 s_track(s32 (*gate)(s32), void (*play)(s32))
{
	const u8 track = chraiByte(2);
	if (gate(track)) {
		return 0;
	}
	if (play) {
		play(track);
	}
	chraiNext(3);
	return 0;
}

static s32 s_stop(s32 (*gate)(void), void (*stop)(void))
{
	if (gate()) {
		return 0;
	}
	if (stop) {
		stop();
	}
	chraiNext(2);
	return 0;
}

s32 aiPlayCutsceneTrack(void)
{
	return s_track(scenarioSourceAiGraphExecutePlayCutsceneTrack, musicStartCutscene);
}

s32 aiStopCutsceneTrack(void)
{
	return s_stop(scenarioSourceAiGraphExecuteStopCutsceneTrack, musicEndCutscene);
}

s32 aiPlayTemporaryTrack(void)
{
	return s_track(scenarioSourceAiGraphExecutePlayTemporaryTrack, musicStartTemporaryAmbient);
}

s32 aiStopAmbientTrack(void)
{
	return s_stop(scenarioSourceAiGraphExecuteStopAmbientTrack, musicEndTemporaryAmbient);
}

s32 aiPlayTemporaryPrimaryTrack(void)
{
	return s_track(scenarioSourceAiGraphExecutePlayTemporaryPrimaryTrack, musicStartTemporaryPrimary);
}

s32 aiIfMusicEventQueueIsEmpty(void)
{
	const u8 label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfMusicEventQueueIsEmpty(label)) {
		return 0;
	}
	const s32 length = &g_MusicEventQueueLength ? g_MusicEventQueueLength : 0;
	if (length == 0 || s_Waited) {
		s_Waited = 0;
		chraiBranch(true, label, 4);
	} else {
		s_Waited = 1;
		chraiNext(4);
	}
	return 0;
}

} // extern "C"
