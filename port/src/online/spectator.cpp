/*
 * The spectator: one state that live spectating (state frames from a
 * friend's server) and theater playback (records of a replay file) both
 * feed, with the subset, the focus, the camera and the free-flight camera
 * the spectator overlay drives.
 *
 * Live spectating joins the friend's server as an ordinary client (or uses
 * the connection the program already has) and, once that client is
 * authenticated, asks to be promoted (CLC_SPECTATE_REQUEST). The network
 * side of it (the messages, the server's promotion and broadcast) lives in
 * the network library (port/src/net/netmsg_spectate.cpp); this file calls
 * it by weak reference, since not every program carries that library.
 *
 * A spectator that connected to the friend itself knows whose frames to
 * expect: the friend hosts, and the server's frames carry its social
 * handle. One that watches over an existing connection (a dedicated
 * server's lobby, say) cannot know the server's handle in advance and
 * adopts the one of the first frame.
 *
 * Main thread only.
 *
 *   [SECTION] state
 *   [SECTION] subsets and focus
 *   [SECTION] sessions
 *   [SECTION] snapshots
 *   [SECTION] cameras
 *   [SECTION] tick
 */
#include "spectator.h"

#include <stdio.h>
#include <string.h>

#include "inputlayer.h"
#include "net_platform.h"
#include "scene.h"
#include "social.h"
#include "system.h"

extern "C" {
/* The network library's side; null in programs without it. */
s32 netStartClientWithHolePunch(const char *addrtext) __attribute__((weak));
s32 netSpectateClientReady(void) __attribute__((weak));
void netSpectateSendRequest(u32 handle) __attribute__((weak));
extern s32 g_NetMode; /* 0 no session */
}

// [SECTION] state

namespace {

/* The game port a friend's server listens on: the friend's presence
 * endpoint names its address, not this port. */
constexpr u16 kGamePort = 27100;
constexpr u32 kBroadcastIntervalMs = 100;
constexpr f32 kFreeFlySpeed = 250.0f;
constexpr f32 kFreeFlyRaise = 60.0f;
constexpr f32 kPitchLimit = 1.5f;
constexpr f32 kPi = 3.14159265358979323846f;

spectator_state_s s_State;
bool s_Initialised;
bool s_ObserverLayerActive;
bool s_RequestSent;
/* Live over an existing connection: the first frame names the host. */
bool s_AdoptHost;
/* Snapshots taken this session, the tick of the verbose trace. */
u32 s_Ingested;
u32 s_LastHostBroadcast;
bool s_HostBroadcastValid;

u32 s_defaultClock(void)
{
	return platMilliseconds();
}

void s_reset(void)
{
	memset(&s_State, 0, sizeof(s_State));
	s_State.focus_idx = -1;
	s_RequestSent = false;
	s_AdoptHost = false;
	s_Ingested = 0;
}

void s_enterObserverLayer(void)
{
	if (s_ObserverLayerActive) {
		return;
	}
	SceneObserverPayload payload = {3};
	if (sceneFire(SCENE_EVENT_OBSERVER_ENTER, &payload) == 0) {
		s_ObserverLayerActive = true;
	}
}

void s_leaveObserverLayer(void)
{
	if (!s_ObserverLayerActive) {
		return;
	}
	SceneObserverPayload payload = {3};
	sceneFire(SCENE_EVENT_OBSERVER_EXIT, &payload);
	s_ObserverLayerActive = false;
}

bool s_active(void)
{
	return s_State.source != SPECTATOR_SOURCE_NONE;
}

s32 s_firstMember(s32 subset)
{
	for (s32 i = 0; i < SPECTATOR_MAX_PARTICIPANTS; i++) {
		if (participantInSubset(&s_State.participants[i], subset)) {
			return i;
		}
	}
	return -1;
}

/* A friend's agent name for a log line: printable characters only. */
void s_cleanName(char *out, size_t outsize, const char *in)
{
	size_t n = 0;
	for (; in && *in && n + 1 < outsize; in++) {
		const unsigned char c = (unsigned char)*in;
		if (c >= 0x20 && c != 0x7F && c != '"') {
			out[n++] = (char)c;
		}
	}
	out[n] = '\0';
}

/* The polynomials of the free camera's direction, for yaw in -pi to pi. */
f32 s_cos(f32 y)
{
	const f32 y2 = y * y;
	return 1.0f - y2 * (0.5f - y2 * (1.0f / 24.0f - y2 / 720.0f));
}

f32 s_sin(f32 y)
{
	const f32 y2 = y * y;
	return y * (1.0f - y2 * (1.0f / 6.0f - y2 * (1.0f / 120.0f - y2 / 5040.0f)));
}

} // namespace

