#ifndef QV_GROUPSESSION_H
#define QV_GROUPSESSION_H
/*
 * The group session: up to four friends invited or whose invitation was
 * accepted, each driven by a peer pair (p2p.h) and, once open, handed to the
 * client connection waterfall; an authority elected by reported bandwidth.
 * One session a process (port/src/online/groupsession.cpp). Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GROUP_MAX_PEERS 4

typedef enum group_peer_state_t {
	GROUP_PEER_UNKNOWN = 0,
	GROUP_PEER_INVITED = 1,
	GROUP_PEER_RESOLVING = 2,
	GROUP_PEER_CONNECTED = 3,
	GROUP_PEER_FAILED = 4,
} group_peer_state_t;

typedef enum group_fail_reason_t {
	GROUP_FAIL_NONE = 0,
	GROUP_FAIL_VERSION_MISMATCH = 1,
	GROUP_FAIL_NETWORK_BLOCKED = 2,
	GROUP_FAIL_PEER_OFFLINE = 3,
	GROUP_FAIL_REJECTED = 4,
	GROUP_FAIL_INTERNAL = 5,
} group_fail_reason_t;

typedef struct group_peer_s {
	u32 handle; /* 0: a free slot */
	u32 pair_id;
	group_peer_state_t state;
	group_fail_reason_t fail;
	u32 last_kbps;
	u32 entered_state_ms;
	u32 ipv4;
	u16 port;
	u16 reserved;
	u16 their_proto;
	char their_agent[16];
	char their_version[16];
} group_peer_t;

typedef struct group_session_s {
	u8 in_session;
	u8 authority_idx; /* 255: the local player */
	u8 is_local_authority;
	u8 reserved;
	u32 authority_handle;
	group_peer_t peers[GROUP_MAX_PEERS];
} group_session_t;

void groupSessionInit(void);
void groupSessionShutdown(void);
s32 groupSessionRecordSentInvite(u32 inviteeHandle);
s32 groupSessionAcceptInvite(u32 inviterHandle);
void groupSessionOnInviteResponse(u32 senderHandle, s32 accepted);
void groupSessionDropPeer(u32 handle);
void groupSessionUpdateKbps(u32 handle, u32 kbps);
void groupSessionTick(void);
const group_session_t *groupSessionGet(void);
u32 groupSessionAuthorityHandle(void);
s32 groupSessionIsLocalAuthority(void);
void groupSessionRecomputeAuthority(void);
const char *groupPeerStateName(s32 state);
const char *groupFailReasonText(s32 reason);
void groupSessionFormatVersionMismatch(const group_peer_t *member, char *buf, s32 bufSize);

#ifdef __cplusplus
}
#endif

#endif
