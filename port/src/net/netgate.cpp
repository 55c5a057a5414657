/*
 * The ready gate: between a lobby start and the launch of its stage.
 *
 * The start marks every client chosen for the match CLSTATE_PREPARING and
 * expected. Each answers its manifest with READY, NEED_ASSETS (it fetches
 * the content first) or DECLINED (it stays in the lobby). Once every
 * expected client has answered READY or DECLINED, or 1,800 ticks (30 s)
 * have passed, a countdown of 3 s runs (one step per 60 ticks, clients see
 * 3, 2, 1, 0) and the match launches after the 0. Any expected client
 * leaving, the match's room closing, or a cancel during the countdown
 * aborts the gate: the clients and the room return to the lobby and every
 * client is told who cancelled.
 *
 * Beside the gate: the music advance and achievement toast broadcasts of a
 * running match, and the kill feed with its 16-entry client ring.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netroom.h"
#include "game/mplayer.h"
#include "qvmain.h"
#include "social.h"
#include "system.h"

// The server side lives in s_ReadyGate and moves on answers and ticks; these two hold what a
// client shows, and the message readers below fill them. A listen host has both halves, because
// s_serveHost runs the same readers on its own messages. A cancel message clears the countdown
// state and sets the cancelled state, and netReadyGateReset zeroes both.
match_countdown_state g_MatchCountdownState;
match_cancelled_state g_MatchCancelledState;

// The masks hold one bit per client id. The gate is active from readyGateArm until s_launch or
// readyGateAbort zeroes it, and both zero it before they change any room or client.
static readygate s_ReadyGate;
static killfeed_entry s_KillFeed[NET_KILLFEED_MAX];
// The slot written next, which is also the oldest entry once the ring is full.
static s32 s_KillFeedNext;

namespace {

// The result points into the client's settings or is the fallback itself, so it is not a copy and
// is not sanitized; the callers clean it before logging or sending.
const char *s_clientName(const netclient *cl, const char *fallback)
{
	return cl && cl->settings.name[0] ? cl->settings.name : fallback;
}

/* A listen host's own player is a client of the gate too, but no peer: what the
 * server just wrote for every client in g_NetMsgRel reaches it through the
 * client's reader, so its countdown and banner show and its cancel can be
 * pressed. */
void s_serveHost(u32 (*reader)(netbuf *))
{
	// The callers run this right after writing a single message into the rewound g_NetMsgRel and
	// before netSend. A buffer in error is not read back.
	if (g_NetMode != NETMODE_SERVER || g_NetDedicated || !g_NetLocalClient || g_NetMsgRel.error) {
		return;
	}
	netbuf in;
	netbufReadBack(&in, &g_NetMsgRel);
	reader(&in);
}

/* The gate's room; room 0 stands for a gate started in the lounge. */
hub_room_t *s_gateRoom(void)
{
	// Reads the room id from the live gate, so it has to be called before the gate is zeroed.
	return roomGetById(s_ReadyGate.room_id == ROOM_NONE ? 0 : s_ReadyGate.room_id);
}

/* The chosen clients that did not decline become players 0..7 in slot order;
 * any beyond 8 stay in the lobby. */
void s_numberPlayers(void)
{
	// Preparing clients in slots 0, 2 and 5 become players 0, 1 and 2. A client that never
	// answered before the deadline is still CLSTATE_PREPARING and is numbered as well; one that
	// declined is already in the lobby and is passed over.
	s32 p = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		if (cl->state != CLSTATE_PREPARING) {
			continue;
		}
		if (p < 8) {
			cl->playernum = (u8)p++;
			cl->state = CLSTATE_GAME;
		} else {
			cl->state = CLSTATE_LOBBY;
		}
	}
}

