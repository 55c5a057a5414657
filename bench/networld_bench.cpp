// One tick of world replication: the server writes the moves of 8 players
// and 32 simulants, and (second case) the state of 128 synced objects
// (lifts) as the resync carries it, into one buffer, and a client reads
// them back into its world through the real readers.
// Beside it, in the same run, an unchecked copy of the same fields (plain
// memcpy out of the world and back in). Prints both times, the ratio (the
// goal is at most 3) and the allocations per tick (the goal is none).
//
// Then the bytes: twenty seconds of the real send schedule on a server with
// 8 players, 32 simulants and 128 synced objects, scripted by tick (players
// walk, strafe, turn, fire and rest as the load test's script; simulants
// run, turn, and stand to shoot; an object changes one field every half
// second without an event; a player reconnects halfway, which resyncs
// everything). Every byte the schedule hands the shared buffers reaches
// every client, so their sum a second is what one client is sent (ENet's
// headers aside): printed per message kind and against the per-client rate
// the server allows (131,072 B/s; the goal is at most 75 %). Beside it, as
// counters, the least the message formats allow when all 40 movers move
// every tick.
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
#include "netmsg.h"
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

/* What the schedule hands the shared buffers, by message kind: the bench's
 * link sends the schedule's flushes here (nothing leaves the process) and
 * notes where each message starts. */
namespace {
bool s_Counting = false;
struct Note {
	const u8 *data;
	u32 off;
	u8 id;
};
std::vector<Note> s_Notes;
u64 s_KindBytes[256];
u64 s_FlushedBytes = 0;

void s_takeBuffer(netbuf &b)
{
	u32 end = b.wp;
	for (size_t i = s_Notes.size(); i-- > 0;) {
		const Note &n = s_Notes[i];
		if (n.data != b.data || n.off >= end) {
			continue;
		}
		s_KindBytes[n.id] += end - n.off;
		end = n.off;
	}
	s_FlushedBytes += b.wp;
	netbufStartWrite(&b);
}
} // namespace

extern "C" u32 __real_netmsgWriteId(netbuf *dst, u8 id);
extern "C" u32 __wrap_netmsgWriteId(netbuf *dst, u8 id)
{
	if (s_Counting) {
		s_Notes.push_back({dst->data, dst->wp, id});
	}
	return __real_netmsgWriteId(dst, id);
}

extern "C" void __wrap_netFlushSendBuffers(void)
{
	s_takeBuffer(g_NetMsgRel);
	s_takeBuffer(g_NetMsg);
	s_Notes.clear();
}

namespace {

constexpr int kPlayers = 8, kSims = 32, kObjs = 128;
constexpr int kProps = kPlayers + kSims + kObjs;
constexpr double kRate = 131072.0;

/* The props as the game's active list, each with its sync id, `spacing` apart along a diagonal over eight rooms. */
void linkProps(std::vector<prop> &props, f32 spacing)
{
	g_Vars.props = props.data();
	g_Vars.maxprops = (s32)props.size();
	g_Vars.activeprops = nullptr;
	for (int i = (int)props.size() - 1; i >= 0; i--) {
		prop &p = props[i];
		p.syncid = (u32)i + 1;
		p.pos = {(f32)i * spacing, 10.0f, (f32)-i * spacing};
		p.rooms[0] = (RoomNum)(i % 8);
		p.rooms[1] = -1;
		p.next = g_Vars.activeprops;
		g_Vars.activeprops = &p;
	}
}

/* The simulants on the props after the players', each with a gun and the match's simulant list. */
void linkSimulants(std::vector<prop> &props, std::vector<chrdata> &chrs, std::vector<aibot> &brains)
{
	for (int i = 0; i < kSims; i++) {
		prop &p = props[kPlayers + i];
		p.type = PROPTYPE_CHR;
		p.chr = &chrs[i];
		chrs[i].prop = &p;
		chrs[i].target = -1;
		chrs[i].maxdamage = 8;
		chrs[i].aibot = &brains[i];
		brains[i].weaponnum = 1;
		g_MpBotChrPtrs[i] = &chrs[i];
	}
	g_BotCount = kSims;
}

struct World {
	std::vector<prop> props = std::vector<prop>(kProps);
	std::vector<chrdata> chrs = std::vector<chrdata>(kSims);
	std::vector<aibot> brains = std::vector<aibot>(kSims);
	std::vector<liftobj> lifts = std::vector<liftobj>(kObjs);
	std::vector<player> players = std::vector<player>(kPlayers);

