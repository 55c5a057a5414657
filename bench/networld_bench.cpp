// One tick of world replication: the server writes the moves of 8 players
// and 32 simulants, and (second case) the state of 128 synced objects
// (lifts) as the resync carries it, into one buffer, and a client reads
// them back into its world through the real readers.
// Beside it, in the same run, an unchecked copy of the same fields (plain
// memcpy out of the world and back in). Prints both times, the ratio (the
// goal is at most 3), the allocations per tick (the goal is none) and the
// tick's bytes at 60 Hz per client a second beside the per-client rate the
// server allows (131,072 B/s; the goal is at most 75 %).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "bench_row.h"
#include "bench_quiet.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netmsg_move.h"
#include "netplayers.h"
#include "netsched.h"
#include "netsync.h"

static std::atomic<u64> s_Mallocs{0};
#ifndef __SANITIZE_ADDRESS__
/* Counting allocations: the sanitizer's own allocator must not be bypassed. */
constexpr bool kCountsMallocs = true;
extern "C" void *__libc_malloc(size_t);
extern "C" void *malloc(size_t n)
{
	s_Mallocs.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(n);
}
#else
constexpr bool kCountsMallocs = false;
#endif

namespace {

constexpr int kPlayers = 8, kSims = 32, kObjs = 128;
constexpr int kProps = kPlayers + kSims + kObjs;
constexpr double kRate = 131072.0;

struct World {
	std::vector<prop> props = std::vector<prop>(kProps);
	std::vector<chrdata> chrs = std::vector<chrdata>(kSims);
	std::vector<aibot> brains = std::vector<aibot>(kSims);
	std::vector<liftobj> lifts = std::vector<liftobj>(kObjs);
	std::vector<player> players = std::vector<player>(kPlayers);

