/*
 * Match music: the 43 base tracks, which are unlocked, the playlist of the
 * multi-tune mode and the choice of the next track (mpChooseTrack). A mod
 * soundtrack comes first: the mod playlist's next track (else the
 * configured track id), played as a file or as a catalogued sequence.
 *
 * Track numbers index g_MpTracks; menus address tracks by their position
 * among the unlocked ones ("slot"). Every draw loop is bounded by the
 * number of tracks it draws from; when nothing can be drawn the answer is
 * -1 (no track) with one warning. The draws keep their order and count:
 * peers and replays rely on it.
 */
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "audio.h"
#include "fs.h"
#include "game/bossfile.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "lib/music.h"
#include "lib/rng.h"
#include "mpmatch_local.h"
#include "system.h"

/* The music's life of the playing track; weak, since the audio library sits above the match. */
extern "C" s32 g_MusicLife60 __attribute__((weak));

#define L_MISC(n) (44 * 512 + (n))

mptrack g_MpTracks[NUM_MPTRACKS] = {
	{58, 160, L_MISC(124), -1}, {59, 170, L_MISC(125), -1}, {61, 170, L_MISC(126), -1},
	{62, 180, L_MISC(127), -1}, {63, 200, L_MISC(128), -1}, {64, 197, L_MISC(129), -1},
	{13, 120, L_MISC(130), -1}, {9, 120, L_MISC(131), 0}, {16, 120, L_MISC(132), 0},
	{18, 120, L_MISC(133), 1}, {19, 120, L_MISC(134), 1}, {2, 120, L_MISC(135), 2},
	{17, 120, L_MISC(136), 2}, {12, 120, L_MISC(137), 3}, {39, 120, L_MISC(138), 3},
	{14, 120, L_MISC(139), 4}, {40, 120, L_MISC(140), 4}, {15, 120, L_MISC(141), 5},
	{41, 120, L_MISC(142), 5}, {20, 120, L_MISC(143), 6}, {42, 120, L_MISC(144), 6},
	{22, 120, L_MISC(145), 7}, {50, 120, L_MISC(146), 7}, {6, 120, L_MISC(147), 8},
	{51, 120, L_MISC(148), 8}, {23, 120, L_MISC(149), 9}, {52, 120, L_MISC(150), 9},
	{24, 120, L_MISC(151), 10}, {53, 120, L_MISC(152), 10}, {29, 120, L_MISC(153), 11},
	{30, 120, L_MISC(154), 11}, {28, 120, L_MISC(155), 12}, {54, 120, L_MISC(156), 12},
	{7, 120, L_MISC(157), 13}, {55, 120, L_MISC(158), 13}, {4, 120, L_MISC(159), 14},
	{36, 120, L_MISC(160), 14}, {31, 120, L_MISC(161), 15}, {32, 120, L_MISC(162), 15},
	{33, 120, L_MISC(163), 16}, {56, 120, L_MISC(164), 16}, {88, 120, L_MISC(165), 16},
	{100, 120, L_MISC(261), 16},
};

// [SECTION] unlocked tracks and the playlist

s32 mpIsTrackUnlocked(s32 tracknum)
{
	if (tracknum < 0 || tracknum >= MP_NUM_TRACKS) {
		return 0;
	}
	const u16 stage = (u16)g_MpTracks[tracknum].unlockstage;
	if (stage > 16) {
		return 1;
	}
	// Unlocked once its solo stage was finished on any difficulty.
	for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
		if (gamefileGetBestTime(stage, d) != 0) {
			return 1;
		}
	}
	return 0;
}

s32 mpGetNumUnlockedTracks(void)
{
	s32 n = 0;
	for (s32 i = 0; i < MP_NUM_TRACKS; i++) {
		n += mpIsTrackUnlocked(i);
	}
	return n;
}

s32 mpGetTrackNumAtSlotIndex(s32 slot)
{
	for (s32 i = 0; i < MP_NUM_TRACKS && slot >= 0; i++) {
		if (mpIsTrackUnlocked(i) && slot-- == 0) {
			return i;
		}
	}
	return MP_NUM_TRACKS;
}

s32 mpIsMultiTrackSlotEnabled(s32 tracknum)
{
	if (tracknum < 0 || tracknum >= 48) {
		return 0;
	}
	return (g_BossFile.multipletracknums[tracknum >> 3] >> (tracknum & 7)) & 1;
}

void mpSetMultiTrackSlotEnabled(s32 tracknum, s32 on)
{
	if (tracknum < 0 || tracknum >= 48) {
		return;
	}
	const u8 bit = (u8)(1u << (tracknum & 7));
	u8 &byte = g_BossFile.multipletracknums[tracknum >> 3];
	byte = on ? (u8)(byte | bit) : (u8)(byte & ~bit);
}

// [SECTION] menu accessors

s32 mpGetTrackSlotIndex(s32 tracknum)
{
	s32 slot = 0;
	for (s32 i = 0; i < tracknum && i < MP_NUM_TRACKS; i++) {
		slot += mpIsTrackUnlocked(i);
	}
	return slot;
}

s32 mpGetTrackMusicNum(s32 slot)
{
	const s32 t = mpGetTrackNumAtSlotIndex(slot);
	return t < MP_NUM_TRACKS ? g_MpTracks[t].musicnum : -1;
}

