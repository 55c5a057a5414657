/*
 * The sound-effect layer's starts, adjustments and volumes over the sound
 * player, the file-sound mixer and the voice-line stream.
 *
 * A sound reference is 16 bits: with bit 15 set, bits 0-14 index the
 * sound mapping table, whose row gives the real reference and a config;
 * otherwise bits 0-10 are the bank sound number (1-based) or an MP3 file
 * number, and bits 11-12 mark an MP3 voice line. The plain start
 * (`sndStart`) maps a reference but ignores the row's config; the
 * config-aware start and `sndAdjust` apply its pan, volume percentage and
 * the language filter. A catalog entry may override a sound with a file,
 * which plays through the file-sound mixer; when that fails the bank
 * sound plays instead. The effects volume (0..20480) is the level of all
 * nine volume groups of the sound player.
 */
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "asset_source_debug.h"
#include "audio.h"
#include "bootsvc.h"
#include "system.h"
#include "game/chr.h"
#include "game/prop.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/mp3.h"
#include "lib/vars.h"
#include "snd_internal.h"

#define SND_MAX_VOLUME 20480
#define CHEAT_TINY 10

u16 g_SfxVolume = 32767;

// [SECTION] volumes

static void s_setGroups(u16 volume)
{
	for (u8 g = 0; g < SNDP_NUM_GROUPS; g++) {
		func00033f44(g, (s16)volume);
	}
}

void sndSetSfxVolume(u16 volume)
{
	if (volume > SND_MAX_VOLUME) {
		volume = SND_MAX_VOLUME;
	}
	s_setGroups(volume);
	g_SfxVolume = volume;
}

void snd0000ea80(u16 volume)
{
	s_setGroups(volume > SND_MAX_VOLUME ? SND_MAX_VOLUME : volume);
}

u16 snd0000e9dc(void)
{
	s16 v = func00033ec4(0);
	return (u16)(v > SND_MAX_VOLUME ? SND_MAX_VOLUME : v < 0 ? 0 : v);
}

s32 sndIsDisabled(void)
{
	return g_SndDisabled;
}

s32 sndIsMp3(s16 soundnum)
{
	return (soundnum & 0x1800) != 0;
}

// [SECTION] mapping rows and configs

/* The mapping row of a bit-15 reference; null (logged) when the row does
 * not exist: references come from data, so an index past the table is
 * refused rather than read. */
const audiohaldomapping *sndMappingRow(u32 ref)
{
	s32 index = ref & 0x7FFF;
	if (!g_AudioHaldoMappings || index >= g_NumAudioHaldoMappings) {
		sysLogPrintf(LOG_WARNING, "SND: sound reference 0x%04x names mapping row %d of %d; not started", ref & 0xFFFF,
			index, g_AudioHaldoMappings ? g_NumAudioHaldoMappings : 0);
		return nullptr;
	}
	return &g_AudioHaldoMappings[index];
}

const audioconfig *sndMappingConfig(const audiohaldomapping *row)
{
	return row && row->audioconfig_index < SND_NUM_CONFIGS ? &g_AudioConfigs[row->audioconfig_index] : nullptr;
}

static bool s_isVoiceConfig(u32 index)
{
	switch (index) {
	case 1: case 2: case 3: case 47: case 48: case 60: case 62:
		return true;
	default:
		return false;
	}
}

/* Applies a row's config to a start or adjustment: its pan, its volume
 * percentage and the language filter. A default volume (-1) is taken as
 * full before scaling, so a percentage never turns it into silence. */
static void s_applyConfig(const audioconfig *cfg, s32 *volume, s32 *pan)
{
	if (!cfg) {
		return;
	}
	if (cfg->pan != -1) {
		*pan = cfg->pan;
	}
	if (cfg->volpercentage != 100) {
		s32 v = *volume == -1 ? 32767 : *volume;
		*volume = v * cfg->volpercentage / 100;
	}
	if (g_Vars.langfilteron && (cfg->flags & 0x10)) {
		*volume = 0;
	}
}

static s32 s_fxmix(s32 pan, s32 fxmixarg, s32 forcefxmix)
{
	if (!forcefxmix && fxmixarg == -1) {
		return -1;
	}
	s32 fxmix = fxmixarg == -1 ? 0 : fxmixarg;
	if (g_SoundMode == 3 && pan != -1 && (pan & 0x80)) {
		fxmix += 0x80;
	}
	return fxmix;
}

// [SECTION] tiny voices and the language filter

/* Voice-like: channel type 9, or a mapped reference playing with a voice
 * config. */
static bool s_isVoiceLike(s16 sound, s32 channeltype)
{
	if (channeltype == 9) {
		return true;
	}
	u16 ref = (u16)sound;
	if (!(ref & 0x8000) || (ref & 0x7FFF) > SND_NUM_MAPPINGS - 1 || !g_AudioHaldoMappings ||
		(ref & 0x7FFF) >= g_NumAudioHaldoMappings) {
		return false;
	}
	return s_isVoiceConfig(g_AudioHaldoMappings[ref & 0x7FFF].audioconfig_index);
}