	World()
	{
		netClientResetAll();
		linkProps(props, 1.0f);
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
		linkSimulants(props, chrs, brains);
		for (aibot &b : brains) {
			b.speedmultforwards = 0.5f;
		}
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
		/* Every move whole, as after a change of every field: the copy beside it moves them all. */
		netChrMoveSentReset();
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
	benchrow::row("world tick", "world tick, 8 players, 32 simulants, 128 objects", checkedNs / n, "ns", "unchecked memcpy of the same fields", rawNs / n, 3.0);
	state.SetLabel("reference: unchecked memcpy of the same fields; goals ratio <= 3, 0 allocations");
}
BENCHMARK(BM_WorldTick8Players32Simulants128Objects)->Arg(0)->Arg(1);

/* Twenty seconds of the send schedule on a scripted world (see the top). */
struct Match {
	static constexpr int kLifts = 64, kGuns = 32, kGlass = 32;
	static constexpr int kObjs = kLifts + kGuns + kGlass;
	static constexpr int kProps = kPlayers + kSims + kObjs;
	std::vector<prop> props = std::vector<prop>(kProps);
	std::vector<chrdata> chrs = std::vector<chrdata>(kSims);
	std::vector<aibot> brains = std::vector<aibot>(kSims);
	std::vector<liftobj> lifts = std::vector<liftobj>(kLifts);
	std::vector<autogunobj> guns = std::vector<autogunobj>(kGuns);
	std::vector<glassobj> glass = std::vector<glassobj>(kGlass);
	std::vector<player> players = std::vector<player>(kPlayers);
	bool everyMover;

	explicit Match(bool all) : everyMover(all)
	{
		netClientResetAll();
		netMoveSyncReset();
		netPropSnapReset();
		linkProps(props, 40.0f);
		for (int i = 0; i < kPlayers; i++) {
			prop &p = props[i];
			p.type = PROPTYPE_PLAYER;
			player &pl = players[i];
			pl.prop = &p;
			pl.crouchpos = 2;
			pl.gunctrl.switchtoweaponnum = -1;
			pl.isremote = i != 0;
			g_Vars.players[i] = &pl;
			netclient &cl = g_NetClients[i];
			cl.state = CLSTATE_GAME;
			cl.playernum = (u8)i;
			cl.player = &pl;
		}
		linkSimulants(props, chrs, brains);
		for (chrdata &c : chrs) {
			c.surface_up[1] = 1.0f;
		}
		g_ChrSlots = chrs.data();
		g_NumChrSlots = kSims;
		for (int i = 0; i < kObjs; i++) {
			prop &p = props[kPlayers + kSims + i];
			p.type = PROPTYPE_OBJ;
			defaultobj *obj = i < kLifts ? &lifts[i].base
				: i < kLifts + kGuns ? &guns[i - kLifts].base : &glass[i - kLifts - kGuns].base;
			obj->type = i < kLifts ? OBJTYPE_LIFT : i < kLifts + kGuns ? OBJTYPE_AUTOGUN : OBJTYPE_GLASS;
			obj->prop = &p;
			p.obj = obj;
		}
		g_Vars.roomcount = 8;
		g_Vars.mplayerisrunning = 1;
		netSyncIdMapRebuild();
		g_NetMode = NETMODE_SERVER;
		g_NetLocalClient = &g_NetClients[0];
		g_NetMaxClients = kPlayers;
		g_NetNumClients = kPlayers;
		g_NetGameMode = 0;
		g_NetNextUpdate = 0;
		netSendScheduleReset();
	}
	~Match()
	{
		for (int i = 0; i < kPlayers; i++) {
			g_Vars.players[i] = nullptr;
		}
		for (int i = 0; i < kSims; i++) {
			g_MpBotChrPtrs[i] = nullptr;
		}
		g_BotCount = 0;
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		g_Vars.activeprops = nullptr;
		netSyncIdMapClear();
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetNumClients = 0;
		g_NetLocalClient = nullptr;
	}

	/* A player's 9 s round, as the load test scripts it: forward 2 s, strafe 1.5 s, a turn, a 2.5 s burst standing,
	 * back 2 s, rest. */
	void playPlayer(int i, u32 t)
	{
		player &pl = players[i];
		const u32 c = (t + (u32)i * 67) % 540;
		pl.ucmd = 0;
		pl.speedforwards = pl.speedsideways = 0;
		if (everyMover || c < 120) {
			pl.speedforwards = 1;
			pl.prop->pos.z += 4.5f;
		} else if (c < 210) {
			pl.speedsideways = i % 2 ? 1.0f : -1.0f;
			pl.prop->pos.x += i % 2 ? 4.5f : -4.5f;
		} else if (c < 228) {
			pl.vv_theta += i % 2 ? 5.0f : -5.0f;
		} else if (c < 378) {
			pl.ucmd = 0x01;
		} else if (c < 498) {
			pl.speedforwards = -1;
			pl.prop->pos.z -= 4.5f;
		}
		if (everyMover) {
			pl.vv_theta += 1.0f;
		}
	}