const char *mpGetTrackName(s32 slot)
{
	const s32 t = mpGetTrackNumAtSlotIndex(slot);
	const char *name = t < MP_NUM_TRACKS ? langGet(g_MpTracks[t].name) : nullptr;
	return name ? name : "";
}

void mpSetUsingMultipleTunes(s32 on)
{
	g_BossFile.usingmultipletunes = on ? 1 : 0;
}

s32 mpGetUsingMultipleTunes(void)
{
	return g_BossFile.usingmultipletunes;
}

void mpSetTrackSlotEnabled(s32 slot)
{
	const s32 t = mpGetTrackNumAtSlotIndex(slot);
	if (g_BossFile.usingmultipletunes) {
		mpSetMultiTrackSlotEnabled(t, !mpIsMultiTrackSlotEnabled(t));
	} else {
		g_BossFile.tracknum = (s8)slot;
	}
}

void mpEnableAllMultiTracks(void)
{
	memset(g_BossFile.multipletracknums, 0xff, sizeof(g_BossFile.multipletracknums));
}

void mpDisableAllMultiTracks(void)
{
	memset(g_BossFile.multipletracknums, 0, sizeof(g_BossFile.multipletracknums));
}

void mpRandomiseMultiTracks(void)
{
	for (u8 &b : g_BossFile.multipletracknums) {
		b = (u8)rngRandom();
	}
}

void mpSetTrackToRandom(void)
{
	g_BossFile.tracknum = -1;
}

s32 mpGetCurrentTrackSlotNum(void)
{
	return g_BossFile.tracknum;
}

// [SECTION] choice

/* A uniform draw among the unlocked tracks differing from the last one
 * (the only unlocked track may repeat). Bounded: the draws stop once every
 * unlocked track was offered as many times as there are tracks. */
static s32 s_drawUnlocked(s32 last)
{
	const s32 count = mpGetNumUnlockedTracks();
	if (count <= 0) {
		return -1;
	}
	s32 pick = mpGetTrackNumAtSlotIndex((s32)(rngRandom() % (u32)count));
	for (s32 tries = 0; count > 1 && pick == last && tries < 64 * MP_NUM_TRACKS; tries++) {
		pick = mpGetTrackNumAtSlotIndex((s32)(rngRandom() % (u32)count));
	}
	return pick;
}

/* A catalogued sequence's music life: its duration when it gives one, else two seconds. */
static void s_setModLife(const asset_entry *e)
{
	if (&g_MusicLife60) {
		const s32 ms = e->type == ASSET_AUDIO ? e->ext.audio.duration_ms : 0;
		g_MusicLife60 = ms > 0 ? ms / 1000 * 60 : 120;
	}
}

s32 mpChooseModTrack(s32 *result)
{
	const char *id = audioGetModPlaylistCount() > 0 ? audioPickNextPlaylistTrack() : audioGetModTrackId();
	if (!id || !id[0]) {
		return 0;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e) {
		return 0;
	}
	char path[FS_PATH_MAX];
	if (audioModTrackFilePath(e, path, sizeof(path))) {
		modMusicPlay(path);
		*result = -2;
		return 1;
	}
	if (e->type == ASSET_AUDIO && e->bundled && e->ext.audio.sound_id > 0) {
		modMusicStop();
		s_setModLife(e);
		g_MpLockInfo.unk04 = e->mp_index;
		*result = e->ext.audio.sound_id;
		return 1;
	}
	const s32 slot = modSequenceVirtualTrackForCatalogId(id);
	if (slot >= 0) {
		modMusicStop();
		s_setModLife(e);
		g_MpLockInfo.unk04 = slot;
		sysLogPrintf(LOG_NOTE, "CATALOG: music '%s' -> private sequence slot %d", id, slot);
		*result = slot;
		return 1;
	}
	return 0;
}

s32 mpChooseTrack(void)
{
	s32 result = 0;
	if (mpChooseModTrack(&result)) {
		return result;
	}
	const s32 last = g_MpLockInfo.unk04;
	s32 pick = -1;
	if (g_BossFile.usingmultipletunes) {
		s32 enabled[MP_NUM_TRACKS];
		s32 count = 0;
		for (s32 i = 0; i < MP_NUM_TRACKS; i++) {
			if (mpIsTrackUnlocked(i) && mpIsMultiTrackSlotEnabled(i)) {
				enabled[count++] = i;
			}
		}
		if (count > 0) {
			pick = enabled[rngRandom() % (u32)count];
			for (s32 tries = 0; count > 1 && pick == last && tries < 64 * MP_NUM_TRACKS; tries++) {
				pick = enabled[rngRandom() % (u32)count];
			}
		} else {
			pick = s_drawUnlocked(last);
		}
	} else if (g_BossFile.tracknum >= 0) {
		pick = mpGetTrackNumAtSlotIndex(g_BossFile.tracknum);
		if (pick >= MP_NUM_TRACKS) {
			pick = s_drawUnlocked(last);
		}
	} else {
		pick = s_drawUnlocked(last);
	}
	if (pick < 0 || pick >= MP_NUM_TRACKS) {
		sysLogPrintf(LOG_WARNING, "MPLAYER: no unlocked or enabled match track; playing none");
		return -1;
	}
	g_MpLockInfo.unk04 = pick;
	if (&g_MusicLife60) {
		g_MusicLife60 = g_MpTracks[pick].duration * 60;
	}
	return g_MpTracks[pick].musicnum;
}
