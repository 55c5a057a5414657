// Feeds arbitrary payloads to each world reader on a small world loaded
// once: eight props (two players, two simulants, an NPC, a door, a lift),
// the move record, the room list and every movement, state, event and
// swarm reader. The first byte picks the reader; the world and every
// reader's state are put back before each input.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netmsg_chr.h"
#include "netmsg_move.h"
#include "netmsg_prop.h"
#include "netmsg_world.h"
#include "netplayers.h"
#include "netswarm.h"
#include "netsync.h"

namespace {

// One block holds the whole world, so a single memcpy can restore it. The props, characters, door
// and lift refer to each other by pointers into this block. pl must stay last, because s_build
// clears only what lies before it.
struct World {
	prop props[8];
	chrdata chrs[4];
	aibot brains[2];
	doorobj door;
	liftobj lift;
	player *pl[2];
};

// Readers change s_World. s_Pristine is a byte copy whose pointers still point into s_World, so it
// is only good for copying back to that same address.
World *s_World;
World *s_Pristine;
// The players are separate allocations that copying a World does not restore, so their bytes are
// kept here.
u8 s_PlayerPristine[2][sizeof(player)];

void s_build(World &w)
{
	memset(&w, 0, sizeof(w) - sizeof(w.pl));
	// Links seven props with syncid one above their index, so props[2] has syncid 3. The eighth
	// stays zeroed and off the list, yet counts in the maxprops of 8 set for each input. Every
	// list here names one room and ends at -1.
	for (s32 i = 0; i < 7; i++) {
		w.props[i].syncid = (u32)i + 1;
		w.props[i].next = i < 6 ? &w.props[i + 1] : nullptr;
		w.props[i].rooms[0] = (RoomNum)i;
		w.props[i].rooms[1] = -1;
	}
	// Props 2 to 4 are characters: chrs[0] and chrs[1] get a brain and are the simulants, while
	// chrs[2] has a null aibot and is the NPC.
	for (s32 i = 0; i < 3; i++) {
		w.props[2 + i].type = PROPTYPE_CHR;
		w.props[2 + i].chr = &w.chrs[i];
		w.chrs[i].prop = &w.props[2 + i];
		w.chrs[i].target = -1;
		w.chrs[i].aibot = i < 2 ? &w.brains[i] : nullptr;
	}
	w.props[5].type = PROPTYPE_DOOR;
	w.props[5].door = &w.door;
	w.door.base.type = OBJTYPE_DOOR;
	w.props[6].type = PROPTYPE_OBJ;
	w.props[6].obj = &w.lift.base;
	w.lift.base.type = OBJTYPE_LIFT;
	for (s32 i = 0; i < 2; i++) {
		w.props[i].type = PROPTYPE_PLAYER;
	}
	/* Player 1 has a body, player 0 none. */
	w.props[1].chr = &w.chrs[3];
	w.chrs[3].prop = &w.props[1];
}

typedef u32 (*reader)(netbuf *, netclient *);

// Fits the bare record reader to the table's signature; the decoded move is dropped, as only the
// parsing is exercised.
u32 s_moveRecord(netbuf *b, netclient *)
{
	netplayermove m;
	return netbufReadPlayerMove(b, &m);
}

u32 s_roomList(netbuf *b, netclient *)
{
	s16 rooms[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
	return netbufReadRooms(b, rooms, 8);
}

struct Entry {
	reader read;
	bool server; /* a CLC_ reader runs on the server */
};

// The low six bits of an input's first byte, modulo the 34 entries, pick the reader: 3 gives
// netmsgSvcChrMoveRead, and 40 wraps to 6, netmsgSvcChrResyncRead. Inserting or reordering entries
// changes which reader a saved input reaches.
const Entry s_Readers[] = {
	{s_moveRecord, false},
	{s_roomList, false},
	{netmsgSvcPlayerMoveRead, false},
	{netmsgSvcChrMoveRead, false},
	{netmsgSvcChrStateRead, false},
	{netmsgSvcChrSyncRead, false},
	{netmsgSvcChrResyncRead, false},
	{netmsgSvcNpcMoveRead, false},
	{netmsgSvcNpcStateRead, false},
	{netmsgSvcNpcSyncRead, false},
	{netmsgSvcNpcResyncRead, false},
	{netmsgSvcPropResyncRead, false},
	{netmsgSvcPlayerScoresRead, false},
	{netmsgSvcObjStatusRead, false},
	{netmsgSvcPlayerStatsRead, false},
	{netmsgSvcStageFlagRead, false},
	{netmsgSvcAlarmRead, false},
	{netmsgSvcCutsceneRead, false},
	{netmsgSvcGpuSwarmStateRead, false},
	{netmsgSvcPropDamageRead, false},
	{netmsgSvcPropPickupRead, false},
	{netmsgSvcPropDoorRead, false},
	{netmsgSvcPropLiftRead, false},
	{netmsgSvcPropSyncRead, false},
	{netmsgSvcChrDamageRead, false},
	{netmsgSvcPropMoveRead, false},
	{netmsgSvcPropSpawnRead, false},
	{netmsgSvcPropUseRead, false},
	{netmsgSvcChrDisarmRead, false},
	{netmsgClcMoveRead, true},
	{netmsgClcBotMoveRead, true},
	{netmsgClcResyncReqRead, true},
	{netmsgClcCutsceneSkipRead, true},
	{netmsgClcCoopReadyRead, true},
};
constexpr u32 kReaders = sizeof(s_Readers) / sizeof(s_Readers[0]);

void writeSeeds(void)
{
	/* A simulant move naming prop 3, an empty chr resync, a move record. */
	fuzzseeds::writeSeed("chrmove", {3, 3, 0, 0, 0, 3, 0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64, 0, 0, 0, 0, 2, 0,
		0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 128, 63, 0, 0, 0, 0});
	fuzzseeds::writeSeed("resync", {6, 0, 1, 0, 0, 0});
	std::vector<u8> move(1 + 4 + NET_MOVE_BYTES, 0);
	move[0] = 19;
	fuzzseeds::writeSeed("clcmove", move);
	fuzzseeds::writeSeed("swarm", {18, 1, 0, 0, 0, 0, 16, 0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
		15, 16, 17, 18, 19});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	s_World = (World *)calloc(1, sizeof(World));
	s_Pristine = (World *)calloc(1, sizeof(World));
	s_build(*s_World);
	for (s32 i = 0; i < 2; i++) {
		s_World->pl[i] = (player *)calloc(1, sizeof(player));
		s_World->pl[i]->prop = &s_World->props[i];
		memcpy(s_PlayerPristine[i], s_World->pl[i], sizeof(player));
	}
	// The snapshot has to follow the player allocations, or each restore would bring back null pl
	// pointers that the per-input code then writes through.
	memcpy(s_Pristine, s_World, sizeof(World));
	return fuzzseeds::initialize(argc, argv, "networld", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	World &w = *s_World;
	memcpy(&w, s_Pristine, sizeof(World));
	netClientResetAll();
	netMoveSyncReset();
	netPropSnapReset();
	netPropDirtyBitsClear();
	netSwarmSyncReset();
	for (s32 i = 0; i < 2; i++) {
		// The saved bytes already hold the prop link but no client, so the client is attached
		// again after this copy.
		memcpy(w.pl[i], s_PlayerPristine[i], sizeof(player));
		g_Vars.players[i] = w.pl[i];
		netclient &cl = g_NetClients[i];
		cl.state = CLSTATE_GAME;
		cl.playernum = (u8)i;
		cl.player = w.pl[i];
		w.pl[i]->client = &cl;
		g_MpBotChrPtrs[i] = &w.chrs[i];
	}
	g_Vars.props = w.props;
	g_Vars.maxprops = 8;
	g_Vars.activeprops = &w.props[0];
	g_ChrSlots = w.chrs;
	// Three slots leave out chrs[3], the body of player 1, which is reached through its prop
	// instead.
	g_NumChrSlots = 3;
	g_BotCount = 2;
	netSyncIdMapRebuild();
	g_NetTick = 1000;
	g_NetPendingResyncFlags = g_NetPendingResyncReqFlags = 0;
	// The top two bits set bot authority independently of the reader: 0xC3 runs reader 3 with both
	// the local flag and client 1 as authority.
	g_NetLocalBotAuthority = (data[0] & 0x80) != 0;
	g_NetBotAuthorityClientId = (data[0] & 0x40) ? 1 : NET_NULL_CLIENT;
	g_AlarmTimer = 0;
	g_StageFlags = 0;

	const Entry &e = s_Readers[(data[0] & 0x3F) % kReaders];
	g_NetMode = e.server ? NETMODE_SERVER : NETMODE_CLIENT;
	g_NetLocalClient = e.server ? &g_NetClients[0] : &g_NetClients[1];
	// A heap copy of exactly the payload's length lets a checker such as AddressSanitizer catch a
	// read past its end. A one-byte input gives an empty payload.
	std::vector<u8> payload(data + 1, data + size);
	netbuf b = {};
	netbufStartReadData(&b, payload.data(), (u32)payload.size());
	e.read(&b, &g_NetClients[1]);

	// The globals let go of the world and the clients are reset again, so nothing set up here
	// stays reachable between inputs.
	for (s32 i = 0; i < 2; i++) {
		g_Vars.players[i] = nullptr;
		g_MpBotChrPtrs[i] = nullptr;
	}
	g_Vars.props = nullptr;
	g_Vars.maxprops = 0;
	g_Vars.activeprops = nullptr;
	g_ChrSlots = nullptr;
	g_NumChrSlots = 0;
	g_BotCount = 0;
	netSyncIdMapClear();
	netClientResetAll();
	g_NetMode = NETMODE_NONE;
	g_NetLocalClient = nullptr;
	return 0;
}
