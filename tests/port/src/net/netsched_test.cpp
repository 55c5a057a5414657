// The send schedule: 600 ticks of a listen server in this process with two
// players, two simulants and an NPC, then co-op ticks and a client's frames.
// The world-state writers are recorded here (the link wraps the schedule's
// calls to them), so each call's tick and buffer are seen.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netsched.h"

namespace {

struct Call {
	u32 tick;
	u8 id;
	bool reliable;
	s32 who; /* client id of a player move, -1 else */
};

std::vector<Call> s_Calls;
u32 s_DirtyAt;

u32 s_record(netbuf *dst, u8 id, s32 who = -1)
{
	s_Calls.push_back({g_NetTick, id, dst == &g_NetMsgRel, who});
	return dst->error;
}

size_t count(u8 id, bool reliable, s32 who = -2)
{
	size_t n = 0;
	for (const Call &c : s_Calls) {
		n += c.id == id && c.reliable == reliable && (who == -2 || c.who == who);
	}
	return n;
}

std::vector<u32> ticksOf(u8 id, s32 who)
{
	std::vector<u32> out;
	for (const Call &c : s_Calls) {
		if (c.id == id && c.who == who) {
			out.push_back(c.tick * 2 + c.reliable);
		}
	}
	return out;
}

} // namespace

extern "C" {
u32 __wrap_netmsgClcMoveWrite(netbuf *dst) { return s_record(dst, CLC_MOVE); }
u32 __wrap_netmsgSvcPlayerMoveWrite(netbuf *dst, netclient *cl) { return s_record(dst, SVC_PLAYER_MOVE, (s32)cl->id); }
u32 __wrap_netmsgClcResyncReqWrite(netbuf *dst, u8 flags) { return s_record(dst, CLC_RESYNC_REQ, flags); }
u32 __wrap_netmsgSvcChrMoveWrite(netbuf *dst, struct chrdata *) { return s_record(dst, SVC_CHR_MOVE); }
u32 __wrap_netmsgSvcChrStateWrite(netbuf *dst, struct chrdata *) { return s_record(dst, SVC_CHR_STATE); }
u32 __wrap_netmsgSvcChrSyncWrite(netbuf *dst) { return s_record(dst, SVC_CHR_SYNC); }
u32 __wrap_netmsgSvcChrResyncWrite(netbuf *dst) { return s_record(dst, SVC_CHR_RESYNC); }
u32 __wrap_netmsgSvcNpcMoveWrite(netbuf *dst, struct chrdata *) { return s_record(dst, SVC_NPC_MOVE); }
u32 __wrap_netmsgSvcNpcStateWrite(netbuf *dst, struct chrdata *) { return s_record(dst, SVC_NPC_STATE); }
u32 __wrap_netmsgSvcNpcSyncWrite(netbuf *dst) { return s_record(dst, SVC_NPC_SYNC); }
u32 __wrap_netmsgSvcNpcResyncWrite(netbuf *dst) { return s_record(dst, SVC_NPC_RESYNC); }
u32 __wrap_netmsgSvcPropResyncWrite(netbuf *dst) { return s_record(dst, SVC_PROP_RESYNC); }
u32 __wrap_netmsgSvcPlayerScoresWrite(netbuf *dst) { return s_record(dst, SVC_PLAYER_SCORES); }
u32 __wrap_netmsgSvcObjStatusWrite(netbuf *dst, s32 index) { return s_record(dst, SVC_OBJ_STATUS, index); }
u32 __wrap_netmsgClcBotMoveWrite(netbuf *dst) { return s_record(dst, CLC_BOT_MOVE); }
void __wrap_netSendSpectateStateFrame(void) {}
s32 __wrap_netPropDirtyCheck(void) { return g_NetTick == s_DirtyAt; }
void __wrap_netPropSnapReset(void) {}
}

namespace {

/* A listen host (slot 0) and a remote player (slot 1) in game, two
 * simulants and one NPC in the character slots. */
struct World {
	prop props[4] = {};
	player *pl[2];
	chrdata *chrs;
	u8 brain[16] = {};

