/*
 * Traffic accounting, for operators and for the load tests.
 *
 * Reliable messages are counted per id on both ends: a server counts what it
 * hands ENet for each client, a client what it dispatches from reliable
 * packets. Both log their counts as "NET.TRACE: totals", so a run can show
 * that every client got exactly what the server sent it. A packet carries
 * messages back to back without lengths, so the server learns where each
 * message starts when its id is written (netmsgWriteId) and keeps those
 * notes until the buffer's memory is written again from an earlier place.
 *
 * A server also logs "NET.LOAD:" every 600 ticks: the median and 99th
 * percentile of the thread time spent in the network calls and in the whole
 * frame, the bytes sent per connected peer a second (ENet's own headers
 * and acknowledgements included) and the most payload any one client was
 * sent a second. Thread time leaves out waits, so a loaded machine does not
 * inflate it.
 *
 * Main thread only.
 *
 *   [SECTION] message notes
 *   [SECTION] totals
 *   [SECTION] load
 */
#include "net_internal.h"

#include <enet/enet.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "netbuf.h"
#include "platform.h"
#include "system.h"

// [SECTION] message notes

namespace {

/* The notes of one buffer, keyed by its memory rather than the netbuf: a
 * sender may send a copy of a buffer's cursor, or the same bytes to several
 * clients. Offsets only grow while a buffer fills, so a write at an earlier
 * place (the buffer was rewound, sent or not) drops the notes from there on
 * off the end, and a write costs a few steps whatever the frame holds. */
constexpr u32 kBuffers = 8;
constexpr u32 kNotesPerBuffer = 2048;
struct bufnotes {
	const u8 *data;
	u32 used; /* when it was last written, for reuse */
	u32 count;
	u32 off[kNotesPerBuffer];
	u8 id[kNotesPerBuffer];
};
bufnotes s_Bufs[kBuffers];
u32 s_Clock = 0;
bool s_NotesFullLogged = false;
u8 s_Taken[kNotesPerBuffer];

bufnotes *s_find(const u8 *data)
{
	for (bufnotes &b : s_Bufs) {
		if (b.data == data) {
			return &b;
		}
	}
	return nullptr;
}

} // namespace

extern "C" u32 netmsgWriteId(netbuf *dst, u8 id)
{
	const u32 off = dst->wp;
	const u32 ok = netbufWriteU8(dst, id);
	if (!ok || g_NetMode != NETMODE_SERVER) {
		return ok;
	}
	bufnotes *b = s_find(dst->data);
	if (!b) {
		/* A buffer not written for longest gives up its place. */
		b = &s_Bufs[0];
		for (bufnotes &c : s_Bufs) {
			if (c.used < b->used) {
				b = &c;
			}
		}
		b->data = dst->data;
		b->count = 0;
	}
	b->used = ++s_Clock;
	while (b->count > 0 && b->off[b->count - 1] >= off) {
		b->count--;
	}
	if (b->count == kNotesPerBuffer) {
		if (!s_NotesFullLogged) {
			s_NotesFullLogged = true;
			sysLogPrintf(LOG_WARNING, "NET: message notes full; totals will miss messages");
		}
		return ok;
	}
	b->off[b->count] = off;
	b->id[b->count++] = id;
	return ok;
}

u32 netTraceMessages(const netbuf *buf, u32 len, const u8 **ids)
{
	u32 n = 0;
	if (const bufnotes *b = s_find(buf->data)) {
		for (u32 i = 0; i < b->count && b->off[i] < len; i++) {
			if (buf->data[b->off[i]] == b->id[i]) {
				s_Taken[n++] = b->id[i];
			}
		}
	}
	*ids = s_Taken;
	return n;
}

s32 netPeerConnected(const netclient *cl)
{
	return cl->peer && cl->peer->state == ENET_PEER_STATE_CONNECTED;
}

// [SECTION] totals

namespace {

u32 s_Sent[NET_MAX_CLIENTS][256];
/* The payload bytes handed to ENet for each client in the load window. */
u64 s_WindowBytes[NET_MAX_CLIENTS];
u32 s_Received[256];
bool s_ReceivingReliable = false;

void s_logCounts(const char *prefix, const u32 *counts)
{
	char line[256 * 12 + 64];
	size_t at = (size_t)snprintf(line, sizeof(line), "%s", prefix);
	for (u32 id = 0; id < 256; id++) {
		if (counts[id] && at < sizeof(line)) {
			at += (size_t)snprintf(line + at, sizeof(line) - at, " 0x%02x=%u", id, counts[id]);
		}
	}
	sysLogPrintf(LOG_VERBOSE, "%s", line);
}

} // namespace

void netTraceSent(const netclient *cl, const u8 *ids, u32 n, u32 len, s32 reliable)
{
	const s32 slot = (s32)(cl - g_NetClients);
	if (slot < 0 || slot >= NET_MAX_CLIENTS) {
		return;
	}
	s_WindowBytes[slot] += len;
	for (u32 i = 0; reliable && i < n; i++) {
		s_Sent[slot][ids[i]]++;
	}
}

