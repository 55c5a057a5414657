/*
 * Spectating on the wire: the client's request to watch (CLC_SPECTATE_REQUEST),
 * the server's answer (SVC_SPECTATE_ACK) and the participant snapshots the
 * server sends its spectators (SVC_STATE_FRAME). The spectator's state is
 * port/src/online/spectator.cpp.
 *
 * The server promotes an authenticated client that has no player in the
 * running match (a client in the lobby while a match runs, say) and
 * refuses a playing one: a player who watched would see the whole match
 * while playing in it. Promoted clients get one frame of at most 16
 * participants every 100 ms, unreliably; each frame carries the server's
 * own social handle, which a spectator that connected to its friend checks.
 *
 * Main thread only.
 */
#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "net_internal.h"
#include "spectator.h"
#include "system.h"

namespace {

constexpr u32 kFrameIntervalMs = 100;

u32 s_FrameSeq;
u32 s_LastFrameMs;
bool s_FrameSent;

/* One message into a buffer of its own, leaving the frame's shared ones alone. */
struct smallbuf {
	netbuf b;
	u8 data[1 + SPECTATOR_FRAME_MAX];
	smallbuf()
	{
		memset(&b, 0, sizeof(b));
		b.data = data;
		b.size = sizeof(data);
	}
};

f32 s_finite(f32 v)
{
	return isfinite(v) ? v : 0.0f;
}

bool s_playsInMatch(const netclient *cl)
{
	return cl->state == CLSTATE_GAME || cl->state == CLSTATE_PREPARING;
}

/* A promoted client that has since joined a match watches no more while it plays. */
bool s_watching(const netclient *cl)
{
	return cl->state != CLSTATE_DISCONNECTED && (cl->flags & SPECTATOR_CLIENT_FLAG) && !s_playsInMatch(cl);
}

void s_sendAck(netclient *cl, u8 accepted, u32 token)
{
	smallbuf m;
	netmsgSvcSpectateAckWrite(&m.b, accepted, token);
	netSend(cl, &m.b, 1, NETCHAN_CONTROL);
}

/* A name for a record: at most 31 characters, no control characters (a
 * simulant's configured name ends with a line feed). */
void s_copyName(char *dst, const char *src, size_t srcmax)
{
	size_t n = 0;
	for (size_t i = 0; src && i < srcmax && src[i] && n < 31; i++) {
		const unsigned char c = (unsigned char)src[i];
		if (c >= 0x20 && c != 0x7F) {
			dst[n++] = (char)c;
		}
	}
	dst[n] = '\0';
}

s32 s_buildRecords(spectator_participant_s *out)
{
	memset(out, 0, sizeof(spectator_participant_s) * SPECTATOR_MAX_PARTICIPANTS);
	s32 n = 0;
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS && n < SPECTATOR_MAX_PARTICIPANTS; i++) {
		if (!mpIsParticipantActive(i)) {
			continue;
		}
		const MpParticipant *mp = mpGetParticipant(i);
		if (!mp) {
			continue;
		}
		spectator_participant_s &r = out[n++];
		r.in_use = 1;
		r.team = mp->team;
		r.is_bot = mp->type == PARTICIPANT_BOT ? 1 : 0;
		const bool human = (mp->type == PARTICIPANT_LOCAL || mp->type == PARTICIPANT_REMOTE) && mp->client_id >= 0
			&& mp->client_id < NET_MAX_CLIENTS;
		const netclient *owner = human ? &g_NetClients[mp->client_id] : nullptr;
		/* The pool does not keep a player's character: the player is the
		 * client record's, whose prop stands where the player is. */
		const struct prop *at = mp->chr && mp->chr->prop ? mp->chr->prop
			: owner && owner->player && owner->player->prop ? owner->player->prop
															: nullptr;
		if (at) {
			r.pos[0] = at->pos.x;
			r.pos[1] = at->pos.y;
			r.pos[2] = at->pos.z;
		}
		if (r.is_bot && mp->config && mp->config->name[0]) {
			s_copyName(r.name, mp->config->name, sizeof(mp->config->name));
		} else if (owner) {
			s_copyName(r.name, owner->settings.name, sizeof(owner->settings.name));
		}
	}
	return n;
}

} // namespace