f32 sndApplyTinyVoicePitch(s16 sound, s32 channeltype, f32 pitch)
{
	if (cheatIsActive(CHEAT_TINY) && s_isVoiceLike(sound, channeltype)) {
		return (pitch <= 0.0f ? 1.0f : pitch) * 1.35f;
	}
	return pitch;
}

/* A character (or a player's body) with the tiny-mode character flag. */
static bool s_chrIsTiny(const struct prop *prop)
{
	return prop && (prop->type == PROPTYPE_CHR || prop->type == PROPTYPE_PLAYER) && prop->chr &&
		(prop->chr->chrflags & CHRC_TINY);
}

f32 sndApplyTinyVoicePitchForProp(struct prop *prop, s16 sound, s32 channeltype, f32 pitch)
{
	if (s_chrIsTiny(prop) && s_isVoiceLike(sound, channeltype)) {
		return (pitch <= 0.0f ? 1.0f : pitch) * 1.6f;
	}
	return pitch;
}

s32 sndApplyTinyVoiceVolumeForProp(struct prop *prop, s16 sound, s32 channeltype, s32 volume)
{
	if (volume > 0 && s_chrIsTiny(prop) && s_isVoiceLike(sound, channeltype)) {
		s32 v = (s32)(volume * 1.15f);
		return v > 32767 ? 32767 : v;
	}
	return volume;
}

s32 sndIsFiltered(s32 audio_id)
{
	if (!g_Vars.langfilteron) {
		return 0;
	}
	if (audio_id & 0x8000) {
		const audiohaldomapping *row = sndMappingRow((u32)audio_id);
		const audioconfig *cfg = sndMappingConfig(row);
		return cfg && (cfg->flags & 0x10) ? 1 : 0;
	}
	s32 id = audio_id & 0x7FF;
	return id == 1309 || id == 1310;
}

// [SECTION] catalog overrides

/* Plays a catalog override through the file-sound mixer; null when the
 * entry names no file or it fails (logged). */
static struct sndstate *s_startOverride(s32 soundnum, const CatalogResolveResult &res, s32 vol, s32 pan, f32 pitch,
	s32 fxbus, s32 fxmix, struct sndstate **handle)
{
	const asset_entry *e = res.catalog_id >= 0 ? assetCatalogGetByIndex(res.catalog_id) : nullptr;
	f32 basepitch = 1.0f;
	u8 fxkey = 0, keyvol = 0, samplevol = 127, samplepan = 64;
	s32 hasloop = 0, hasenv = 0, attackvol = 127, decayvol = 127;
	u32 loopstart = 0, loopend = 0, loopcount = 0, attack = 0, decay = 0, release = 0;
	if (e) {
		const auto &a = e->ext.audio;
		samplepan = (u8)a.sample_pan;
		samplevol = (u8)a.sample_volume;
		keyvol = (u8)(a.key_min & 31);
		if (a.has_keymap) {
			s32 cents = (a.key_max & 0x20) ? a.key_base * 100 - 6000 : a.key_base * 100 + a.key_detune - 6000;
			basepitch = alCents2Ratio(cents);
			fxkey = (u8)((a.key_max & 15) * 8);
		}
		hasloop = a.has_loop;
		loopstart = a.loop_start_samples;
		loopend = a.loop_end_samples;
		loopcount = a.loop_count;
		hasenv = a.has_envelope;
		attack = a.attack_time_us;
		decay = a.decay_time_us;
		release = a.release_time_us;
		attackvol = a.attack_volume;
		decayvol = a.decay_volume;
	}
	sysLogPrintf(LOG_NOTE, "CATALOG: sound %d \xe2\x86\x92 mod override \"%s\" (entry %d)", soundnum, res.path,
		res.catalog_id);
	struct sndstate *st = audioStartFileSound(res.path, (u16)vol, (u8)pan, pitch, basepitch, samplepan, samplevol,
		keyvol, hasloop, loopstart, loopend, loopcount, hasenv, attack, decay, release, attackvol, decayvol,
		(u8)fxmix, (u8)fxbus, fxkey, handle);
	if (st) {
		return st;
	}
	if (assetSourceDebugIsEnabledFor(ASSET_AUDIO)) {
		sysFatalError("ASSET.SOURCE_ONLY: sound %d maps to public file source '%s' but file playback failed; "
					  "refusing ROM/static fallback.",
			soundnum, res.path);
	}
	sysLogPrintf(LOG_WARNING, "MOD: sound %d catalog override failed (%s), falling back to ROM", soundnum, res.path);
	assetFallbackRecord(ASSET_SFX, soundnum, "catalog override failed -> native bank");
	return nullptr;
}

