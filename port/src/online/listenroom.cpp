/*
 * The listening room: the local side of a small shared music session.
 *
 * The player is off, hosts a room (a list of up to 32 tracks of its own and
 * the one now playing) or listens to a friend's room. Entering either role
 * starts with an empty list. A host's list reaches its friends through the
 * share service's minute broadcast; a listener takes its list from the
 * announcements of the host it follows and from no one else. A running
 * match mutes the room: it reports LR_STATE_MUTED_BY_MATCH and should not
 * play, without leaving it. Nothing plays the tracks in this build, so the
 * room is a shared playlist.
 */
#include "listenroom.h"

#include <string.h>

#include "peerguard.h"
#include "social.h"
#include "system.h"

extern "C" {
/* The asset catalog says whether this installation holds a listener's track. */
s32 assetCatalogHasEntry(const char *id) __attribute__((weak));
}

static listening_room_state_t s_State;
static u32 s_HostHandle;
static lr_track_t s_Tracks[LR_MAX_TRACKS];
static s32 s_NumTracks;
static s32 s_CurrentIdx = -1;
static s32 s_MatchSuppress;

static void s_clearList(void)
{
	memset(s_Tracks, 0, sizeof(s_Tracks));
	s_NumTracks = 0;
	s_CurrentIdx = -1;
}

/* Outside text for a log line: control bytes become '?'. */
static void s_logText(char *dst, size_t cap, const char *src)
{
	peerCopyCut(dst, cap, src, cap - 1);
	for (char *p = dst; *p; p++) {
		if ((u8)*p < 0x20 || *p == 0x7f) {
			*p = '?';
		}
	}
}

void listeningRoomInit(void)
{
	s_State = LR_STATE_OFF;
	s_HostHandle = 0;
	s_clearList();
	s_MatchSuppress = 0;
}

listening_room_state_t listeningRoomState(void)
{
	if (s_MatchSuppress && s_State != LR_STATE_OFF) {
		return LR_STATE_MUTED_BY_MATCH;
	}
	return s_State;
}

u32 listeningRoomHostHandle(void)
{
	return s_HostHandle;
}

s32 listeningRoomTrackCount(void)
{
	return s_NumTracks;
}

const lr_track_t *listeningRoomTrackAt(s32 idx)
{
	return idx >= 0 && idx < s_NumTracks ? &s_Tracks[idx] : nullptr;
}

s32 listeningRoomCurrentIdx(void)
{
	return s_CurrentIdx;
}

s32 listeningRoomIsHosting(void)
{
	return s_State == LR_STATE_HOST;
}

s32 listeningRoomHostBegin(void)
{
	if (s_State == LR_STATE_HOST) {
		return 0;
	}
	if (s_State == LR_STATE_LISTENER) {
		listeningRoomLeave();
	}
	s_State = LR_STATE_HOST;
	s_HostHandle = 0;
	s_clearList();
	sysLogPrintf(LOG_NOTE, "LISTEN: host begin");
	return 0;
}

static s32 s_find(const char *trackId)
{
	for (s32 i = 0; i < s_NumTracks; i++) {
		if (strcmp(s_Tracks[i].track_id, trackId) == 0) {
			return i;
		}
	}
	return -1;
}

s32 listeningRoomHostAddTrack(const char *track_id, const char *display_name)
{
	if (s_State != LR_STATE_HOST || !track_id || !track_id[0] || s_NumTracks >= LR_MAX_TRACKS) {
		return -1;
	}
	// Ids are compared as stored, so a longer id is cut before the check.
	char id[64];
	peerCopyCut(id, sizeof(id), track_id, 63);
	if (s_find(id) >= 0) {
		return -1;
	}
	lr_track_t *t = &s_Tracks[s_NumTracks++];
	memset(t, 0, sizeof(*t));
	memcpy(t->track_id, id, sizeof(id));
	peerCopyCut(t->display_name, sizeof(t->display_name), display_name && display_name[0] ? display_name : id, 63);
	t->has_local_copy = 1;
	char name[64];
	s_logText(name, sizeof(name), t->display_name);
	sysLogPrintf(LOG_NOTE, "LISTEN: host added track \"%s\"", name);
	return 0;
}

s32 listeningRoomHostRemoveTrack(const char *track_id)
{
	if (s_State != LR_STATE_HOST || !track_id) {
		return -1;
	}
	const s32 i = s_find(track_id);
	if (i < 0) {
		return -1;
	}
	memmove(&s_Tracks[i], &s_Tracks[i + 1], sizeof(s_Tracks[0]) * (size_t)(s_NumTracks - i - 1));
	s_NumTracks--;
	memset(&s_Tracks[s_NumTracks], 0, sizeof(s_Tracks[0]));
	// The playing track removed stops playback, unless it was the last one:
	// then the new last track plays.
	if (s_CurrentIdx >= s_NumTracks) {
		s_CurrentIdx = s_NumTracks - 1;
	}
	if (s_CurrentIdx == i) {
		s_CurrentIdx = -1;
	}
	return 0;
}

