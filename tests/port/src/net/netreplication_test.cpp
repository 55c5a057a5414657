// World replication that sends only what changed, against a stream of full
// messages: a server world and two client worlds in this process (each
// bound to the globals in turn). One client reads what the server's writers
// send now, the other the whole messages they used to send every time; at
// every tick both must hold the same world. Simulants change a field at a
// time, stand still, lose a move, join late; and the simulant authority's
// own tick moves its copies between the server's moves.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "netmsg_move.h"
#include "netplayers.h"
#include "netsched.h"
#include "netsync.h"

namespace {

constexpr int kSims = 2, kObjs = 4, kProps = kSims + kObjs;

/* Props 0 and 1 are simulants; 2 and 3 lifts, 4 an autogun, 5 glass. Ids are index + 1. */
struct Side {
	prop props[kProps] = {};
	chrdata chrs[kSims] = {};
	aibot brains[kSims] = {};
	liftobj lifts[2] = {};
	autogunobj gun = {};
	glassobj glass = {};

	Side()
	{
		for (int i = 0; i < kProps; i++) {
			prop &p = props[i];
			p.syncid = (u32)i + 1;
			p.pos = {(f32)i * 100, 0, 0};
			p.rooms[0] = (RoomNum)i;
			p.rooms[1] = -1;
			p.next = i + 1 < kProps ? &props[i + 1] : nullptr;
		}
		for (int i = 0; i < kSims; i++) {
			props[i].type = PROPTYPE_CHR;
			props[i].chr = &chrs[i];
			chrs[i].prop = &props[i];
			chrs[i].target = -1;
			chrs[i].aibot = &brains[i];
			chrs[i].surface_up[1] = 1;
			brains[i].weaponnum = 1;
		}
		defaultobj *objs[kObjs] = {&lifts[0].base, &lifts[1].base, &gun.base, &glass.base};
		const u8 types[kObjs] = {OBJTYPE_LIFT, OBJTYPE_LIFT, OBJTYPE_AUTOGUN, OBJTYPE_GLASS};
		for (int i = 0; i < kObjs; i++) {
			prop &p = props[kSims + i];
			p.type = PROPTYPE_OBJ;
			p.obj = objs[i];
			objs[i]->type = types[i];
			objs[i]->prop = &p;
		}
	}
	void bind(bool server, u8 state = CLSTATE_GAME)
	{
		g_Vars.props = props;
		g_Vars.maxprops = kProps;
		g_Vars.activeprops = &props[0];
		g_Vars.roomcount = 0;
		for (int i = 0; i < kSims; i++) {
			g_MpBotChrPtrs[i] = &chrs[i];
		}
		g_BotCount = kSims;
		g_ChrSlots = chrs;
		g_NumChrSlots = kSims;
		netSyncIdMapRebuild();
		g_NetMode = server ? NETMODE_SERVER : NETMODE_CLIENT;
		g_NetLocalClient = &g_NetClients[server ? 0 : 1];
		g_NetClients[1].state = state;
	}
};

struct Net {
	Side server, delta, full;
	u8 dmem[8192], fmem[8192];
	netbuf d = {}, f = {};
	u32 deltaBytes = 0, fullBytes = 0;

