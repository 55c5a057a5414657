/*
 * MP3 voice lines, their follow-up responses, the two stage loops
 * (nosedive and UFO) and the sound layer's per-tick work.
 *
 * One voice line plays at a time on the MP3 stream. A new line is refused
 * while a line of higher rank plays (priority 1 outranks 2, which outranks
 * 3; two priority-1 lines never replace each other). A line may ask for a
 * response: when it ends, an acknowledge, whisper or greeting line starts
 * a little later, never the same pick of a kind twice in a row. A line's
 * bytes come from a typed catalog source, else the loose extracted copy of
 * its ROM file, else the ROM itself; the kept source buffer is freed when
 * the line ends, stops or is replaced.
 *
 * Voice-line life: idle -> playing -> ended (stream stopped) -> response
 * pending -> response started -> idle.
 */
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "asset_source_debug.h"
#include "bootsvc.h"
#include "fs.h"
#include "system.h"
#include "lib/mp3.h"
#include "lib/music.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "snd_internal.h"

#define STAGE_NOSEDIVE 0x31
#define STAGE_UFO 0x19
#define TICKMODE_CUTSCENE 6
#define SND_MAX_VOLUME 20480
#define SND_MAX_MP3_FILE 2047

/* Weak references: programs without the ROM import or the file table
 * (tools, tests of the audio library alone) have no loose copies or ROM. */
extern "C" s32 romExtractRelPathForFilenum(s32 fileNum, char *out, s32 outLen) __attribute__((weak));
extern "C" u8 *fileGetRomAddress(s32 filenum) __attribute__((weak));
extern "C" s32 fileGetRomSize(s32 filenum) __attribute__((weak));


curmp3 g_SndCurMp3 = {0, 0, 0, -1, -1, -1, -1, 0, 0, 0};
s32 g_SndNumPlaying;
s32 g_SndMostEverPlaying;
struct sndstate *g_SndNosediveHandle;
s32 g_SndNosediveAge240 = -1;
s32 g_SndNosediveDuration240;
s32 g_SndNosediveVolume;
struct sndstate *g_SndUfoHandle;
s32 g_SndUfoAge240 = -1;
s32 g_SndUfoDuration240;
s32 g_SndUfoVolume;

static u8 *s_SourceBuf;

// [SECTION] source bytes

void sndMp3FreeSourceBuffer(void)
{
	if (s_SourceBuf) {
		sysMemFree(s_SourceBuf);
		s_SourceBuf = nullptr;
	}
}

/* Loads a whole file as the current source; false when it is missing or
 * empty. */
static bool s_takeFile(const char *path, uintptr_t *outaddr, u32 *outsize)
{
	if (fsFileSize(path) <= 0) {
		return false;
	}
	u32 size = 0;
	u8 *buf = (u8 *)fsFileLoad(path, &size);
	if (!buf || size == 0) {
		if (buf) {
			sysMemFree(buf);
		}
		return false;
	}
	sndMp3FreeSourceBuffer();
	s_SourceBuf = buf;
	*outaddr = (uintptr_t)buf;
	*outsize = size;
	return true;
}

s32 sndMp3LoadPublicSourceFile(s32 filenum, uintptr_t *outaddr, u32 *outsize)
{
	CatalogResolveResult res = catalogResolveFile(filenum);
	if (!res.path || !s_takeFile(res.path, outaddr, outsize)) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "CATALOG: MP3 file %d -> typed public source \"%s\" (%u bytes)", filenum, res.path,
		*outsize);
	return 1;
}

