#ifndef QV_PRESENCE_H
#define QV_PRESENCE_H
/*
 * The presence service (port/src/online/presence.cpp): signed QVPRS frames
 * on UDP 27105 tell friends that the player is online and what they do,
 * learn the same of each friend with the address that answered, and carry
 * invitations. The social hub (port/src/online/socialhub.cpp) brings every
 * per-friend service online once an agent is loaded. Main thread only.
 */
#include "types.h"
#include "groupsession.h"
#include "p2p.h"
#include "spectator.h"
#include "theater.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
	PRESENCE_OFFLINE = 0,
	PRESENCE_BOOTSTRAP = 1,
	PRESENCE_ONLINE_IDLE = 2,
	PRESENCE_IN_MATCH = 3,
	PRESENCE_IN_MISSION = 4,
	PRESENCE_SPECTATING = 5,
	PRESENCE_APPEAR_OFFLINE = 6
} presence_state_t;

#define PRESENCE_PORT 27105
#define PRESENCE_FRAME_SIZE 184
#define PRESENCE_FRAME_VERSION 3
#define PRESENCE_SIGNED_SIZE 120
#define PRESENCE_TAG_SIZE 14
#define PRESENCE_MAX_PEERS 128
#define PRESENCE_MAX_INVITES 16
#define PRESENCE_MAX_PENDING 16

enum {
	PRESENCE_KIND_PING = 0,
	PRESENCE_KIND_PONG = 1,
	PRESENCE_KIND_INVITE = 2,
	PRESENCE_KIND_INVITE_RESPONSE = 3,
	PRESENCE_KIND_BYE = 4
};

/* The presence domain tag every peer signs after the frame. */
extern const u8 g_PresenceDomainTag[PRESENCE_TAG_SIZE];

typedef struct presence_peer_s {
	u32 handle;
	presence_state_t state;
	u32 last_pong_ms;  /* tick of the last accepted frame, 0 for never or after a bye */
	u32 cached_ipv4;   /* host order: the address that answered one of our pings */
	u16 cached_port;
	u16 proto_version;
	u8 input_class;
	u8 _pad[3];
	char status_blurb[64];
	/* Where the peer's last frame came from, not yet confirmed by a pong:
	 * our pings try it, nothing else sends there. */
	u32 probe_ipv4;
	u16 probe_port;
	u16 _pad2;
} presence_peer_t;

typedef struct presence_invite_s {
	u32 from_handle;
	u8 kind; /* 1 to play, 2 to a group, else to a listening room */
	u8 _pad[3];
	u32 received_ms;
	char from_agent[16];
} presence_invite_t;

const char *presenceStateName(s32 state);

void presenceInit(void);
void presenceShutdown(void);
void presenceMarkAgentLoaded(void);
s32 presenceIsAgentLoaded(void);
void presenceSetLocalState(s32 state);
s32 presenceGetLocalState(void);
void presenceSetLocalBlurb(const char *text);
void presenceTick(void);

const presence_peer_t *presencePeerByHandle(u32 handle);
s32 presencePeerIsOnline(u32 handle);
s32 presenceSendInvite(u32 friendHandle, u8 kind);
s32 presencePendingInviteAdd(u32 handle);
void presencePendingInviteRemove(u32 handle);
s32 presenceInviteCount(void);
const presence_invite_t *presenceInviteAt(s32 idx);
s32 presenceInviteAccept(s32 idx);
s32 presenceInviteDecline(s32 idx);

/* The port the socket is bound to, 0 without a socket. */
u16 presenceLocalPort(void);
/* One received datagram through the whole receive path (the drain hands
 * each here; tests and the fuzz target call it directly). addr in network
 * byte order, port in host order. */
void presenceReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);

/* The milliseconds tick; tests replace it. */
extern u32 (*g_PresenceMsClock)(void);
/* The port presenceInit binds first (27105); tests use 0 for any. */
extern u16 g_PresenceBindPort;
/* Tests: closes the socket and forgets every table. */
void presenceResetForTest(void);

/* The social hub. */
void socialHubBringOnline(void);
void socialHubGoOffline(void);
s32 socialHubIsOnline(void);
void socialHubResetForTest(void);

/* Services the hub and presence call. */
void fileTransferInit(void);
void listeningRoomInit(void);
void shareInit(void);
void voiceInit(void);
void voiceShutdown(void);

#ifdef __cplusplus
}
#endif

#endif