	Net()
	{
		netClientResetAll();
		netMoveSyncReset();
		netPropSnapReset();
		g_NetTick = 1000;
		netbufStartReadData(&d, dmem, 0);
		d.size = sizeof(dmem);
		netbufStartReadData(&f, fmem, 0);
		f.size = sizeof(fmem);
	}
	~Net()
	{
		for (int i = 0; i < kSims; i++) {
			g_MpBotChrPtrs[i] = nullptr;
		}
		g_BotCount = 0;
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		g_Vars.activeprops = nullptr;
		netSyncIdMapClear();
		netPropSnapReset();
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
		g_NetTick = 0;
	}
	void start()
	{
		netbufStartWrite(&d);
		netbufStartWrite(&f);
		server.bind(true);
	}
	/* Reads one side's messages back to back; returns the first error. */
	static u32 readAll(Side &side, netbuf &b, u8 state)
	{
		side.bind(false, state);
		netbuf in = {};
		netbufStartReadData(&in, b.data, b.wp);
		u32 err = 0;
		while (!err && netbufReadLeft(&in) > 0) {
			const u8 id = netbufReadU8(&in);
			err = id == SVC_CHR_MOVE ? netmsgSvcChrMoveRead(&in, nullptr)
				: id == SVC_PROP_RESYNC ? netmsgSvcPropResyncRead(&in, nullptr)
				: id == SVC_CHR_RESYNC ? netmsgSvcChrResyncRead(&in, nullptr) : 1;
		}
		return err;
	}
	void deliver(bool loseDelta = false, u8 deltaState = CLSTATE_GAME)
	{
		deltaBytes += d.wp;
		fullBytes += f.wp;
		if (!loseDelta) {
			EXPECT_EQ(readAll(delta, d, deltaState), 0u);
		}
		EXPECT_EQ(readAll(full, f, CLSTATE_GAME), 0u);
	}
};

/* Every simulant field a move or resync carries, as bits, for one side. */
std::vector<u8> simulantState(const Side &s)
{
	std::vector<u8> out;
	auto add = [&](const void *p, size_t n) { out.insert(out.end(), (const u8 *)p, (const u8 *)p + n); };
	for (int i = 0; i < kSims; i++) {
		const chrdata &c = s.chrs[i];
		add(&c.prop->pos, sizeof(coord));
		add(&c.prevpos, sizeof(coord));
		add(c.prop->rooms, sizeof(c.prop->rooms));
		add(&s.brains[i].lookangle, sizeof(f32));
		add(&s.brains[i].speedmultforwards, sizeof(f32));
		add(&s.brains[i].speedmultsideways, sizeof(f32));
		add(&s.brains[i].speedtheta, sizeof(f32));
		add(&c.myaction, sizeof(c.myaction));
		add(&c.actiontype, sizeof(c.actiontype));
		add(c.surface_up, sizeof(c.surface_up));
	}
	return out;
}

} // namespace

/* Ticks 1..60 of two simulants: each case changes the server's simulants by tick (k is the tick counted from 1),
 * may lose the changed writer's message of one tick, or keep its client out of the game until a tick. At every tick
 * the client of the changed writer holds what the client of full moves holds, except after a loss or before the
 * join, where it must hold it again within two refreshes (the first brings the position, the second the previous
 * position a move leaves behind). The changed writer sends at most the bytes the full one
 * does, and far fewer for simulants that stand. */
TEST(NetReplication, SimulantMovesOfOnlyWhatChangedLeaveTheClientAsFullMovesDo)
{
	struct Case {
		const char *name;
		std::function<void(Side &, u32)> play;
		u32 lose, join;
		double mostShare; /* the changed writer's bytes over the full writer's, at most */
	} cases[] = {
		{"standing still", [](Side &, u32) {}, 0, 0, 0.25},
		{"a walk, then rest",
			[](Side &s, u32 k) {
				if (k >= 5 && k <= 12) {
					s.props[0].pos.x += 3;
				}
			},
			0, 0, 0.5},
		{"one field at a time",
			[](Side &s, u32 k) {
				switch (k) {
				case 3: s.props[1].pos.z = 7; break;
				case 6: s.brains[1].speedmultsideways = 0.5f; break;
				case 9: s.chrs[1].myaction = 3; break;
				case 12: s.chrs[1].actiontype = 1; break;
				case 15: s.chrs[1].surface_up[0] = 0.25f; break;
				case 18: s.brains[1].lookangle = 1.5f; break;
				case 21: s.props[1].rooms[0] = 4; break;
				case 24: s.props[1].rooms[1] = 5, s.props[1].rooms[2] = -1; break;
				case 27: s.props[1].rooms[1] = -1; break;
				}
			},
			0, 0, 0.5},
		{"turning while running",
			[](Side &s, u32 k) {
				s.props[0].pos.x += 2;
				s.brains[0].lookangle = (f32)k * 0.01f;
				s.props[1].pos.z -= 2;
			},
			0, 0, 1.0},
		{"the last step of a walk is lost",
			[](Side &s, u32 k) {
				if (k >= 5 && k <= 20) {
					s.props[0].pos.x += 3;
				}
			},
			20, 0, 0.6},
		{"a client that joins late",
			[](Side &s, u32 k) {
				if (k <= 10) {
					s.props[1].pos.x -= 3;
					s.brains[1].lookangle = (f32)k;
				}
			},
			0, 25, 0.5},
	};
	for (const Case &c : cases) {
		Net n;
		const u32 refresh = NET_CHR_MOVE_REFRESH_TICKS;
		for (u32 k = 1; k <= 60; k++) {
			g_NetTick = 1000 + k;
			n.start();
			c.play(n.server, k);
			for (int i = 0; i < kSims; i++) {
				netmsgSvcChrMoveWrite(&n.d, &n.server.chrs[i]);
				netmsgSvcChrMoveWriteFlags(&n.f, &n.server.chrs[i], 0x03);
			}
			n.deliver(k == c.lose, c.join && k < c.join ? CLSTATE_LOBBY : CLSTATE_GAME);
			if ((c.lose && k >= c.lose && k < c.lose + 2 * refresh) || (c.join && k < c.join + 2 * refresh)) {
				continue; /* out of the game, or catching up */
			}
			ASSERT_EQ(simulantState(n.delta), simulantState(n.full)) << c.name << ", tick " << k;
		}
		EXPECT_LE(n.deltaBytes, (u32)(n.fullBytes * c.mostShare)) << c.name;
		for (int i = 0; i < kSims; i++) {
			EXPECT_EQ(memcmp(&n.full.props[i].pos, &n.server.props[i].pos, sizeof(coord)), 0) << c.name << " " << i;
		}
	}
}