s32 sndMp3ResolveSourceOrFallback(s32 filenum, uintptr_t *outaddr, u32 *outsize)
{
	*outaddr = 0;
	*outsize = 0;
	if (filenum < 0 || filenum > SND_MAX_MP3_FILE) {
		return 0;
	}
	if (sndMp3LoadPublicSourceFile(filenum, outaddr, outsize)) {
		return 1;
	}
	CatalogResolveResult res = catalogResolveFile(filenum);
	if (assetSourceDebugIsEnabledFor(ASSET_AUDIO)) {
		const char *id = res.catalog_id >= 0 ? catalogEntryIdAt(res.catalog_id) : nullptr;
		sysFatalError("ASSET.SOURCE_ONLY: MP3 file %d has no readable typed public audio source%s%s; refusing loose "
					  "extracted file or ROM/static playback fallback.",
			filenum, id ? " for " : "", id ? id : "");
	}
	char rel[FS_PATH_MAX];
	if (romExtractRelPathForFilenum && romExtractRelPathForFilenum(filenum, rel, sizeof(rel)) > 0 &&
		s_takeFile(rel, outaddr, outsize)) {
		sysLogPrintf(LOG_NOTE, "CATALOG: MP3 file %d -> loose extracted source \"%s\" (%u bytes)", filenum, rel,
			*outsize);
		if (res.path) {
			assetFallbackRecord(ASSET_MUSIC, filenum, "MP3 typed source missing -> loose extracted cache");
		}
		return 1;
	}
	sysLogPrintf(LOG_WARNING, "LOUDFAIL.FALLBACK: MP3 file %d -> raw ROM bytes (no typed source, no loose cache)",
		filenum);
	assetFallbackRecord(ASSET_MUSIC, filenum, "MP3 -> raw ROM bytes");
	sndMp3FreeSourceBuffer();
	const u8 *rom = fileGetRomAddress ? fileGetRomAddress(filenum) : nullptr;
	const s32 romsize = fileGetRomSize ? fileGetRomSize(filenum) : 0;
	// The ROM may have been released or may not hold the file: skip the line.
	if (!rom || romsize <= 0) {
		return 0;
	}
	*outaddr = (uintptr_t)rom;
	*outsize = (u32)romsize;
	return 1;
}

// [SECTION] voice lines

static s32 s_priority(s32 ref)
{
	return (ref >> 11) & 3;
}

void sndStartMp3(s16 soundnum, s32 volume, s32 pan, s32 responseflags)
{
	if (g_SndDisabled || !g_SndMp3Enabled) {
		return;
	}
	u32 ref = (u16)soundnum;
	const audioconfig *cfg = nullptr;
	if (ref & 0x8000) {
		const audiohaldomapping *row = sndMappingRow(ref);
		if (!row) {
			return;
		}
		cfg = sndMappingConfig(row);
		ref = (u16)row->soundnum & 0x7FFF;
	}
	if (g_SndCurMp3.playing) {
		s32 cur = s_priority(g_SndCurMp3.sfxref);
		s32 next = s_priority((s32)ref);
		if ((cur == 1 && next == 1) || cur < next) {
			return;
		}
	}
	if (volume == -1) {
		volume = 32767;
	}
	if (pan == -1) {
		pan = 64;
	}
	if (cfg) {
		if (cfg->pan != -1) {
			pan = cfg->pan;
		}
		if (cfg->volpercentage != -1) {
			volume = cfg->volpercentage * 32767 / 100;
		}
		if (g_Vars.langfilteron && (cfg->flags & 0x10)) {
			volume = 0;
		}
	}
	uintptr_t addr;
	u32 size;
	if (!sndMp3ResolveSourceOrFallback((s32)(ref & 0x7FF), &addr, &size)) {
		return;
	}
	volume = (s32)((s64)volume * snd0000e9dc() / 32767);
	func00037f08(volume, 1);
	func00037f5c(pan, 1);
	mp3PlayFile(addr, (s32)size);
	// Starting resets the stream's volume and pan.
	func00037f08(volume, 1);
	func00037f5c(pan, 1);

	g_SndCurMp3.sfxref = (s32)ref;
	g_SndCurMp3.playing = 1;
	g_SndCurMp3.responsetimer240 = -1;
	g_SndCurMp3.romaddr = addr;
	g_SndCurMp3.romsize = size;
	u32 kind = ref & 0x6000;
	g_SndCurMp3.responsetype = kind == 0x4000 ? 1 : kind == 0x2000 ? 2 : 0;
	if ((cfg && (cfg->flags & 0x04)) || (responseflags & 1)) {
		g_SndCurMp3.responsetype = 3;
	}
}

