#ifndef QV_SPECTATOR_H
#define QV_SPECTATOR_H
/*
 * The spectator: watching a friend's match live (promoted to spectator on
 * the friend's server, state frames ten times a second) or a recorded one
 * (the theater, theater.h). Both feed one state: up to 16 participants, a
 * subset, a focus and a camera. port/src/online/spectator.cpp; the wire
 * and the server's side (promotion, state frames) are the network
 * library's, port/src/net/netmsg_spectate.cpp. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SPECTATOR_MAX_PARTICIPANTS 16
/* One participant on the wire and in a replay file. */
#define SPECTATOR_RECORD_SIZE 64

enum {
	SPECTATOR_SOURCE_NONE = 0,
	SPECTATOR_SOURCE_LIVE = 1,
	SPECTATOR_SOURCE_THEATER = 2,
};

enum {
	SPECTATOR_CAM_THIRD_PERSON = 0,
	SPECTATOR_CAM_FIRST_PERSON = 1,
	SPECTATOR_CAM_FREE_FLY = 2,
};

/* The team subsets cover teams 0 to 3 in order and take the names of the
 * team table the room, HUD and end screens share ("Red Team", "Blue Team",
 * "Green Team", "Yellow Team"); the constants' colour words are not those
 * names. */
enum {
	SPECTATOR_SUBSET_PLAYERS = 0,
	SPECTATOR_SUBSET_ALL = 1,
	SPECTATOR_SUBSET_TEAM_RED = 2,
	SPECTATOR_SUBSET_TEAM_GREEN = 3,
	SPECTATOR_SUBSET_TEAM_BLUE = 4,
	SPECTATOR_SUBSET_TEAM_GOLD = 5,
	SPECTATOR_SUBSET_COUNT = 6,
};

typedef struct spectator_participant_s {
	u8 in_use;
	u8 team; /* 0 red, 1 blue, 2 green, 3 yellow */
	u8 is_bot;
	u8 _pad;
	s16 score;
	s16 deaths;
	f32 pos[3];
	f32 angle_theta;
	f32 angle_verta;
	u32 weapon_runtime_idx;
	char name[32];
} spectator_participant_s;
typedef spectator_participant_s spectator_participant_t;

typedef struct spectator_state_s {
	s32 source;
	s32 camera;
	s32 subset;
	s32 focus_idx;
	u32 stream_token;
	u32 host_handle;
	u8 free_fly_active;
	u8 late_join_pending;
	u8 _pad[2];
	f32 free_fly_pos[3];
	f32 free_fly_angle_theta;
	f32 free_fly_angle_verta;
	u32 last_state_ms;
	spectator_participant_s participants[SPECTATOR_MAX_PARTICIPANTS];
} spectator_state_s;
typedef spectator_state_s spectator_state_t;

void spectatorInit(void);
void spectatorShutdown(void);
const spectator_state_s *spectatorGet(void);
s32 spectatorIsActive(void);
const char *spectatorSubsetName(s32 subset);
s32 participantInSubset(const spectator_participant_s *p, s32 subset);
s32 spectatorSubsetSize(s32 subset);
/* The focused participant (in use), or null. */
const spectator_participant_s *spectatorFocused(void);
s32 spectatorBeginLive(u32 hostHandle);
void spectatorBeginTheater(void);
void spectatorStop(void);
void spectatorIngestParticipantSnapshot(const spectator_participant_s *parts, s32 count, u32 hostHandle);
void spectatorCycleSubset(s32 dir);
void spectatorCycleMember(s32 dir);
void spectatorToggleFirstPerson(void);
void spectatorBeginFreeFly(void);
void spectatorEndFreeFly(void);
void spectatorFreeFlyInput(f32 dx, f32 dy, f32 dz, f32 dyaw, f32 dpitch, f32 dt);
void spectatorTick(void);
s32 spectatorHostShouldBroadcastThisTick(void);
/* Server: one state frame to every spectator, at most every 100 ms. */
void netSendSpectateStateFrame(void);

/* The millisecond clock of last_state_ms and the broadcast pace; tests may
 * replace it. */
extern u32 (*g_SpectatorMsClock)(void);

/* The theater's recorder (theater.cpp): every snapshot a live spectator
 * takes, the table as stored (count records, at most 16), right after it
 * was taken. Theater playback is not passed back to it. */
void theaterRecordSnapshot(const spectator_participant_s *parts, s32 count);

// [SECTION] messages (the network library, port/src/net/netmsg_spectate.cpp)

struct netbuf;
struct netclient;

#define SPECTATOR_CLIENT_FLAG 0x04u
/* The largest SVC_STATE_FRAME after its id: handle, sequence, count and 16 records. */
#define SPECTATOR_FRAME_MAX (4 + 4 + 1 + SPECTATOR_MAX_PARTICIPANTS * SPECTATOR_RECORD_SIZE)

/* CLC_SPECTATE_REQUEST (22): u32 the requester's own social handle. */
u32 netmsgClcSpectateRequestWrite(struct netbuf *dst, u32 handle);
u32 netmsgClcSpectateRequestRead(struct netbuf *src, struct netclient *cl);
/* SVC_SPECTATE_ACK (106): u8 accepted (1) or refused (0), u32 stream token. */
u32 netmsgSvcSpectateAckWrite(struct netbuf *dst, u8 accepted, u32 token);
u32 netmsgSvcSpectateAckRead(struct netbuf *src);
/* SVC_STATE_FRAME (107): u32 host handle, u32 sequence, u8 count (at most
 * 16), count 64-byte records. A count above 16 fails the buffer. */
u32 netmsgSvcStateFrameWrite(struct netbuf *dst, u32 hostHandle, u32 seq, const spectator_participant_s *parts,
	u8 count);
/* Reads one frame into out (16 records, zeroed past the count); 0 on success. */
u32 netmsgSvcStateFrameParse(struct netbuf *src, u32 *hostHandle, u32 *seq, spectator_participant_s *out,
	s32 *count);
/* Parses a frame and hands it to the spectator. */
u32 netmsgSvcStateFrameRead(struct netbuf *src);
/* Client: whether the local client is authenticated (in the lobby or later). */
s32 netSpectateClientReady(void);
/* Client: CLC_SPECTATE_REQUEST with this handle, reliable on channel 1. */
void netSpectateSendRequest(u32 handle);
/* Server: the frames written so far (the next frame's sequence). */
u32 netSpectateFramesSent(void);
/* Server: forgets the broadcast time and the frame sequence (tests, fuzzing). */
void netSpectateServerReset(void);

#ifdef __cplusplus
}
#endif

#endif