/* The simulant authority runs its own simulant tick between the server's moves, and the server's tick goes on from
 * the server's own state (it takes the authority's report, then moves on from its own simulant): ten seconds of
 * two simulants that walk and stand by turns, each on its own rhythm, through the real writers and readers at
 * every tick: the authority reports (CLC_BOT_MOVE), the server reads it, ticks, and writes its moves to the
 * authority and to a plain client. After every delivery both clients hold each simulant exactly where the server
 * does, whatever the authority's tick did to its copies since the last move. An authority whose tick leaves its
 * copies where it was given them costs far fewer bytes than full moves; one whose tick wanders them off costs a
 * move every tick. */
TEST(NetReplication, EveryClientHoldsTheServersSimulantsWhereverTheAuthoritysTickTookThem)
{
	struct Case {
		const char *name;
		coord wander; /* what the authority's own tick adds to each copy */
		double mostShare;
	} cases[] = {
		{"an authority that leaves its copies", {0, 0, 0}, 0.5},
		{"an authority that walks its copies off", {1.5f, 0, -0.5f}, 1.0},
		/* Farther than a report may move a simulant: refused, and still answered. */
		{"an authority that leaps its copies away", {700, 0, 0}, 1.0},
	};
	for (const Case &c : cases) {
		Net n; /* delta: the authority (client 1); full: a plain client reading the same moves */
		u8 amem[1024];
		netbuf a = {};
		netbufStartReadData(&a, amem, 0);
		a.size = sizeof(amem);
		struct Authority {
			Authority() { g_NetBotAuthorityClientId = 1; }
			~Authority() { g_NetBotAuthorityClientId = 0xFF; }
		} authority;
		coord truth[kSims];
		for (int i = 0; i < kSims; i++) {
			truth[i] = n.server.props[i].pos;
		}
		u32 moves = 0, stood = 0;
		for (u32 k = 1; k <= 600; k++) {
			g_NetTick = 1000 + k;
			/* The authority's report of its copies, read by the server. */
			n.delta.bind(false);
			netbufStartWrite(&a);
			ASSERT_EQ(netmsgClcBotMoveWrite(&a), 0u);
			n.start();
			{
				netbuf in = {};
				netbufStartReadData(&in, a.data, a.wp);
				ASSERT_EQ(netbufReadU8(&in), (u8)CLC_BOT_MOVE);
				ASSERT_EQ(netmsgClcBotMoveRead(&in, &g_NetClients[1]), 0u) << c.name << ", tick " << k;
			}
			/* The server's tick: sim 0 walks 50 ticks and stands 70, sim 1 walks 23 and stands 90. */
			for (int i = 0; i < kSims; i++) {
				const u32 walk = i ? 23 : 50, period = walk + (i ? 90 : 70);
				if (k % period < walk) {
					truth[i].x += 2.5f;
					truth[i].z += i ? 1.0f : -1.0f;
				} else {
					stood++;
				}
				n.server.props[i].pos = truth[i];
			}
			for (int i = 0; i < kSims; i++) {
				const u32 before = n.d.wp;
				netmsgSvcChrMoveWrite(&n.d, &n.server.chrs[i]);
				netmsgSvcChrMoveWriteFlags(&n.f, &n.server.chrs[i], 0x03);
				moves += n.d.wp != before;
			}
			n.deltaBytes += n.d.wp;
			n.fullBytes += n.f.wp;
			ASSERT_EQ(Net::readAll(n.delta, n.d, CLSTATE_GAME), 0u);
			ASSERT_EQ(Net::readAll(n.full, n.d, CLSTATE_GAME), 0u);
			for (int i = 0; i < kSims; i++) {
				for (const Side *s : {&n.delta, &n.full}) {
					ASSERT_EQ(memcmp(&s->props[i].pos, &truth[i], sizeof(coord)), 0)
						<< c.name << ", tick " << k << ", sim " << i << (s == &n.delta ? " on the authority" : "")
						<< ": " << s->props[i].pos.x << "," << s->props[i].pos.z << " against " << truth[i].x << ","
						<< truth[i].z;
				}
			}
			/* The authority's own tick between moves. */
			for (int i = 0; i < kSims; i++) {
				n.delta.props[i].pos.x += c.wander.x;
				n.delta.props[i].pos.y += c.wander.y;
				n.delta.props[i].pos.z += c.wander.z;
			}
		}
		ASSERT_GT(stood, 600u) << "both stand for most of the stretch";
		EXPECT_LE(n.deltaBytes, (u32)(n.fullBytes * c.mostShare)) << c.name;
		if (c.mostShare >= 1.0) {
			EXPECT_EQ(moves, 600u * kSims) << c.name;
		}
	}
}