u32 (*g_SpectatorMsClock)(void) = s_defaultClock;

void spectatorInit(void)
{
	if (s_Initialised) {
		return;
	}
	s_reset();
	s_ObserverLayerActive = false;
	s_Initialised = true;
	sysLogPrintf(LOG_NOTE, "SPECTATOR: initialised");
}

void spectatorShutdown(void)
{
	s_leaveObserverLayer();
	s_reset();
	s_Initialised = false;
	s_HostBroadcastValid = false;
}

const spectator_state_s *spectatorGet(void)
{
	return &s_State;
}

s32 spectatorIsActive(void)
{
	return s_active() ? 1 : 0;
}

// [SECTION] subsets and focus

const char *spectatorSubsetName(s32 subset)
{
	static const char *const names[SPECTATOR_SUBSET_COUNT] = {
		"Players", "All Participants", "Red Team", "Blue Team", "Green Team", "Yellow Team",
	};
	return subset >= 0 && subset < SPECTATOR_SUBSET_COUNT ? names[subset] : "";
}

s32 participantInSubset(const spectator_participant_s *p, s32 subset)
{
	if (!p || !p->in_use) {
		return 0;
	}
	switch (subset) {
	case SPECTATOR_SUBSET_PLAYERS:
		return p->is_bot ? 0 : 1;
	case SPECTATOR_SUBSET_ALL:
		return 1;
	case SPECTATOR_SUBSET_TEAM_RED:
	case SPECTATOR_SUBSET_TEAM_GREEN:
	case SPECTATOR_SUBSET_TEAM_BLUE:
	case SPECTATOR_SUBSET_TEAM_GOLD:
		return p->team == subset - SPECTATOR_SUBSET_TEAM_RED ? 1 : 0;
	default:
		return 0;
	}
}

s32 spectatorSubsetSize(s32 subset)
{
	s32 n = 0;
	for (const spectator_participant_s &p : s_State.participants) {
		n += participantInSubset(&p, subset);
	}
	return n;
}

const spectator_participant_s *spectatorFocused(void)
{
	const s32 i = s_State.focus_idx;
	if (i < 0 || i >= SPECTATOR_MAX_PARTICIPANTS || !s_State.participants[i].in_use) {
		return nullptr;
	}
	return &s_State.participants[i];
}

void spectatorCycleSubset(s32 dir)
{
	if (!s_active()) {
		return;
	}
	s32 subset = s_State.subset;
	for (s32 i = 0; i < SPECTATOR_SUBSET_COUNT; i++) {
		subset = dir >= 0 ? (subset + 1) % SPECTATOR_SUBSET_COUNT
						  : (subset + SPECTATOR_SUBSET_COUNT - 1) % SPECTATOR_SUBSET_COUNT;
		if (spectatorSubsetSize(subset) > 0) {
			break;
		}
	}
	s_State.subset = subset;
	s_State.focus_idx = s_firstMember(subset);
}

void spectatorCycleMember(s32 dir)
{
	if (!s_active() || spectatorSubsetSize(s_State.subset) == 0) {
		return;
	}
	const s32 step = dir >= 0 ? 1 : -1;
	s32 idx = s_State.focus_idx;
	if (idx < 0 || idx >= SPECTATOR_MAX_PARTICIPANTS) {
		/* The search starts at 0 going forward and at 15 going back. */
		idx = step > 0 ? -1 : SPECTATOR_MAX_PARTICIPANTS;
	}
	for (s32 i = 0; i < SPECTATOR_MAX_PARTICIPANTS; i++) {
		idx += step;
		if (idx >= SPECTATOR_MAX_PARTICIPANTS) {
			idx = 0;
		} else if (idx < 0) {
			idx = SPECTATOR_MAX_PARTICIPANTS - 1;
		}
		if (participantInSubset(&s_State.participants[idx], s_State.subset)) {
			s_State.focus_idx = idx;
			return;
		}
	}
}

// [SECTION] sessions

