/*
 * The bank sound cache: 45 entries, each a copy of one effect sound's
 * records (sound, envelope, key map, wave table with its ADPCM code book
 * and loop), so the sound player works on cache memory rather than on the
 * bank. Sound number n is the effect instrument's sound n - 1.
 *
 * The sound player counts its references to an entry's sound through
 * `sndAddRef`/`sndRemoveRef`; a load replaces the unreferenced entry with
 * the greatest age, and every tick ages the unreferenced entries. When
 * every entry is referenced, a new sound is refused with a log line.
 */
#include <string.h>

#include "system.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"

#define SNDCACHE_MAX_AGE 32000
#define SNDCACHE_NONE 0xFFFF

sndcache g_SndCache;

static ALSound **s_EffectSounds;
static s32 s_NumEffectSounds;

void sndCacheReset(void)
{
	memset(g_SndCache.indexes, 0xFF, sizeof(g_SndCache.indexes));
	for (s32 i = 0; i < SNDCACHE_SIZE; i++) {
		g_SndCache.ages[i] = 1;
		g_SndCache.refcounts[i] = 0;
		g_SndCache.soundnums[i] = 0;
	}
}

void sndSetEffectSounds(ALSound **sounds, s32 count)
{
	s_EffectSounds = sounds;
	s_NumEffectSounds = count;
	sndCacheReset();
}

/* Copies a bank sound's records into entry i. */
static void s_fill(s32 i, const ALSound *src)
{
	sndcache &c = g_SndCache;
	c.sounds[i] = *src;
	if (src->envelope) {
		c.envelopes[i] = *src->envelope;
		c.sounds[i].envelope = &c.envelopes[i];
	}
	if (src->keyMap) {
		c.keymaps[i] = *src->keyMap;
		c.sounds[i].keyMap = &c.keymaps[i];
	}
	if (src->wavetable) {
		ALWaveTable &wt = c.wavetables[i];
		wt = *src->wavetable;
		if (wt.type == AL_ADPCM_WAVE) {
			if (wt.waveInfo.adpcmWave.book) {
				c.books[i] = *wt.waveInfo.adpcmWave.book;
				wt.waveInfo.adpcmWave.book = &c.books[i];
			}
			if (wt.waveInfo.adpcmWave.loop) {
				c.loops[i] = *wt.waveInfo.adpcmWave.loop;
				wt.waveInfo.adpcmWave.loop = &c.loops[i];
			}
		} else if (wt.waveInfo.rawWave.loop) {
			c.rawloops[i] = *wt.waveInfo.rawWave.loop;
			wt.waveInfo.rawWave.loop = &c.rawloops[i];
		}
		c.sounds[i].wavetable = &wt;
	}
}

ALSound *sndLoadSound(s16 soundnum)
{
	if (soundnum & 0x1800) {
		return nullptr;
	}
	s32 n = soundnum & 0x7FF;
	if (!s_EffectSounds || n < 1 || n > s_NumEffectSounds || !s_EffectSounds[n - 1]) {
		return nullptr;
	}
	sndcache &c = g_SndCache;
	s32 index = c.indexes[n];
	if (index == SNDCACHE_NONE || index >= SNDCACHE_SIZE) {
		index = -1;
		for (s32 i = 0; i < SNDCACHE_SIZE; i++) {
			if (c.refcounts[i] == 0 && (index < 0 || c.ages[i] > c.ages[index])) {
				index = i;
			}
		}
		if (index < 0) {
			sysLogPrintf(LOG_WARNING, "SND: all %d cached sounds are in use; sound %d not started", SNDCACHE_SIZE, n);
			return nullptr;
		}
		for (s32 k = 0; k < SND_MAX_SOUNDNUM; k++) {
			if (c.indexes[k] == index) {
				c.indexes[k] = SNDCACHE_NONE;
			}
		}
		s_fill(index, s_EffectSounds[n - 1]);
		c.soundnums[index] = (s16)n;
		c.indexes[n] = (u16)index;
	}
	c.ages[index] = 1;
	return &c.sounds[index];
}

/* The entry holding a sound record, or -1 for a pointer outside the cache. */
static s32 s_entryOf(const ALSound *sound)
{
	const ALSound *base = g_SndCache.sounds;
	if (sound < base || sound >= base + SNDCACHE_SIZE) {
		return -1;
	}
	return (s32)(sound - base);
}

void sndAddRef(ALSound *sound)
{
	s32 i = s_entryOf(sound);
	if (i >= 0 && g_SndCache.refcounts[i] < 255) {
		g_SndCache.refcounts[i]++;
	}
}

void sndRemoveRef(ALSound *sound)
{
	s32 i = s_entryOf(sound);
	if (i >= 0 && g_SndCache.refcounts[i] > 0) {
		g_SndCache.refcounts[i]--;
	}
}

/* Ages every unreferenced entry by one tick. */
void sndCacheAge(void)
{
	for (s32 i = 0; i < SNDCACHE_SIZE; i++) {
		if (g_SndCache.refcounts[i] == 0 && g_SndCache.ages[i] < SNDCACHE_MAX_AGE) {
			g_SndCache.ages[i]++;
		}
	}
}
