/*
 * Swarm state sync: a listen server that runs the GPU swarm sends the
 * state texture (4096 agents, five RGBA32F rows) to its clients ten times
 * a second, quantised to 20 bytes an agent and cut into four chunks of at
 * most 1024 agents; a client dequantises each chunk and uploads it.
 *
 * Positions and velocities are whole world units in s16, up vectors s8 of
 * 1/127, and the four integers of row 3 keep only their low bits (so
 * negative values do not survive); row 4 is not sent. Chunks go as
 * unreliable fragments: a lost chunk is replaced by the next update
 * rather than queued behind it. All buffers are static and sized for the
 * maximum, so neither side allocates.
 *
 * Index: [SECTION] quantiser, sending, receiving.
 */
#include <math.h>
#include <string.h>

#include <enet/enet.h>

#include "net_internal.h"
#include "netswarm.h"
#include "swarm_gpu.h"
#include "system.h"

namespace {

constexpr s32 kAgents = SWARM_SYNC_AGENTS;
constexpr s32 kChunk = SWARM_SYNC_CHUNK;
constexpr s32 kRows = 5;

s32 s_Throttle;
u32 s_Frame;
f32 s_Readback[kRows * kAgents * 4];
f32 s_Slice[kRows * kChunk * 4];
u8 s_Packed[kChunk * SWARM_SYNC_RECORD];
u8 s_Msg[SWARM_SYNC_HEADER + kChunk * SWARM_SYNC_RECORD];
f32 s_Dequant[kRows * kChunk * 4];

/* Rounds half away from zero; a NaN is 0 (no conversion is undefined). */
s32 s_round(f32 v)
{
	if (!(v == v)) {
		return 0;
	}
	return v >= 0 ? (s32)(v + 0.5f) : (s32)(v - 0.5f);
}

s32 s_bitsOf(f32 v)
{
	s32 b;
	memcpy(&b, &v, sizeof(b));
	return b;
}

f32 s_floatOf(u32 b)
{
	f32 v;
	memcpy(&v, &b, sizeof(v));
	return v;
}

void s_put16(u8 *p, s16 v)
{
	p[0] = (u8)v;
	p[1] = (u8)((u16)v >> 8);
}

s16 s_get16(const u8 *p)
{
	return (s16)(p[0] | (p[1] << 8));
}

} // namespace