void s_launch(void)
{
	// The launch works from a copy because the gate is zeroed first. From then on a client leaving
	// or a room closing finds no active gate and aborts nothing.
	const readygate g = s_ReadyGate;
	sysLogPrintf(LOG_NOTE, "NET: countdown complete -- launching match (stage %u room %u mode %u)", g.stagenum,
		g.room_id, g.game_mode);
	memset(&s_ReadyGate, 0, sizeof(s_ReadyGate));
	// The gate is already zeroed here, so s_gateRoom would lose the room; its mapping of ROOM_NONE
	// to room 0 is repeated on the copy.
	roomTransition(roomGetById(g.room_id == ROOM_NONE ? 0 : g.room_id), ROOM_STATE_LOADING);
	g_NetMatchRoomId = g.room_id;
	// Clients get their numbers and CLSTATE_GAME before the stage start is marked and before the
	// stage change is requested.
	s_numberPlayers();
	netServerStageStartMark();
	// Modes 1 and 2 take the co-op path, which is also the path that uses the difficulty; every
	// other mode changes stage directly.
	if (g.game_mode == 1 || g.game_mode == 2) {
		netServerCoopStageStart(g.stagenum, g.difficulty);
	} else {
		if (g_NetDedicated) {
			mpStartMatch();
		}
		mainChangeToStage(g.stagenum);
	}
}

// Turns the buffer's error flag into a reader's return value: 1 with a warning for a short or
// broken message, 0 otherwise. Readers call it after their last read and before they store
// anything.
u32 s_finishRead(netbuf *src, const char *what)
{
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed %s", what);
		return 1;
	}
	return 0;
}

} // namespace

extern "C" {

// A live view rather than a snapshot: its fields change as answers and ticks arrive, and are
// zeroed at launch or abort.
const readygate *readyGateGet(void)
{
	return &s_ReadyGate;
}

void netReadyGateReset(void)
{
	memset(&s_ReadyGate, 0, sizeof(s_ReadyGate));
	// Zero would name room 0, so "no room" has to be set explicitly after the memset.
	s_ReadyGate.room_id = ROOM_NONE;
	memset(&g_MatchCountdownState, 0, sizeof(g_MatchCountdownState));
	memset(&g_MatchCancelledState, 0, sizeof(g_MatchCancelledState));
}

// The number of set bits: mask 0x0B (clients 0, 1 and 3) gives 3.
s32 readyGatePopcount(u32 mask)
{
	return __builtin_popcount(mask);
}

// [SECTION] the gate

void readyGateArm(u32 expected_mask, u8 stagenum, u8 game_mode, u8 difficulty, u8 room_id)
{
	// Starts with empty answer masks, so answers given to an earlier gate do not count. The client
	// states are not touched here; clients must be CLSTATE_PREPARING by launch to be numbered as
	// players.
	memset(&s_ReadyGate, 0, sizeof(s_ReadyGate));
	s_ReadyGate.active = 1;
	s_ReadyGate.expected_mask = expected_mask;
	s_ReadyGate.deadline_ticks = g_NetTick + READYGATE_WAIT_TICKS;
	s_ReadyGate.stagenum = stagenum;
	// Taken once from the mask and left alone afterwards; readyGateCheck measures the answers
	// against it.
	s_ReadyGate.total_count = (u8)readyGatePopcount(expected_mask);
	s_ReadyGate.game_mode = game_mode;
	s_ReadyGate.difficulty = difficulty;
	s_ReadyGate.room_id = room_id;
}

// The field order is the wire format and must match netmsgSvcMatchCountdownRead. The same holds
// for each Write and Read pair below.
u32 netmsgSvcMatchCountdownWrite(netbuf *dst, u8 ready_count, u8 total_count, u8 phase, u8 countdown_secs)
{
	netmsgWriteId(dst, SVC_MATCH_COUNTDOWN);
	netbufWriteU8(dst, ready_count);
	netbufWriteU8(dst, total_count);
	netbufWriteU8(dst, phase);
	netbufWriteU8(dst, countdown_secs);
	return dst->error;
}

// The phase decides what the seconds mean: in the counting phase they are the countdown step, in
// the others the time left until the gate stops waiting for answers.
void readyGateBroadcastCountdown(u8 phase)
{
	const u8 ready = (u8)readyGatePopcount(s_ReadyGate.ready_mask);
	u8 secs;
	if (phase == COUNTDOWN_PHASE_COUNTING) {
		secs = s_ReadyGate.countdown_secs;
	} else {
		// Past the deadline the subtraction would wrap to a huge unsigned value, hence the 0. The
		// division rounds down: at 60 ticks a step, 250 ticks left are sent as 4.
		const u32 left = g_NetTick < s_ReadyGate.deadline_ticks ? s_ReadyGate.deadline_ticks - g_NetTick : 0;
		secs = (u8)(left / READYGATE_STEP_TICKS);
	}
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcMatchCountdownWrite(&g_NetMsgRel, ready, s_ReadyGate.total_count, phase, secs);
	s_serveHost(netmsgSvcMatchCountdownRead);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_CONTROL);
	sysLogPrintf(LOG_NOTE, "NET: SVC_MATCH_COUNTDOWN %u/%u phase=%u secs=%u", ready, s_ReadyGate.total_count, phase,
		secs);
}