s32 sndStopMp3(s16 soundnum)
{
	(void)soundnum;
	if (g_SndDisabled || !g_SndMp3Enabled) {
		return 1;
	}
	if (func00037ea4() && g_SndCurMp3.unk08) {
		return 0;
	}
	func00037e1c();
	g_SndCurMp3.playing = 0;
	g_SndCurMp3.responsetimer240 = -1;
	sndMp3FreeSourceBuffer();
	return 1;
}

s32 sndIsPlayingMp3(void)
{
	return g_SndCurMp3.playing ? 1 : 0;
}

void sndStartMp3ByFilenum(u32 filenum)
{
	if (!g_SndDisabled && g_SndMp3Enabled) {
		sndStartMp3((s16)((filenum & 0x7FF) | 0x0800), 32767, 64, 0);
	}
}

void snd0000fe20(void)
{
	if (g_SndMp3Enabled) {
		func00037e38();
	}
}

void snd0000fe50(void)
{
	if (g_SndMp3Enabled) {
		func00037e68();
	}
}

void sndResetCurMp3(void)
{
	g_SndCurMp3.sfxref = 0;
	g_SndCurMp3.playing = 0;
	g_SndCurMp3.unk08 = 0;
	g_SndCurMp3.responsetimer240 = -1;
	g_SndCurMp3.prevwhisper = -1;
	g_SndCurMp3.prevacknowledge = -1;
	g_SndCurMp3.prevgreeting = -1;
}

/* A response pick of 0..3 that differs from the kind's previous pick. */
static s32 s_pick(s32 *prev)
{
	s32 v;
	do {
		v = (s32)(rngRandom() & 3);
	} while (v == *prev);
	*prev = v;
	return v;
}

static void s_tickMp3(void)
{
	curmp3 &c = g_SndCurMp3;
	if (func00037ea4() || !c.playing) {
		if (c.responsetimer240 > 0) {
			c.responsetimer240 -= g_Vars.lvupdate240;
			if (c.responsetimer240 <= 0) {
				s32 ref = 0;
				if (c.responsetype == 1) {
					ref = 0x7CF8 + s_pick(&c.prevacknowledge);
				} else if (c.responsetype == 2) {
					ref = 0x7CED + s_pick(&c.prevwhisper);
				} else if (c.responsetype == 3) {
					ref = 0x77B6 + s_pick(&c.prevgreeting);
				}
				if (ref) {
					sndStart(var80095200, (s16)ref, nullptr, -1, -1, -1.0f, -1, -1);
				}
				c.responsetimer240 = -1;
			}
		}
	} else if (c.unk08) {
		mp3PlayFile(c.romaddr, (s32)c.romsize);
	} else {
		c.responsetimer240 = c.responsetype == 3 ? 1 : c.responsetype != 0 ? 60 : -1;
		c.playing = 0;
		sndMp3FreeSourceBuffer();
	}
}

// [SECTION] stage loops

typedef struct sndloop {
	struct sndstate **handle;
	s32 *age;
	s32 *duration;
	s32 *volume;
	s16 sound;
	s32 maxBeforeRise; /* rises while the volume is at most this */
	s32 cap;
	s32 fallRate;
	bool ufo;
} sndloop;

static const sndloop s_Nosedive = {&g_SndNosediveHandle, &g_SndNosediveAge240, &g_SndNosediveDuration240,
	&g_SndNosediveVolume, SND_NOSEDIVE, 19999, 20000, 80, false};
