#ifndef QV_LISTENROOM_H
#define QV_LISTENROOM_H
/*
 * The listening room (port/src/online/listenroom.cpp): a small shared music
 * session among friends. This player hosts a room with up to 32 tracks and
 * picks the one that plays, or follows a friend's room, or neither. The
 * share service announces a host's track list to every friend once a
 * minute, and a listener's list is filled from the announcements of the
 * host it follows. Nothing plays the tracks yet. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LR_MAX_TRACKS 32

typedef enum {
	LR_STATE_OFF = 0,
	LR_STATE_HOST = 1,
	LR_STATE_LISTENER = 2,
	LR_STATE_MUTED_BY_MATCH = 3 /* reported while a match runs, never stored */
} listening_room_state_t;

typedef struct lr_track_s {
	char track_id[64];     /* catalog id of the music track */
	char display_name[64]; /* the name shown */
	u32 duration_ms;       /* 0 unless set by a caller */
	u32 has_local_copy;    /* 1 when this installation holds the track */
} lr_track_t;

void listeningRoomInit(void);
void listeningRoomShutdown(void);
void listeningRoomTick(void);

listening_room_state_t listeningRoomState(void);
u32 listeningRoomHostHandle(void);
s32 listeningRoomTrackCount(void);
const lr_track_t *listeningRoomTrackAt(s32 idx);
s32 listeningRoomCurrentIdx(void);

/* Host operations: 0 done, -1 refused. */
s32 listeningRoomHostBegin(void);
s32 listeningRoomHostAddTrack(const char *track_id, const char *display_name);
s32 listeningRoomHostRemoveTrack(const char *track_id);
/* A negative idx advances to the next track (wrapping to 0). */
s32 listeningRoomHostPlayTrack(s32 idx);

/* Follows a friend's room: 0, or -1 for handle 0, oneself, a non-friend or while hosting. */
s32 listeningRoomSubscribe(u32 host_handle);
void listeningRoomLeave(void);
s32 listeningRoomPromoteCurrentTrack(void);
s32 listeningRoomShouldPlay(void);
void listeningRoomOnMatchStart(void);
void listeningRoomOnMatchEnd(void);

/* 1 while this player hosts a room (whether or not a match mutes it). */
s32 listeningRoomIsHosting(void);
/* A track list announced by host_handle (the share service calls this):
 * replaces a listener's list when it follows that host; currentIdx -1 for
 * none. 0 applied, -1 not following that host. */
s32 listeningRoomApplyHostTracks(u32 host_handle, const lr_track_t *tracks, s32 count, s32 currentIdx);

#ifdef __cplusplus
}
#endif

#endif