// Starts the countdown once enough answers are in or the deadline has passed. It runs after each
// accepted answer, and from the tick once the deadline is reached.
void readyGateCheck(void)
{
	// A running countdown returns here, so a late answer cannot set it back to 3.
	if (!s_ReadyGate.active || s_ReadyGate.countdown_active) {
		return;
	}
	const u8 ready = (u8)readyGatePopcount(s_ReadyGate.ready_mask);
	const u8 declined = (u8)readyGatePopcount(s_ReadyGate.declined_mask);
	// A decline counts as an answer: with three clients expected, two ready and one declined make
	// 3 and the countdown starts.
	const u8 answered = (u8)(ready + declined);
	const s32 timedOut = g_NetTick >= s_ReadyGate.deadline_ticks;
	if (answered < s_ReadyGate.total_count && !timedOut) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "NET: ready gate — %u/%u ready %u declined timed_out=%d — starting countdown", ready,
		s_ReadyGate.total_count, declined, timedOut);
	s_ReadyGate.countdown_active = 1;
	// Clients see the 3 at once. Started at tick 1000 with steps of 60, the countdown sends 3 at
	// 1000, 2 at 1060, 1 at 1120 and 0 at 1180, where the match launches.
	s_ReadyGate.countdown_secs = 3;
	s_ReadyGate.countdown_next_tick = g_NetTick + READYGATE_STEP_TICKS;
	readyGateBroadcastCountdown(COUNTDOWN_PHASE_COUNTING);
}

// Drives the parts of the gate that depend on time. Before the countdown it watches the room and
// the deadline, since answers start the countdown through readyGateOnAnswer; after that it makes
// one step whenever the next tick is due.
void readyGateTickCountdown(void)
{
	if (g_NetMode != NETMODE_SERVER || !s_ReadyGate.active) {
		return;
	}
	// Tested on every tick, so a room that vanishes ends the gate during the wait as well as
	// during the countdown.
	if (s_ReadyGate.room_id != ROOM_NONE && !roomGetById(s_ReadyGate.room_id)) {
		sysLogPrintf(LOG_WARNING, "NET: ready gate room %u missing at tick — aborting (defensive)",
			s_ReadyGate.room_id);
		readyGateAbort("Room closed");
		return;
	}
	if (!s_ReadyGate.countdown_active) {
		if (g_NetTick >= s_ReadyGate.deadline_ticks) {
			readyGateCheck();
		}
		return;
	}
	if (g_NetTick < s_ReadyGate.countdown_next_tick) {
		return;
	}
	// The count is unsigned, and a step below 0 would wrap to 255.
	if (s_ReadyGate.countdown_secs > 0) {
		s_ReadyGate.countdown_secs--;
	}
	// The 0 goes out before s_launch, which zeroes the gate this broadcast reads from.
	readyGateBroadcastCountdown(COUNTDOWN_PHASE_COUNTING);
	if (s_ReadyGate.countdown_secs > 0) {
		s_ReadyGate.countdown_next_tick = g_NetTick + READYGATE_STEP_TICKS;
		return;
	}
	s_launch();
}

u32 netmsgSvcMatchCancelledWrite(netbuf *dst, const char *name)
{
	netmsgWriteId(dst, SVC_MATCH_CANCELLED);
	netbufWriteStr(dst, name ? name : "");
	return dst->error;
}

