// The shared field encoders, the checksums and dirty tracking, and the
// movement and state messages on a small world built here: eight props,
// two players, two simulants and one NPC. Bytes and checksums are compared
// with what python's struct module makes; every truncation of every
// message is fed to its reader, which must fail it and change nothing.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "net_test_util.h"
#include "netmsg_move.h"
#include "netmsg_chr.h"
#include "netmsg_prop.h"
#include "netmsg_world.h"
#include "netplayers.h"
#include "netroom.h"
#include "netsched.h"
#include "netsync.h"

using nettest::hex;
using nettest::python;

namespace {

std::string hexOf(const netbuf &b)
{
	return hex(b.data, b.wp);
}

/* Props 0 and 1 are the players', 2 and 3 the simulants', 4 the NPC's,
 * 5 a door and 6 a lift; 7 is free. Ids are index + 1. */
struct World {
	prop props[8] = {};
	player *pl[2];
	chrdata *chrs;
	aibot *brains;
	doorobj door = {};
	liftobj lift = {};
	u8 buf[8192];
	netbuf out = {};

	World()
	{
		netClientResetAll();
		netMoveSyncReset();
		netPropSnapReset();
		netPropDirtyBitsClear();
		g_Vars.props = props;
		g_Vars.maxprops = 8;
		g_Vars.activeprops = nullptr;
		for (s32 i = 6; i >= 0; i--) {
			props[i].syncid = (u32)i + 1;
			props[i].next = g_Vars.activeprops;
			props[i].rooms[0] = (RoomNum)(i + 1);
			props[i].rooms[1] = -1;
			g_Vars.activeprops = &props[i];
		}
		chrs = (chrdata *)calloc(3, sizeof(chrdata));
		brains = (aibot *)calloc(2, sizeof(aibot));
		for (s32 i = 0; i < 3; i++) {
			prop &p = props[2 + i];
			p.type = PROPTYPE_CHR;
			p.chr = &chrs[i];
			chrs[i].prop = &p;
			chrs[i].target = -1;
			chrs[i].maxdamage = 8;
			if (i < 2) {
				chrs[i].aibot = &brains[i];
				brains[i].weaponnum = 1;
				g_MpBotChrPtrs[i] = &chrs[i];
			}
		}
		g_BotCount = 2;
		g_ChrSlots = chrs;
		g_NumChrSlots = 3;
		props[5].type = PROPTYPE_DOOR;
		props[5].door = &door;
		door.base.type = OBJTYPE_DOOR;
		door.base.prop = &props[5];
		props[6].type = PROPTYPE_OBJ;
		props[6].obj = &lift.base;
		lift.base.type = OBJTYPE_LIFT;
		lift.base.prop = &props[6];
		for (s32 i = 0; i < 2; i++) {
			pl[i] = (player *)calloc(1, sizeof(player));
			pl[i]->prop = &props[i];
			props[i].type = PROPTYPE_PLAYER;
			g_Vars.players[i] = pl[i];
			netclient &cl = g_NetClients[i];
			cl.state = CLSTATE_GAME;
			cl.playernum = (u8)i;
			cl.player = pl[i];
			pl[i]->client = &cl;
		}
		netSyncIdMapRebuild();
		g_NetTick = 1000;
		netbufStartReadData(&out, buf, 0);
		out.size = sizeof(buf);
		netbufStartWrite(&out);
	}
	~World()
	{
		for (s32 i = 0; i < 2; i++) {
			g_Vars.players[i] = nullptr;
			free(pl[i]);
			g_MpBotChrPtrs[i] = nullptr;
		}
		free(chrs);
		free(brains);
		g_BotCount = 0;
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		g_Vars.activeprops = nullptr;
		netSyncIdMapClear();
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
		g_NetLocalBotAuthority = 0;
		g_NetPendingResyncFlags = g_NetPendingResyncReqFlags = 0;
		g_NetBotAuthorityClientId = NET_NULL_CLIENT;
		g_NetTick = 0;
	}
	/* This process as a client whose own record is slot 1, in game. */
	void asClient()
	{
		g_NetMode = NETMODE_CLIENT;
		g_NetLocalClient = &g_NetClients[1];
	}
	void asServer()
	{
		g_NetMode = NETMODE_SERVER;
		g_NetLocalClient = &g_NetClients[0];
	}
	/* One message as written, id first. */
	std::vector<u8> msg() const { return std::vector<u8>(buf, buf + out.wp); }
	void clear() { netbufStartWrite(&out); }
};

u32 readMsg(const std::vector<u8> &m, u32 (*reader)(netbuf *, netclient *), netclient *from, u32 len = ~0u)
{
	std::vector<u8> copy(m.begin() + 1, m.begin() + std::min<size_t>(m.size(), (size_t)len));
	netbuf b = {};
	netbufStartReadData(&b, copy.data(), (u32)copy.size());
	return reader(&b, from);
}

f32 lastBitUp(f32 v)
{
	u32 b;
	memcpy(&b, &v, 4);
	b ^= 1;
	memcpy(&v, &b, 4);
	return v;
}

/* The checksum mixing of the world messages, in python, over (x, y, z, d, a)
 * tuples: shifts sa, sb, sc, sd, se and rotation r. */
std::string pyChecksum(const std::string &tuples, int sa, int sc, int sd, int se, int r)
{
	const std::string B = "(lambda f: struct.unpack('<I', struct.pack('<f', f))[0])";
	return "(lambda B: struct.pack('<I', __import__('functools').reduce(lambda c, v: (((c ^ v) << " + std::to_string(r)
		+ ") | ((c ^ v) >> " + std::to_string(32 - r) + ")) & 0xffffffff, [((B(y) << " + std::to_string(sa)
		+ ") ^ B(x) ^ (B(z) << " + std::to_string(sc) + ") ^ (d << " + std::to_string(sd) + ") ^ (a << "
		+ std::to_string(se) + ")) & 0xffffffff for (x, y, z, d, a) in [" + tuples + "]], 0)))(" + B + ")";
}

} // namespace

