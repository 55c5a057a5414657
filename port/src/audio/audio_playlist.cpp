/*
 * The mod soundtrack playlist and the network music synchronisation.
 *
 * The playlist is up to 16 catalog ids, kept in "Audio.ModPlaylist" as one
 * string joined by ";" (written on every change). Tracks are picked in
 * order or at random.
 *
 * A server advances the playlist when its mod track ends and announces the
 * track and its position every 2 s. A client starts an announced track at
 * the announced offset; every output frame it compares where the stream is
 * with where the server's clock says it should be and nudges the stream's
 * rate (clamped by the stream to 0.97..1.03), or seeks when the two are
 * more than 5 s apart.
 *
 * Catalog paths pass the shared name check before they are joined to a
 * folder, so a track id from the network never opens a file outside it.
 */
#include <stdlib.h>
#include <string.h>

#include "assetcatalog.h"
#include "audio.h"
#include "audiosink.h"
#include "framesvc.h"
#include "fs.h"
#include "system.h"

#define SYNC_WINDOW_MS 5000
#define SYNC_DEADBAND_MS 29
#define SYNC_SEND_MS 2000
#define SYNC_LOG_MS 2000

char g_AudioModPlaylist[AUDIO_PLAYLIST_MAX][AUDIO_TRACK_ID];
s32 g_AudioModPlaylistCount = 0;
s32 g_AudioModPlaylistSeqIdx = 0;
char g_AudioModPlaylistStr[AUDIO_PLAYLIST_STR];
char g_AudioModTrackId[AUDIO_TRACK_ID];
s32 g_AudioModShuffle = 1;

// [SECTION] playlist

static void s_copyId(char *dst, const char *src)
{
	strncpy(dst, src, AUDIO_TRACK_ID - 1);
	dst[AUDIO_TRACK_ID - 1] = '\0';
}

void audioPlaylistSerialise(void)
{
	size_t pos = 0;
	bool first = true;
	for (s32 i = 0; i < g_AudioModPlaylistCount; i++) {
		const char *e = g_AudioModPlaylist[i];
		if (!e[0]) {
			continue;
		}
		if (!first && pos >= 1 && pos <= AUDIO_PLAYLIST_STR - 2) {
			g_AudioModPlaylistStr[pos++] = ';';
		}
		size_t len = strlen(e);
		if (pos + len < AUDIO_PLAYLIST_STR) {
			memcpy(g_AudioModPlaylistStr + pos, e, len);
			pos += len;
		}
		first = false;
	}
	g_AudioModPlaylistStr[pos < AUDIO_PLAYLIST_STR ? pos : AUDIO_PLAYLIST_STR - 1] = '\0';
}

void audioPlaylistDeserialise(void)
{
	g_AudioModPlaylistCount = 0;
	const char *s = g_AudioModPlaylistStr;
	const char *end = s + strnlen(s, AUDIO_PLAYLIST_STR);
	while (s <= end && g_AudioModPlaylistCount < AUDIO_PLAYLIST_MAX) {
		const char *semi = (const char *)memchr(s, ';', (size_t)(end - s));
		const char *stop = semi ? semi : end;
		size_t len = (size_t)(stop - s);
		if (len >= 1 && len <= AUDIO_TRACK_ID - 1) {
			memcpy(g_AudioModPlaylist[g_AudioModPlaylistCount], s, len);
			g_AudioModPlaylist[g_AudioModPlaylistCount][len] = '\0';
			g_AudioModPlaylistCount++;
		}
		if (!semi) {
			break;
		}
		s = semi + 1;
	}
	if (g_AudioModPlaylistCount > 0) {
		s_copyId(g_AudioModTrackId, g_AudioModPlaylist[0]);
	}
}

const char *audioGetModTrackId(void)
{
	return g_AudioModPlaylistCount > 0 ? g_AudioModPlaylist[0] : g_AudioModTrackId;
}