// The one way a gate ends without a match. The argument is the text shown as the canceller, so it
// may be a player name, "Server" or a reason such as "Room closed". A second call does nothing,
// because the first leaves the gate inactive.
void readyGateAbort(const char *canceller_name)
{
	if (!s_ReadyGate.active) {
		return;
	}
	const char *name = canceller_name ? canceller_name : "?";
	char clean[32];
	netSanitizeText(clean, sizeof(clean), name);
	sysLogPrintf(LOG_NOTE, "NET: ready gate aborted by '%s'", clean);
	// Looked up before the memset, which wipes the room id it depends on.
	hub_room_t *room = s_gateRoom();
	memset(&s_ReadyGate, 0, sizeof(s_ReadyGate));
	s_ReadyGate.room_id = ROOM_NONE;
	// Clients that declined are already in the lobby, and clients in other states were not waiting
	// for this match.
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		if (g_NetClients[i].state == CLSTATE_PREPARING) {
			g_NetClients[i].state = CLSTATE_LOBBY;
		}
	}
	roomTransition(room, ROOM_STATE_LOBBY);
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcMatchCancelledWrite(&g_NetMsgRel, clean);
	s_serveHost(netmsgSvcMatchCancelledRead);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_CONTROL);
}

// Records one client's answer, tells the clients the new count and lets readyGateCheck decide
// whether the wait is over. Answers from clients outside the expected mask are dropped.
void readyGateOnAnswer(netclient *cl, u8 status, const char (*missing_ids)[64], s32 num_missing)
{
	// The id is range-checked before it is used as a shift count. Client 3 is tested against bit
	// 0x8.
	if (!s_ReadyGate.active || !cl || cl->id >= NET_MAX_CLIENTS || !(s_ReadyGate.expected_mask & (1u << cl->id))) {
		return;
	}
	const u32 bit = 1u << cl->id;
	if (status == MANIFEST_STATUS_READY) {
		// Setting the bit again changes nothing, so a repeated READY does not raise the count.
		s_ReadyGate.ready_mask |= bit;
		sysLogPrintf(LOG_NOTE, "NET: ready gate: client %d READY (%u/%u)", (s32)cl->id,
			(u32)readyGatePopcount(s_ReadyGate.ready_mask), s_ReadyGate.total_count);
		readyGateBroadcastCountdown(COUNTDOWN_PHASE_WAITING);
	} else if (status == MANIFEST_STATUS_NEED_ASSETS) {
		// NEED_ASSETS sets no bit in either mask: the gate goes on waiting for this client until
		// it sends READY or DECLINED, or the deadline passes.
		if (num_missing > 0) {
			sysLogPrintf(LOG_NOTE, "NET: ready gate: client %d NEED_ASSETS (%d missing), queuing transfer",
				(s32)cl->id, num_missing);
			netDistribServerHandleDiff(cl, missing_ids, num_missing, 1);
		}
		readyGateBroadcastCountdown(COUNTDOWN_PHASE_FETCHING);
	} else if (status == MANIFEST_STATUS_DECLINED) {
		s_ReadyGate.declined_mask |= bit;
		// Leaving CLSTATE_PREPARING is what keeps the client out of s_numberPlayers at launch.
		cl->state = CLSTATE_LOBBY;
		sysLogPrintf(LOG_NOTE, "NET: ready gate: client %d DECLINED (spectate)", (s32)cl->id);
		readyGateBroadcastCountdown(COUNTDOWN_PHASE_WAITING);
	}
	readyGateCheck();
}

void netReadyGateAbortForRoom(u8 room_id, const char *reason)
{
	// A gate with a room of its own ends only for that room; one armed with ROOM_NONE passes this
	// test whatever room_id is.
	if (!s_ReadyGate.active || (s_ReadyGate.room_id != ROOM_NONE && s_ReadyGate.room_id != room_id)) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "NET: ready gate aborting — room %u torn down (%s)", room_id, reason ? reason : "?");
	readyGateAbort(reason ? reason : "Room closed");
}

// Call this while the slot still holds the client's settings, or the others are told that "Player"
// cancelled. A client that declined keeps its expected bit, so its leaving aborts the gate too.
void netReadyGateOnClientLeft(u8 clientId)
{
	if (!s_ReadyGate.active || clientId >= NET_MAX_CLIENTS || !(s_ReadyGate.expected_mask & (1u << clientId))) {
		return;
	}
	const char *name = s_clientName(&g_NetClients[clientId], "Player");
	char clean[32];
	netSanitizeText(clean, sizeof(clean), name);
	sysLogPrintf(LOG_NOTE, "NET: ready gate aborting — client %u (%s) left the room/disconnected", clientId, clean);
	readyGateAbort(clean);
}