	/* A simulant's 4 s round: run 2.5 s (another room every 100 ticks), turn while running for half a second,
	 * stand and shoot for a second. */
	void playSimulant(int i, u32 t)
	{
		chrdata &c = chrs[i];
		const u32 k = (t + (u32)i * 7) % 240;
		if (everyMover || k < 180) {
			c.prop->pos.x += 3.0f;
			c.myaction = 1;
			brains[i].speedmultforwards = 1.0f;
			brains[i].speedtheta = 0;
			if (!everyMover && k >= 150) {
				brains[i].speedtheta = 0.05f;
				brains[i].lookangle += 0.05f;
			}
			if (!everyMover && (t + (u32)i * 7) % 100 == 0) {
				c.prop->rooms[0] = (RoomNum)((c.prop->rooms[0] + 1) % 8);
			}
		} else {
			c.myaction = 2;
			brains[i].speedmultforwards = 0;
			brains[i].speedtheta = 0;
		}
	}

	void play(u32 t)
	{
		for (int i = 0; i < kPlayers; i++) {
			playPlayer(i, t);
		}
		for (int i = 0; i < kSims; i++) {
			playSimulant(i, t);
		}
		/* One object every half second changes a field no event told clients about. */
		if (!everyMover && t % 30 == 0) {
			const int o = (int)(t / 30) % kObjs;
			defaultobj *obj = props[kPlayers + kSims + o].obj;
			if (t % 60 == 0) {
				obj->damage = (s16)(obj->damage + 1);
			} else {
				obj->hidden ^= 0x100;
			}
		}
	}
};

void BM_WorldReplication8Players32Simulants128Objects(benchmark::State &state)
{
	const bool all = state.range(0) != 0;
	constexpr u32 kFrom = 1000, kTicks = 1200;
	benchquiet::QuietStdout quiet; /* the schedule logs each resync */
	double perSecond = 0;
	u64 kinds[256] = {};
	for (auto _ : state) {
		Match m(all);
		memset(s_KindBytes, 0, sizeof(s_KindBytes));
		s_FlushedBytes = 0;
		s_Notes.clear();
		s_Counting = true;
		netbufStartWrite(&g_NetMsgRel);
		netbufStartWrite(&g_NetMsg);
		for (u32 t = kFrom; t < kFrom + kTicks; t++) {
			g_NetTick = t;
			if (t == kFrom + kTicks / 2) {
				g_NetPendingResyncFlags |= 0x07; /* a preserved player reconnects */
			}
			m.play(t);
			netSendSchedule();
			__wrap_netFlushSendBuffers(); /* what netEndFrame flushes after the schedule */
		}
		s_Counting = false;
		perSecond = (double)s_FlushedBytes * 60.0 / kTicks;
		memcpy(kinds, s_KindBytes, sizeof(kinds));
	}
	struct Kind {
		const char *name;
		u8 id;
	} names[] = {{"SVC_PLAYER_MOVE", SVC_PLAYER_MOVE}, {"SVC_CHR_MOVE", SVC_CHR_MOVE},
		{"SVC_CHR_STATE", SVC_CHR_STATE}, {"SVC_CHR_SYNC", SVC_CHR_SYNC}, {"SVC_CHR_RESYNC", SVC_CHR_RESYNC},
		{"SVC_PROP_RESYNC", SVC_PROP_RESYNC}, {"SVC_PLAYER_SCORES", SVC_PLAYER_SCORES}};
	u64 named = 0;
	for (const Kind &k : names) {
		state.counters[std::string(k.name) + "_Bps"] = (double)kinds[k.id] * 60.0 / kTicks;
		named += kinds[k.id];
	}
	u64 total = 0;
	for (u64 v : kinds) {
		total += v;
	}
	state.counters["other_Bps"] = (double)(total - named) * 60.0 / kTicks;
	state.counters["Bps_per_client"] = perSecond;
	state.counters["share_of_131072"] = perSecond / kRate;
	if (all) {
		state.SetLabel("the least the formats allow: all 40 movers move every tick, no object changes");
	} else {
		benchrow::row("world tick bandwidth",
			"world replication a client is sent a second, 8 players, 32 simulants, 128 objects, scripted match",
			perSecond, "B/s", "the 131,072 B/s per-client rate", kRate, 0.75);
		state.SetLabel("a scripted 20 s of the send schedule; goal share <= 0.75");
	}
}
BENCHMARK(BM_WorldReplication8Players32Simulants128Objects)->Arg(0)->Arg(1)->Iterations(1);

} // namespace