extern "C" {

// [SECTION] request and answer

u32 netmsgClcSpectateRequestWrite(netbuf *dst, u32 handle)
{
	netmsgWriteId(dst, CLC_SPECTATE_REQUEST);
	netbufWriteU32(dst, handle);
	return dst->error;
}

u32 netmsgClcSpectateRequestRead(netbuf *src, netclient *cl)
{
	const u32 handle = netbufReadU32(src);
	if (src->error || !cl) {
		return 1;
	}
	if (cl->state < CLSTATE_LOBBY) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_SPECTATE_REQUEST from client %u before it was authenticated; refused",
			cl->id);
		return 1;
	}
	if (s_playsInMatch(cl)) {
		cl->flags &= ~SPECTATOR_CLIENT_FLAG;
		s_sendAck(cl, 0, 0);
		sysLogPrintf(LOG_WARNING, "NET: CLC_SPECTATE_REQUEST -> client %u refused: it plays in the running match "
			"(handle=0x%08x)", cl->id, handle);
		return 0;
	}
	cl->flags |= SPECTATOR_CLIENT_FLAG;
	const u32 token = g_NetMsClock() ^ cl->id;
	s_sendAck(cl, 1, token);
	sysLogPrintf(LOG_NOTE, "NET: CLC_SPECTATE_REQUEST -> client %u promoted to spectator (handle=0x%08x)", cl->id,
		handle);
	return 0;
}

u32 netmsgSvcSpectateAckWrite(netbuf *dst, u8 accepted, u32 token)
{
	netmsgWriteId(dst, SVC_SPECTATE_ACK);
	netbufWriteU8(dst, accepted);
	netbufWriteU32(dst, token);
	return dst->error;
}

u32 netmsgSvcSpectateAckRead(netbuf *src)
{
	const u8 accepted = netbufReadU8(src);
	const u32 token = netbufReadU32(src);
	if (src->error) {
		return 1;
	}
	if (accepted > 1) {
		netbufReadFail(src, 0);
		return 1;
	}
	if (accepted) {
		sysLogPrintf(LOG_NOTE, "NET: SVC_SPECTATE_ACK accepted token=0x%08x", token);
	} else {
		sysLogPrintf(LOG_WARNING, "NET: SVC_SPECTATE_ACK refused");
		spectatorStop();
	}
	return 0;
}

// [SECTION] state frames

u32 netmsgSvcStateFrameWrite(netbuf *dst, u32 hostHandle, u32 seq, const spectator_participant_s *parts, u8 count)
{
	if (count > SPECTATOR_MAX_PARTICIPANTS || (count && !parts)) {
		netbufWriteFail(dst);
		return dst->error;
	}
	netmsgWriteId(dst, SVC_STATE_FRAME);
	netbufWriteU32(dst, hostHandle);
	netbufWriteU32(dst, seq);
	netbufWriteU8(dst, count);
	for (u32 i = 0; i < count; i++) {
		const spectator_participant_s &p = parts[i];
		netbufWriteU8(dst, p.in_use);
		netbufWriteU8(dst, p.team);
		netbufWriteU8(dst, p.is_bot);
		netbufWriteU8(dst, 0);
		netbufWriteS16(dst, p.score);
		netbufWriteS16(dst, p.deaths);
		for (f32 v : p.pos) {
			netbufWriteF32(dst, v);
		}
		netbufWriteF32(dst, p.angle_theta);
		netbufWriteF32(dst, p.angle_verta);
		netbufWriteU32(dst, p.weapon_runtime_idx);
		netbufWriteData(dst, p.name, sizeof(p.name));
	}
	return dst->error;
}