s32 listeningRoomHostPlayTrack(s32 idx)
{
	if (s_State != LR_STATE_HOST || s_NumTracks <= 0) {
		return -1;
	}
	if (idx < 0) {
		idx = s_CurrentIdx < 0 || s_CurrentIdx >= s_NumTracks - 1 ? 0 : s_CurrentIdx + 1;
	}
	if (idx >= s_NumTracks) {
		return -1;
	}
	s_CurrentIdx = idx;
	char name[64];
	s_logText(name, sizeof(name), s_Tracks[idx].display_name);
	sysLogPrintf(LOG_NOTE, "LISTEN: host play idx=%d \"%s\"", idx, name);
	return 0;
}

s32 listeningRoomSubscribe(u32 host_handle)
{
	if (!host_handle || host_handle == socialMyHandle() || !socialFriendByHandle(host_handle)
			|| s_State == LR_STATE_HOST) {
		return -1;
	}
	s_State = LR_STATE_LISTENER;
	s_HostHandle = host_handle;
	s_clearList();
	sysLogPrintf(LOG_NOTE, "LISTEN: listener subscribe host=0x%08x", host_handle);
	return 0;
}

void listeningRoomLeave(void)
{
	if (s_State == LR_STATE_OFF) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "LISTEN: leave (was state=%d)", (s32)s_State);
	s_State = LR_STATE_OFF;
	s_HostHandle = 0;
	s_clearList();
}

void listeningRoomShutdown(void)
{
	listeningRoomLeave();
}

s32 listeningRoomPromoteCurrentTrack(void)
{
	if (s_State != LR_STATE_LISTENER || s_CurrentIdx < 0 || s_CurrentIdx >= s_NumTracks
			|| !s_Tracks[s_CurrentIdx].has_local_copy) {
		return -1;
	}
	char name[64], id[64];
	s_logText(name, sizeof(name), s_Tracks[s_CurrentIdx].display_name);
	s_logText(id, sizeof(id), s_Tracks[s_CurrentIdx].track_id);
	sysLogPrintf(LOG_NOTE, "LISTEN: promote track \"%s\" to permanent library (track_id=%s)", name, id);
	return 0;
}

s32 listeningRoomShouldPlay(void)
{
	return (s_State == LR_STATE_HOST || s_State == LR_STATE_LISTENER) && !s_MatchSuppress && s_CurrentIdx >= 0;
}

void listeningRoomOnMatchStart(void)
{
	if (s_MatchSuppress) {
		return;
	}
	s_MatchSuppress = 1;
	if (s_State != LR_STATE_OFF) {
		sysLogPrintf(LOG_NOTE, "LISTEN: match started -- listening-room track suppressed");
	}
}

void listeningRoomOnMatchEnd(void)
{
	if (!s_MatchSuppress) {
		return;
	}
	s_MatchSuppress = 0;
	if (s_State != LR_STATE_OFF) {
		sysLogPrintf(LOG_NOTE, "LISTEN: match ended -- listening-room track resumed");
	}
}

s32 listeningRoomApplyHostTracks(u32 host_handle, const lr_track_t *tracks, s32 count, s32 currentIdx)
{
	if (s_State != LR_STATE_LISTENER || !host_handle || host_handle != s_HostHandle || count < 0
			|| (count && !tracks)) {
		return -1;
	}
	if (count > LR_MAX_TRACKS) {
		count = LR_MAX_TRACKS;
	}
	const s32 before = s_NumTracks;
	s_clearList();
	for (s32 i = 0; i < count; i++) {
		if (!tracks[i].track_id[0]) {
			continue;
		}
		lr_track_t *t = &s_Tracks[s_NumTracks];
		peerCopyCut(t->track_id, sizeof(t->track_id), tracks[i].track_id, 63);
		peerCopyCut(t->display_name, sizeof(t->display_name),
			tracks[i].display_name[0] ? tracks[i].display_name : t->track_id, 63);
		t->duration_ms = tracks[i].duration_ms;
		t->has_local_copy = assetCatalogHasEntry && assetCatalogHasEntry(t->track_id) ? 1 : 0;
		if (i == currentIdx) {
			s_CurrentIdx = s_NumTracks;
		}
		s_NumTracks++;
	}
	if (s_NumTracks != before) {
		sysLogPrintf(LOG_NOTE, "LISTEN: host 0x%08x shared %d tracks", host_handle, s_NumTracks);
	}
	return 0;
}

void listeningRoomTick(void)
{
}