// Returns 0 when the gate was aborted, -1 when not the server, -2 without a client, -3 when no
// countdown is running and -4 when the client is not preparing. While answers are still awaited
// the result is -3, so a cancel works only during the countdown. Remote cancels come through here
// as well, from netmsgClcLobbyCancelRead.
s32 netReadyGateCancelByLocalClient(netclient *srccl)
{
	if (g_NetMode != NETMODE_SERVER) {
		return -1;
	}
	if (!srccl) {
		return -2;
	}
	if (!s_ReadyGate.active || !s_ReadyGate.countdown_active) {
		return -3;
	}
	if (srccl->state != CLSTATE_PREPARING) {
		return -4;
	}
	readyGateAbort(s_clientName(srccl, "Player"));
	return 0;
}

// Uses the same codes as the client cancel, without -2 and -4 as there is no client to test.
s32 netReadyGateCancelByServer(void)
{
	if (g_NetMode != NETMODE_SERVER) {
		return -1;
	}
	if (!s_ReadyGate.active || !s_ReadyGate.countdown_active) {
		return -3;
	}
	readyGateAbort("Server");
	return 0;
}

// [SECTION] client-side countdown and cancel

u32 netmsgSvcMatchCountdownRead(netbuf *src)
{
	// Everything is read into locals first, so a truncated message leaves the displayed countdown
	// as it was.
	const u8 ready = netbufReadU8(src);
	const u8 total = netbufReadU8(src);
	const u8 phase = netbufReadU8(src);
	const u8 secs = netbufReadU8(src);
	if (s_finishRead(src, "SVC_MATCH_COUNTDOWN")) {
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_MATCH_COUNTDOWN %u/%u ready phase=%u countdown=%us", ready, total, phase, secs);
	g_MatchCountdownState.ready_count = ready;
	g_MatchCountdownState.total_count = total;
	g_MatchCountdownState.phase = phase;
	g_MatchCountdownState.countdown_secs = secs;
	g_MatchCountdownState.active = 1;
	return 0;
}

u32 netmsgSvcMatchCancelledRead(netbuf *src)
{
	const char *name = netbufReadStr(src);
	if (s_finishRead(src, "SVC_MATCH_CANCELLED")) {
		return 1;
	}
	char clean[32];
	netSanitizeText(clean, sizeof(clean), name ? name : "");
	sysLogPrintf(LOG_NOTE, "NET: SVC_MATCH_CANCELLED — cancelled by '%s'", clean[0] ? clean : "?");
	// The countdown display is dropped before the cancelled banner is raised, so the two are not
	// active together.
	memset(&g_MatchCountdownState, 0, sizeof(g_MatchCountdownState));
	qvguiCountdownReset();
	g_MatchCancelledState.active = 1;
	snprintf(g_MatchCancelledState.name, sizeof(g_MatchCancelledState.name), "%s", clean);
	// Applies to a pure client: on a listen host readyGateAbort has already reset the states. A
	// client in a state below CLSTATE_LOBBY is not lifted into the lobby by this message.
	if (g_NetMode == NETMODE_CLIENT && g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_LOBBY) {
		g_NetLocalClient->state = CLSTATE_LOBBY;
	}
	return 0;
}

u32 netmsgClcLobbyCancelWrite(netbuf *dst)
{
	netbufWriteU8(dst, CLC_LOBBY_CANCEL);
	return dst->error;
}

u32 netmsgClcLobbyCancelRead(netbuf *src, netclient *srccl)
{
	(void)src;
	if (g_NetMode != NETMODE_SERVER) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_CANCEL received but not server");
		return 0;
	}
	// A refused cancel is logged and still returns 0, since the message itself was well formed.
	// This happens, for example, when a cancel arrives just after the launch: the gate is gone and
	// the result is -3.
	if (netReadyGateCancelByLocalClient(srccl) != 0) {
		char clean[32];
		netSanitizeText(clean, sizeof(clean), s_clientName(srccl, "?"));
		sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_CANCEL from '%s' ignored (gate/state mismatch)", clean);
	}
	return 0;
}

// [SECTION] manifest status