void audioSetModTrackId(const char *id)
{
	if (!id || !*id) {
		g_AudioModTrackId[0] = '\0';
		return;
	}
	s_copyId(g_AudioModTrackId, id);
}

s32 audioGetModPlaylistCount(void)
{
	return g_AudioModPlaylistCount;
}

const char *audioGetModPlaylistEntry(s32 idx)
{
	return idx >= 0 && idx < g_AudioModPlaylistCount ? g_AudioModPlaylist[idx] : "";
}

static s32 s_find(const char *id)
{
	for (s32 i = 0; i < g_AudioModPlaylistCount; i++) {
		if (strncmp(g_AudioModPlaylist[i], id, AUDIO_TRACK_ID - 1) == 0) {
			return i;
		}
	}
	return -1;
}

s32 audioAddModPlaylistEntry(const char *catalog_id)
{
	if (!catalog_id || !*catalog_id) {
		return -1;
	}
	s32 at = s_find(catalog_id);
	if (at >= 0) {
		return at;
	}
	if (g_AudioModPlaylistCount >= AUDIO_PLAYLIST_MAX) {
		return -1;
	}
	at = g_AudioModPlaylistCount++;
	s_copyId(g_AudioModPlaylist[at], catalog_id);
	audioPlaylistSerialise();
	return at;
}

s32 audioRemoveModPlaylistEntry(const char *catalog_id)
{
	if (!catalog_id || !*catalog_id) {
		return -1;
	}
	s32 at = s_find(catalog_id);
	if (at < 0) {
		return -1;
	}
	for (s32 i = at; i < g_AudioModPlaylistCount - 1; i++) {
		memcpy(g_AudioModPlaylist[i], g_AudioModPlaylist[i + 1], AUDIO_TRACK_ID);
	}
	g_AudioModPlaylistCount--;
	memset(g_AudioModPlaylist[g_AudioModPlaylistCount], 0, AUDIO_TRACK_ID);
	if (g_AudioModPlaylistSeqIdx >= g_AudioModPlaylistCount) {
		g_AudioModPlaylistSeqIdx = 0;
	}
	audioPlaylistSerialise();
	return 0;
}

void audioClearModPlaylist(void)
{
	memset(g_AudioModPlaylist, 0, sizeof(g_AudioModPlaylist));
	g_AudioModPlaylistCount = 0;
	g_AudioModPlaylistSeqIdx = 0;
	g_AudioModTrackId[0] = '\0';
	audioPlaylistSerialise();
}

s32 audioIsInModPlaylist(const char *catalog_id)
{
	return catalog_id && *catalog_id && s_find(catalog_id) >= 0;
}

s32 audioGetModShuffle(void)
{
	return g_AudioModShuffle;
}

void audioSetModShuffle(s32 on)
{
	g_AudioModShuffle = on ? 1 : 0;
}

void audioResetPlaylistIndex(void)
{
	g_AudioModPlaylistSeqIdx = 0;
}

const char *audioPickNextPlaylistTrack(void)
{
	if (g_AudioModPlaylistCount <= 0) {
		return "";
	}
	s32 idx;
	if (g_AudioModShuffle) {
		idx = rand() % g_AudioModPlaylistCount;
	} else {
		if (g_AudioModPlaylistSeqIdx >= g_AudioModPlaylistCount || g_AudioModPlaylistSeqIdx < 0) {
			g_AudioModPlaylistSeqIdx = 0;
		}
		idx = g_AudioModPlaylistSeqIdx++;
	}
	s_copyId(g_AudioModTrackId, g_AudioModPlaylist[idx]);
	return g_AudioModTrackId;
}

// [SECTION] catalog tracks

/* The entry's audio file as a path for the music player; false when it has
 * none or its name is refused. */