	World()
	{
		netClientResetAll();
		g_Vars.props = props.data();
		g_Vars.maxprops = kProps;
		g_Vars.activeprops = nullptr;
		for (int i = kProps - 1; i >= 0; i--) {
			prop &p = props[i];
			p.syncid = (u32)i + 1;
			p.pos = {(f32)i, 10.0f, (f32)-i};
			p.rooms[0] = (RoomNum)(i % 8);
			p.rooms[1] = -1;
			p.next = g_Vars.activeprops;
			g_Vars.activeprops = &p;
		}
		for (int i = 0; i < kPlayers; i++) {
			prop &p = props[i];
			p.type = PROPTYPE_PLAYER;
			players[i].prop = &p;
			g_Vars.players[i] = &players[i];
			netclient &cl = g_NetClients[i];
			cl.state = CLSTATE_GAME;
			cl.playernum = (u8)i;
			cl.player = &players[i];
			cl.outmove[0].tick = 100;
			cl.outmove[0].pos = p.pos;
			cl.outmove[0].movespeed[0] = 1.0f;
			cl.outmove[0].weaponnum = 2;
		}
		for (int i = 0; i < kSims; i++) {
			prop &p = props[kPlayers + i];
			p.type = PROPTYPE_CHR;
			p.chr = &chrs[i];
			chrs[i].prop = &p;
			chrs[i].target = -1;
			chrs[i].maxdamage = 8;
			chrs[i].aibot = &brains[i];
			brains[i].weaponnum = 1;
			brains[i].speedmultforwards = 0.5f;
			g_MpBotChrPtrs[i] = &chrs[i];
		}
		g_BotCount = kSims;
		for (int i = 0; i < kObjs; i++) {
			prop &p = props[kPlayers + kSims + i];
			p.type = PROPTYPE_OBJ;
			p.obj = &lifts[i].base;
			lifts[i].base.type = OBJTYPE_LIFT;
			lifts[i].base.prop = &p;
			lifts[i].dist = (f32)i;
		}
		g_Vars.roomcount = 8;
		netSyncIdMapRebuild();
		g_NetTick = 1000;
	}
};

/* What the reference copies: the same fields the messages carry. */
struct PlayerRef {
	u8 id;
	u32 ack;
	netplayermove m;
};
struct SimRef {
	u32 syncid;
	coord pos;
	f32 angle;
	s16 rooms[8];
	f32 speeds[3];
	s8 myaction;
	u8 actiontype;
	f32 up[3];
};
struct ObjRef {
	u32 syncid;
	u8 type;
	coord pos;
	s16 rooms[8];
	s16 damage;
	u32 hidden;
	f32 dist, speed;
	s8 levelcur, levelaim;
};

u8 *copyOut(World &w, u8 *p, bool objects)
{
	for (int i = 0; i < kPlayers; i++) {
		const PlayerRef r = {(u8)i, g_NetClients[i].inmove[0].tick, g_NetClients[i].outmove[0]};
		memcpy(p, &r, sizeof(r)), p += sizeof(r);
	}
	for (int i = 0; i < kSims; i++) {
		const chrdata &c = w.chrs[i];
		SimRef r = {c.prop->syncid, c.prop->pos, 0, {}, {c.aibot->speedmultforwards, c.aibot->speedmultsideways,
			c.aibot->speedtheta}, (s8)c.myaction, (u8)c.actiontype, {c.surface_up[0], c.surface_up[1], c.surface_up[2]}};
		memcpy(r.rooms, c.prop->rooms, sizeof(r.rooms));
		memcpy(p, &r, sizeof(r)), p += sizeof(r);
	}
	for (int i = 0; objects && i < kObjs; i++) {
		const liftobj &l = w.lifts[i];
		ObjRef r = {l.base.prop->syncid, l.base.type, l.base.prop->pos, {}, l.base.damage, l.base.hidden, l.dist,
			l.speed, l.levelcur, l.levelaim};
		memcpy(r.rooms, l.base.prop->rooms, sizeof(r.rooms));
		memcpy(p, &r, sizeof(r)), p += sizeof(r);
	}
	return p;
}

void copyIn(World &w, const u8 *p, bool objects)
{
	for (int i = 0; i < kPlayers; i++) {
		PlayerRef r;
		memcpy(&r, p, sizeof(r)), p += sizeof(r);
		g_NetClients[r.id].inmove[0] = r.m;
	}
	for (int i = 0; i < kSims; i++) {
		SimRef r;
		memcpy(&r, p, sizeof(r)), p += sizeof(r);
		chrdata &c = w.chrs[i];
		c.prop->pos = r.pos;
		memcpy(c.prop->rooms, r.rooms, sizeof(r.rooms));
		c.aibot->speedmultforwards = r.speeds[0];
		c.aibot->speedmultsideways = r.speeds[1];
		c.aibot->speedtheta = r.speeds[2];
		c.myaction = r.myaction;
		memcpy(c.surface_up, r.up, sizeof(r.up));
	}
	for (int i = 0; objects && i < kObjs; i++) {
		ObjRef r;
		memcpy(&r, p, sizeof(r)), p += sizeof(r);
		liftobj &l = w.lifts[i];
		l.base.prop->pos = r.pos;
		memcpy(l.base.prop->rooms, r.rooms, sizeof(r.rooms));
		l.base.damage = r.damage;
		l.base.hidden = r.hidden;
		l.dist = r.dist;
		l.speed = r.speed;
		l.levelcur = r.levelcur;
		l.levelaim = r.levelaim;
	}
}

u32 writeTick(World &w, netbuf *b, bool objects)
{
	for (int i = 0; i < kPlayers; i++) {
		netmsgSvcPlayerMoveWrite(b, &g_NetClients[i]);
	}
	for (int i = 0; i < kSims; i++) {
		netmsgSvcChrMoveWrite(b, &w.chrs[i]);
	}
	if (objects) {
		netmsgSvcPropResyncWrite(b);
	}
	return b->error;
}

u32 readTick(netbuf *b)
{
	u32 err = 0;
	while (!err && netbufReadLeft(b) > 0) {
		const u8 id = b->data[b->rp++];
		switch (id) {
		case SVC_PLAYER_MOVE: err = netmsgSvcPlayerMoveRead(b, nullptr); break;
		case SVC_CHR_MOVE: err = netmsgSvcChrMoveRead(b, nullptr); break;
		case SVC_PROP_RESYNC: err = netmsgSvcPropResyncRead(b, nullptr); break;
		default: err = 1;
		}
	}
	return err;
}

using Clock = std::chrono::steady_clock;

/* Arg 0: the moves of a tick; arg 1: with the state of the 128 objects,
 * which the server sends as a resync, not every tick. */
void BM_WorldTick8Players32Simulants128Objects(benchmark::State &state)
{
	const bool objects = state.range(0) != 0;
	World w;
	benchquiet::QuietStdout quiet; /* the resync reader logs each resync */
	static u8 mem[64 * 1024];
	static u8 raw[64 * 1024];
	double checkedNs = 0, rawNs = 0;
	u64 mallocs = 0;
	u32 bytes = 0;
	for (auto _ : state) {
		const u64 m0 = s_Mallocs.load();
		const auto t0 = Clock::now();
		g_NetMode = NETMODE_SERVER;
		g_NetLocalClient = &g_NetClients[NET_MAX_CLIENTS];
		netbuf b = {mem, sizeof(mem), 0, 0, 0};
		const u32 werr = writeTick(w, &b, objects);
		bytes = b.wp;
		/* The client that reads it is the one record no player uses. */
		g_NetMode = NETMODE_CLIENT;
		g_NetLocalClient = &g_NetClients[kPlayers];
		g_NetLocalClient->state = CLSTATE_GAME;
		netbufStartReadData(&b, mem, bytes);
		const u32 rerr = readTick(&b);
		benchmark::DoNotOptimize(w.props.data());
		const auto t1 = Clock::now();
		mallocs += s_Mallocs.load() - m0;
		const u8 *end = copyOut(w, raw, objects);
		benchmark::DoNotOptimize(raw);
		copyIn(w, raw, objects);
		benchmark::DoNotOptimize(w.props.data());
		const auto t2 = Clock::now();
		benchmark::DoNotOptimize(end);
		checkedNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
		rawNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count();
		if (werr || rerr) {
			state.SkipWithError("a message of the tick failed");
			break;
		}
	}
	g_NetMode = NETMODE_NONE;
	g_NetLocalClient = nullptr;
	const double n = (double)state.iterations();
	state.counters["ns_per_tick"] = checkedNs / n;
	state.counters["ref_ns_per_tick"] = rawNs / n;
	state.counters["ratio"] = rawNs > 0 ? checkedNs / rawNs : 0;
	state.counters["allocs_per_tick"] = kCountsMallocs ? (double)mallocs / n : -1; /* -1: not counted */
	state.counters["bytes_per_tick"] = bytes;
	state.counters["Bps_at_60Hz"] = bytes * 60.0;
	state.counters["share_of_131072"] = bytes * 60.0 / kRate;
	benchrow::row("world tick", "world tick, 8 players, 32 simulants, 128 objects", checkedNs / n, "ns", "unchecked memcpy of the same fields", rawNs / n, 3.0);
	benchrow::row("world tick bandwidth", "world tick bytes a second at 60 Hz", bytes * 60.0, "B/s", "the 131,072 B/s rate", kRate, 0.75);
	state.SetLabel("reference: unchecked memcpy of the same fields; goals ratio <= 3, 0 allocations, share <= 0.75");
}
BENCHMARK(BM_WorldTick8Players32Simulants128Objects)->Arg(0)->Arg(1);

} // namespace