u32 netmsgClcManifestStatusWrite(netbuf *dst, u32 manifest_hash, u8 status, const char (*missing_ids)[64],
	u16 num_missing)
{
	netbufWriteU8(dst, CLC_MANIFEST_STATUS);
	netbufWriteU32(dst, manifest_hash);
	netbufWriteU8(dst, status);
	netbufWriteU16(dst, num_missing);
	for (u16 i = 0; i < num_missing; i++) {
		// With a null list, empty strings are written, so the number of strings still matches the
		// count the reader relies on.
		netbufWriteStr(dst, missing_ids ? missing_ids[i] : "");
	}
	return dst->error;
}

// Validates the header, then the id list, and hands the answer to the gate. A return of 1 means
// that nothing reached the gate.
u32 netmsgClcManifestStatusRead(netbuf *src, netclient *srccl)
{
	const u32 hash = netbufReadU32(src);
	const u8 status = netbufReadU8(src);
	const u16 count = netbufReadU16(src);
	// The 0xFF stands for "no client" in the log lines; readyGateOnAnswer does its own null test.
	const u32 who = srccl ? srccl->id : 0xFFu;
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_MANIFEST_STATUS header");
		return 1;
	}
	if (status > MANIFEST_STATUS_DECLINED) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_MANIFEST_STATUS status %u from client %u", status, who);
		return 1;
	}
	// An answer to a different manifest must not count for this match. With no active gate there
	// is nothing to protect, so the hash is not compared.
	if (s_ReadyGate.active && hash != g_ServerManifest.manifest_hash) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_MANIFEST_STATUS hash mismatch from client %u (got 0x%08x expected 0x%08x)",
			who, hash, g_ServerManifest.manifest_hash);
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "NET: CLC_MANIFEST_STATUS from client %u: hash=0x%08x status=%u missing=%u", who, hash,
		status, count);
	/* Each id takes at least 3 bytes: a count beyond that is refused before anything is read. */
	if ((u32)count * 3u > (u32)netbufReadLeft(src)) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_MANIFEST_STATUS malformed at missing[%d]", netbufReadLeft(src) / 3);
		return 1;
	}
	// The extra element keeps the size above zero: for an empty list calloc could return null,
	// which would be taken for out of memory. The largest count, 65,535, takes 65,536 × 64 bytes,
	// or 4 MiB.
	char(*ids)[64] = (char(*)[64])calloc((size_t)count + 1, 64);
	if (!ids) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_MANIFEST_STATUS OOM for %u missing ids", (u32)count);
		return 1;
	}
	for (s32 i = 0; i < count; i++) {
		const char *id = netbufReadStr(src);
		if (src->error) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_MANIFEST_STATUS malformed at missing[%d]", i);
			free(ids);
			return 1;
		}
		// The list keeps each id as received, cut to 63 characters; the sanitized copy below is
		// for the log line alone.
		snprintf(ids[i], 64, "%s", id ? id : "");
		char clean[64];
		netSanitizeText(clean, sizeof(clean), id ? id : "(null)");
		sysLogPrintf(LOG_NOTE, "NET: MANIFEST MISSING[%d] id=%s", i, clean);
	}
	// The array is freed right after this call, so whatever handles the answer may use it only
	// until it returns.
	readyGateOnAnswer(srccl, status, (const char(*)[64])ids, count);
	free(ids);
	return 0;
}

// [SECTION] music advance and achievement toast

u32 netmsgSvcMusicAdvanceWrite(netbuf *dst, const char *track_id, u32 match_clock_offset_ms)
{
	netmsgWriteId(dst, SVC_MUSIC_ADVANCE);
	netbufWriteStr(dst, track_id ? track_id : "");
	netbufWriteU32(dst, match_clock_offset_ms);
	return dst->error;
}

void netMusicBroadcastAdvance(const char *track_id, u8 room_id, u32 match_clock_offset_ms)
{
	if (g_NetMode != NETMODE_SERVER || !track_id || !*track_id) {
		return;
	}
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcMusicAdvanceWrite(&g_NetMsgRel, track_id, match_clock_offset_ms);
	// ROOM_NONE addresses every client, any other value the members of that room.
	if (room_id == ROOM_NONE) {
		netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_CONTROL);
	} else {
		netSendToRoom(room_id, &g_NetMsgRel, 1, NETCHAN_CONTROL);
	}
	char clean[64];
	netSanitizeText(clean, sizeof(clean), track_id);
	sysLogPrintf(LOG_NOTE, "NET: SVC_MUSIC_ADVANCE broadcast: '%s' offset=%u ms room=%u", clean,
		match_clock_offset_ms, room_id);
}