static bool s_trackPath(const asset_entry *e, char *out, size_t outSize)
{
	if (!e || e->type != ASSET_AUDIO || !e->ext.audio.file_path[0]) {
		return false;
	}
	const char *file = e->ext.audio.file_path;
	// The catalog's scanner gives a file it found as its whole path beginning with the entry's folder
	// ("./mods/<mod>/audio/music/theme.qvsong::track.mp3"); what follows the folder, or a name an entry gives
	// alone, is checked like any other name: a song archive's member is a nested name, each part checked.
	const size_t dirLen = strlen(e->dirpath);
	const bool whole = dirLen > 0 && strncmp(file, e->dirpath, dirLen) == 0 && file[dirLen] == '/';
	const char *name = whole ? file + dirLen + 1 : file;
	const char *why = nullptr;
	if (!fsOutsideNameCheck(name, FSNAME_NESTED, &why)) {
		sysLogPrintf(LOG_WARNING, "AUDIO: track '%s' file refused: %s", e->id, why ? why : "bad name");
		return false;
	}
	char joined[FS_PATH_MAX];
	const int len = whole || !dirLen ? snprintf(joined, sizeof(joined), "%s", file)
									 : snprintf(joined, sizeof(joined), "%s/%s", e->dirpath, name);
	if (len < 0 || (size_t)len >= sizeof(joined)) {
		return false;
	}
	// The full path is cut to the buffer without a word; one that fills it may have been, and would name
	// another file.
	fsFullPath(joined, out, outSize);
	return strlen(out) + 1 < outSize;
}

s32 audioModTrackFilePath(const asset_entry *e, char *out, size_t outSize)
{
	return s_trackPath(e, out, outSize) ? 1 : 0;
}

// [SECTION] server

static s32 s_MusicWasPlaying;
static char s_MusicCurrentTrackId[AUDIO_TRACK_ID];
static u64 s_MusicTrackStartedAtMs;
static u64 s_MusicLastSyncTxMs;

static s32 s_MusicSyncActive;
static char s_MusicSyncTrackId[AUDIO_TRACK_ID];
static u64 s_MusicSyncRecvWallclockMs;
static u32 s_MusicSyncOffsetAtRecvMs;
static u64 s_MusicSyncLastLogMs;

static u64 s_nowMs(void)
{
	return audioGetSink()->ticksMs64();
}

void audioMusicSyncReset(void)
{
	s_MusicWasPlaying = 0;
	s_MusicCurrentTrackId[0] = '\0';
	s_MusicTrackStartedAtMs = 0;
	s_MusicLastSyncTxMs = 0;
	s_MusicSyncActive = 0;
	s_MusicSyncTrackId[0] = '\0';
	s_MusicSyncRecvWallclockMs = 0;
	s_MusicSyncOffsetAtRecvMs = 0;
	s_MusicSyncLastLogMs = 0;
}

s32 audioMusicSyncIsActive(void)
{
	return s_MusicSyncActive;
}

void audioNetworkMusicTick(void)
{
	if (g_NetMode != 1 || g_AudioModPlaylistCount <= 0) {
		return;
	}
	s32 playing = modMusicIsPlaying();
	u64 now = s_nowMs();
	if (s_MusicWasPlaying && !playing) {
		const char *id = audioPickNextPlaylistTrack();
		if (id[0]) {
			char path[FS_PATH_MAX];
			if (s_trackPath(assetCatalogResolve(id), path, sizeof(path))) {
				modMusicPlay(path);
			}
			s_copyId(s_MusicCurrentTrackId, id);
			s_MusicTrackStartedAtMs = now;
			s_MusicLastSyncTxMs = now;
			netMusicBroadcastAdvance(s_MusicCurrentTrackId, g_LocalRoomId, 0);
			sysLogPrintf(LOG_NOTE, "AUDIO: playlist auto-advance -> '%s'", s_MusicCurrentTrackId);
		}
	} else if (playing && s_MusicCurrentTrackId[0] && now - s_MusicLastSyncTxMs >= SYNC_SEND_MS) {
		u64 offset = s_MusicTrackStartedAtMs < now ? now - s_MusicTrackStartedAtMs : 0;
		netMusicBroadcastAdvance(s_MusicCurrentTrackId, g_LocalRoomId, offset > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)offset);
		s_MusicLastSyncTxMs = now;
	}
	s_MusicWasPlaying = playing;
}