u32 netmsgSvcStateFrameParse(netbuf *src, u32 *hostHandle, u32 *seq, spectator_participant_s *out, s32 *count)
{
	memset(out, 0, sizeof(spectator_participant_s) * SPECTATOR_MAX_PARTICIPANTS);
	*count = 0;
	*hostHandle = netbufReadU32(src);
	*seq = netbufReadU32(src);
	const u8 n = netbufReadU8(src);
	if (src->error) {
		return 1;
	}
	if (n > SPECTATOR_MAX_PARTICIPANTS) {
		netbufReadFail(src, 0);
		return 1;
	}
	if (!netbufCanRead(src, (u32)n * SPECTATOR_RECORD_SIZE)) {
		return 1;
	}
	for (u32 i = 0; i < n; i++) {
		spectator_participant_s &p = out[i];
		p.in_use = netbufReadU8(src);
		p.team = netbufReadU8(src);
		p.is_bot = netbufReadU8(src);
		netbufReadU8(src); /* pad */
		p.score = netbufReadS16(src);
		p.deaths = netbufReadS16(src);
		/* A camera placed at a value that is not a number is lost for good. */
		for (f32 &v : p.pos) {
			v = s_finite(netbufReadF32(src));
		}
		p.angle_theta = s_finite(netbufReadF32(src));
		p.angle_verta = s_finite(netbufReadF32(src));
		p.weapon_runtime_idx = netbufReadU32(src);
		netbufReadData(src, p.name, sizeof(p.name));
		p.name[sizeof(p.name) - 1] = '\0';
	}
	if (src->error) {
		return 1;
	}
	*count = n;
	return 0;
}

u32 netmsgSvcStateFrameRead(netbuf *src)
{
	spectator_participant_s parts[SPECTATOR_MAX_PARTICIPANTS];
	u32 host = 0;
	u32 seq = 0;
	s32 count = 0;
	if (netmsgSvcStateFrameParse(src, &host, &seq, parts, &count)) {
		return 1;
	}
	/* The server goes on sending until it hears we stopped; a replay playing
	 * meanwhile must not take them in between its own records. */
	if (spectatorGet()->source == SPECTATOR_SOURCE_LIVE) {
		spectatorIngestParticipantSnapshot(parts, count, host);
	}
	return 0;
}

void netSendSpectateStateFrame(void)
{
	if (g_NetMode != NETMODE_SERVER) {
		return;
	}
	const u32 now = g_NetMsClock();
	if (s_FrameSent && now - s_LastFrameMs < kFrameIntervalMs) {
		return;
	}
	s_FrameSent = true;
	s_LastFrameMs = now;
	bool any = false;
	for (s32 i = 0; i < NET_MAX_CLIENTS && !any; i++) {
		any = s_watching(&g_NetClients[i]);
	}
	if (!any) {
		return;
	}
	spectator_participant_s parts[SPECTATOR_MAX_PARTICIPANTS];
	const s32 n = s_buildRecords(parts);
	smallbuf m;
	if (netmsgSvcStateFrameWrite(&m.b, socialMyHandle(), s_FrameSeq++, parts, (u8)n)) {
		return;
	}
	const u32 len = m.b.wp;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		if (s_watching(cl)) {
			/* netSend rewinds the buffer it sends: each spectator gets the same bytes. */
			m.b.wp = len;
			netSend(cl, &m.b, 0, NETCHAN_STATE);
		}
	}
}

u32 netSpectateFramesSent(void)
{
	return s_FrameSeq;
}

void netSpectateServerReset(void)
{
	s_FrameSeq = 0;
	s_LastFrameMs = 0;
	s_FrameSent = false;
}

// [SECTION] the client's side

s32 netSpectateClientReady(void)
{
	return g_NetMode == NETMODE_CLIENT && g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_LOBBY;
}

void netSpectateSendRequest(u32 handle)
{
	smallbuf m;
	netmsgClcSpectateRequestWrite(&m.b, handle);
	netSend(g_NetLocalClient, &m.b, 1, NETCHAN_CONTROL);
}

} // extern "C"