namespace {

/* A character model per simulant of a side: a character root node whose per-instance record holds the root position
 * the character tick goes on from. */
struct Roots {
	modelrodata ro = {};
	modelnode node = {};
	modeldef def = {};
	model models[kSims] = {};
	u32 rw[kSims][sizeof(modelrwdata_chrinfo) / sizeof(u32) + 1] = {};

	explicit Roots(Side &s)
	{
		ro.chrinfo.rwdataindex = 0;
		node.type = MODELNODETYPE_CHRINFO;
		node.rodata = &ro;
		def.rootnode = &node;
		for (int i = 0; i < kSims; i++) {
			models[i].definition = &def;
			models[i].rwdatas = rw[i];
			s.chrs[i].model = &models[i];
			modelSetRootPosition(&models[i], &s.props[i].pos);
		}
	}
	coord root(int i)
	{
		coord c;
		modelGetRootPosition(&models[i], &c);
		return c;
	}
	/* A character tick's movement: from the root, by the step, the prop following the root. */
	void tick(Side &s, int i, const coord &step)
	{
		coord c = root(i);
		c.x += step.x;
		c.y += step.y;
		c.z += step.z;
		modelSetRootPosition(&models[i], &c);
		s.props[i].pos = c;
	}
};

bool same(const coord &a, const coord &b)
{
	return memcmp(&a, &b, sizeof(coord)) == 0;
}

} // namespace

/* The simulant authority drives the simulants: between messages its own tick moves them on from where that tick
 * left them, and it reports them every frame. The server takes each report into what its own tick goes on from (the
 * character's model root), so its tick moves on from the authority's simulant, not from the one it had: ten seconds
 * of two simulants that walk and stand by turns, through the real writers and readers every frame. After each report
 * the server holds every simulant exactly where the authority does, root and prop; after the server's tick it stands
 * exactly one server step from there; a plain client holds the server's; and the server's moves coming back never pull
 * the authority's simulants off the path its own tick gives them. */