s32 spectatorBeginLive(u32 hostHandle)
{
	if (hostHandle == 0) {
		return -1;
	}
	spectatorStop();
	s_reset();
	s_State.source = SPECTATOR_SOURCE_LIVE;
	s_State.host_handle = hostHandle;
	s_State.late_join_pending = 1;
	const social_friend_t *f = socialFriendByHandle(hostHandle);
	char agent[sizeof(social_friend_t::agent_name)] = "";
	if (f) {
		s_cleanName(agent, sizeof(agent), f->agent_name);
	}
	sysLogPrintf(LOG_NOTE, "SPECTATOR: begin live host=0x%08x agent=\"%s\"", hostHandle, agent[0] ? agent : "?");
	u32 ipv4 = 0;
	u16 port = 0;
	if (!socialFriendGetEndpoint(hostHandle, &ipv4, &port)) {
		sysLogPrintf(LOG_WARNING, "SPECTATOR: no cached endpoint for host 0x%08x -- spectator session aborted",
			hostHandle);
		s_reset();
		return -1;
	}
	s_enterObserverLayer();
	if (g_NetMode != 0) {
		/* The existing connection's server sends its own handle, which is
		 * not the friend's unless the friend hosts it. */
		s_State.host_handle = 0;
		s_AdoptHost = true;
		return 0;
	}
	char addr[32];
	snprintf(addr, sizeof(addr), "%u.%u.%u.%u:%u", (ipv4 >> 24) & 0xFF, (ipv4 >> 16) & 0xFF, (ipv4 >> 8) & 0xFF,
		ipv4 & 0xFF, kGamePort);
	const s32 rc = netStartClientWithHolePunch ? netStartClientWithHolePunch(addr) : -1;
	sysLogPrintf(LOG_NOTE, "SPECTATOR: netStartClientWithHolePunch(%s) rc=%d", addr, rc);
	if (rc < 0) {
		/* No connection attempt is under way: nothing would ever arrive. */
		spectatorStop();
		return -1;
	}
	return 0;
}

void spectatorBeginTheater(void)
{
	spectatorStop();
	s_reset();
	s_State.source = SPECTATOR_SOURCE_THEATER;
	s_State.late_join_pending = 1;
	s_RequestSent = true; /* playback asks nobody */
	s_enterObserverLayer();
	sysLogPrintf(LOG_NOTE, "SPECTATOR: begin theater playback");
}

void spectatorStop(void)
{
	if (!s_active()) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "SPECTATOR: stop (source=%d)", s_State.source);
	s_leaveObserverLayer();
	s_reset();
}

// [SECTION] snapshots

void spectatorIngestParticipantSnapshot(const spectator_participant_s *parts, s32 count, u32 hostHandle)
{
	if (!s_active() || !parts || count <= 0) {
		return;
	}
	const bool live = s_State.source == SPECTATOR_SOURCE_LIVE;
	if (live) {
		if (s_AdoptHost) {
			s_State.host_handle = hostHandle;
			s_AdoptHost = false;
		} else if (s_State.host_handle != 0 && s_State.host_handle != hostHandle) {
			return;
		}
	}
	const s32 n = count < SPECTATOR_MAX_PARTICIPANTS ? count : SPECTATOR_MAX_PARTICIPANTS;
	memcpy(s_State.participants, parts, (size_t)n * sizeof(*parts));
	memset(s_State.participants + n, 0, (size_t)(SPECTATOR_MAX_PARTICIPANTS - n) * sizeof(*parts));
	for (s32 i = 0; i < n; i++) {
		s_State.participants[i].name[sizeof(s_State.participants[i].name) - 1] = '\0';
	}
	s_State.last_state_ms = g_SpectatorMsClock();
	if (s_State.late_join_pending) {
		s_State.late_join_pending = 0;
		sysLogPrintf(LOG_NOTE, "SPECTATOR: late-join snapshot accepted");
	}
	if (!spectatorFocused()) {
		s_State.focus_idx = s_firstMember(s_State.subset);
	}
	/* The game's own trace format, so a run's tools read both; the source
	 * tells a snapshot's lines from the program's own players' and live
	 * ones from playback. The tick counts this session's snapshots. */
	if (g_SysLogVerbose) {
		for (s32 i = 0; i < n; i++) {
			const spectator_participant_s &p = s_State.participants[i];
			if (p.in_use) {
				sysLogPrintf(LOG_VERBOSE,
					"NET.TRACE: tick=%u player=%u pos=%.2f,%.2f,%.2f health=%.3f kills=%d source=%s", s_Ingested,
					(u32)i, p.pos[0], p.pos[1], p.pos[2], 0.0, p.score, live ? "live" : "theater");
			}
		}
	}
	s_Ingested++;
	if (live) {
		theaterRecordSnapshot(s_State.participants, n);
	}
}