TEST(NetSyncFields, RoomListsStopAtTheTerminatorOrAfterEight)
{
	u8 mem[64];
	netbuf b = {};
	struct Case {
		std::vector<s16> rooms;
		u32 bytes;
		u32 readBack;
	} cases[] = {
		{{1, 2, 3, 4, 5, 6, 7, 8}, 16, 8},
		{{-1, 5, 5, 5, 5, 5, 5, 5}, 2, 1},
		{{3, -1, 9, 9, 9, 9, 9, 9}, 4, 2},
	};
	for (const Case &c : cases) {
		b = {};
		netbufStartReadData(&b, mem, 0);
		b.size = sizeof(mem);
		netbufStartWrite(&b);
		EXPECT_EQ(netbufWriteRooms(&b, c.rooms.data(), 8), 0u);
		EXPECT_EQ(b.wp, c.bytes);
		s16 back[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
		netbufStartRead(&b);
		EXPECT_EQ(netbufReadRooms(&b, back, 8), 0u);
		EXPECT_EQ(b.rp, c.bytes);
		for (u32 i = 0; i < c.readBack; i++) {
			EXPECT_EQ(back[i], c.rooms[i]) << i;
		}
	}
	/* Eight rooms with more bytes behind: the reader takes no ninth. */
	const u8 nine[18] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0};
	netbufStartReadData(&b, (u8 *)nine, sizeof(nine));
	s16 back[8] = {};
	EXPECT_EQ(netbufReadRooms(&b, back, 8), 0u);
	EXPECT_EQ(b.rp, 16u);
	/* A list cut short fails the buffer and leaves the empty list. */
	s16 cut[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
	netbufStartReadData(&b, (u8 *)nine, 1);
	EXPECT_NE(netbufReadRooms(&b, cut, 8), 0u);
	EXPECT_EQ(cut[0], -1);
	EXPECT_EQ(propRoomsEqual(cut, cut), 1);
	const s16 x[8] = {4, -1, 1, 1, 1, 1, 1, 1}, y[8] = {4, -1, 2, 2, 2, 2, 2, 2}, z[8] = {4, 5, -1, 0, 0, 0, 0, 0};
	EXPECT_EQ(propRoomsEqual(x, y), 1) << "entries after the terminator do not count";
	EXPECT_EQ(propRoomsEqual(x, z), 0);
}

TEST(NetSyncFields, MoveRecordEqualsPythonAndBoundsItsWeapon)
{
	netplayermove m = {};
	m.tick = 1234;
	m.ucmd = 0x81;
	m.leanofs = 0.5f;
	m.crouchofs = -10;
	m.movespeed[0] = 1;
	m.movespeed[1] = -1;
	m.angles[0] = 2.25f;
	m.angles[1] = -4;
	m.crosspos[0] = 160;
	m.crosspos[1] = 120;
	m.weaponnum = 7;
	m.pos = {10.5f, -20, 30.25f};
	m.zoomfov = 33;
	u8 mem[64];
	netbuf b = {};
	netbufStartReadData(&b, mem, 0);
	b.size = sizeof(mem);
	for (u32 aim : {0u, 8u}) {
		m.ucmd = 0x81 | aim;
		b.size = sizeof(mem);
		netbufStartWrite(&b);
		EXPECT_EQ(netbufWritePlayerMove(&b, &m), 0u);
		EXPECT_EQ(b.wp, aim ? (u32)NET_MOVE_BYTES_ZOOM : (u32)NET_MOVE_BYTES);
		b.size = b.wp;
		const std::string want = python("struct.pack('<II8fb3f', 1234, " + std::to_string(m.ucmd)
			+ ", 0.5, -10, 1, -1, 2.25, -4, 160, 120, 7, 10.5, -20, 30.25)" + (aim ? " + struct.pack('<f', 33)" : ""));
		EXPECT_EQ(hexOf(b), want);
		netplayermove back;
		memset(&back, 0x55, sizeof(back));
		netbufStartRead(&b);
		EXPECT_EQ(netbufReadPlayerMove(&b, &back), 0u);
		EXPECT_EQ(back.zoomfov, aim ? 33.0f : 0.0f);
		EXPECT_EQ(back.weaponnum, 7);
		EXPECT_EQ(back.pos.z, 30.25f);
		/* Every cut of the record fails the buffer. */
		for (u32 len = 0; len < b.wp; len++) {
			netbuf c = {};
			netbufStartReadData(&c, mem, len);
			EXPECT_NE(netbufReadPlayerMove(&c, &back), 0u) << len;
		}
	}
	for (s8 w : {(s8)-1, (s8)96, (s8)127, (s8)95, (s8)0}) {
		m.weaponnum = w;
		m.ucmd = 0;
		b.size = sizeof(mem);
		netbufStartWrite(&b);
		netbufWritePlayerMove(&b, &m);
		netplayermove back;
		netbufStartRead(&b);
		netbufReadPlayerMove(&b, &back);
		EXPECT_EQ(back.weaponnum, w == 95 || w == 0 ? w : 1) << (int)w;
	}
}

TEST(NetSyncFields, HiddenOwnerGsetAndUnresolvedReferences)
{
	World w;
	g_NetClients[3].playernum = 5;
	g_NetClients[4].playernum = 0xFF;
	u8 mem[16];
	netbuf b = {};
	for (auto c : {std::pair<u32, u32>{0x30000081u, 0x50000081u}, {0x40000081u, 0x40000081u}}) {
		for (s32 i = 0; i < 4; i++) {
			mem[i] = (u8)(c.first >> (8 * i));
		}
		netbufStartReadData(&b, mem, 4);
		EXPECT_EQ(netbufReadHidden(&b), c.second);
	}
	gset g = {9, 2, 3, 1}, back = {};
	netbufStartReadData(&b, mem, 0);
	b.size = sizeof(mem);
	netbufStartWrite(&b);
	EXPECT_EQ(netbufWriteGset(&b, &g), 0u);
	EXPECT_EQ(hexOf(b), "09020301");
	netbufStartRead(&b);
	netbufReadGset(&b, &back);
	EXPECT_EQ(memcmp(&g, &back, sizeof(g)), 0);
	/* Reference 0 and one no session catalog entry carries. */
	for (u16 ref : {(u16)0, (u16)999}) {
		mem[0] = (u8)ref;
		mem[1] = (u8)(ref >> 8);
		netbufStartReadData(&b, mem, 2);
		EXPECT_EQ(netReadWeaponRef(&b), 1) << ref;
		netbufStartReadData(&b, mem, 2);
		EXPECT_EQ(netReadModelRef(&b), 0) << ref;
	}
	/* A prop id 0 is none without a log line; a stale map slot falls back to the scan. */
	LogMark mark;
	memset(mem, 0, 4);
	netbufStartReadData(&b, mem, 4);
	EXPECT_EQ(netbufReadPropPtr(&b), nullptr);
	EXPECT_EQ(mark.count("does not exist"), 0u);
	w.props[7].syncid = 3; /* prop 2 gives its id away to prop 7 */
	w.props[2].syncid = 40;
	mem[0] = 3;
	netbufStartReadData(&b, mem, 4);
	EXPECT_EQ(netbufReadPropPtr(&b), &w.props[7]);
	mem[0] = 77;
	netbufStartReadData(&b, mem, 4);
	EXPECT_EQ(netbufReadPropPtr(&b), nullptr);
	EXPECT_EQ(mark.count("NET: prop with syncid 77 does not exist"), 1u);
	/* Weapons 0 and 96 are refused before any inventory lookup. */
	EXPECT_EQ(netmsgClientCanSelectWeapon(&g_NetClients[1], 0, 0), 0);
	EXPECT_EQ(netmsgClientCanSelectWeapon(&g_NetClients[1], 96, 0), 0);
	EXPECT_EQ(netmsgClientCanSelectWeapon(nullptr, 5, 0), 0);
	/* A client in the lobby gets the match's broadcasts without the match's props: no warning for each. */
	w.asClient();
	const u32 state = g_NetLocalClient->state;
	g_NetLocalClient->state = CLSTATE_LOBBY;
	netbufStartReadData(&b, mem, 4);
	EXPECT_EQ(netbufReadPropPtr(&b), nullptr);
	EXPECT_EQ(mark.count("NET: prop with syncid 77 does not exist"), 1u);
	g_NetLocalClient->state = state;
}

TEST(NetSyncChecksums, EqualPythonAndSeeALastBitChange)
{
	World w;
	w.props[2].pos = {100.5f, -3.25f, 7};
	w.chrs[0].damage = 1.5f;
	w.chrs[0].myaction = 3;
	w.props[3].pos = {-42, 8, 0.125f};
	w.chrs[1].damage = 0;
	w.chrs[1].myaction = 200;
	w.props[4].pos = {1, 2, 3};
	w.chrs[2].damage = 4;
	w.chrs[2].myaction = 1;
	auto crc = [](u32 v) {
		std::string s;
		char t[9];
		for (s32 i = 0; i < 4; i++) {
			snprintf(t, 3, "%02x", (v >> (8 * i)) & 0xFF);
			s += t;
		}
		return s;
	};
	EXPECT_EQ(crc(netChrSyncChecksum()),
		python(pyChecksum("(100.5, -3.25, 7, B(1.5), 3), (-42, 8, 0.125, B(0), 200)", 7, 13, 19, 24, 5)));
	EXPECT_EQ(crc(netNpcSyncChecksum()), python(pyChecksum("(1, 2, 3, B(4), 1)", 7, 13, 19, 24, 5)));
	EXPECT_EQ(netNpcCount(), 1u);
	w.props[5].pos = {5, 6, 7};
	w.door.base.hidden = 0x81;
	w.door.base.damage = -2;
	w.props[6].pos = {-1, 0, 9.5f};
	w.lift.base.damage = 3;
	u32 count = 0;
	/* Prop 5 is the door: prop type 2, not an object, so only the lift mixes in. */
	const u32 props = netPropSyncChecksum(&count);
	EXPECT_EQ(count, 1u);
	EXPECT_EQ(crc(props), python(pyChecksum("(-1, 0, 9.5, (0 << 12) ^ ((3 & 0xffffffff) << 18), 48)", 5, 11, 5, 28, 7)));
	const u32 before = netChrSyncChecksum();
	w.props[3].pos.x = lastBitUp(w.props[3].pos.x);
	EXPECT_NE(netChrSyncChecksum(), before);
	/* A slot without a character neither mixes nor rotates. */
	w.props[3].pos.x = -42;
	g_MpBotChrPtrs[1] = nullptr;
	g_BotCount = 2;
	EXPECT_EQ(crc(netChrSyncChecksum()), python(pyChecksum("(100.5, -3.25, 7, B(1.5), 3)", 7, 13, 19, 24, 5)));
}

TEST(NetSyncDirty, FlagsCountOnceAndTheCheckFindsWhatNoEventCovered)
{
	World w;
	netPropMarkDirty(7);
	netPropMarkDirty(7);
	netPropMarkDirty(0);
	netPropMarkDirty(2048);
	EXPECT_EQ(netPropDirtyCount(), 1);
	EXPECT_EQ(netPropIsDirty(7), 1);
	netPropDirtyBitsClear();
	EXPECT_EQ(netPropDirtyCount(), 0);
	EXPECT_EQ(netPropIsDirty(7), 0);

	LogMark mark;
	EXPECT_EQ(netPropDirtyCheck(), 1) << "the first sight of an object takes its snapshot";
	EXPECT_EQ(netPropDirtyCheck(), 0);
	w.lift.base.damage = 5;
	w.lift.base.hidden = 0x40;
	EXPECT_EQ(netPropDirtyCheck(), 1);
	EXPECT_EQ(mark.count("NET.PROP: syncid=7 dirty hidden 0\u219264 damage 0\u21925"), 1u);
	EXPECT_EQ(netPropDirtyCheck(), 0);
	/* An event's writer refreshes the snapshot, so the check stays quiet. */
	w.lift.base.damage = 9;
	netPropSnapUpdate(&w.props[6]);
	EXPECT_EQ(netPropDirtyCheck(), 0);

	/* A full table: an object without room counts as dirty every time. */
	std::vector<prop> many(130);
	std::vector<liftobj> objs(130);
	netPropSnapReset();
	prop *head = nullptr;
	for (size_t i = 0; i < many.size(); i++) {
		many[i].type = PROPTYPE_OBJ;
		many[i].obj = &objs[i].base;
		objs[i].base.type = OBJTYPE_LIFT;
		many[i].syncid = (u32)(100 + i);
		many[i].next = head;
		head = &many[i];
	}
	g_Vars.activeprops = head;
	EXPECT_EQ(netPropDirtyCheck(), 1);
	EXPECT_EQ(netPropSnapCount(), NET_PROPSNAP_MAX);
	EXPECT_EQ(netPropDirtyCheck(), 1);
	EXPECT_EQ(netPropDirtyCheck(), 1);
}

TEST(NetMoveSync, SimulantMoveStateAndResyncRoundTripAndEveryCutChangesNothing)
{
	World w;
	w.asServer();
	w.props[2].pos = {10, 20, 30};
	w.brains[0].speedmultforwards = 0.5f;
	w.brains[0].speedtheta = 2;
	w.chrs[0].myaction = 4;
	w.chrs[0].actiontype = 5;
	w.chrs[0].surface_up[1] = 1;
	w.chrs[0].damage = 2.5f;
	w.chrs[0].cshield = 1;
	w.chrs[0].team = 3;
	w.chrs[0].fadealpha = 200;
	w.brains[0].loadedammo[0] = 12;
	w.brains[0].respawning = 1;
	w.chrs[0].target = 1;

	struct Msg {
		const char *name;
		std::function<void()> write;
		u32 (*read)(netbuf *, netclient *);
	} msgs[] = {
		{"SVC_CHR_MOVE", [&] { netmsgSvcChrMoveWrite(&w.out, &w.chrs[0]); }, netmsgSvcChrMoveRead},
		{"SVC_CHR_STATE", [&] { netmsgSvcChrStateWrite(&w.out, &w.chrs[0]); }, netmsgSvcChrStateRead},
		{"SVC_CHR_RESYNC", [&] { netmsgSvcChrResyncWrite(&w.out); }, netmsgSvcChrResyncRead},
		{"SVC_NPC_MOVE", [&] { netmsgSvcNpcMoveWrite(&w.out, &w.chrs[2]); }, netmsgSvcNpcMoveRead},
		{"SVC_NPC_STATE", [&] { netmsgSvcNpcStateWrite(&w.out, &w.chrs[2]); }, netmsgSvcNpcStateRead},
		{"SVC_NPC_RESYNC", [&] { netmsgSvcNpcResyncWrite(&w.out); }, netmsgSvcNpcResyncRead},
		{"SVC_PROP_RESYNC", [&] { netmsgSvcPropResyncWrite(&w.out); }, netmsgSvcPropResyncRead},
	};
	for (const Msg &m : msgs) {
		w.asServer();
		w.clear();
		m.write();
		const std::vector<u8> bytes = w.msg();
		ASSERT_GT(bytes.size(), 1u) << m.name;
		w.asClient();
		/* Snapshot the world, spoil it, and let a full read restore it. */
		std::vector<u8> before((u8 *)w.chrs, (u8 *)(w.chrs + 3));
		std::vector<u8> brains((u8 *)w.brains, (u8 *)(w.brains + 2));
		const coord pos2 = w.props[2].pos, pos4 = w.props[4].pos;
		for (u32 len = 1; len < bytes.size(); len++) {
			EXPECT_NE(readMsg(bytes, m.read, &g_NetClients[0], len), 0u) << m.name << " cut at " << len;
			EXPECT_EQ(memcmp(before.data(), w.chrs, before.size()), 0) << m.name << " cut at " << len;
			EXPECT_EQ(memcmp(brains.data(), w.brains, brains.size()), 0) << m.name << " cut at " << len;
		}
		w.props[2].pos = {0, 0, 0};
		w.props[4].pos = {0, 0, 0};
		w.chrs[0].damage = w.chrs[2].damage = 0;
		EXPECT_EQ(readMsg(bytes, m.read, &g_NetClients[0]), 0u) << m.name;
		if (m.name == std::string("SVC_CHR_MOVE") || m.name == std::string("SVC_CHR_RESYNC")) {
			EXPECT_EQ(w.props[2].pos.y, pos2.y) << m.name;
		}
		if (m.name == std::string("SVC_CHR_STATE") || m.name == std::string("SVC_CHR_RESYNC")) {
			EXPECT_EQ(w.chrs[0].damage, 2.5f) << m.name;
			EXPECT_EQ(w.brains[0].loadedammo[0], 12) << m.name;
			EXPECT_EQ(w.brains[0].respawning, 1) << m.name;
		}
		if (m.name == std::string("SVC_NPC_MOVE") || m.name == std::string("SVC_NPC_RESYNC")) {
			EXPECT_EQ(w.props[4].pos.x, pos4.x) << m.name;
		}
		w.props[2].pos = pos2;
		w.props[4].pos = pos4;
		w.chrs[0].damage = 2.5f;
	}
	/* The resync names the target by its prop and the reader makes it an index again. */
	EXPECT_EQ(w.chrs[0].target, 1);
	/* An empty simulant slot is a complete entry of zeroes. */
	w.asServer();
	w.clear();
	netmsgSvcChrResyncWrite(&w.out);
	const u32 entry = (w.out.wp - 6) / 2;
	w.clear();
	g_MpBotChrPtrs[0] = nullptr;
	netmsgSvcChrResyncWrite(&w.out);
	EXPECT_EQ(w.out.wp, 6 + entry + NET_CHR_RESYNC_EMPTY_BYTES);
	w.asClient();
	EXPECT_EQ(readMsg(w.msg(), netmsgSvcChrResyncRead, &g_NetClients[0]), 0u);
}

TEST(NetMoveSync, ThreeBadChecksumsAskOnceIn300TicksAndTheAuthorityIgnoresThem)
{
	for (bool npc : {false, true}) {
		World w;
		w.asClient();
		LogMark mark;
		auto feed = [&](u32 tick) {
			g_NetTick = tick;
			std::vector<u8> m = {0, (u8)tick, (u8)(tick >> 8), 0, 0};
			if (npc) {
				m.insert(m.end(), {1, 0});
			} else {
				m.push_back(2);
			}
			m.insert(m.end(), {0xEF, 0xBE, 0xAD, 0xDE});
			return readMsg(m, npc ? netmsgSvcNpcSyncRead : netmsgSvcChrSyncRead, &g_NetClients[0]);
		};
		const char *ask = npc ? "NET: requesting npc resync after " : "NET: requesting chr resync after ";
		const char *third = npc ? "NET: requesting npc resync after 3 consecutive desyncs"
								: "NET: requesting chr resync after 3 consecutive desyncs";
		const u8 bit = npc ? 0x08 : 0x01;
		EXPECT_EQ(feed(1000), 0u);
		EXPECT_EQ(feed(1060), 0u);
		EXPECT_EQ(g_NetPendingResyncReqFlags, 0) << "two failures ask nothing";
		EXPECT_EQ(feed(1120), 0u);
		EXPECT_EQ(mark.count(third), 1u);
		EXPECT_EQ(g_NetPendingResyncReqFlags, bit);
		g_NetPendingResyncReqFlags = 0;
		for (u32 t : {1180u, 1240u, 1300u, 1360u}) {
			feed(t);
		}
		EXPECT_EQ(mark.count(ask), 1u) << "a fourth within 300 ticks asks nothing";
		EXPECT_EQ(g_NetPendingResyncReqFlags, 0);
		for (u32 t : {1480u, 1540u}) {
			feed(t);
		}
		EXPECT_EQ(mark.count(ask), 2u);
		if (!npc) {
			g_NetPendingResyncReqFlags = 0;
			g_NetLocalBotAuthority = 1;
			for (u32 t : {3000u, 3060u, 3120u, 3180u}) {
				feed(t);
			}
			EXPECT_EQ(g_NetPendingResyncReqFlags, 0) << "the authority client ignores them";
		}
		/* A matching checksum resets the count. */
		g_NetLocalBotAuthority = 0;
	}
}

TEST(NetMoveSync, ServerRefusesHostileMovesAndForcesImplausiblePositionsBack)
{
	World w;
	w.asServer();
	g_NetTick = 5000;
	netclient *cl = &g_NetClients[1];
	w.props[1].pos = {0, 0, 0};
	auto move = [&](u32 tick, coord pos, u32 ucmd, u32 ack, f32 lean = 0, s8 weapon = -1) {
		netplayermove m = {};
		m.tick = tick;
		m.ucmd = ucmd;
		m.leanofs = lean;
		m.pos = pos;
		m.weaponnum = weapon;
		u8 mem[80];
		netbuf b = {};
		netbufStartReadData(&b, mem, 0);
		b.size = sizeof(mem);
		netbufStartWrite(&b);
		netbufWriteU32(&b, ack);
		netbufWritePlayerMove(&b, &m);
		netbufStartRead(&b);
		return netmsgClcMoveRead(&b, cl);
	};
	LogMark mark;
	EXPECT_EQ(move(100, {5, 0, 5}, 0, 10, 7), 0u);
	EXPECT_EQ(cl->inmove[0].tick, 100u);
	EXPECT_EQ(cl->inmove[0].leanofs, 1.0f) << "lean is clamped to what input makes";
	EXPECT_EQ(cl->outmoveack, 10u);
	/* A NaN and an ack ahead of the server are refused whole. */
	EXPECT_EQ(move(101, {NAN, 0, 0}, 0, 10), 0u);
	EXPECT_EQ(move(102, {6, 0, 6}, 0, 6000), 0u);
	EXPECT_EQ(cl->inmove[0].tick, 100u);
	EXPECT_EQ(mark.count("NET: rejected CLC_MOVE from client 1 (non-finite field)"), 1u);
	EXPECT_EQ(mark.count("NET: rejected CLC_MOVE from client 1 (ack ahead of the server)"), 1u);
	/* The same tick again is dropped, its ack kept. */
	EXPECT_EQ(move(100, {5, 0, 5}, 0, 20), 0u);
	EXPECT_EQ(cl->outmoveack, 20u);
	EXPECT_EQ(cl->inmove[1].tick, 0u);
	/* A respawn request while alive and forced-move bits from the client are dropped. */
	EXPECT_EQ(move(103, {6, 0, 6}, 0x08000000u | 0xE0000000u, 20), 0u);
	EXPECT_EQ(cl->inmove[0].ucmd, 0u);
	w.pl[1]->isdead = 1;
	/* The dead player's gun being put away asks for no weapon with every move: no request, and no warning. */
	EXPECT_EQ(move(104, {6, 0, 6}, 0x08000000u | 0x80u, 20, 0, 0), 0u);
	EXPECT_EQ(cl->inmove[0].ucmd, 0x08000000u);
	EXPECT_EQ(cl->inmove[0].weaponnum, -1);
	EXPECT_EQ(mark.count("NET: rejected CLC_MOVE weapon select"), 0u);
	w.pl[1]->isdead = 0;
	/* A 1,000-unit jump in one tick: back to where the server has the player. */
	w.props[1].pos = {6, 0, 6};
	EXPECT_EQ(move(105, {1006, 0, 6}, 0, 20), 0u);
	EXPECT_EQ(mark.count("NET: rejected CLC_MOVE position from client 1"), 1u);
	EXPECT_EQ(cl->inmove[0].pos.x, 6.0f);
	EXPECT_EQ(w.pl[1]->ucmd & 0x60000000u, 0x60000000u);
	/* The schedule makes it an outstanding forced move; until the client acks
	 * it, its positions are overruled. */
	g_NetTick = 5001;
	netClientRecordMove(cl, w.pl[1]);
	EXPECT_EQ(cl->forcetick, 5001u);
	EXPECT_EQ(move(106, {30, 0, 6}, 0, 20), 0u);
	EXPECT_EQ(cl->inmove[0].pos.x, 6.0f);
	EXPECT_EQ(move(107, {12, 0, 6}, 0, 5001), 0u);
	EXPECT_EQ(cl->forcetick, 0u);
	EXPECT_EQ(mark.count("NET: client 1 successfully forcemoved"), 1u);
	EXPECT_EQ(w.pl[1]->ucmd & 0xE0000000u, 0u);
	/* A move from a client not in game is read and dropped. */
	cl->state = CLSTATE_LOBBY;
	EXPECT_EQ(move(200, {12, 0, 6}, 0, 20), 0u);
	EXPECT_EQ(cl->inmove[0].tick, 107u);
}

/* The heading a client sends is its player's vv_theta, in degrees: the
 * server keeps it, folding only whole turns, so the player it shoots for
 * faces where the client faces. */
TEST(NetMoveSync, TheServerKeepsAClientsHeadingInDegrees)
{
	World w;
	w.asServer();
	g_NetTick = 5000;
	netclient *cl = &g_NetClients[1];
	w.props[1].pos = {0, 0, 0};
	const struct {
		f32 sent, kept;
	} cases[] = {{0, 0}, {4, 4}, {90, 90}, {180, 180}, {359.5f, 359.5f}, {370, 10}, {-90, 270}, {-720, 0}};
	u32 tick = 100;
	for (const auto &c : cases) {
		netplayermove m = {};
		m.tick = tick++;
		m.angles[0] = c.sent;
		m.weaponnum = -1;
		u8 mem[80];
		netbuf b = {};
		netbufStartReadData(&b, mem, 0);
		b.size = sizeof(mem);
		netbufStartWrite(&b);
		netbufWriteU32(&b, 10);
		netbufWritePlayerMove(&b, &m);
		netbufStartRead(&b);
		EXPECT_EQ(netmsgClcMoveRead(&b, cl), 0u);
		EXPECT_EQ(cl->inmove[0].tick, m.tick) << c.sent;
		EXPECT_NEAR(cl->inmove[0].angles[0], c.kept, 1e-3f) << "sent " << c.sent;
	}
}

TEST(NetMoveSync, PlayerMoveCarriesRoomsOnlyWhenForcedAndRefusesClientIdsPast31)
{
	World w;
	w.asServer();
	netclient *cl = &g_NetClients[1];
	cl->outmove[0].tick = 50;
	cl->outmove[0].pos = {1, 2, 3};
	netmsgSvcPlayerMoveWrite(&w.out, cl);
	EXPECT_EQ(w.out.wp, 1u + 1 + 4 + NET_MOVE_BYTES);
	w.clear();
	cl->outmove[0].ucmd = 0x20000000u;
	netmsgSvcPlayerMoveWrite(&w.out, cl);
	EXPECT_EQ(w.out.wp, 1u + 1 + 4 + NET_MOVE_BYTES + 4) << "room 2, then the terminator";
	std::vector<u8> forced = w.msg();
	/* On the client whose own record is 1: the forced move places its player. */
	w.asClient();
	w.props[1].pos = {100, 100, 100};
	EXPECT_EQ(readMsg(forced, netmsgSvcPlayerMoveRead, nullptr), 0u);
	EXPECT_EQ(w.props[1].pos.z, 3.0f);
	EXPECT_EQ(g_NetClients[1].inmove[0].tick, 50u);
	LogMark mark;
	forced[1] = 32;
	EXPECT_EQ(readMsg(forced, netmsgSvcPlayerMoveRead, nullptr), 1u);
	EXPECT_EQ(mark.count("NET: PlayerMove: client id 32 out of range"), 1u);
}

TEST(NetMoveSync, BotMovesOnlyFromTheAuthorityAndResyncRequestsOncePer300Ticks)
{
	World w;
	w.asServer();
	w.props[2].pos = {1, 1, 1};
	g_NetClients[1].state = CLSTATE_GAME;
	/* Written as the authority client would. */
	w.props[2].pos = {4, 1, 1};
	netmsgClcBotMoveWrite(&w.out);
	const std::vector<u8> bytes = w.msg();
	w.props[2].pos = {1, 1, 1};
	g_NetBotAuthorityClientId = 0;
	EXPECT_EQ(readMsg(bytes, netmsgClcBotMoveRead, &g_NetClients[1]), 0u);
	EXPECT_EQ(w.props[2].pos.x, 1.0f) << "only the authority moves simulants";
	g_NetBotAuthorityClientId = 1;
	EXPECT_EQ(readMsg(bytes, netmsgClcBotMoveRead, &g_NetClients[1]), 0u);
	EXPECT_EQ(w.props[2].pos.x, 4.0f);
	/* An entry whose sync id is not the simulant's own is ignored. */
	std::vector<u8> other = bytes;
	other[3] = 9;
	w.props[2].pos = {1, 1, 1};
	EXPECT_EQ(readMsg(other, netmsgClcBotMoveRead, &g_NetClients[1]), 0u);
	EXPECT_EQ(w.props[2].pos.x, 1.0f);
	LogMark mark;
	std::vector<u8> big = bytes;
	big[1] = 33;
	EXPECT_EQ(readMsg(big, netmsgClcBotMoveRead, &g_NetClients[1]), 1u);
	big[1] = 3;
	EXPECT_EQ(readMsg(big, netmsgClcBotMoveRead, &g_NetClients[1]), 1u) << "more than g_BotCount";
	EXPECT_EQ(mark.count("NET: malformed CLC_BOT_MOVE count 33 (bots=2 max=32)"), 1u);

	/* Resync requests every frame for 600 ticks: one per bit per 300. */
	u32 granted = 0;
	for (u32 t = 2000; t < 2600; t++) {
		g_NetTick = t;
		g_NetPendingResyncFlags = 0;
		const std::vector<u8> req = {CLC_RESYNC_REQ, 0x03};
		readMsg(req, netmsgClcResyncReqRead, &g_NetClients[1]);
		granted += g_NetPendingResyncFlags == 0x03;
	}
	EXPECT_EQ(granted, 2u);
	EXPECT_EQ(mark.count("NET: client 1 requested resync (flags=0x03)"), 2u);
}

/* A simulant's action state is one union of every action's. A move that puts it in another action than its own
 * (an attack here, a go-pos in the authority's move) clears that state, so the go-pos's tick finds no target nor
 * waypoints instead of the attack's bytes taken for pointers (a misaligned waypoint read in the route search on
 * the server); a move in the action it is in keeps that action's state. */
TEST(NetMoveSync, AMoveIntoAnotherActionClearsTheLastActionsState)
{
	World w;
	w.asServer();
	g_NetClients[1].state = CLSTATE_GAME;
	g_NetBotAuthorityClientId = 1;
	chrdata *c = &w.chrs[0];
	c->actiontype = ACT_GOPOS;
	netmsgClcBotMoveWrite(&w.out);
	const std::vector<u8> bytes = w.msg();
	const size_t state = offsetof(chrdata, sumground) - offsetof(chrdata, act_stand);
	c->actiontype = ACT_ATTACK;
	memset((u8 *)&c->act_stand, 0x2d, state);
	EXPECT_EQ(readMsg(bytes, netmsgClcBotMoveRead, &g_NetClients[1]), 0u);
	EXPECT_EQ(c->actiontype, ACT_GOPOS);
	EXPECT_EQ(c->act_gopos.target, nullptr);
	for (s32 i = 0; i < 6; i++) {
		EXPECT_EQ(c->act_gopos.waypoints[i], nullptr) << i;
	}
	const std::vector<u8> zero(state, 0);
	EXPECT_EQ(0, memcmp(&c->act_stand, zero.data(), state));
	c->act_gopos.curindex = 3;
	EXPECT_EQ(readMsg(bytes, netmsgClcBotMoveRead, &g_NetClients[1]), 0u);
	EXPECT_EQ(c->act_gopos.curindex, 3) << "the same action keeps its state";
}

TEST(NetMoveSync, ScoresRefuseOversizedCountsAndMapTheClientsSwappedSlots)
{
	World w;
	mpchrconfig cfg[3] = {};
	for (s32 i = 0; i < 3; i++) {
		g_MpAllChrConfigPtrs[i] = &cfg[i];
	}
	g_MpNumChrs = 3;
	cfg[1].killcounts[0] = 2;
	cfg[1].numdeaths = 1;
	w.asServer();
	netmsgSvcPlayerScoresWrite(&w.out);
	EXPECT_EQ(w.out.wp, 2u + 3 * (6 + 80));
	std::vector<u8> bytes = w.msg();
	std::vector<u8> bad = bytes;
	bad[1] = 41;
	w.asClient();
	cfg[1] = {};
	EXPECT_EQ(readMsg(bad, netmsgSvcPlayerScoresRead, nullptr), 1u);
	EXPECT_EQ(cfg[1].numdeaths, 0) << "a count of 41 changes no score";
	EXPECT_EQ(readMsg(bytes, netmsgSvcPlayerScoresRead, nullptr), 0u);
	EXPECT_EQ(cfg[1].killcounts[0], 2);
	EXPECT_EQ(cfg[1].numdeaths, 1);
	for (s32 i = 0; i < 3; i++) {
		g_MpAllChrConfigPtrs[i] = nullptr;
	}
	g_MpNumChrs = 0;
}

TEST(NetWorldEvents, PlayerStatsCarryOnlyHeldAmmoAndRefuseAnUnknownRecord)
{
	World w;
	w.asServer();
	chrdata body = {};
	body.prop = &w.props[1];
	w.props[1].chr = &body;
	body.damage = 1.25f;
	player *p = w.pl[1];
	p->ammoheldarr[32] = 3;
	netmsgSvcPlayerStatsWrite(&w.out, &g_NetClients[1]);
	/* id, client, flags, weapon, three floats, coord, mask, count 32, attacker. */
	EXPECT_EQ(w.out.wp, 1u + 1 + 1 + 2 + 12 + 12 + 4 + 2 + 1);
	p->ammoheldarr[4] = 9;
	p->hands[1].inuse = 1;
	p->hands[1].loadedammo[0] = 6;
	w.clear();
	netmsgSvcPlayerStatsWrite(&w.out, &g_NetClients[1]);
	EXPECT_EQ(w.out.wp, 36u + 2 + 4) << "one more count and hand 1's two rounds";
	const std::vector<u8> bytes = w.msg();
	w.asClient();
	body.damage = 0;
	p->ammoheldarr[4] = 0;
	p->hands[1].loadedammo[0] = 0;
	EXPECT_EQ(readMsg(bytes, netmsgSvcPlayerStatsRead, nullptr), 0u);
	EXPECT_EQ(body.damage, 1.25f);
	EXPECT_EQ(p->ammoheldarr[4], 9);
	EXPECT_EQ(p->ammoheldarr[32], 3);
	EXPECT_EQ(p->hands[1].loadedammo[0], 6);
	for (u32 len = 1; len < bytes.size(); len++) {
		body.damage = 0;
		EXPECT_NE(readMsg(bytes, netmsgSvcPlayerStatsRead, nullptr, len), 0u) << len;
		EXPECT_EQ(body.damage, 0.0f) << len;
	}
	std::vector<u8> bad = bytes;
	bad[1] = 33;
	EXPECT_EQ(readMsg(bad, netmsgSvcPlayerStatsRead, nullptr), 1u);
	/* Read by another client in game, a record not in game fails; read by a client still in the lobby, which gets
	 * the match's broadcasts too, the whole message is passed over and the rest of its packet is read. */
	const u32 localState = g_NetClients[2].state;
	g_NetLocalClient = &g_NetClients[2];
	g_NetClients[2].state = CLSTATE_GAME;
	g_NetClients[1].state = CLSTATE_LOBBY;
	EXPECT_EQ(readMsg(bytes, netmsgSvcPlayerStatsRead, nullptr), 1u) << "a record not in game";
	g_NetClients[1].state = CLSTATE_GAME;
	g_NetClients[2].state = CLSTATE_LOBBY;
	body.damage = 0;
	EXPECT_EQ(readMsg(bytes, netmsgSvcPlayerStatsRead, nullptr), 0u) << "a client in the lobby";
	EXPECT_EQ(body.damage, 0.0f);
	std::vector<u8> packet = bytes;
	packet.insert(packet.end(), {SVC_CHAT, 6, 0, 'h', 'e', 'l', 'l', 'o', 0});
	{
		LogMark mark;
		netDispatchPacket(g_NetLocalClient, packet.data(), (u32)packet.size());
		EXPECT_EQ(mark.count("hello"), 1u) << "the chat line after the stats";
		EXPECT_EQ(mark.count("NET: malformed or unknown message"), 0u);
	}
	g_NetClients[2].state = localState;
	w.asClient();
	w.props[1].chr = nullptr;
}

TEST(NetWorldEvents, DoorAndLiftEventsReplayOnTheClientAndMarkThePropDirty)
{
	World w;
	w.asServer();
	netbufStartWrite(&g_NetMsgRel);
	w.door.mode = 2;
	w.door.base.flags = 0x10;
	netmsgSvcPropDoorWrite(&w.props[5], 1);
	EXPECT_EQ(g_NetMsgRel.wp, 1u + 4 + 1 + 1 + 4 + 4);
	EXPECT_EQ(g_NetMsgRel.data[5], 1) << "player 1 travels as its client id";
	EXPECT_EQ(netPropIsDirty(6), 1);
	std::vector<u8> door(g_NetMsgRel.data, g_NetMsgRel.data + g_NetMsgRel.wp);
	netbufStartWrite(&g_NetMsgRel);
	w.lift.levelaim = 3;
	w.lift.speed = 1.5f;
	w.props[6].pos = {1, 2, 3};
	netmsgSvcPropLiftWrite(&w.props[6]);
	std::vector<u8> lift(g_NetMsgRel.data, g_NetMsgRel.data + g_NetMsgRel.wp);
	netbufStartWrite(&g_NetMsgRel);
	/* Neither writes for the wrong kind of prop. */
	netmsgSvcPropDoorWrite(&w.props[6], 0);
	netmsgSvcPropLiftWrite(&w.props[5]);
	EXPECT_EQ(g_NetMsgRel.wp, 0u);

	w.asClient();
	w.door.mode = 0;
	w.door.base.flags = 0;
	w.lift.levelaim = 0;
	w.props[6].pos = {};
	w.props[6].rooms[0] = 9;
	EXPECT_EQ(readMsg(door, netmsgSvcPropDoorRead, nullptr), 0u);
	EXPECT_EQ(w.door.mode, 2);
	EXPECT_EQ(w.door.base.flags, 0x10u);
	EXPECT_EQ(readMsg(lift, netmsgSvcPropLiftRead, nullptr), 0u);
	EXPECT_EQ(w.lift.levelaim, 3);
	EXPECT_EQ(w.lift.speed, 1.5f);
	EXPECT_EQ(w.props[6].pos.z, 3.0f);
	EXPECT_EQ(w.props[6].rooms[0], 7) << "the lift's rooms as sent";
	LogMark mark;
	std::vector<u8> notDoor = door;
	notDoor[1] = 7;
	EXPECT_EQ(readMsg(notDoor, netmsgSvcPropDoorRead, nullptr), 0u);
	EXPECT_EQ(mark.count("NET: SVC_PROP_DOOR: prop 7 should be a door, but isn't"), 1u);
	std::vector<u8> spectator = door;
	spectator[5] = 4;
	g_NetClients[4].state = CLSTATE_GAME;
	g_NetClients[4].playernum = 0xFF;
	EXPECT_EQ(readMsg(spectator, netmsgSvcPropDoorRead, nullptr), 1u);
	EXPECT_EQ(mark.count("NET: SvcPropDoorRead invalid playernum 255"), 1u);
	for (u32 len = 1; len < lift.size(); len++) {
		EXPECT_NE(readMsg(lift, netmsgSvcPropLiftRead, nullptr, len), 0u) << len;
	}
}

TEST(NetWorldEvents, ObjectDamageCarriesThePreHitStateAndSkipsCharacters)
{
	World w;
	w.asServer();
	w.lift.base.damage = 40;
	w.lift.base.hidden = 0x30000000u | 0xC1u;
	coord at = {1, 2, 3};
	w.clear();
	netmsgSvcPropDamageWrite(&w.out, &w.props[6], 12.5f, &at, 5, 1);
	EXPECT_EQ(w.out.wp, 1u + 4 + 12 + 4 + 4 + 2 + 1 + 4);
	EXPECT_EQ(netPropIsDirty(7), 1);
	const std::vector<u8> bytes = w.msg();
	w.clear();
	netmsgSvcPropDamageWrite(&w.out, &w.props[2], 12.5f, &at, 5, 1);
	EXPECT_EQ(w.out.wp, 0u) << "characters take damage through their own message";
	w.asClient();
	g_NetClients[3].playernum = 0xFF;
	w.lift.base.damage = 0;
	w.lift.base.hidden = 0x40;
	/* The weapon reference does not resolve here: it arrives as weapon 1 and applies. */
	EXPECT_EQ(readMsg(bytes, netmsgSvcPropDamageRead, nullptr), 0u);
	EXPECT_EQ(w.lift.base.damage, 40);
	EXPECT_EQ(w.lift.base.hidden, 0x30000001u | 0x40u) << "bits 6 and 7 stay the client's";
	for (u32 len = 1; len < bytes.size(); len++) {
		w.lift.base.damage = 0;
		EXPECT_NE(readMsg(bytes, netmsgSvcPropDamageRead, nullptr, len), 0u) << len;
		EXPECT_EQ(w.lift.base.damage, 0) << len;
	}
}

TEST(NetWorldEvents, PickupNamesItsPlayerAndThePropChecksumGoesOnlyWhenSomethingIsDirty)
{
	World w;
	w.asServer();
	netmsgSvcPropPickupWrite(&w.out, &g_NetClients[1], &w.props[6], TICKOP_NONE);
	EXPECT_EQ(w.msg(), (std::vector<u8>{SVC_PROP_PICKUP, 1, TICKOP_NONE, 7, 0, 0, 0}));
	const std::vector<u8> pickup = w.msg();
	w.asClient();
	EXPECT_EQ(readMsg(pickup, netmsgSvcPropPickupRead, nullptr), 0u);
	std::vector<u8> bad = pickup;
	bad[1] = 33;
	EXPECT_EQ(readMsg(bad, netmsgSvcPropPickupRead, nullptr), 1u);
	bad = pickup;
	bad[3] = 99;
	EXPECT_EQ(readMsg(bad, netmsgSvcPropPickupRead, nullptr), 1u) << "a prop nobody carries";

	w.asServer();
	netPropDirtyBitsClear();
	w.clear();
	netmsgSvcPropSyncWrite(&w.out);
	EXPECT_EQ(w.out.wp, 0u) << "nothing dirty, nothing sent";
	netPropMarkDirty(7);
	netmsgSvcPropSyncWrite(&w.out);
	EXPECT_EQ(w.out.wp, 11u);
	EXPECT_EQ(netPropDirtyCount(), 0);
	EXPECT_EQ(readMsg(w.msg(), netmsgSvcPropSyncRead, nullptr), 0u);
}

TEST(NetMoveSync, RoomsPastTheStageAndUnknownActionsAreNotTaken)
{
	World w;
	w.asServer();
	w.props[2].rooms[0] = 200;
	w.props[2].rooms[1] = -1;
	w.chrs[0].actiontype = 100;
	w.props[2].pos = {5, 6, 7};
	w.clear();
	netmsgSvcChrMoveWrite(&w.out, &w.chrs[0]);
	const std::vector<u8> bytes = w.msg();
	w.asClient();
	g_Vars.roomcount = 8;
	w.props[2].rooms[0] = 3;
	w.props[2].pos = {};
	w.chrs[0].actiontype = 1;
	EXPECT_EQ(readMsg(bytes, netmsgSvcChrMoveRead, nullptr), 0u);
	EXPECT_EQ(w.props[2].pos.z, 7.0f) << "the position still applies";
	EXPECT_EQ(w.props[2].rooms[0], 3) << "room 200 of an eight-room stage is refused";
	EXPECT_EQ(w.chrs[0].actiontype, 1) << "action 100 has no state";
	const s16 ok[8] = {7, -1}, bad[8] = {1, 8, -1};
	EXPECT_EQ(netRoomsValid(ok), 1);
	EXPECT_EQ(netRoomsValid(bad), 0);
	g_Vars.roomcount = 0;
}

namespace {

/* What the client's character damage was asked to do: the net library
 * calls the game's damage function through a weak reference. */
struct ChrDamageCall {
	int calls = 0;
	chrdata *chr = nullptr;
	f32 damage = 0;
	coord vector = {};
	bool hasGset = false;
	gset gs = {};
	prop *aprop = nullptr, *prop2 = nullptr;
	s32 hitpart = 0, shield = 0, side = 0, explosion = 0, current = -1;
	bool hasHitpos = false, hasExpos = false;
	s16 hitpos[3] = {};
	coord expos = {};
} s_ChrDamage;

} // namespace

extern "C" void chrDamage(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart,
	s32 damageshield, prop *prop2, struct modelnode *node, struct model *model, s32 side, s16 *hitpos,
	s32 explosion, coord *explosionpos)
{
	ChrDamageCall &c = s_ChrDamage;
	c.calls++;
	c.chr = chr;
	c.damage = damage;
	c.vector = *vector;
	c.hasGset = gset != nullptr;
	c.gs = gset ? *gset : ::gset{};
	c.aprop = aprop;
	c.prop2 = prop2;
	c.hitpart = hitpart;
	c.shield = damageshield;
	c.side = side;
	c.explosion = explosion;
	c.hasHitpos = hitpos != nullptr;
	if (hitpos) {
		memcpy(c.hitpos, hitpos, sizeof(c.hitpos));
	}
	c.hasExpos = explosionpos != nullptr;
	c.expos = explosionpos ? *explosionpos : coord{};
	c.current = g_Vars.currentplayernum;
	EXPECT_EQ(node, nullptr);
	EXPECT_EQ(model, nullptr);
}

/* A hit as the server's damage sends it: python's bytes with every part
 * present and with none; the client replays it through the damage function
 * with the victim's player current, and refuses a cut, a victim nobody
 * carries and a non-finite hit without calling it. */
TEST(NetWorldEvents, CharacterDamageCarriesItsOptionalPartsAndReplaysAsTheVictim)
{
	World w;
	w.asServer();
	chrdata body = {};
	body.prop = &w.props[1];
	w.props[1].chr = &body;
	gset gs = {5, 1, 2, 1};
	coord vec = {0.5f, -1, 2}, expos = {10, 20, 30};
	s16 hitpos[3] = {-3, 4, 500};
	netmsgSvcChrDamageWrite(&w.out, &body, 12.5f, &vec, &gs, &w.props[0], 8, 1, &w.props[5], 2, hitpos, 1, &expos);
	EXPECT_EQ(hexOf(w.out), python("struct.pack('<BBIf3fhh4BIIhhh3f', 66, 0x7f, 2, 12.5, 0.5, -1, 2, 8, 2, 5, 1, 2, "
									 "1, 1, 6, -3, 4, 500, 10, 20, 30)"));
	const std::vector<u8> full = w.msg();
	w.clear();
	netmsgSvcChrDamageWrite(&w.out, &w.chrs[2], 3, nullptr, nullptr, nullptr, 200, 0, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_EQ(hexOf(w.out), python("struct.pack('<BBIf3fhh', 66, 0, 5, 3, 0, 0, 0, 200, 0)"))
		<< "no vector goes as zero";
	const std::vector<u8> bare = w.msg();
	/* No message for a victim without an id, nor for a non-finite amount. */
	w.clear();
	w.props[4].syncid = 0;
	netmsgSvcChrDamageWrite(&w.out, &w.chrs[2], 3, &vec, nullptr, nullptr, 200, 0, nullptr, 0, nullptr, 0, nullptr);
	w.props[4].syncid = 5;
	netmsgSvcChrDamageWrite(&w.out, &w.chrs[2], NAN, &vec, nullptr, nullptr, 200, 0, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_EQ(w.out.wp, 0u);

	w.asClient();
	setCurrentPlayerNum(0);
	s_ChrDamage = {};
	EXPECT_EQ(readMsg(full, netmsgSvcChrDamageRead, nullptr), 0u);
	const ChrDamageCall c = s_ChrDamage;
	ASSERT_EQ(c.calls, 1);
	EXPECT_EQ(c.chr, &body);
	EXPECT_EQ(c.damage, 12.5f) << "the amount as the server had it";
	EXPECT_EQ(c.vector.z, 2.0f);
	EXPECT_TRUE(c.hasGset);
	EXPECT_EQ(c.gs.weaponnum, 5);
	EXPECT_EQ(c.gs.weaponfunc, 1);
	EXPECT_EQ(c.aprop, &w.props[0]);
	EXPECT_EQ(c.prop2, &w.props[5]);
	EXPECT_EQ(c.hitpart, 8);
	EXPECT_EQ(c.shield, 1);
	EXPECT_EQ(c.side, 2);
	EXPECT_EQ(c.explosion, 1);
	EXPECT_TRUE(c.hasHitpos);
	EXPECT_EQ(c.hitpos[2], 500);
	EXPECT_TRUE(c.hasExpos);
	EXPECT_EQ(c.expos.y, 20.0f);
	EXPECT_EQ(c.current, 1) << "the victim's player is current for the call";
	EXPECT_EQ(g_Vars.currentplayernum, 0) << "and the previous one afterwards";
	s_ChrDamage = {};
	EXPECT_EQ(readMsg(bare, netmsgSvcChrDamageRead, nullptr), 0u);
	EXPECT_EQ(s_ChrDamage.chr, &w.chrs[2]);
	EXPECT_FALSE(s_ChrDamage.hasGset || s_ChrDamage.hasHitpos || s_ChrDamage.hasExpos);
	EXPECT_EQ(s_ChrDamage.aprop, nullptr);
	EXPECT_EQ(s_ChrDamage.current, 0) << "an NPC's hit leaves the current player";

	struct Bad {
		const char *what;
		std::function<void(std::vector<u8> &)> edit;
		const char *line;
	};
	const Bad bad[] = {
		{"a victim nobody carries", [](std::vector<u8> &m) { m[2] = 99; }, "NET: prop with syncid 99 does not exist"},
		{"a door for a victim", [](std::vector<u8> &m) { m[2] = 6; }, nullptr},
		{"a NaN amount", [](std::vector<u8> &m) { m[8] = 0xff, m[9] = 0xff; },
			"NET: SVC_CHR_DAMAGE: refusing a non-finite hit on prop 2"},
		{"an infinite explosion centre", [](std::vector<u8> &m) { m[m.size() - 1] = 0x7f, m[m.size() - 2] = 0x80,
			m[m.size() - 3] = 0, m[m.size() - 4] = 0; }, "NET: SVC_CHR_DAMAGE: refusing a non-finite hit on prop 2"},
	};
	for (const Bad &b : bad) {
		std::vector<u8> m = full;
		b.edit(m);
		LogMark mark;
		s_ChrDamage = {};
		EXPECT_EQ(readMsg(m, netmsgSvcChrDamageRead, nullptr), 1u) << b.what;
		EXPECT_EQ(s_ChrDamage.calls, 0) << b.what;
		if (b.line) {
			EXPECT_EQ(mark.count(b.line), 1u) << b.what;
		}
	}
	s_ChrDamage = {};
	for (u32 len = 1; len < full.size(); len++) {
		EXPECT_NE(readMsg(full, netmsgSvcChrDamageRead, nullptr, len), 0u) << len;
	}
	/* A client still in the lobby gets the match's hits too, and passes them over whole. */
	g_NetClients[1].state = CLSTATE_LOBBY;
	EXPECT_EQ(readMsg(full, netmsgSvcChrDamageRead, nullptr), 0u) << "not in game";
	g_NetClients[1].state = CLSTATE_GAME;
	EXPECT_EQ(s_ChrDamage.calls, 0);
	w.props[1].chr = nullptr;
}

/* A death is recorded in the middle of the server's frame, right after the killing hit went into the frame's reliable
 * buffer; sending its kill-feed entry must leave that buffer as it was, or no client would see the hit and every one
 * would keep the victim standing at full damage (the state messages carry the damage, never the death). */
TEST(NetWorldEvents, AKillFeedEntrySentMidFrameKeepsTheKillingHitForTheClients)
{
	World w;
	w.asServer();
	g_NetClients[1].state = CLSTATE_GAME;
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcChrDamageWrite(&g_NetMsgRel, &w.chrs[2], 1, nullptr, nullptr, &w.props[2], 200, 0, nullptr, 0, nullptr, 0,
		nullptr);
	const std::vector<u8> hit(g_NetMsgRel.data, g_NetMsgRel.data + g_NetMsgRel.wp);
	ASSERT_FALSE(hit.empty());
	netDistribSendKillFeed("Sim3", "Sim1", "", 0);
	EXPECT_EQ(std::vector<u8>(g_NetMsgRel.data, g_NetMsgRel.data + g_NetMsgRel.wp), hit)
		<< "the frame's reliable messages still leave at its end";
	netbufStartWrite(&g_NetMsgRel);

	w.asClient();
	s_ChrDamage = {};
	EXPECT_EQ(readMsg(hit, netmsgSvcChrDamageRead, nullptr), 0u);
	EXPECT_EQ(s_ChrDamage.calls, 1);
	EXPECT_EQ(s_ChrDamage.chr, &w.chrs[2]);
}

/* A disarm: damage 0 travels without a position and takes an unresolved
 * weapon (unarmed) from nobody; positive damage carries the gun's position
 * and explodes the gun in the player's hand, which marks the body; an NPC's
 * disarm is consumed whole and changes nothing. */
TEST(NetWorldEvents, DisarmCarriesThePositionOnlyWithDamageAndTouchesOnlyPlayers)
{
	World w;
	w.asServer();
	chrdata body = {};
	body.prop = &w.props[1];
	w.props[1].chr = &body;
	netmsgSvcChrDisarmWrite(&w.out, &body, &w.props[0], 5, 0, nullptr);
	EXPECT_EQ(hexOf(w.out), python("struct.pack('<BIIHf', 67, 2, 1, 0, 0)"));
	const std::vector<u8> take = w.msg();
	w.clear();
	coord at = {1, 2, 3};
	netmsgSvcChrDisarmWrite(&w.out, &body, nullptr, 5, 40, &at);
	EXPECT_EQ(hexOf(w.out), python("struct.pack('<BIIHf3f', 67, 2, 0, 0, 40, 1, 2, 3)"));
	const std::vector<u8> explode = w.msg();
	w.clear();
	w.props[1].pos = {7, 8, 9};
	netmsgSvcChrDisarmWrite(&w.out, &body, nullptr, 5, 40, nullptr);
	EXPECT_EQ(hexOf(w.out), python("struct.pack('<BIIHf3f', 67, 2, 0, 0, 40, 7, 8, 9)"))
		<< "a positive damage always brings a position";
	w.clear();
	netmsgSvcChrDisarmWrite(&w.out, &w.chrs[2], nullptr, 5, 40, &at);
	const std::vector<u8> npc = w.msg();

	w.asClient();
	w.pl[1]->visionmode = 2;
	EXPECT_EQ(readMsg(take, netmsgSvcChrDisarmRead, nullptr), 0u);
	EXPECT_EQ(w.pl[1]->visionmode, 2) << "unarmed is never taken";
	LogMark mark;
	EXPECT_EQ(readMsg(explode, netmsgSvcChrDisarmRead, nullptr), 0u);
	EXPECT_EQ(mark.count("NET: trying to explode chr 2's gun, but there's no gun"), 1u);
	EXPECT_EQ(body.hidden, 0u);
	defaultobj gunobj = {};
	prop gun = {};
	gun.type = PROPTYPE_WEAPON;
	gun.obj = &gunobj;
	body.weapons_held[1] = &gun;
	EXPECT_EQ(readMsg(explode, netmsgSvcChrDisarmRead, nullptr), 0u);
	EXPECT_EQ(body.hidden & 1u, 1u) << "the gun in hand 1 is the one that goes";
	w.chrs[2].weapons_held[0] = &gun;
	EXPECT_EQ(readMsg(npc, netmsgSvcChrDisarmRead, nullptr), 0u);
	EXPECT_EQ(w.chrs[2].hidden, 0u) << "a character's gun is the server's business";
	std::vector<u8> gone = explode;
	gone[1] = 99;
	EXPECT_EQ(readMsg(gone, netmsgSvcChrDisarmRead, nullptr), 1u);
	std::vector<u8> nan = explode;
	nan[nan.size() - 1] = 0xff;
	nan[nan.size() - 2] = 0xff;
	body.hidden = 0;
	EXPECT_EQ(readMsg(nan, netmsgSvcChrDisarmRead, nullptr), 1u);
	EXPECT_EQ(body.hidden, 0u);
	for (u32 len = 1; len < explode.size(); len++) {
		EXPECT_NE(readMsg(explode, netmsgSvcChrDisarmRead, nullptr, len), 0u) << len;
		EXPECT_NE(readMsg(npc, netmsgSvcChrDisarmRead, nullptr, len), 0u) << len;
	}
	EXPECT_EQ(body.hidden, 0u);
	w.chrs[2].weapons_held[0] = nullptr;
	w.props[1].chr = nullptr;
}

/* A flying object's motion: python's bytes, the flight record and the rooms
 * applied on the client; a hover vehicle adds its six values; a prop
 * nobody carries is skipped, a missing record or a non-finite value
 * refused, and every cut fails with nothing applied. */
TEST(NetWorldEvents, PropMoveCarriesTheFlightAndRefusesWhatTheClientCannotHold)
{
	World w;
	w.asServer();
	projectile proj = {};
	proj.speed = {1, 2, 3};
	proj.unk0dc = 0.5f;
	proj.flags = 0x12;
	proj.bouncecount = -2;
	proj.ownerprop = &w.props[0];
	proj.unk08c = 0.25f;
	w.lift.base.hidden = OBJHFLAG_PROJECTILE;
	w.lift.base.projectile = &proj;
	w.props[6].pos = {10, 20, 30};
	coord rot = {0, 1.5f, 0};
	netmsgSvcPropMoveWrite(&w.out, &w.props[6], &rot);
	EXPECT_EQ(hexOf(w.out), python("struct.pack('<BBI3fhh3ffIbII3f', 48, 7, 7, 10, 20, 30, 7, -1, 1, 2, 3, 0.5, 0x12, "
									 "-2, 1, 0, 0, 1.5, 0)"));
	const std::vector<u8> flight = w.msg();
	w.clear();
	w.lift.base.type = OBJTYPE_HOVERBIKE;
	netmsgSvcPropMoveWrite(&w.out, &w.props[6], nullptr);
	EXPECT_EQ(w.out.data[1], 0x0b) << "a hover vehicle: object, flight and hover, no rotation";
	EXPECT_EQ(w.out.wp, flight.size() - 12 + 24);
	const std::vector<u8> hover = w.msg();
	w.lift.base.type = OBJTYPE_LIFT;
	w.clear();
	netmsgSvcPropMoveWrite(&w.out, &w.props[2], nullptr);
	EXPECT_EQ(w.out.data[1], 0) << "a character has no object record";
	const std::vector<u8> plain = w.msg();

	w.asClient();
	proj = {};
	w.props[6].pos = {};
	w.props[6].rooms[0] = 3;
	EXPECT_EQ(readMsg(flight, netmsgSvcPropMoveRead, nullptr), 0u);
	EXPECT_EQ(w.props[6].pos.y, 20.0f);
	EXPECT_EQ(w.props[6].rooms[0], 7);
	EXPECT_EQ(proj.speed.z, 3.0f);
	EXPECT_EQ(proj.unk0dc, 0.5f);
	EXPECT_EQ(proj.flags, 0x12u);
	EXPECT_EQ(proj.bouncecount, -2) << "sign-extended";
	EXPECT_EQ(proj.ownerprop, &w.props[0]);
	EXPECT_EQ(proj.targetprop, nullptr);
	proj.unk08c = 0;
	w.lift.base.type = OBJTYPE_HOVERBIKE;
	EXPECT_EQ(readMsg(hover, netmsgSvcPropMoveRead, nullptr), 0u);
	EXPECT_EQ(proj.unk08c, 0.25f);
	w.lift.base.type = OBJTYPE_LIFT;
	w.props[2].pos = {};
	EXPECT_EQ(readMsg(plain, netmsgSvcPropMoveRead, nullptr), 0u);

	struct Bad {
		const char *what;
		std::function<void(std::vector<u8> &)> edit;
		u32 result;
		const char *line;
	};
	const Bad bad[] = {
		{"a prop nobody carries", [](std::vector<u8> &m) { m[2] = 99; }, 0, "NET: prop with syncid 99 does not exist"},
		{"a character said to be an object", [](std::vector<u8> &m) { m[2] = 3, m[1] = 1; }, 1,
			"NET: SVC_PROP_MOVE: prop 3 should have an obj, but doesn't"},
		{"a NaN speed", [](std::vector<u8> &m) { m[25] = 0xff, m[24] = 0xff; }, 1,
			"NET: SVC_PROP_MOVE: refusing non-finite motion of prop 7"},
	};
	for (const Bad &b : bad) {
		std::vector<u8> m = flight;
		b.edit(m);
		LogMark mark;
		proj = {};
		w.props[6].pos = {};
		EXPECT_EQ(readMsg(m, netmsgSvcPropMoveRead, nullptr), b.result) << b.what;
		EXPECT_EQ(proj.flags, 0u) << b.what;
		EXPECT_EQ(w.props[6].pos.x, 0.0f) << b.what;
		EXPECT_EQ(mark.count(b.line), 1u) << b.what;
	}
	/* Without its flight record the client cannot hold the flight. */
	LogMark mark;
	w.lift.base.hidden = 0;
	EXPECT_EQ(readMsg(flight, netmsgSvcPropMoveRead, nullptr), 1u);
	EXPECT_EQ(mark.count("NET: SVC_PROP_MOVE: prop 7 should have a projectile, but doesn't"), 1u);
	w.lift.base.hidden = OBJHFLAG_PROJECTILE;
	for (u32 len = 1; len < hover.size(); len++) {
		proj = {};
		EXPECT_NE(readMsg(hover, netmsgSvcPropMoveRead, nullptr, len), 0u) << len;
		EXPECT_EQ(proj.unk0dc, 0.0f) << len;
	}
	w.lift.base.hidden = 0;
	w.lift.base.projectile = nullptr;
}

/* A weapon the server made: its parts in order, the flight section only
 * with a record to fill it (the flag goes clear without one), and the
 * client's refusals: no id, a non-finite field, a laptop gun without an
 * owner, no prop to build it in, and every cut. */
TEST(NetWorldEvents, PropSpawnCarriesTheWeaponAndItsFlightAndRefusesWhatItCannotBuild)
{
	World w;
	w.asServer();
	weaponobj gun = {};
	gun.base.type = OBJTYPE_WEAPON;
	gun.base.prop = &w.props[7];
	gun.base.extrascale = 256;
	gun.base.hidden = 0x10000000u | OBJHFLAG_PROJECTILE;
	gun.gunsettings = {7, 1, 2, 1};
	gun.dualweaponnum = -1;
	gun.timer240 = 480;
	w.props[7].type = PROPTYPE_WEAPON;
	w.props[7].weapon = &gun;
	w.props[7].syncid = 8;
	w.props[7].active = 1;
	w.props[7].pos = {4, 5, 6};
	w.props[7].rooms[0] = 2;
	w.props[7].rooms[1] = -1;
	w.props[7].parent = &w.props[1];
	netmsgSvcPropSpawnWrite(&w.out, &w.props[7]);
	/* head, weapon part, object part without the flight: the hidden word lost bit 7 */
	const std::string head = "struct.pack('<BBI3fhhIBBB', 49, 3, 8, 4, 5, 6, 2, -1, 2, 4, 8, 0)";
	const std::string weapon = "struct.pack('<HHHbbBh', 0, 0, 0, 1, 2, 1, 480)";
	const std::string object = "struct.pack('<IIIIBHh9f', 0, 0, 0, 0x10000000, 0, 256, 0, *[0]*9)";
	EXPECT_EQ(hexOf(w.out), python(head + " + " + weapon + " + " + object));
	w.clear();
	projectile proj = {};
	proj.flags = 0x10;
	proj.unk010 = 9;
	proj.nextsteppos = {1, 1, 1};
	gun.base.projectile = &proj;
	netmsgSvcPropSpawnWrite(&w.out, &w.props[7]);
	EXPECT_EQ(hexOf(w.out), python(head + " + " + weapon + " + struct.pack('<IIIIBHh9f', 0, 0, 0, 0x10000080, 0, 256, 0, "
		"*[0]*9) + struct.pack('<3fIIIfhh16f3f', 1, 1, 1, 0, 0, 0x10, 0, 0, 0, *[0]*16, 9, 0, 0)"));
	const std::vector<u8> flying = w.msg();
	gun.base.projectile = nullptr;

	w.asClient();
	LogMark mark;
	g_Vars.freeprops = nullptr;
	EXPECT_EQ(readMsg(flying, netmsgSvcPropSpawnRead, nullptr), 0u) << "read whole, built nowhere";
	EXPECT_EQ(mark.count("NET: no prop allocated when spawning prop 8 (4)"), 1u);
	struct Bad {
		const char *what;
		std::function<void(std::vector<u8> &)> edit;
		const char *line;
	};
	const Bad bad[] = {
		{"id 0", [](std::vector<u8> &m) { m[2] = 0; }, "NET: SVC_PROP_SPAWN: refusing prop 0 (no id or a non-finite field)"},
		{"an infinite position", [](std::vector<u8> &m) { m[6] = 0, m[7] = 0, m[8] = 0x80, m[9] = 0x7f; },
			"NET: SVC_PROP_SPAWN: refusing prop 8 (no id or a non-finite field)"},
		{"a NaN in the spin", [](std::vector<u8> &m) { m[m.size() - 13] = 0xff, m[m.size() - 14] = 0xff; },
			"NET: SVC_PROP_SPAWN: refusing prop 8 (no id or a non-finite field)"},
	};
	for (const Bad &b : bad) {
		std::vector<u8> m = flying;
		b.edit(m);
		LogMark badmark;
		EXPECT_EQ(readMsg(m, netmsgSvcPropSpawnRead, nullptr), 1u) << b.what;
		EXPECT_EQ(badmark.count(b.line), 1u) << b.what;
		EXPECT_EQ(badmark.count("no prop allocated"), 0u) << b.what;
	}
	/* A laptop gun of client 9, who has no player here. */
	const std::vector<u8> laptop = {SVC_PROP_SPAWN, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0,
		0, 0, PROPTYPE_OBJ, OBJTYPE_AUTOGUN, 0, 0, 0, 5, 2, 1, 9};
	EXPECT_EQ(readMsg(laptop, netmsgSvcPropSpawnRead, nullptr), 1u);
	/* A character or a plain object cannot be made from a bare prop. */
	for (u8 type : {(u8)PROPTYPE_CHR, (u8)PROPTYPE_OBJ}) {
		std::vector<u8> bare(laptop.begin(), laptop.begin() + 27);
		bare[24] = type;
		bare[25] = 0; /* no object type: no model reference follows */
		LogMark bareMark;
		EXPECT_EQ(readMsg(bare, netmsgSvcPropSpawnRead, nullptr), 1u) << (int)type;
		const std::string line =
			"NET: SVC_PROP_SPAWN: prop 9 of type " + std::to_string(type) + " needs a record the message cannot make";
		EXPECT_EQ(bareMark.count(line.c_str()), 1u) << (int)type;
	}
	for (u32 len = 1; len < flying.size(); len++) {
		EXPECT_NE(readMsg(flying, netmsgSvcPropSpawnRead, nullptr, len), 0u) << len;
	}
	g_NetClients[1].state = CLSTATE_LOBBY;
	EXPECT_EQ(readMsg(flying, netmsgSvcPropSpawnRead, nullptr), 1u) << "not in game";
	g_NetClients[1].state = CLSTATE_GAME;
	w.props[7].weapon = nullptr;
}

/* A player's use of an object names its user by client id; a client
 * replays it only for a known prop and a user with a player. */
TEST(NetWorldEvents, PropUseNamesItsUserAndRefusesAnUnknownOne)
{
	World w;
	w.asServer();
	netmsgSvcPropUseWrite(&w.out, &g_NetClients[1], &w.props[6], TICKOP_NONE);
	EXPECT_EQ(w.msg(), (std::vector<u8>{SVC_PROP_USE, 7, 0, 0, 0, 1, TICKOP_NONE}));
	EXPECT_EQ(netPropIsDirty(7), 1);
	const std::vector<u8> use = w.msg();
	w.asClient();
	setCurrentPlayerNum(0);
	EXPECT_EQ(readMsg(use, netmsgSvcPropUseRead, nullptr), 0u);
	EXPECT_EQ(g_Vars.currentplayernum, 0) << "the user's player is current only for the replay";
	g_NetClients[4].state = CLSTATE_GAME;
	g_NetClients[4].playernum = 0xFF;
	const struct {
		size_t at;
		u8 value;
		const char *what;
	} bad[] = {{1, 99, "a prop nobody carries"}, {5, 33, "a client id past the table"}, {5, 4, "a spectator"}};
	for (const auto &b : bad) {
		std::vector<u8> m = use;
		m[b.at] = b.value;
		EXPECT_EQ(readMsg(m, netmsgSvcPropUseRead, nullptr), 1u) << b.what;
	}
	for (u32 len = 1; len < use.size(); len++) {
		EXPECT_NE(readMsg(use, netmsgSvcPropUseRead, nullptr, len), 0u) << len;
	}
}