static const sndloop s_Ufo = {&g_SndUfoHandle, &g_SndUfoAge240, &g_SndUfoDuration240, &g_SndUfoVolume, SND_UFO,
	32766, 32767, 120, true};

static void s_play(const sndloop &l, s32 seconds)
{
	*l.duration = seconds * 240;
	*l.age = 0;
	*l.volume = 0;
	*l.handle = nullptr;
}

static void s_stop(const sndloop &l)
{
	if (*l.age != -1) {
		*l.age = *l.duration + 1;
	}
}

void sndPlayNosedive(s32 seconds)
{
	s_play(s_Nosedive, seconds);
}

void sndStopNosedive(void)
{
	s_stop(s_Nosedive);
}

void sndPlayUfo(s32 seconds)
{
	s_play(s_Ufo, seconds);
}

void sndStopUfo(void)
{
	s_stop(s_Ufo);
}

/* Lowers the loop's volume; true when it reached 0 and the sound stopped. */
static bool s_fall(const sndloop &l)
{
	*l.volume -= g_Vars.diffframe240 * l.fallRate;
	if (*l.volume > 0) {
		return false;
	}
	*l.volume = 0;
	if (*l.handle) {
		audioStop(*l.handle);
	}
	*l.handle = nullptr;
	return true;
}

static void s_tickLoop(const sndloop &l)
{
	if (*l.age == -1) {
		return;
	}
	*l.age += g_Vars.lvupdate240;
	f32 p = *l.duration > 0 ? (f32)*l.age / (f32)*l.duration : 1.0f;
	f32 pitch;
	if (p < 1.0f) {
		if (l.ufo) {
			pitch = p < 0.65f ? 0.7f + 0.3f * p / 0.65f : 1.0f + 0.8f * (p - 0.65f) / 0.35f;
		} else {
			pitch = p + 0.44f;
		}
		if (!lvIsPaused()) {
			if (!*l.handle) {
				sndStart(var80095200, l.sound, l.handle, *l.volume, 64, pitch, -1, -1);
			}
			if (*l.volume <= l.maxBeforeRise) {
				*l.volume += g_Vars.diffframe240 * 40;
				if (*l.volume > l.cap) {
					*l.volume = l.cap;
				}
			}
		} else if (s_fall(l)) {
			return;
		}
	} else {
		if (s_fall(l)) {
			return;
		}
		pitch = -1.0f;
	}
	sndAdjust(l.handle, 0, *l.volume, 64, -1, pitch, -1, 0, 1);
}

// [SECTION] tick

void sndTick(void)
{
	sndCacheAge();

	s32 count = 0;
	ALMicroTime now = g_SndPlayer ? sndpGetCurTime() : 0;
	for (sndstate *s = g_SndPlayer ? sndpGetHeadState() : nullptr; s; s = (sndstate *)s->node.next) {
		count++;
		if (s->state == 1 && !(s->flags & 0x02) && s->unk48 > 0 && s->unk48 < now) {
			s->unk48 = 0;
			func00033db0();
			break;
		}
	}
	g_SndNumPlaying = count;
	if (count > g_SndMostEverPlaying) {
		g_SndMostEverPlaying = count;
	}

	if (g_SndDisabled || !g_SndMp3Enabled) {
		return;
	}
	if (g_Vars.stagenum == STAGE_NOSEDIVE) {
		s_tickLoop(s_Nosedive);
	} else if (g_Vars.stagenum == STAGE_UFO) {
		s_tickLoop(s_Ufo);
	}

	u32 want = g_SfxVolume;
	if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
		u16 music = musicGetVolume();
		want = music > want ? music : want;
	}
	if (want > SND_MAX_VOLUME) {
		want = SND_MAX_VOLUME;
	}
	if (snd0000e9dc() != want) {
		snd0000ea80((u16)want);
	}

	s_tickMp3();
}