// [SECTION] cameras

void spectatorToggleFirstPerson(void)
{
	if (!s_active()) {
		return;
	}
	if (s_State.camera == SPECTATOR_CAM_THIRD_PERSON) {
		s_State.camera = SPECTATOR_CAM_FIRST_PERSON;
	} else if (s_State.camera == SPECTATOR_CAM_FIRST_PERSON) {
		s_State.camera = SPECTATOR_CAM_THIRD_PERSON;
	}
}

void spectatorBeginFreeFly(void)
{
	if (!s_active() || s_State.free_fly_active) {
		return;
	}
	const spectator_participant_s *p = spectatorFocused();
	if (p) {
		s_State.free_fly_pos[0] = p->pos[0];
		s_State.free_fly_pos[1] = p->pos[1] + kFreeFlyRaise;
		s_State.free_fly_pos[2] = p->pos[2];
		s_State.free_fly_angle_theta = p->angle_theta;
		s_State.free_fly_angle_verta = p->angle_verta;
	} else {
		memset(s_State.free_fly_pos, 0, sizeof(s_State.free_fly_pos));
		s_State.free_fly_angle_theta = 0.0f;
		s_State.free_fly_angle_verta = 0.0f;
	}
	s_State.free_fly_active = 1;
	s_State.camera = SPECTATOR_CAM_FREE_FLY;
}

void spectatorEndFreeFly(void)
{
	if (!s_active()) {
		return;
	}
	s_State.free_fly_active = 0;
	s_State.camera = SPECTATOR_CAM_THIRD_PERSON;
}

void spectatorFreeFlyInput(f32 dx, f32 dy, f32 dz, f32 dyaw, f32 dpitch, f32 dt)
{
	if (!s_State.free_fly_active || !(dt > 0.0f)) {
		return;
	}
	f32 yaw = s_State.free_fly_angle_theta;
	/* A yaw that is not a number (or endless) would never wrap. */
	if (!(yaw == yaw) || yaw > 1e6f || yaw < -1e6f) {
		yaw = 0.0f;
		s_State.free_fly_angle_theta = 0.0f;
	}
	while (yaw > kPi) {
		yaw -= 2.0f * kPi;
	}
	while (yaw < -kPi) {
		yaw += 2.0f * kPi;
	}
	const f32 s = dt * kFreeFlySpeed;
	const f32 c = s_cos(yaw);
	const f32 n = s_sin(yaw);
	s_State.free_fly_pos[0] += (c * dx + n * dz) * s;
	s_State.free_fly_pos[1] += dy * s;
	s_State.free_fly_pos[2] += (-n * dx + c * dz) * s;
	s_State.free_fly_angle_theta += dyaw * dt;
	f32 pitch = s_State.free_fly_angle_verta + dpitch * dt;
	if (pitch > kPitchLimit) {
		pitch = kPitchLimit;
	} else if (pitch < -kPitchLimit) {
		pitch = -kPitchLimit;
	}
	s_State.free_fly_angle_verta = pitch;
}

// [SECTION] tick

void spectatorTick(void)
{
	if (s_State.source != SPECTATOR_SOURCE_LIVE || s_RequestSent) {
		return;
	}
	if (!netSpectateClientReady || !netSpectateSendRequest || !netSpectateClientReady()) {
		return;
	}
	const u32 handle = socialMyHandle();
	netSpectateSendRequest(handle);
	s_RequestSent = true;
	sysLogPrintf(LOG_NOTE, "SPECTATOR: sent CLC_SPECTATE_REQUEST (handle=0x%08x)", handle);
}

s32 spectatorHostShouldBroadcastThisTick(void)
{
	const u32 now = g_SpectatorMsClock();
	if (s_HostBroadcastValid && now - s_LastHostBroadcast < kBroadcastIntervalMs) {
		return 0;
	}
	s_HostBroadcastValid = true;
	s_LastHostBroadcast = now;
	return 1;
}