	World()
	{
		netClientResetAll();
		s_Calls.clear();
		s_DirtyAt = 0;
		g_NetMode = NETMODE_SERVER;
		g_NetMaxClients = 32;
		g_NetNumClients = 2;
		g_NetGameMode = 0;
		g_NetNextUpdate = 0;
		g_NetPendingResyncFlags = 0;
		g_Vars.mplayerisrunning = 1;
		for (s32 i = 0; i < 2; i++) {
			pl[i] = (player *)calloc(1, sizeof(player));
			pl[i]->prop = &props[i];
			pl[i]->crouchpos = 2;
			pl[i]->gunctrl.switchtoweaponnum = -1;
			pl[i]->isremote = i;
			g_Vars.players[i] = pl[i];
			netclient &cl = g_NetClients[i];
			cl.state = CLSTATE_GAME;
			cl.playernum = (u8)i;
			cl.player = pl[i];
		}
		g_NetLocalClient = &g_NetClients[0];
		chrs = (chrdata *)calloc(3, sizeof(chrdata));
		for (s32 i = 0; i < 3; i++) {
			chrs[i].prop = &props[2 + (i == 2)];
			chrs[i].aibot = i < 2 ? (struct aibot *)brain : nullptr;
		}
		props[3].type = PROPTYPE_CHR;
		g_ChrSlots = chrs;
		g_NumChrSlots = 3;
		netSendScheduleReset();
	}
	~World()
	{
		for (s32 i = 0; i < 2; i++) {
			g_Vars.players[i] = nullptr;
			free(pl[i]);
		}
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		free(chrs);
		g_Vars.mplayerisrunning = 0;
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetGameMode = 0;
		g_NetNumClients = 0;
		g_NetLocalClient = nullptr;
	}
	void run(u32 from, u32 to, void (*script)(World &, u32) = nullptr)
	{
		for (u32 t = from; t <= to; t++) {
			g_NetTick = t;
			if (script) {
				script(*this, t);
			}
			netbufStartWrite(&g_NetMsgRel);
			netbufStartWrite(&g_NetMsg);
			netSendSchedule();
		}
	}
};

} // namespace

TEST(NetSendSchedule, SixHundredServerTicksKeepEveryCadenceAndEachMoveRule)
{
	World w;
	s_DirtyAt = 240;
	LogMark log;
	w.run(1, 600, [](World &w, u32 t) {
		if (t == 200) {
			w.pl[1]->crouchpos = 1; /* bit 0x10: may be lost */
		} else if (t == 300) {
			w.pl[1]->gunctrl.switchtoweaponnum = 3; /* bit 0x80: must arrive */
		} else if (t == 400) {
			w.pl[1]->crouchpos = 2;
			g_NetClients[1].outmoveack = 400; /* already acknowledged: nothing to send */
		}
	});
	/* Simulants every update, states every 15th, checksum every 60th. */
	EXPECT_EQ(count(SVC_CHR_MOVE, false), 1200u);
	EXPECT_EQ(count(SVC_CHR_MOVE, true), 0u);
	EXPECT_EQ(count(SVC_CHR_STATE, true), 80u);
	EXPECT_EQ(count(SVC_CHR_SYNC, true), 10u);
	EXPECT_EQ(count(SVC_PLAYER_SCORES, true), 2u) << "ticks 300 and 600";
	EXPECT_EQ(count(SVC_PROP_RESYNC, true), 1u) << "the dirty check of tick 240";
	EXPECT_EQ(log.count("NET: sending prop resync to all clients"), 1u);
	EXPECT_EQ(count(SVC_NPC_MOVE, false) + count(SVC_NPC_STATE, true), 0u) << "no NPCs in a combat match";
	EXPECT_EQ(log.count("MATCH-TRACE: SVC_CHR_MOVE broadcast frame=60 bots="), 1u);
	EXPECT_EQ(log.count("MATCH-TRACE: SVC_CHR_MOVE broadcast frame="), 9u) << "60..540, the first 600 ticks";

	/* tick * 2 + reliable: the first move of each, then only changes, and the rest after a change that went
	 * unreliably once more, reliably (201). */
	EXPECT_EQ(ticksOf(SVC_PLAYER_MOVE, 0), (std::vector<u32>{1 * 2 + 1}));
	EXPECT_EQ(ticksOf(SVC_PLAYER_MOVE, 1), (std::vector<u32>{1 * 2 + 1, 200 * 2, 201 * 2 + 1, 300 * 2 + 1}));
	EXPECT_EQ(g_NetClients[1].outmove[0].weaponnum, 3);
	EXPECT_EQ(g_NetNextUpdate, 601u);
}