// [SECTION] starts and adjustments

struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 fxmix)
{
	if (vol == -1) {
		vol = 32767;
	}
	if (pan == -1) {
		pan = 64;
	}
	if (fxbus == -1) {
		fxbus = 1;
	}
	if (fxmix == -1) {
		fxmix = 0;
	}
	if (pitch <= 0.0f) {
		pitch = 1.0f;
	}
	if (g_SndDisabled) {
		return nullptr;
	}
	pitch = sndApplyTinyVoicePitch(sound, 0, pitch);
	u16 ref = (u16)sound;
	if (ref & 0x8000) {
		const audiohaldomapping *row = sndMappingRow(ref);
		if (!row) {
			return nullptr;
		}
		ref = (u16)row->soundnum;
	}
	s32 soundnum = ref & 0x7FF;

	CatalogResolveResult res = catalogResolveSound(soundnum);
	if (res.source_only_blocked) {
		const char *id = res.catalog_id >= 0 ? catalogEntryIdAt(res.catalog_id) : nullptr;
		sysFatalError("ASSET.SOURCE_ONLY: sound %d maps to '%s' but has no public FileProvider source; refusing "
					  "ROM/static fallback.",
			soundnum, id ? id : "?");
	}
	if (res.is_mod_override && res.path) {
		struct sndstate *st = s_startOverride(soundnum, res, vol, pan, pitch, fxbus, fxmix, handle);
		if (st) {
			return st;
		}
	} else if (res.catalog_id < 0) {
		sysLogPrintf(LOG_VERBOSE, "CATALOG: sound %d \xe2\x86\x92 ROM (not cataloged)", soundnum);
	} else {
		sysLogPrintf(LOG_NOTE, "CATALOG: sound %d \xe2\x86\x92 ROM (entry %d)", soundnum, res.catalog_id);
	}

	// These two bank sounds never play from the bank.
	if (soundnum == 9 || soundnum == 55) {
		return nullptr;
	}
	if (ref & 0x1800) {
		// MP3 voice lines have their own stream.
		sndStartMp3((s16)(ref & 0x7FFF), vol, pan, 0);
		if (handle) {
			*handle = nullptr;
		}
		return nullptr;
	}
	if (soundnum >= g_NumSounds) {
		return nullptr;
	}
	return func00033820(arg0, (s16)soundnum, (u16)vol, (u8)(pan & 127), pitch, (u8)fxmix, (u8)fxbus, handle);
}

struct sndstate *snd00010718(struct sndstate **handle, s32 flags, s32 volume, s32 pan, s32 soundnum, f32 pitch,
	s32 fxbus, s32 fxmixarg, s32 forcefxmix)
{
	(void)flags;
	s32 fxmix = s_fxmix(pan, fxmixarg, forcefxmix);
	if ((s16)soundnum < 0) {
		const audiohaldomapping *row = sndMappingRow((u32)soundnum);
		if (!row) {
			if (handle) {
				*handle = nullptr;
			}
			return nullptr;
		}
		s_applyConfig(sndMappingConfig(row), &volume, &pan);
		soundnum = row->soundnum & 0x7FFF;
	}
	return sndStart(var80095200, (s16)soundnum, handle, volume, pan, pitch, fxbus, fxmix);
}

void sndAdjust(struct sndstate **handle, s32 ismp3, s32 vol, s32 pan, s32 soundnum, f32 pitch, s32 fxbus,
	s32 fxmixarg, s32 forcefxmix)
{
	(void)fxbus;
	if (g_SndDisabled) {
		return;
	}
	s32 fxmix = s_fxmix(pan, fxmixarg, forcefxmix);
	if (soundnum > 0 && (soundnum & 0x8000)) {
		const audiohaldomapping *row = sndMappingRow((u32)soundnum);
		if (!row) {
			return;
		}
		s_applyConfig(sndMappingConfig(row), &vol, &pan);
	}
	if (ismp3) {
		if (vol != -1) {
			func00037f08((s32)((s64)vol * snd0000e9dc() / 32767), 1);
		}
		if (pan != -1) {
			func00037f5c(pan, 1);
		}
	}
	if (!handle || !*handle) {
		return;
	}
	if (vol != -1) {
		audioPostEvent(*handle, AL_SNDP_VOL_EVT, vol);
	}
	if (pan != -1) {
		audioPostEvent(*handle, AL_SNDP_PAN_EVT, pan & 127);
	}
	if (pitch != -1.0f) {
		f32 p = sndApplyTinyVoicePitch((s16)soundnum, 0, pitch);
		s32 bits;
		memcpy(&bits, &p, sizeof(bits));
		audioPostEvent(*handle, AL_SNDP_PITCH_EVT, bits);
	}
	if (fxmix != -1) {
		audioPostEvent(*handle, AL_SNDP_FXMIX_EVT, fxmix);
	}
}