extern "C" {

// [SECTION] quantiser

s16 quant_pos_to_s16(f32 v)
{
	if (v >= 32767.0f) {
		return 32767;
	}
	if (v <= -32768.0f) {
		return -32768;
	}
	return (s16)s_round(v);
}

f32 dequant_pos_from_s16(s16 v)
{
	return (f32)v;
}

s16 quant_vel_to_s16(f32 v)
{
	return quant_pos_to_s16(v);
}

f32 dequant_vel_from_s16(s16 v)
{
	return (f32)v;
}

s8 quant_up_to_s8(f32 v)
{
	const f32 s = v * 127.0f;
	if (s >= 127.0f) {
		return 127;
	}
	if (s <= -127.0f) {
		return -127;
	}
	return (s8)s_round(s);
}

f32 dequant_up_from_s8(s8 v)
{
	return (f32)v / 127.0f;
}

s32 swarmSyncQuantEncode(const f32 *raw, s32 n, u8 *out)
{
	if (!raw || !out || n <= 0) {
		return 0;
	}
	for (s32 i = 0; i < n; i++) {
		const f32 *pos = raw + 4 * i;
		const f32 *vel = raw + 4 * n + 4 * i;
		const f32 *up = raw + 8 * n + 4 * i;
		const f32 *ints = raw + 12 * n + 4 * i;
		u8 *r = out + SWARM_SYNC_RECORD * i;
		for (s32 k = 0; k < 3; k++) {
			s_put16(r + 2 * k, quant_pos_to_s16(pos[k]));
			s_put16(r + 6 + 2 * k, quant_vel_to_s16(vel[k]));
			r[12 + k] = (u8)quant_up_to_s8(up[k]);
		}
		r[15] = (u8)s_bitsOf(ints[0]);
		r[16] = (u8)s_bitsOf(ints[1]);
		s_put16(r + 17, (s16)(u16)s_bitsOf(ints[2]));
		r[19] = (u8)s_bitsOf(ints[3]);
	}
	return SWARM_SYNC_RECORD * n;
}

s32 swarmSyncQuantDecode(const u8 *packed, s32 n, f32 *raw)
{
	if (!packed || !raw || n <= 0) {
		return 0;
	}
	for (s32 i = 0; i < n; i++) {
		const u8 *r = packed + SWARM_SYNC_RECORD * i;
		f32 *pos = raw + 4 * i;
		f32 *vel = raw + 4 * n + 4 * i;
		f32 *up = raw + 8 * n + 4 * i;
		f32 *ints = raw + 12 * n + 4 * i;
		f32 *range = raw + 16 * n + 4 * i;
		for (s32 k = 0; k < 3; k++) {
			pos[k] = dequant_pos_from_s16(s_get16(r + 2 * k));
			vel[k] = dequant_vel_from_s16(s_get16(r + 6 + 2 * k));
			up[k] = dequant_up_from_s8((s8)r[12 + k]);
		}
		pos[3] = vel[3] = up[3] = 0;
		ints[0] = s_floatOf(r[15]);
		ints[1] = s_floatOf(r[16]);
		ints[2] = s_floatOf((u16)s_get16(r + 17));
		ints[3] = s_floatOf(r[19]);
		range[0] = range[1] = range[2] = range[3] = 0;
	}
	return n;
}

// [SECTION] sending

u32 netmsgSvcGpuSwarmStateWrite(netbuf *dst, u32 frame, u16 total, u16 start, u16 count, const u8 *packed)
{
	netmsgWriteId(dst, SVC_GPU_SWARM_STATE);
	netbufWriteU32(dst, frame);
	netbufWriteU16(dst, total);
	netbufWriteU16(dst, start);
	netbufWriteU16(dst, count);
	if (count) {
		netbufWriteData(dst, packed, (u32)count * SWARM_SYNC_RECORD);
	}
	return dst->error;
}

void netSendGpuSwarmState(void)
{
	if (g_NetMode != NETMODE_SERVER || g_NetDedicated) {
		return;
	}
	bool peer = false;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		const netclient *cl = &g_NetClients[i];
		peer |= cl != g_NetLocalClient && cl->state > CLSTATE_AUTH && cl->peer;
	}
	if (++s_Throttle < 6) {
		return;
	}
	s_Throttle = 0;
	if (peer) {
		if (swarmGpuReadbackTextureRows(0, kRows, s_Readback, (s32)(sizeof(s_Readback) / sizeof(f32))) <= 0) {
			return;
		}
		s32 chunks = 0;
		for (s32 start = 0; start < kAgents; start += kChunk) {
			const s32 n = kAgents - start < kChunk ? kAgents - start : kChunk;
			for (s32 r = 0; r < kRows; r++) {
				memcpy(s_Slice + 4 * n * r, s_Readback + (size_t)r * kAgents * 4 + (size_t)start * 4,
					sizeof(f32) * 4 * (size_t)n);
			}
			if (swarmSyncQuantEncode(s_Slice, n, s_Packed) <= 0) {
				continue;
			}
			netbuf b = {};
			netbufStartReadData(&b, s_Msg, sizeof(s_Msg));
			netbufStartWrite(&b);
			if (netmsgSvcGpuSwarmStateWrite(&b, s_Frame, kAgents, (u16)start, (u16)n, s_Packed) || !g_NetHost) {
				continue;
			}
			ENetPacket *packet = enet_packet_create(s_Msg, b.wp, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
			if (!packet) {
				continue;
			}
			enet_host_broadcast(g_NetHost, NETCHAN_STATE, packet);
			chunks++;
		}
		sysLogPrintf(LOG_NOTE, "NETMSG.GPUSWARM.SEND: frame=%u count=%d chunks=%d throttle_hz=%d", s_Frame, kAgents,
			chunks, 10);
	}
	s_Frame++;
}

u32 netSwarmSyncFrame(void)
{
	return s_Frame;
}

void netSwarmSyncReset(void)
{
	s_Throttle = 0;
	s_Frame = 0;
}

// [SECTION] receiving

u32 netmsgSvcGpuSwarmStateRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 frame = netbufReadU32(src);
	const u16 total = netbufReadU16(src);
	const u16 start = netbufReadU16(src);
	const u16 count = netbufReadU16(src);
	if (src->error) {
		return src->error;
	}
	if (count > kChunk) {
		sysLogPrintf(LOG_WARNING, "NETMSG.GPUSWARM.RECV: chunk_count=%u exceeds cap=%u; dropping", (u32)count,
			(u32)kChunk);
		return 1;
	}
	if (count == 0) {
		sysLogPrintf(LOG_NOTE, "NETMSG.GPUSWARM.RECV: frame=%u total=%u start=%u count=0 (empty)", frame,
			(u32)total, (u32)start);
		return 0;
	}
	static u8 packed[kChunk * SWARM_SYNC_RECORD];
	netbufReadData(src, packed, (u32)count * SWARM_SYNC_RECORD);
	if (src->error) {
		return src->error;
	}
	const s32 got = swarmSyncQuantDecode(packed, count, s_Dequant);
	if (got <= 0) {
		sysLogPrintf(LOG_WARNING, "NETMSG.GPUSWARM.RECV: dequant failed (chunk_count=%u)", (u32)count);
		return 0;
	}
	swarmGpuApplyRemoteState(s_Dequant, count, start, sizeof(f32) * kRows * 4 * (size_t)count);
	sysLogPrintf(LOG_NOTE, "NETMSG.GPUSWARM.RECV: frame=%u count=%u dequantized=%d start=%u total=%u", frame,
		(u32)count, got, (u32)start, (u32)total);
	return 0;
}

} // extern "C"