// [SECTION] client

void audioMusicSyncReceive(const char *track_id, u32 match_clock_offset_ms)
{
	if (!track_id || !*track_id) {
		return;
	}
	bool same = s_MusicSyncTrackId[0] && strncmp(s_MusicSyncTrackId, track_id, AUDIO_TRACK_ID) == 0;
	s_copyId(s_MusicSyncTrackId, track_id);
	s_MusicSyncRecvWallclockMs = s_nowMs();
	s_MusicSyncOffsetAtRecvMs = match_clock_offset_ms;
	s_MusicSyncActive = 1;
	if (same) {
		return;
	}
	audioSetModTrackId(track_id);
	const asset_entry *e = assetCatalogResolve(s_MusicSyncTrackId);
	char path[FS_PATH_MAX];
	if (e && s_trackPath(e, path, sizeof(path))) {
		modMusicPlay(path);
		if (match_clock_offset_ms) {
			modMusicSetPositionMs(match_clock_offset_ms);
		}
		sysLogPrintf(LOG_NOTE, "MUSIC.SYNC: track-change -> '%s' offset=%u ms", s_MusicSyncTrackId,
				match_clock_offset_ms);
	} else if (e && e->type == ASSET_AUDIO && e->ext.audio.category == 1) {
		s32 slot = modSequenceVirtualTrackForCatalogId(s_MusicSyncTrackId);
		if (slot < 0) {
			sysLogPrintf(LOG_WARNING, "MUSIC.SYNC: track '%s' has no playable public music source", s_MusicSyncTrackId);
			s_MusicSyncActive = 0;
		} else {
			modMusicStop();
			musicStartTemporaryPrimary(slot);
			s_MusicSyncActive = 0;
			sysLogPrintf(LOG_NOTE, "MUSIC.SYNC: sequence track-change -> '%s' private_slot=%d", s_MusicSyncTrackId, slot);
		}
	} else {
		sysLogPrintf(LOG_WARNING, "MUSIC.SYNC: track '%s' not in catalog", s_MusicSyncTrackId);
		s_MusicSyncActive = 0;
	}
}

void audioMusicSyncCorrectionTick(void)
{
	if (!s_MusicSyncActive) {
		return;
	}
	if (!modMusicIsPlaying()) {
		s_MusicSyncActive = 0;
		modMusicSetRate(1.0f);
		return;
	}
	u64 now = s_nowMs();
	u64 elapsed = now > s_MusicSyncRecvWallclockMs ? now - s_MusicSyncRecvWallclockMs : 0;
	s64 target = (s64)elapsed + s_MusicSyncOffsetAtRecvMs;
	s64 drift = target - (s64)modMusicGetPositionMs();
	s64 mag = drift < 0 ? -drift : drift;
	if (mag > SYNC_WINDOW_MS) {
		u32 to = target > 0xFFFFFFFFll ? 0xFFFFFFFFu : (u32)target;
		modMusicSetPositionMs(to);
		sysLogPrintf(LOG_WARNING, "MUSIC.SYNC: hard-seek (drift=%lld ms exceeded +-%d ms window) target=%u",
				(long long)drift, SYNC_WINDOW_MS, to);
		modMusicSetRate(1.0f);
	} else if (mag > SYNC_DEADBAND_MS) {
		modMusicSetRate(1.0f + (f32)drift * 0.001f);
		if (now - s_MusicSyncLastLogMs >= SYNC_LOG_MS) {
			s_MusicSyncLastLogMs = now;
			sysLogPrintf(LOG_NOTE, "MUSIC.SYNC: drift=%lld ms rate=%.3f", (long long)drift, (double)modMusicGetRate());
		}
	} else {
		modMusicSetRate(1.0f);
	}
}