TEST(NetReplication, TheServersTickGoesOnFromWhereTheSimulantAuthorityReportedItsSimulants)
{
	struct Case {
		const char *name;
		coord serverStep; /* what the server's own tick adds between reports */
	} cases[] = {
		{"a server whose tick leaves the simulants", {0, 0, 0}},
		{"a server whose tick walks them its own way", {-1.25f, 0, 2.0f}},
	};
	for (const Case &c : cases) {
		Net n; /* delta: the authority (client 1); full: a plain client */
		Roots serverRoots(n.server), authRoots(n.delta);
		u8 amem[1024];
		netbuf a = {};
		netbufStartReadData(&a, amem, 0);
		a.size = sizeof(amem);
		struct Authority {
			Authority() { g_NetBotAuthorityClientId = 1; }
			~Authority() { g_NetBotAuthorityClientId = 0xFF; }
		} authority;
		coord path[kSims]; /* where the authority's tick alone takes each simulant */
		for (int i = 0; i < kSims; i++) {
			path[i] = n.delta.props[i].pos;
		}
		for (u32 k = 1; k <= 600; k++) {
			g_NetTick = 1000 + k;
			/* The authority's tick: sim 0 walks 50 ticks and stands 70, sim 1 walks 23 and stands 90. */
			n.delta.bind(false);
			for (int i = 0; i < kSims; i++) {
				const u32 walk = i ? 23 : 50, period = walk + (i ? 90 : 70);
				const coord step = k % period < walk ? coord{2.5f, 0, i ? 1.0f : -1.0f} : coord{0, 0, 0};
				authRoots.tick(n.delta, i, step);
				path[i].x += step.x;
				path[i].y += step.y;
				path[i].z += step.z;
				ASSERT_TRUE(same(n.delta.props[i].pos, path[i]))
					<< c.name << ", tick " << k << ", sim " << i << ": the authority was pulled off its own path to "
					<< n.delta.props[i].pos.x << "," << n.delta.props[i].pos.z << " from " << path[i].x << ","
					<< path[i].z;
			}
			netbufStartWrite(&a);
			ASSERT_EQ(netmsgClcBotMoveWrite(&a), 0u);
			n.start();
			{
				netbuf in = {};
				netbufStartReadData(&in, a.data, a.wp);
				ASSERT_EQ(netbufReadU8(&in), (u8)CLC_BOT_MOVE);
				ASSERT_EQ(netmsgClcBotMoveRead(&in, &g_NetClients[1]), 0u) << c.name << ", tick " << k;
			}
			for (int i = 0; i < kSims; i++) {
				ASSERT_TRUE(same(n.server.props[i].pos, path[i]) && same(serverRoots.root(i), path[i]))
					<< c.name << ", tick " << k << ", sim " << i << ": the server holds " << n.server.props[i].pos.x
					<< "," << n.server.props[i].pos.z << " (root " << serverRoots.root(i).x << ","
					<< serverRoots.root(i).z << ") against the authority's " << path[i].x << "," << path[i].z;
			}
			/* The server's own tick, then its moves to the authority and to the plain client. */
			for (int i = 0; i < kSims; i++) {
				serverRoots.tick(n.server, i, c.serverStep);
				const coord expect = {path[i].x + c.serverStep.x, path[i].y + c.serverStep.y,
					path[i].z + c.serverStep.z};
				ASSERT_TRUE(same(n.server.props[i].pos, expect)) << c.name << ", tick " << k << ", sim " << i;
				netmsgSvcChrMoveWrite(&n.d, &n.server.chrs[i]);
			}
			ASSERT_EQ(Net::readAll(n.delta, n.d, CLSTATE_GAME), 0u);
			ASSERT_EQ(Net::readAll(n.full, n.d, CLSTATE_GAME), 0u);
			for (int i = 0; i < kSims; i++) {
				ASSERT_TRUE(same(n.full.props[i].pos, n.server.props[i].pos)) << c.name << ", tick " << k << ", sim " << i;
				ASSERT_TRUE(same(authRoots.root(i), path[i]))
					<< c.name << ", tick " << k << ", sim " << i << ": the server's move moved the authority's root";
			}
		}
	}
}