TEST(NetSendSchedule, CoopNpcsAndPendingResyncsThenAClientsMovesAndRequests)
{
	World w;
	g_NetGameMode = 1;
	g_NetPendingResyncFlags = 0x0F;
	LogMark log;
	w.run(601, 720);
	EXPECT_EQ(count(SVC_NPC_MOVE, false), 40u) << "every 3rd tick";
	EXPECT_EQ(count(SVC_NPC_STATE, true), 4u) << "every 30th";
	EXPECT_EQ(count(SVC_NPC_SYNC, true), 1u) << "tick 720";
	EXPECT_EQ(log.count("NET: starting NPC broadcast with 1 npcs"), 1u);
	for (u8 id : {SVC_CHR_RESYNC, SVC_PROP_RESYNC, SVC_NPC_RESYNC}) {
		EXPECT_EQ(count(id, true), 1u) << (int)id;
	}
	EXPECT_EQ(count(SVC_PLAYER_SCORES, true), 1u) << "the score resync; no multiple of 300 in 601..720";
	EXPECT_EQ(g_NetPendingResyncFlags, 0);
	EXPECT_EQ(log.count("NET: sending npc resync to all clients (1 npcs)"), 1u);

	/* A client: no move before tick 101, then its own move; requests go reliably. */
	s_Calls.clear();
	g_NetMode = NETMODE_CLIENT;
	g_NetLocalClient = &g_NetClients[1];
	memset(g_NetLocalClient->outmove, 0, sizeof(g_NetLocalClient->outmove));
	g_NetNextUpdate = 0;
	g_NetPendingResyncReqFlags = 0x05;
	w.run(99, 102);
	EXPECT_EQ(count(CLC_MOVE, true), 1u) << "tick 101, nothing sent before";
	EXPECT_EQ(count(CLC_MOVE, false), 0u);
	EXPECT_EQ(count(CLC_RESYNC_REQ, true), 1u);
	EXPECT_EQ(g_NetPendingResyncReqFlags, 0);
	EXPECT_EQ(count(SVC_CHR_MOVE, false), 0u) << "a client sends no world state";
}

TEST(NetSendSchedule, AForcedMoveGoesReliablyWhileItIsOutstanding)
{
	World w;
	w.run(1, 2);
	w.pl[1]->ucmd = 0x20000000;
	LogMark log;
	w.run(3, 5);
	EXPECT_EQ(log.count("NET: forcing client 1 to move at tick 3"), 1u);
	EXPECT_EQ(g_NetClients[1].forcetick, 3u);
	EXPECT_EQ(ticksOf(SVC_PLAYER_MOVE, 1), (std::vector<u32>{1 * 2 + 1, 3 * 2 + 1, 4 * 2 + 1, 5 * 2 + 1}));
}

/* A player who walks (the position changes every tick, each move unreliable) and stops: the first move at rest goes
 * once more, reliably, and then nothing while the player stands; the same for a client's own moves. A lost last step
 * of the walk would leave every copy short of the player for as long as it stands. */
TEST(NetSendSchedule, TheFirstMoveAtRestAfterAWalkGoesReliablyOnce)
{
	World w;
	w.run(1, 40, [](World &w, u32 t) {
		if (t >= 10 && t <= 13) {
			w.pl[1]->prop->pos.x = (f32)t;
		}
	});
	EXPECT_EQ(ticksOf(SVC_PLAYER_MOVE, 1),
		(std::vector<u32>{1 * 2 + 1, 10 * 2, 11 * 2, 12 * 2, 13 * 2, 14 * 2 + 1}));
	EXPECT_EQ(g_NetClients[1].outmove[0].pos.x, 13.0f);

	/* A client's walk from tick 110 to 112: the rest goes at 113. */
	s_Calls.clear();
	g_NetMode = NETMODE_CLIENT;
	g_NetLocalClient = &g_NetClients[1];
	memset(g_NetLocalClient->outmove, 0, sizeof(g_NetLocalClient->outmove));
	g_NetNextUpdate = 0;
	w.run(101, 130, [](World &w, u32 t) {
		if (t >= 110 && t <= 112) {
			w.pl[1]->prop->pos.z = (f32)t;
		}
	});
	EXPECT_EQ(count(CLC_MOVE, false), 3u) << "ticks 110 to 112";
	EXPECT_EQ(count(CLC_MOVE, true), 2u) << "the first move at 101 and the rest at 113";
}