void netTraceReceiving(s32 reliable)
{
	s_ReceivingReliable = reliable != 0;
}

void netTraceReceived(u8 id)
{
	if (s_ReceivingReliable && id != SVC_NOP) {
		s_Received[id]++;
	}
}

void netTraceLogClient(const netclient *cl)
{
	const s32 slot = (s32)(cl - g_NetClients);
	if (slot < 0 || slot >= NET_MAX_CLIENTS) {
		return;
	}
	char prefix[48];
	snprintf(prefix, sizeof(prefix), "NET.TRACE: totals client=%d", slot);
	s_logCounts(prefix, s_Sent[slot]);
	memset(s_Sent[slot], 0, sizeof(s_Sent[slot]));
}

void netTraceLogTotals(void)
{
	if (g_NetMode == NETMODE_SERVER) {
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			if (g_NetClients[i].state != CLSTATE_DISCONNECTED) {
				netTraceLogClient(&g_NetClients[i]);
			}
		}
	} else if (g_NetMode == NETMODE_CLIENT) {
		s_logCounts("NET.TRACE: totals", s_Received);
	}
}

// [SECTION] load

namespace {

constexpr u32 kLoadWindow = 600;
u32 s_NetUs[kLoadWindow], s_FrameUs[kLoadWindow];
u32 s_NumNet = 0, s_NumFrame = 0;
u64 s_NetCallStart = 0, s_NetThisFrame = 0, s_LastFrameMark = 0;
u32 s_WindowSent = 0, s_WindowStartMs = 0;
bool s_WindowStarted = false;

u32 s_percentile(u32 *v, u32 n, u32 pct)
{
	if (n == 0) {
		return 0;
	}
	std::sort(v, v + n);
	const u32 at = (n * pct + 99) / 100;
	return v[at == 0 ? 0 : at - 1];
}

void s_logWindow(void)
{
	s32 peers = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		peers += netPeerConnected(&g_NetClients[i]);
	}
	const ENetHost *host = netGetHost();
	const u32 sent = host ? host->totalSentData : 0;
	const u32 ms = enet_time_get() - s_WindowStartMs;
	const u32 perClient = peers > 0 && ms > 0 ? (u32)((u64)(sent - s_WindowSent) * 1000 / ms / (u32)peers) : 0;
	u64 most = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		most = std::max(most, s_WindowBytes[i]);
	}
	const u32 mostPerSecond = ms > 0 ? (u32)(most * 1000 / ms) : 0;
	memset(s_WindowBytes, 0, sizeof(s_WindowBytes));
	const u32 net50 = s_percentile(s_NetUs, s_NumNet, 50), net99 = s_percentile(s_NetUs, s_NumNet, 99);
	const u32 frame50 = s_percentile(s_FrameUs, s_NumFrame, 50), frame99 = s_percentile(s_FrameUs, s_NumFrame, 99);
	sysLogPrintf(LOG_VERBOSE,
		"NET.LOAD: tick=%u peers=%d net_p50=%uus net_p99=%uus frame_p50=%uus frame_p99=%uus bytes_per_client=%u "
		"bytes_most=%u",
		g_NetTick, peers, net50, net99, frame50, frame99, perClient, mostPerSecond);
	s_NumNet = s_NumFrame = 0;
	s_WindowSent = sent;
	s_WindowStartMs = enet_time_get();
}

} // namespace

void netLoadNetCallBegin(void)
{
	if (g_NetMode == NETMODE_SERVER) {
		s_NetCallStart = platThreadCpuMicroseconds();
	}
}

void netLoadNetCallEnd(void)
{
	if (g_NetMode == NETMODE_SERVER && s_NetCallStart) {
		s_NetThisFrame += platThreadCpuMicroseconds() - s_NetCallStart;
		s_NetCallStart = 0;
	}
}

/* Once a tick, at the start of its network receive: closes the last tick's
 * samples and, every 600 ticks, logs the window. */
void netLoadFrameMark(void)
{
	if (g_NetMode != NETMODE_SERVER) {
		return;
	}
	const u64 now = platThreadCpuMicroseconds();
	if (!s_WindowStarted) {
		const ENetHost *host = netGetHost();
		s_WindowStarted = true;
		s_WindowSent = host ? host->totalSentData : 0;
		s_WindowStartMs = enet_time_get();
		memset(s_WindowBytes, 0, sizeof(s_WindowBytes));
	} else if (s_NumFrame < kLoadWindow) {
		s_FrameUs[s_NumFrame++] = (u32)(now - s_LastFrameMark);
		s_NetUs[s_NumNet++] = (u32)s_NetThisFrame;
	}
	s_LastFrameMark = now;
	s_NetThisFrame = 0;
	if (g_NetTick % kLoadWindow == 0) {
		s_logWindow();
	}
}