u32 netmsgSvcMusicAdvanceRead(netbuf *src)
{
	const char *id = netbufReadStr(src);
	const u32 offset = netbufReadU32(src);
	if (src->error) {
		return src->error;
	}
	// An empty id is skipped without being an error, so the reader still returns 0.
	if (id && *id) {
		audioMusicSyncReceive(id, offset);
	}
	return 0;
}

u32 netmsgSvcAchievementToastWrite(netbuf *dst, u32 actor_handle, const char *text)
{
	netmsgWriteId(dst, SVC_ACHIEVEMENT_TOAST);
	netbufWriteU32(dst, actor_handle);
	netbufWriteStr(dst, text ? text : "");
	return dst->error;
}

void netSendAchievementToast(u32 actor_handle, const char *achievement_text)
{
	if (g_NetMode != NETMODE_SERVER || !achievement_text || !*achievement_text) {
		return;
	}
	/* A buffer of its own, as the kill feed's: an achievement may be earned mid-frame, and rewinding the frame's
	 * reliable buffer would drop what the frame already wrote into it. */
	u8 data[1024];
	netbuf toast = {data, sizeof(data), 0, 0, 0};
	// The writer returns the buffer's error flag, so a text that does not fit the 1,024 bytes is
	// dropped whole instead of being sent cut off.
	if (netmsgSvcAchievementToastWrite(&toast, actor_handle, achievement_text)) {
		sysLogPrintf(LOG_WARNING, "NET: achievement toast too long to send");
		return;
	}
	netSend(nullptr, &toast, 1, NETCHAN_CONTROL);
	char clean[128];
	netSanitizeText(clean, sizeof(clean), achievement_text);
	sysLogPrintf(LOG_NOTE, "NET: SVC_ACHIEVEMENT_TOAST broadcast actor=0x%08x text=\"%s\"", actor_handle, clean);
}

u32 netmsgSvcAchievementToastRead(netbuf *src)
{
	const u32 actor = netbufReadU32(src);
	const char *text = netbufReadStr(src);
	if (src->error) {
		return src->error;
	}
	if (!text || !*text) {
		return 0;
	}
	char title[96];
	// The title depends on who earned it: a known friend by name, the local player without a name,
	// anyone else by handle. Handle 0x1a2b, for example, shows as "0x00001a2b -- achievement".
	const social_friend_t *f = socialFriendByHandle(actor);
	if (f && f->agent_name[0]) {
		// A friend's name came from a peer: cleaned before it shows.
		char name[sizeof(f->agent_name)];
		netSanitizeText(name, sizeof(name), f->agent_name);
		snprintf(title, sizeof(title), "%s -- achievement", name);
	} else if (actor == socialMyHandle()) {
		snprintf(title, sizeof(title), "Achievement");
	} else {
		snprintf(title, sizeof(title), "0x%08x -- achievement", actor);
	}
	char clean[256];
	netSanitizeText(clean, sizeof(clean), text);
	// The toast hook can be null; the message is then consumed without being shown.
	if (qvguiToastEnqueue) {
		qvguiToastEnqueue(0, 1, title, clean);
	}
	return 0;
}

// [SECTION] kill feed

u32 netmsgSvcLobbyKillFeedWrite(netbuf *dst, const char *attacker, const char *victim, const char *weapon, u8 flags)
{
	netmsgWriteId(dst, SVC_LOBBY_KILL_FEED);
	netbufWriteStr(dst, attacker ? attacker : "");
	netbufWriteStr(dst, victim ? victim : "");
	netbufWriteStr(dst, weapon ? weapon : "");
	netbufWriteU8(dst, flags);
	return dst->error;
}

void netDistribSendKillFeed(const char *attacker, const char *victim, const char *weapon, u8 flags)
{
	if (g_NetMode != NETMODE_SERVER) {
		return;
	}
	/* A buffer of its own: a death is recorded in the middle of the frame, after the killing hit's damage message
	 * went into the frame's reliable buffer, and rewinding that buffer would lose the hit, so every client would keep
	 * the victim alive. */
	u8 data[1024];
	netbuf feed = {data, sizeof(data), 0, 0, 0};
	netmsgSvcLobbyKillFeedWrite(&feed, attacker, victim, weapon, flags);
	if (feed.error) {
		sysLogPrintf(LOG_WARNING, "NET: kill feed entry too long to send");
		return;
	}
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		// The peer test leaves out a listen host's own player, which has no connection to send to.
		// Clients still preparing for a match get no feed either.
		if ((cl->state == CLSTATE_LOBBY || cl->state == CLSTATE_GAME) && cl->peer) {
			// Each send gets its own netbuf header, so a change netSend makes to its fields does
			// not carry over to the next client. The bytes in data are shared by all the copies.
			netbuf copy = feed;
			netSend(cl, &copy, 1, NETCHAN_CONTROL);
		}
	}
}

void netDistribKillFeedReset(void)
{
	memset(s_KillFeed, 0, sizeof(s_KillFeed));
	s_KillFeedNext = 0;
}

// Stores one entry in the ring, overwriting the oldest when it is full. The timestamp is this
// machine's tick at arrival, as the message carries none.
void netDistribClientHandleKillFeed(const char *attacker, const char *victim, const char *weapon, u8 flags)
{
	killfeed_entry &e = s_KillFeed[s_KillFeedNext];
	netSanitizeText(e.attacker, sizeof(e.attacker), attacker ? attacker : "");
	netSanitizeText(e.victim, sizeof(e.victim), victim ? victim : "");
	netSanitizeText(e.weapon, sizeof(e.weapon), weapon ? weapon : "");
	e.flags = flags;
	e.timestamp = g_NetTick;
	e.active = 1;
	s_KillFeedNext = (s_KillFeedNext + 1) % NET_KILLFEED_MAX;
}

// Copies up to maxout entries, newest first, and returns how many were written; a null out gives
// 0.
s32 netDistribClientGetKillFeed(killfeed_entry *out, s32 maxout)
{
	s32 n = 0;
	for (s32 k = 1; k <= NET_KILLFEED_MAX && out && n < maxout; k++) {
		// Walks back from the slot before s_KillFeedNext. With 16 slots and a next slot of 2 it
		// visits 1, 0, 15, 14 and so on; adding the ring size keeps the index from going negative.
		const killfeed_entry &e = s_KillFeed[(s_KillFeedNext - k + NET_KILLFEED_MAX) % NET_KILLFEED_MAX];
		if (e.active) {
			out[n++] = e;
		}
	}
	return n;
}

// The message carries names and no teams, so the team is looked up among the match participants.
// The comparison is exact, the first match wins, and an unknown name gives team 0.
static s32 s_chrTeamByName(const char *name)
{
	for (s32 i = 0; i < g_MpNumChrs && i < MP_MAX_PARTICIPANTS; i++) {
		const mpchrconfig *c = g_MpAllChrConfigPtrs[i];
		if (c && strcmp(c->name, name) == 0) {
			return c->team;
		}
	}
	return 0;
}

u32 netmsgSvcLobbyKillFeedRead(netbuf *src)
{
	const char *a = netbufReadStr(src);
	const char *v = netbufReadStr(src);
	const char *w = netbufReadStr(src);
	const u8 flags = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	char attacker[32], victim[32], weapon[48];
	netSanitizeText(attacker, sizeof(attacker), a ? a : "");
	netSanitizeText(victim, sizeof(victim), v ? v : "");
	netSanitizeText(weapon, sizeof(weapon), w ? w : "");
	netDistribClientHandleKillFeed(attacker, victim, weapon, flags);
	// An empty attacker, or one named like the victim, counts as a suicide. The feed display then
	// gets a null attacker with team 0, while the ring entry stored above keeps the names as they
	// came.
	const s32 suicide = !attacker[0] || strcmp(attacker, victim) == 0;
	const s32 ateam = suicide ? 0 : s_chrTeamByName(attacker);
	const s32 vteam = s_chrTeamByName(victim);
	if (qvguiKillfeedPush) {
		qvguiKillfeedPush(suicide ? nullptr : attacker, ateam, victim, vteam, suicide);
	}
	return 0;
}

} // extern "C"
